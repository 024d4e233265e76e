/*
 * Finds formatting tags and term marks in cell text and builds line wrapping, clipboard text,
 * cleaned targets and replacement on them. tagPattern() is the one definition of a tag here;
 * formattingTags() turns its matches into ascending spans that don't overlap, and the wrapping and
 * replacing code relies on that order or on those bounds. The cleanings work on copies, and their
 * steps are order-dependent: clipboardLine() trims before it removes tags, cleanCopiedTarget()
 * after.
 */
#include "table/core/table_text.h"

#include "platform/pytext.h"

#include <QRegularExpression>
#include <QTextBoundaryFinder>

namespace tess::table {

namespace {

const QRegularExpression& tagPattern() {
    // \d in the Unicode sense: a style number written in other decimal digits is a tag too.
    static const QRegularExpression re(QStringLiteral("<-\\d+->"), QRegularExpression::UseUnicodePropertiesOption);
    return re;
}

}  // namespace

QList<TextSpan> formattingTags(QStringView text) {
    QList<TextSpan> out;
    auto it = tagPattern().globalMatch(text);
    while (it.hasNext()) {
        const auto m = it.next();
        out.append({m.capturedStart(), m.capturedLength()});
    }
    return out;
}

bool containsFormattingTag(QStringView text) { return tagPattern().match(text).hasMatch(); }

QString removeFormattingTags(const QString& text) {
    QString out = text;
    out.remove(tagPattern());
    return out;
}

namespace {

// The tag that has `pos` strictly inside it, or null. For a tag from 3 to 9, positions 4 to 8 find
// it, while 3 and 9 cut nothing. Stopping early needs the spans in ascending order.
const TextSpan* tagAround(const QList<TextSpan>& tags, qsizetype pos) {
    for (const TextSpan& t : tags) {
        if (t.start >= pos) break;
        if (pos < t.end()) return &t;
    }
    return nullptr;
}

}  // namespace

// In "ab cd<-1->" the tag spans 5 to 10. A line from 0 that would end at 8 ends at 3, after the
// blank; a line from 3 finds no later break and ends at 5.
qsizetype lineEndOutsideTags(QStringView text, const QList<TextSpan>& tags, qsizetype lineStart, qsizetype lineEnd) {
    const TextSpan* cut = tagAround(tags, lineEnd);
    if (!cut) return lineEnd;
    // Ending at the tag's start would give an empty line and the wrapping would never advance.
    if (cut->start <= lineStart) return cut->end();
    QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, text);
    // The tag's start may itself be a break, so it is tried first. A hyphen can offer a break
    // inside an earlier tag, hence the test on each position; running out of breaks gives -1,
    // which ends the loop.
    breaks.setPosition(cut->start);
    for (qsizetype p = breaks.isAtBoundary() ? cut->start : breaks.toPreviousBoundary(); p > lineStart;
         p = breaks.toPreviousBoundary())
        if (!tagAround(tags, p)) return p;
    return cut->start;
}

QString removeTermMarks(const QString& text) {
    QString out = text;
    out.remove(QChar(kTermBegin));
    out.remove(QChar(kTermEnd));
    return out;
}

// "˹a˺ ˹b" becomes "a ˹b": the first pair is unwrapped, the second begin mark finds no partner and
// stays. Each stretch is copied once, with i at the first unit not yet copied.
QString unwrapTermMarks(const QString& text) {
    QString out;
    out.reserve(text.size());
    const QStringView view(text);
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        const qsizetype begin = view.indexOf(QChar(kTermBegin), i);
        if (begin < 0) break;
        out.append(view.sliced(i, begin - i));
        qsizetype j = begin + 1;
        while (j < n && text.at(j) != QChar(kTermEnd) && text.at(j) != u'\n') ++j;
        if (j < n && text.at(j) == QChar(kTermEnd)) {
            // A begin mark inside the pair is copied like any other character: "˹a˹b˺" gives
            // "a˹b".
            out.append(view.sliced(begin + 1, j - begin - 1));
            i = j + 1;
        } else {
            // No end mark before the line ends, so no begin mark up to there finds one either:
            // the stretch stays as it is and is not searched again.
            out.append(view.sliced(begin, j - begin));
            i = j;
        }
    }
    out.append(view.sliced(i));
    return out;
}

