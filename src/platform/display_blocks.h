#pragma once
// A text shown in display blocks of bounded length. Qt lays a paragraph out as a whole and shapes
// all of it again on every layout, so a paragraph of a megabyte freezes a text box for seconds
// even when it wraps anywhere. A read-only box shows such a paragraph as several shorter ones
// instead, cut at a blank near the limit where there is one, and maps what the user selects
// back to the whole text by the positions of the added breaks.

#include <QList>
#include <QString>
#include <QStringView>

namespace tess::text {

// No display block is longer than this many UTF-16 units (one more when a surrogate pair would
// otherwise be cut).
inline constexpr qsizetype kDisplayBlockLength = 2048;

struct DisplayBlocks {
    // The whole text with a "\n" added at every cut.
    QString display;
    // Where the breaks were added, as positions in the whole text, ascending.
    QList<qsizetype> cuts;

    // The position in the whole text of position `at` of `display` (an added break maps to the
    // cut it stands for, from either side).
    qsizetype wholePosition(qsizetype at) const;
};

// Whether a text box's document turns `c` into a paragraph break.
bool isParagraphBreak(QChar c);

// Where `whole` is cut: wherever a paragraph runs longer than `limit` units, after the last blank
// in the second half of the stretch, else at the limit, never inside a surrogate pair. Ascending
// positions in `whole`, none at its ends.
QList<qsizetype> displayCuts(QStringView whole, qsizetype limit = kDisplayBlockLength);

// `whole` cut at its display cuts. A text without a long paragraph comes back as it is.
DisplayBlocks displayBlocks(const QString& whole, qsizetype limit = kDisplayBlockLength);

}  // namespace tess::text
