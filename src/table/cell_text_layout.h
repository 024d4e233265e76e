#pragma once
// The layout of a cell's text, shared by the painted cell and the cell editor so that the text
// wraps the same way in both: lines break as the document's text option says (at word
// boundaries, or anywhere in a word too long for the line), but never inside a formatting tag.
// Cell documents are plain text: one block per line of the cell, no frames, tables or images.

#include <QAbstractTextDocumentLayout>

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

protected:
    void documentChanged(int from, int charsRemoved, int charsAdded) override;

private:
    explicit CellTextLayout(QTextDocument* doc);
    void ensureLaidOut() const;
    void layOut();
    qreal layOutBlock(const QTextBlock& block, qreal top, qreal lineWidth);

    bool m_dirty = true;
    QSizeF m_size;
    QSizeF m_reportedSize;
    qreal m_idealWidth = 0;
};

}  // namespace tess
