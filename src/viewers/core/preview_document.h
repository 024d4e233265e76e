#pragma once
// The preview of the target column as a rich-text document: one paragraph a grid row, in grid
// order, then one empty paragraph; the text of each tagged span drawn as its stored run
// properties say.
//
// A cell's text is read in two steps. Term marks are unwrapped first ("˹term˺" -> "term", pairs
// on one line only). Then the text is cut into tagged spans and plain fragments: scanning from the
// left, a formatting tag ("<-N->") pairs with the next tag on its line, and the scan goes on
// after that pair; a tag without a partner on its line stays visible in a plain fragment. A span
// takes the style of its first tag's number and shows the characters between its tags.
//
//   "a <-1->b<-2-> c"   ->  "a " plain, "b" with style 1, " c" plain
//   "x <-1->y\nz<-1->"  ->  one plain fragment, both tags visible; the line feed starts a paragraph
//
// The document is kept, not rebuilt: an update compares the new rows with the ones it shows and
// rewrites only the rows between the unchanged ones at both ends (all of them when the style map
// changed), a slice at a time, so that a text box showing it lays out only what changed and the
// reader's place in it stays where it was. Each step works from a snapshot and never reads the grid.

#include "platform/style_map.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QTextCharFormat>
#include <optional>

class QTextCursor;
class QTextDocument;

namespace tess::viewers {

struct PreviewFragment {
    QString text;
    bool tagged = false;       // a tagged span, shown without its tags
    std::optional<int> style;  // its first tag's number; none for a plain fragment or a number past int
    bool operator==(const PreviewFragment&) const = default;
};

// The fragments of one cell's text, in order; empty fragments are left out.
QList<PreviewFragment> previewFragments(const QString& cellText);

// What one update reads: the target text of every row (none: the row's cell has no item) and the
// style map as it was when the update started.
using PreviewRows = QList<std::optional<QString>>;
struct PreviewSnapshot {
    PreviewRows rows;
    StyleMap styles;
};
// Or only what changed since the update before, the number of rows staying the same: the new
// text of some rows (a row may come more than once; the last one counts) and the style map.
struct PreviewRowChanges {
    QList<std::pair<qsizetype, std::optional<QString>>> rows;
    StyleMap styles;
};

class PreviewUpdater {
public:
    // Keeps `document`, which must outlive it, and empties it: an empty preview is one empty
    // paragraph.
    explicit PreviewUpdater(QTextDocument* document);

    // Starts bringing the document to `snapshot`. An update that is still running is finished
    // first, in one step.
    void start(PreviewSnapshot snapshot);
    // The same from the rows of the update before with `changes` applied, without comparing
    // rows; false (and nothing started) when the document's content is not known or a row is
    // out of range.
    bool start(PreviewRowChanges changes);
    // The number of rows the document shows, or will show when the running update is complete.
    qsizetype rowCount() const { return m_busy ? m_target.rows.size() : m_rows.size(); }
    // Rewrites rows until the update is complete or `budgetMs` has run out, one row at least; true
    // when the document shows the snapshot. A negative budget completes the update in one step.
    bool step(qint64 budgetMs);
    bool busy() const { return m_busy; }
    // After a failure: the document's content is no longer known, so the next update empties it
    // and writes every row.
    void forget();

private:
    bool sameStyles(const StyleMap& styles) const;
    void begin(PreviewSnapshot snapshot, qsizetype oldCount, qsizetype front, qsizetype back);
    qsizetype removeOldRows(QTextCursor& cursor, qsizetype count);
    qsizetype writeRows(QTextCursor& cursor, qsizetype count);
    void sizeNextStep(double& rowsPerStep, double spentMs, double budgetMs, bool full);
    void addRow(QTextCursor& cursor, const std::optional<QString>& text);
    QTextCharFormat formatOf(const PreviewFragment& fragment);
    void finish();

    QTextDocument* m_document;
    // What the document shows once no update runs: the rows and the document characters each
    // takes (its paragraph break included), and the style map they were drawn with.
    PreviewRows m_rows;
    QList<int> m_lengths;
    StyleMap m_styles;
    bool m_known = true;

    // The running update: old rows [m_oldFrom, m_oldTo) are still to go (m_oldChars characters,
    // from document position m_position on), new rows [m_newNext, m_newEnd) still to come, at
    // m_position; the unchanged tail starts at old row m_oldTail.
    bool m_busy = false;
    PreviewSnapshot m_target;
    qsizetype m_oldFrom = 0, m_oldTo = 0, m_oldTail = 0;
    qsizetype m_newNext = 0, m_newEnd = 0;
    int m_position = 0;
    int m_oldChars = 0;
    QList<int> m_newLengths;
    double m_removalsPerStep = 0;
    double m_writesPerStep = 0;
    double m_fastestStepMs = 0;
    QHash<int, QTextCharFormat> m_formats;  // per style number, read once an update
};

// Set on a paragraph that continues the one before it: the preview added the break between them
// to keep paragraphs short, the row's text has none there.
inline constexpr int kContinuationProperty = QTextFormat::UserProperty + 1;
QTextBlockFormat continuationFormat();

// Writes the whole preview of `snapshot` into `document` at once.
void buildPreview(QTextDocument* document, PreviewSnapshot snapshot);

}  // namespace tess::viewers
