#include "platform/text_runs.h"

#include <QTextBoundaryFinder>

namespace tess::text {

qsizetype longestUnbreakableRun(QStringView text) {
    if (text.isEmpty()) return 0;
    QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, text);
    qsizetype longest = 0;
    qsizetype last = 0;
    for (qsizetype at = breaks.toNextBoundary(); at >= 0; at = breaks.toNextBoundary()) {
        longest = qMax(longest, at - last);
        last = at;
    }
    return qMax(longest, text.size() - last);
}

namespace {

bool isAsciiLetterOrDigit(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9'); }

// ASCII letters and digits never break from one another in Unicode line breaking, so a longer run
// of them answers at once, without analysing the whole text (a megabyte each time it is laid out).
bool hasLongLetterRun(QStringView text, qsizetype limit) {
    qsizetype run = 0;
    for (const QChar c : text) {
        run = isAsciiLetterOrDigit(c.unicode()) ? run + 1 : 0;
        if (run > limit) return true;
    }
    return false;
}

}  // namespace

bool hasLongUnbreakableRun(QStringView text, qsizetype limit) {
    return text.size() > limit && (hasLongLetterRun(text, limit) || longestUnbreakableRun(text) > limit);
}

}  // namespace tess::text
