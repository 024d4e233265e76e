#pragma once
// The layout of the preview's document: its paragraphs one below the other in the root frame,
// each wrapped to the page width as a text box lays out rich text, painted, hit and selected in
// a text box as before.
//
// Qt's own document layout moves every later paragraph after any change (about 40 ms for one
// changed character in the middle of 100,000 paragraphs). This one keeps the paragraphs'
// heights in a BlockHeights and finds positions from them, so a change costs the layout of the
// changed paragraphs and O(log n) (O(n) memory moves when paragraphs come or go). Changed
// paragraphs are laid out at once (up to a few thousand a change; more wait with an estimated
// height). When the page width, the default font or the text options change, every paragraph
// keeps its old height until it is laid out again in the idle time (a slice at a time, in
// document order) or as soon as it is painted, hit or asked for its place.
//
// The preview writes plain paragraphs with character formats only: paragraph margins, indents,
// backgrounds, lists, tables, images and floating frames are not laid out.

#include "viewers/core/block_heights.h"

#include <QAbstractTextDocumentLayout>
#include <QFont>
#include <QTextFrameFormat>
#include <QTextOption>
#include <QTimer>
#include <vector>

class QTextBlock;

namespace tess::viewers {

class PreviewLayout : public QAbstractTextDocumentLayout {
    Q_OBJECT
public:
    // Becomes `document`'s layout; the document owns it.
    static PreviewLayout* install(QTextDocument* document);

    void draw(QPainter* painter, const PaintContext& context) override;
    int hitTest(const QPointF& point, Qt::HitTestAccuracy accuracy) const override;
    int pageCount() const override { return 1; }
    QSizeF documentSize() const override;
    QRectF frameBoundingRect(QTextFrame* frame) const override;
    QRectF blockBoundingRect(const QTextBlock& block) const override;

    // Paragraphs still waiting for their layout after a change of the page width or the font.
    qsizetype waitingBlocks() const { return m_waitingCount; }
    // The longest stretch one idle slice may lay out.
    void setIdleBudget(int ms) { m_idleBudgetMs = ms; }

protected:
    void documentChanged(int from, int charsRemoved, int charsAdded) override;

private:
    // What the layout of every paragraph depends on besides its own text.
    struct Setting {
        qreal pageWidth = -1;
        QFont font;
        QTextOption::WrapMode wrap = QTextOption::WrapAtWordBoundaryOrAnywhere;
        Qt::Alignment alignment;
        QTextOption::Flags flags;
        qreal tabStop = 0;
        QTextFrameFormat frame;
        bool operator==(const Setting&) const;
    };

    explicit PreviewLayout(QTextDocument* document);
    Setting currentSetting() const;
    void applySetting(const Setting& setting);
    bool replaceBlocks(int from, int charsAdded, qsizetype& first);
    void resetBlocks();
    void report(qsizetype firstChanged);
    qreal layOut(const QTextBlock& block) const;
    qreal estimate(const QTextBlock& block) const;
    void ensureLaidOut(const QTextBlock& block, qsizetype index) const;
    void layOutWaiting();
    QPointF blockOrigin(qsizetype index) const;
    void drawBlock(QPainter* painter, const PaintContext& context, const QTextBlock& block, QPointF origin) const;

    Setting m_setting;
    qreal m_left = 0, m_top = 0, m_right = 0, m_bottom = 0;  // the root frame's margins, borders, padding
    qreal m_lineWidth = 0;
    qreal m_estimatedLine = 0;  // the height of one line of the default font
    qreal m_estimatedChar = 0;  // the width of an average character of it

    mutable BlockHeights m_heights;
    mutable std::vector<char> m_waiting;  // per paragraph: laid out for an old setting, or never
    mutable qsizetype m_waitingCount = 0;
    mutable bool m_sizeOutdated = false;  // heights changed while painting or answering
    QSizeF m_reportedSize;
    mutable QTimer m_idle;
    int m_idleBudgetMs = 8;
};

}  // namespace tess::viewers
