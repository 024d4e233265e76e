#pragma once
// What a grid cell shows of its text: a long text only up to a mark. Laying a megabyte out costs
// seconds and hundreds of megabytes (a text without a break opportunity, minutes) and nobody
// reads it in a cell. Only the painted and measured text is cut: the cell's own text stays whole
// for the editor, search, replace, exports and statistics.

#include <QString>

namespace tess::table {

// The most characters (code points) a cell shows; a longer text shows these and the mark.
// Far beyond an ordinary paragraph (some 800 words), so a translator reads every real segment
// whole in the grid.
inline constexpr qsizetype kCellShownCharacters = 5000;
inline constexpr char16_t kCellCutMark = u'\u2026';  // …

// `text` itself when it has at most kCellShownCharacters characters, else its first
// kCellShownCharacters characters (a surrogate pair kept whole) followed by kCellCutMark.
QString cellShownText(const QString& text);

}  // namespace tess::table
