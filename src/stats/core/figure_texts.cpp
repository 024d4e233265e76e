/*
 * Formats counts as the English texts of the status counters and pie slices and gives each slice
 * position a colour; the functions share no state and work only from their arguments.
 */
#include "stats/core/figure_texts.h"

namespace tess::stats {

std::array<QString, 4> statusCounterTexts(const TableFigures& f) {
    return {QStringLiteral("Source Content Segments: ") + QString::number(f.source.content_segments),
            QStringLiteral("Target Content Segments: ") + QString::number(f.target.content_segments),
            QStringLiteral("Source Words: ") + QString::number(f.source.words),
            QStringLiteral("Target Words: ") + QString::number(f.target.words)};
}

QList<SliceFigure> sliceFigures(const ColumnFigures& f) {
    // The label passed in ends with an open parenthesis and the lambda adds the closing one, so
    // "Words (" and 12 give "Words (12)".
    const auto slice = [](const char* label, qint64 value) {
        return SliceFigure{QLatin1String(label) + QString::number(value) + u')', value};
    };
    return {slice("Content Segments (", f.content_segments), slice("Empty Segments (", f.empty_segments),
            slice("Characters (", f.characters),             slice("Letters (", f.letters),
            slice("Words (", f.words),                       slice("Spaces (", f.spaces),
            slice("Unique Words (", f.unique_words)};
}

QColor sliceColour(qsizetype position) {
    static const QColor colours[] = {QColor(66, 133, 244), QColor(219, 68, 55),  QColor(244, 160, 0),
                                     QColor(15, 157, 88),  QColor(171, 71, 188), QColor(0, 172, 193),
                                     QColor(128, 128, 128)};
    // Position must not be negative, because -1 % 7 is -1 in C++. Position 8 gives index 1.
    return colours[position % 7];
}

}  // namespace tess::stats
