#pragma once
// The layout of a cell's text, shared by the painted cell and the cell editor so that the text
// wraps the same way in both: lines break as the document's text option says (at word
// boundaries, or anywhere in a word too long for the line), but never inside a formatting tag.
// Cell documents are plain text: one block per line of the cell, no frames, tables or images.
//
// A long document in an editor is laid out when something first needs its lines (a paint, the
// cursor) or on the next pass of the event loop, whichever comes first; until then its size is
// the one last reported. Opening an editor sets its text, then its width, then its width again:
// laid out at once, a megabyte would be laid out three times, twice at widths never shown.

#include <QAbstractTextDocumentLayout>
#include <QFont>
#include <QTextOption>

namespace tess {

class CellTextLayout : public QAbstractTextDocumentLayout {
    Q_OBJECT
public:
    // Makes a new layout `doc`'s own (the document owns it and deletes the one it had).
    static CellTextLayout* install(QTextDocument* doc);

    void draw(QPainter* painter, const PaintContext& context) override;
    int hitTest(const QPointF& point, Qt::HitTestAccuracy accuracy) const override;
    int pageCount() const override { return 1; }
    QSizeF documentSize() const override;
    QRectF frameBoundingRect(QTextFrame* frame) const override;
    QRectF blockBoundingRect(const QTextBlock& block) const override;

    // The width of the widest line, margins included: the narrowest width that wraps alike.
    qreal idealWidth() const;

    // Documents of more characters than this are laid out late in an editor (see above).
    static constexpr int kLongDocument = 100000;
    static bool isLong(const QTextDocument* doc);
    // An editor not shown yet has no width of its own: a long document waits for it to show.
    void setShown(bool shown);

    // How many times this layout laid out a long document; tests count them.
    int longLayoutsDone() const { return m_longLayoutsDone; }

protected:
    void documentChanged(int from, int charsRemoved, int charsAdded) override;

private:
    // What a layout depends on besides the text: the settings a document re-applies through
    // documentChanged(0, 0, length) without touching the text.
    struct Settings {
        qreal width = -1;
        qreal margin = 0;
        QFont font;
        QTextOption::WrapMode wrap = QTextOption::WrapAtWordBoundaryOrAnywhere;
        Qt::Alignment alignment;
        QTextOption::Flags flags;
        qreal tabStop = 0;
        Qt::LayoutDirection direction = Qt::LayoutDirectionAuto;
        bool designMetrics = false;
        int revision = -1;
        int characters = -1;
        bool operator==(const Settings&) const = default;
    };

    explicit CellTextLayout(QTextDocument* doc);
    Settings currentSettings() const;
    bool layoutWaits() const;
    void ensureLaidOut() const;
    void layOutLater();
    void reportSize();
    void layOut();
    qreal layOutBlock(const QTextBlock& block, qreal top, qreal lineWidth);

    bool m_dirty = true;
    bool m_textChanged = true;  // since the last layout
    bool m_layoutPending = false;
    bool m_hidden = false;
    Settings m_laidOutWith;
    QSizeF m_size;
    QSizeF m_reportedSize;
    qreal m_idealWidth = 0;
    int m_longLayoutsDone = 0;
};

}  // namespace tess