// Runs at either end also become one blank, so a caller that wants none must strip. Surrogate
// pairs are joined before the test, and a lone surrogate is tested as it stands.
QString collapseWhiteSpace(QStringView text) {
    QString out;
    out.reserve(text.size());
    bool inRun = false;
    for (qsizetype i = 0; i < text.size();) {
        char32_t c = text.at(i).unicode();
        qsizetype units = 1;
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text.at(i), text.at(i + 1));
            units = 2;
        }
        if (py::isSpace(c)) {
            if (!inRun) out.append(u' ');
            inRun = true;
        } else {
            inRun = false;
            out.append(text.mid(i, units));
        }
        i += units;
    }
    return out;
}

// Blanks next to a removed tag survive because trimming came first: "<-1-> a" gives " a".
QString clipboardLine(const std::optional<QString>& cell) {
    if (!cell) return QString();
    const QString trimmed = py::strip(*cell);
    if (trimmed.isEmpty()) return QString();
    return unwrapTermMarks(removeFormattingTags(trimmed));
}

// Blank and missing cells still add their empty line, so the line number keeps matching the row.
QString clipboardText(const QList<std::optional<QString>>& cells) {
    QStringList lines;
    lines.reserve(cells.size());
    for (const auto& c : cells) lines.append(clipboardLine(c));
    return lines.join(u'\n');
}

QString cleanCopiedTarget(const QString& stored, bool keepTags) {
    QString t = removeTermMarks(stored);
    if (keepTags) return t;
    // Removing the tag from "a <-1-> b" leaves two blanks, so collapsing has to come after it.
    return py::strip(collapseWhiteSpace(removeFormattingTags(t)));
}

ReplaceResult replaceOutsideTags(const QString& text, const QString& before, const QString& after) {
    ReplaceResult r;
    // An empty `before` would match at every position without moving `from`, and the loop would
    // not end.
    if (before.isEmpty()) {
        r.text = text;
        return r;
    }
    const QList<TextSpan> tags = formattingTags(text);
    // Covering a tag whole is allowed: "<-1->" can be replaced, but the "1" within it can't.
    const auto cutsATag = [&](qsizetype p, qsizetype len) {
        for (const TextSpan& t : tags) {
            const bool overlaps = p < t.end() && t.start < p + len;
            const bool covers = p <= t.start && t.end() <= p + len;
            if (overlaps && !covers) return true;
        }
        return false;
    };
    qsizetype copied = 0;
    qsizetype from = 0;
    for (;;) {
        const qsizetype p = text.indexOf(before, from, Qt::CaseSensitive);
        if (p < 0) break;
        if (cutsATag(p, before.size())) {
            // Moves on by one unit, not the whole length, so an occurrence overlapping the refused
            // one is still found. `copied` stays put, and the skipped text goes out with the next
            // piece.
            from = p + 1;
            continue;
        }
        r.text.append(QStringView(text).mid(copied, p - copied));
        r.text.append(after);
        ++r.replaced;
        copied = p + before.size();
        from = copied;
    }
    r.text.append(QStringView(text).mid(copied));
    return r;
}

bool isAcceptableLanguageCode(const QString& code) {
    if (code.isEmpty()) return true;
    const qsizetype n = py::length(code);
    return n >= 2 && n <= 6;
}

// An empty total counts as finished. Rounding down keeps 100 for the real end: 199 of 200 gives
// 99.
int progressPercent(qint64 done, qint64 total) {
    if (total <= 0) return 100;
    if (done <= 0) return 0;
    if (done >= total) return 100;
    return int(done * 100 / total);
}

}  // namespace tess::table
