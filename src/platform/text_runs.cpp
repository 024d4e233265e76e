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

bool hasLongUnbreakableRun(QStringView text, qsizetype limit) {
    return text.size() > limit && longestUnbreakableRun(text) > limit;
}

}  // namespace tess::text
