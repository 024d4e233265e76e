#include "table/core/completion.h"

#include "platform/pytext.h"
#include "table/core/table_text.h"

#include <QSet>

namespace tess::lookup {

namespace {

// What follows the last run of white space; empty when the text is empty or ends in white space.
QString afterLastWhiteSpace(QStringView text) {
    for (qsizetype i = text.size(); i > 0;) {
        char32_t c = text.at(i - 1).unicode();
        qsizetype units = 1;
        if (QChar::isLowSurrogate(c) && i >= 2 && text.at(i - 2).isHighSurrogate()) {
            c = QChar::surrogateToUcs4(text.at(i - 2), text.at(i - 1));
            units = 2;
        }
        // No white-space character lies outside the BMP, but step over pairs whole all the same.
        if (py::isSpace(c)) return text.mid(i).toString();
        i -= units;
    }
    return text.toString();
}

}  // namespace

QString typedWord(QStringView before) {
    const QList<table::TextSpan> tags = table::formattingTags(before);
    const QString withoutTags = afterLastWhiteSpace(table::removeFormattingTags(before.toString()));
    if (tags.isEmpty()) return withoutTags;
    for (auto it = tags.crbegin(); it != tags.crend(); ++it) {
        const QString within = py::strip(before.mid(it->end()));
        if (!within.isEmpty()) return py::split(within).constLast();
        if (!withoutTags.isEmpty()) return withoutTags;
    }
    return QString();
}

QStringList lowerSourceTerms(const TermPairs& terms) {
    QStringList out;
    out.reserve(terms.size());
    for (const auto& p : terms) out.append(p.first.toLower());
    return out;
}

bool offersCompletion(const QStringList& lowerSources, const QString& typed) {
    const QString key = typed.toLower();
    for (const QString& s : lowerSources)
        if (s.startsWith(key)) return true;
    return false;
}

QStringList completionCandidates(const TermPairs& terms, const QString& typed) {
    QStringList out;
    const QStringList words = py::split(typed);
    if (words.isEmpty()) return out;
    QStringList lowerWords, upperWords;
    for (const QString& w : words) {
        lowerWords.append(w.toLower());
        upperWords.append(w.toUpper());
    }
    QSet<QString> seen;
    for (const auto& [source, target] : terms) {
        const QString lower = source.toLower();
        bool hit = false;
        for (qsizetype i = 0; i < words.size() && !hit; ++i) {
            // The upper-case test catches what the lower-case one misses where one character
            // maps to two (typed "strasse" against "Straße").
            hit = lower.contains(lowerWords[i]) || source.toUpper().contains(upperWords[i]);
        }
        if (hit && !seen.contains(target)) {
            seen.insert(target);
            out.append(target);
        }
    }
    return out;
}

Insertion completionInsertion(QStringView text, qsizetype cursor, const QString& completion) {
    cursor = qBound<qsizetype>(0, cursor, text.size());
    const QStringView before = text.left(cursor);
    const QList<table::TextSpan> tags = table::formattingTags(before);
    Insertion ins;
    ins.end = cursor;
    if (!tags.isEmpty()) {
        const qsizetype tagEnd = tags.constLast().end();
        ins.start = tagEnd;
        const qsizetype space = before.lastIndexOf(u' ');
        if (space >= 0 && space >= tagEnd) ins.start = space + 1;
        ins.insert = tagEnd == cursor ? QStringLiteral("<-1->") + completion + QStringLiteral("<-1->") : completion;
    } else {
        // Only these three characters end the word here; line breaks and tabs do not.
        const qsizetype last = qMax(before.lastIndexOf(u' '), qMax(before.lastIndexOf(u'>'), before.lastIndexOf(u'<')));
        ins.start = last + 1;
        ins.insert = completion;
    }
    return ins;
}

}  // namespace tess::lookup
