/*
 * Counts code points by walking the UTF-16 units, so the cut falls between characters.
 */
#include "table/core/cell_display.h"

namespace tess::table {

QString cellShownText(const QString& text) {
    const qsizetype size = text.size();
    if (size <= kCellShownCharacters) return text;  // never more characters than UTF-16 units
    qsizetype end = 0;
    for (qsizetype shown = 0; shown < kCellShownCharacters && end < size; ++shown)
        end += end + 1 < size && text.at(end).isHighSurrogate() && text.at(end + 1).isLowSurrogate() ? 2 : 1;
    // Surrogate pairs can pass the first check: 3000 of them are 6000 units but 3000 characters,
    // shown whole.
    if (end >= size) return text;
    QString cut;
    cut.reserve(end + 1);
    cut.append(QStringView(text).left(end));
    cut.append(QChar(kCellCutMark));
    return cut;
}

}  // namespace tess::table
