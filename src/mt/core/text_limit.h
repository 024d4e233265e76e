#pragma once
// Lengths of the machine-translation texts, in characters (code points), never UTF-16 units.

#include <QString>

namespace tess::mt {

inline constexpr int SOURCE_TEXT_LIMIT = 5120;

qsizetype codePointCount(const QString& text);

// The first `limit` characters; a surrogate pair is kept whole or left out whole.
QString firstCodePoints(const QString& text, qsizetype limit);

}  // namespace tess::mt
