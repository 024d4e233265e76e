#pragma once
// The preview of the target column as a rich-text document: one paragraph a grid row, in grid
// order, then one empty paragraph; the text of each tagged span drawn as its stored run
// properties say.
//
// A cell's text is read in two steps. Term marks are unwrapped first ("˹term˺" -> "term", pairs
// on one line only). Then the text is cut into tagged spans and plain pieces: scanning from the
// left, a formatting tag ("<-N->") pairs with the next tag on its line, and the scan goes on
// after that pair; a tag without a partner on its line stays visible in a plain piece. A span
// takes the style of its first tag's number and shows the characters between its tags.
//
//   "a <-1->b<-2-> c"   ->  "a " plain, "b" with style 1, " c" plain
//   "x <-1->y\nz<-1->"  ->  one plain piece, both tags visible; the line feed starts a paragraph
//
// The document is built in steps so that a large column can be built a slice at a time between
// other work; each step works from a snapshot and never reads the grid.

#include "platform/style_map.h"

#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QString>
#include <QTextCharFormat>
#include <QTextCursor>
#include <optional>

class QTextDocument;

namespace tess::viewers {

struct PreviewPiece {
    QString text;
    bool tagged = false;       // a tagged span, shown without its tags
    std::optional<int> style;  // its first tag's number; none for a plain piece or a number past int
    bool operator==(const PreviewPiece&) const = default;
};

// The pieces of one cell's text, in order; empty pieces are left out.
QList<PreviewPiece> previewPieces(const QString& cellText);

// What one build reads: the target text of every row (none: the row's cell has no item) and the
// style map as it was when the build started.
struct PreviewSnapshot {
    QList<std::optional<QString>> rows;
    StyleMap styles;
};

class PreviewBuilder {
public:
    // Empties `document` and builds into it; the builder must not outlive it.
    PreviewBuilder(QTextDocument* document, PreviewSnapshot snapshot);

    // Adds rows until every row is in or `budgetMs` has run out, one row at least; true when the
    // document is complete. A negative budget builds everything in one step.
    bool step(qint64 budgetMs);
    bool done() const { return m_next >= m_snapshot.rows.size(); }

private:
    void addRow(const std::optional<QString>& text);
    QTextCharFormat formatOf(const PreviewPiece& piece);

    PreviewSnapshot m_snapshot;
    QTextCursor m_cursor;
    qsizetype m_next = 0;
    QHash<int, QTextCharFormat> m_formats;  // per style number, read once a build
};

// Builds the whole preview at once.
void buildPreview(QTextDocument* document, PreviewSnapshot snapshot);

}  // namespace tess::viewers
