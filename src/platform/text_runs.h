#pragma once
// Stretches of text without a line-break opportunity (a pasted blob, a word repeated without a
// space). Qt lays such a stretch out in time that grows with the square of its length when it
// wraps at word boundaries, so the program's text boxes wrap a text that holds a long one anywhere.

#include <QStringView>

namespace tess::text {

// Longer stretches than this are wrapped anywhere: no line of any box holds that many characters,
// so such a stretch breaks anywhere under either wrap mode, and below it the square stays small.
inline constexpr qsizetype kLongUnbreakableRun = 1000;

// The longest stretch of `text` between two line-break opportunities (Unicode line breaking, as
// Qt's text layout finds them), in UTF-16 units.
qsizetype longestUnbreakableRun(QStringView text);

// Whether some stretch of `text` without a line-break opportunity is longer than `limit` units.
bool hasLongUnbreakableRun(QStringView text, qsizetype limit = kLongUnbreakableRun);

}  // namespace tess::text
