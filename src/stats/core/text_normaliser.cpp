#include "stats/core/text_normaliser.h"

#include "platform/pytext.h"
#include "stats/core/code_points.h"
#include "stats/core/html_text.h"
#include "table/core/table_text.h"


namespace tess::stats {

namespace {

// Pairs each formatting tag with the next one on its line and drops both; a tag whose next tag
// lies on a later line (or that has none) stays, and the one after it starts the next pair.
QString removeTaggedSpanTags(const QString& text) {
    const QList<table::TextSpan> tags = table::formattingTags(text);
    if (tags.size() < 2) return text;
    QString out;
    out.reserve(text.size());
    qsizetype copied = 0;
    for (qsizetype t = 0; t + 1 < tags.size();) {
        const table::TextSpan& open = tags.at(t);
        const table::TextSpan& close = tags.at(t + 1);
        if (QStringView(text).sliced(open.end(), close.start - open.end()).contains(u'\n')) {
            ++t;
            continue;
        }
        out.append(QStringView(text).sliced(copied, open.start - copied));
        out.append(QStringView(text).sliced(open.end(), close.start - open.end()));
        copied = close.end();
        t += 2;
    }
    out.append(QStringView(text).sliced(copied));
    return out;
}

}  // namespace

bool isCountingSpace(char32_t c) { return py::isSpace(c); }

bool isCountingLetter(char32_t c) {
    switch (QChar::category(c)) {
    case QChar::Letter_Uppercase:
    case QChar::Letter_Lowercase:
    case QChar::Letter_Titlecase:
    case QChar::Letter_Modifier:
    case QChar::Letter_Other:
        return true;
    default:
        return false;
    }
}

QString preprocess(const QString& text) {
    if (text.isEmpty()) return text;
    QString t = text;
    if (t.contains(QChar(table::kTermBegin))) t = table::unwrapTermMarks(t);
    if (t.contains(u"<-")) t = removeTaggedSpanTags(t);
    // Without "<" or "&" the HTML reading only trims the one text piece.
    if (!t.contains(u'<') && !t.contains(u'&')) return py::strip(t);
    return htmlFragmentText(t);
}

bool is_alpha_word(QStringView word) {
    bool alpha = true;
    forEachCodePoint(word, [&](char32_t c, qsizetype) { return alpha = isCountingLetter(c); });
    return alpha;
}

bool isContentSegment(QStringView normalised) { return !py::isBlank(normalised); }

int wordCount(QStringView normalised) {
    int words = 0;
    bool inToken = false;
    bool allLetters = true;
    forEachCodePoint(normalised, [&](char32_t c, qsizetype) {
        if (isCountingSpace(c)) {
            if (inToken && allLetters) ++words;
            inToken = false;
            return true;
        }
        if (!inToken) allLetters = true;
        inToken = true;
        allLetters = allLetters && isCountingLetter(c);
        return true;
    });
    if (inToken && allLetters) ++words;
    return words;
}

}  // namespace tess::stats
