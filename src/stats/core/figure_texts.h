#pragma once
// What the statistics show of their figures: the four status-bar counter texts and the seven
// labelled slices of a column's pie chart, in slice order, each with its colour.

#include "stats/core/table_figures.h"

#include <QColor>
#include <QList>
#include <QString>
#include <array>

namespace tess::stats {

// "Source Content Segments: 1", "Target Content Segments: 1", "Source Words: 12",
// "Target Words: 12": counts in plain decimal digits.
std::array<QString, 4> statusCounterTexts(const TableFigures& figures);

struct SliceFigure {
    QString label;  // "Content Segments (1)"
    qint64 value = 0;
};
// Content Segments, Empty Segments, Characters, Letters, Words, Spaces, Unique Words.
QList<SliceFigure> sliceFigures(const ColumnFigures& figures);

// The colour of the slice at `position`; the seven colours repeat from the eighth slice on.
QColor sliceColour(qsizetype position);

}  // namespace tess::stats
