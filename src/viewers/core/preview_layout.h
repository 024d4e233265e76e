#pragma once
// The layout of the preview's document: its paragraphs one below the other in the root frame,
// each wrapped to the page width as a text box lays out rich text, painted, hit and selected in
// a text box as before.
//
// Qt's own document layout moves every later paragraph after any change (about 40 ms for one
// changed character in the middle of 100,000 paragraphs). This one keeps the paragraphs'
// heights in a BlockHeights and finds positions from them, so a change costs the layout of the
// changed paragraphs and O(log n) (O(n) memory moves when paragraphs come or go). Changed
// paragraphs are laid out at once while one idle slice's budget lasts; the rest wait with an
// estimated height. When the page width, the default font or the text options change, every
// paragraph keeps its old height until it is laid out again: as soon as it is painted, hit or
// asked for its place, or else in the idle time, a slice at a time in document order, once the
// text box has painted what it shows. Heights that change above a view's top move what the view
// shows unless the view keeps its place: every report of the size (sent after any change of a
// height, even when the total stays) is the moment to put it back (see blockIndexAt).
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

    // Paragraphs still waiting for their layout after a change of the page width or the font, or
    // after a change too large to lay out at once.
    qsizetype waitingBlocks() const { return m_waitingCount; }
    // The longest stretch one idle slice, or the layout of one change, may take.
    void setIdleBudget(int ms) { m_idleBudgetMs = ms; }
    // While held, the idle time lays nothing out, so that a writer changing the document in
    // slices of its own has the event loop's passes to itself; what is painted, hit or asked
    // for is still laid out.
    void holdIdleWork(bool hold);

    // Places for a view that keeps the paragraph at its top: the paragraph at height `y` of the
    // document (the first or last one outside them, -1 in an empty layout), where its top is
    // now, and its height once it is laid out for the present setting.
    qsizetype blockIndexAt(qreal y) const;
    qreal blockTop(qsizetype index) const;
    qreal laidOutHeight(qsizetype index) const;
    // The view shows paragraph `top` at its top and follows every change of the heights above it
    // with its scroll bar, so a new height there needs no repaint of it (-1: no view follows).
    // Changes of the text are always painted again from where they start. A view that keeps the
    // end at its bottom also gives how much of it it shows (`endShown`): that much is laid out
    // before every report, so that the end is in its place when it is painted.
    void setFollowingView(qsizetype top, qreal endShown = -1) {
        m_viewTop = top;
        m_endShown = endShown;
    }

Q_SIGNALS:
    // No paragraph waits any more, and the size that follows has been reported.
    void settled();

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
    // A paragraph's height and, when a line had to be wider than the page allows, the right end
    // of its widest line (0 otherwise).
    struct Laid {
        qreal height = 0;
        qreal overflow = 0;
    };

    explicit PreviewLayout(QTextDocument* document);
    Setting currentSetting() const;
    void applySetting(const Setting& setting);
    bool replaceBlocks(int from, int charsAdded, qsizetype& first);
    void resetBlocks();
    void spliceRows(qsizetype first, qsizetype count, const QList<Laid>& laid, qsizetype laidOut);
    void waitForAll();
    void report(qsizetype firstChanged);
    Laid layOut(const QTextBlock& block) const;
    qreal estimate(const QTextBlock& block) const;
    void ensureLaidOut(const QTextBlock& block, qsizetype index) const;
    void setOverflow(qsizetype index, qreal overflow) const;
    void noteOutdated(qsizetype index) const;
    void layOutEnd() const;
    qreal widest() const;
    void wake(int ms = 0) const;
    void layOutWaiting();
    QPointF blockOrigin(qsizetype index) const;
    void drawBlock(QPainter* painter, const PaintContext& context, const QTextBlock& block, QPointF origin,
                   const QRectF& clip) const;

    Setting m_setting;
    qreal m_left = 0, m_top = 0, m_right = 0, m_bottom = 0;  // the root frame's margins, borders, padding
    qreal m_lineWidth = 0;      // at most 0 without a page width: lines take their text's width
    qreal m_estimatedLine = 0;  // the height of one line of the default font
    qreal m_estimatedChar = 0;  // the width of an average character of it
    int m_chars = 0;            // the document's characters when it last reported a change

    mutable BlockHeights m_heights;
    mutable std::vector<char> m_waiting;    // per paragraph: laid out for an old setting, or never
    mutable std::vector<qreal> m_overflow;  // per paragraph: see Laid
    mutable qsizetype m_waitingCount = 0;
    mutable qsizetype m_overflowCount = 0;
    mutable qreal m_widest = 0;
    mutable bool m_widestKnown = true;
    mutable bool m_sizeOutdated = false;     // heights or widths changed since the last report
    mutable qsizetype m_firstRepaint = -1;   // the first of them a following view shows, if any
    qsizetype m_viewTop = -1;
    qreal m_endShown = -1;
    mutable bool m_unsettled = false;        // paragraphs waited since `settled` was last sent
    bool m_awaitingPaint = false;            // after a new setting: idle slices wait for a paint
    bool m_held = false;
    mutable QTimer m_idle;
    int m_idleBudgetMs = 6;
};

}  // namespace tess::viewers
