#include "platform/display_blocks.h"

#include <algorithm>

namespace tess::text {

namespace {

// The character a text box's document puts between two of its paragraphs, and the two it uses
// for the edges of frames: a plain text holding any of them starts a new paragraph there.
constexpr char16_t kBeginningOfFrame = 0xFDD0;
constexpr char16_t kEndOfFrame = 0xFDD1;

// Where the stretch from `start` (longer than `limit`) is cut.
qsizetype cutAfter(QStringView whole, qsizetype start, qsizetype limit) {
    qsizetype cut = start + limit;
    for (qsizetype at = cut - 1; at >= start + limit / 2; --at) {
        if (whole[at].isSpace()) return at + 1;
    }
    if (whole[cut - 1].isHighSurrogate() && whole[cut].isLowSurrogate()) ++cut;
    return cut;
}

}  // namespace

bool isParagraphBreak(QChar c) {
    const char16_t u = c.unicode();
    return u == u'\n' || u == u'\r' || u == QChar::ParagraphSeparator || u == kBeginningOfFrame || u == kEndOfFrame;
}

qsizetype DisplayBlocks::wholePosition(qsizetype at) const {
    // The k-th added break stands at display position cuts[k] + k: count those before `at`.
    qsizetype low = 0, high = cuts.size();
    while (low < high) {
        const qsizetype mid = (low + high) / 2;
        if (cuts[mid] + mid < at) low = mid + 1;
        else high = mid;
    }
    return std::clamp<qsizetype>(at - low, 0, display.size() - cuts.size());
}

QList<qsizetype> displayCuts(QStringView whole, qsizetype limit) {
    QList<qsizetype> cuts;
    limit = std::max<qsizetype>(limit, 2);
    qsizetype start = 0;  // where the present stretch began
    for (qsizetype at = 0; at < whole.size(); ++at) {
        if (isParagraphBreak(whole[at])) {
            start = at + 1;
        } else if (at - start >= limit) {
            start = cutAfter(whole, start, limit);
            cuts.append(start);
            at = start - 1;
        }
    }
    return cuts;
}

DisplayBlocks displayBlocks(const QString& whole, qsizetype limit) {
    DisplayBlocks blocks;
    blocks.cuts = displayCuts(whole, limit);
    if (blocks.cuts.isEmpty()) {
        blocks.display = whole;
        return blocks;
    }
    blocks.display.reserve(whole.size() + blocks.cuts.size());
    qsizetype from = 0;
    for (const qsizetype cut : blocks.cuts) {
        blocks.display.append(QStringView(whole).mid(from, cut - from));
        blocks.display.append(u'\n');
        from = cut;
    }
    blocks.display.append(QStringView(whole).mid(from));
    return blocks;
}

}  // namespace tess::text
