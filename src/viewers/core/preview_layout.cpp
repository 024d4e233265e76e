#include "viewers/core/preview_layout.h"

#include "app/core/guard.h"
#include "platform/text_runs.h"

#include <QElapsedTimer>
#include <QFontMetricsF>
#include <QPainter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLayout>
#include <QtMath>
#include <algorithm>

namespace tess::viewers {

namespace {

constexpr qreal kEverywhere = 1.0e9;
// After a new page width or font, idle slices start with the text box's next paint (which lays
// out what it shows first), or after this long when nothing is painted (a hidden page).
constexpr int kPaintWaitMs = 50;

// As a text box aligns: a paragraph of right-to-left text starts at the right unless its
// alignment is absolute.
Qt::Alignment visualAlignment(Qt::LayoutDirection direction, Qt::Alignment alignment) {
    if (!(alignment & Qt::AlignHorizontal_Mask)) alignment |= Qt::AlignLeft;
    if (!(alignment & Qt::AlignAbsolute) && (alignment & (Qt::AlignLeft | Qt::AlignRight))) {
        if (direction == Qt::RightToLeft) alignment ^= (Qt::AlignLeft | Qt::AlignRight);
        alignment |= Qt::AlignAbsolute;
    }
    return alignment;
}

}  // namespace

bool PreviewLayout::Setting::operator==(const Setting& other) const {
    return pageWidth == other.pageWidth && font == other.font && wrap == other.wrap
           && alignment == other.alignment && flags == other.flags && tabStop == other.tabStop
           && frame == other.frame;
}

PreviewLayout* PreviewLayout::install(QTextDocument* document) {
    auto* layout = new PreviewLayout(document);
    document->setDocumentLayout(layout);
    return layout;
}

PreviewLayout::PreviewLayout(QTextDocument* document) : QAbstractTextDocumentLayout(document) {
    m_idle.setSingleShot(true);
    connect(&m_idle, &QTimer::timeout, this, guard([this] { layOutWaiting(); }));
}

void PreviewLayout::wake(int ms) const { m_idle.start(ms); }

void PreviewLayout::holdIdleWork(bool hold) {
    m_held = hold;
    if (!hold && (m_waitingCount > 0 || m_unsettled)) wake();
}

PreviewLayout::Setting PreviewLayout::currentSetting() const {
    const QTextDocument* doc = document();
    const QTextOption option = doc->defaultTextOption();
    Setting setting;
    setting.pageWidth = doc->pageSize().width();
    setting.font = doc->defaultFont();
    setting.wrap = option.wrapMode();
    setting.alignment = option.alignment();
    setting.flags = option.flags();
    setting.tabStop = option.tabStopDistance();
    setting.frame = doc->rootFrame()->frameFormat();
    return setting;
}

void PreviewLayout::applySetting(const Setting& setting) {
    m_setting = setting;
    const QTextFrameFormat& frame = setting.frame;
    const qreal edge = frame.border() + frame.padding();
    m_left = frame.leftMargin() + edge;
    m_right = frame.rightMargin() + edge;
    m_top = frame.topMargin() + edge;
    m_bottom = frame.bottomMargin() + edge;
    // As a text box's own layout: without a page width the lines are as wide as their text.
    m_lineWidth = std::max<qreal>(setting.pageWidth, 0) - m_left - m_right;
    const QFontMetricsF metrics(setting.font);
    m_estimatedLine = qCeil(metrics.lineSpacing());
    m_estimatedChar = std::max<qreal>(metrics.averageCharWidth(), 1);
}

// A content change names the characters that replaced others. A call for the whole length with
// nothing removed is either a request to lay unchanged content out again (new page width, font,
// options) or a replacement of the whole text (setPlainText and setHtml clear the document first):
// only the record of what this layout last saw tells them apart.
void PreviewLayout::documentChanged(int from, int charsRemoved, int charsAdded) {
    runGuarded([&] {
        const Setting setting = currentSetting();
        const bool newSetting = !(setting == m_setting);
        if (newSetting) applySetting(setting);
        const QTextDocument* doc = document();
        const bool sameContent = charsRemoved == 0 && charsAdded == doc->characterCount()
                                 && m_chars == doc->characterCount() && m_heights.size() == doc->blockCount();
        m_chars = doc->characterCount();
        qsizetype first = 0;
        if (sameContent) {
            if (!newSetting) return;
            waitForAll();
        } else if (!replaceBlocks(from, charsAdded, first)) {
            resetBlocks();
            first = 0;
        } else if (newSetting) {
            waitForAll();
            first = 0;
        }
        report(first);
    });
}

// Every paragraph keeps its height until it is laid out for the new setting; what the text box
// shows goes first.
void PreviewLayout::waitForAll() {
    std::fill(m_waiting.begin(), m_waiting.end(), char(1));
    m_waitingCount = qsizetype(m_waiting.size());
    m_unsettled = true;
    m_awaitingPaint = true;
    wake(kPaintWaitMs);
}

// The paragraphs from the one holding `from` to the one holding the end of the new text replace
// as many old ones as the document lost or gained besides; false when the counts do not fit.
bool PreviewLayout::replaceBlocks(int from, int charsAdded, qsizetype& first) {
    const QTextDocument* doc = document();
    const QTextBlock firstBlock = doc->findBlock(from);
    const QTextBlock lastBlock = doc->findBlock(std::min(from + charsAdded, doc->characterCount() - 1));
    if (!firstBlock.isValid() || !lastBlock.isValid()) return false;
    first = firstBlock.blockNumber();
    const qsizetype last = lastBlock.blockNumber();
    const qsizetype oldLast = last - (doc->blockCount() - m_heights.size());
    if (last < first || oldLast < first - 1 || oldLast >= m_heights.size()) return false;

    // As many as the budget allows are laid out now, the others wait.
    QElapsedTimer clock;
    clock.start();
    const qint64 budget = qint64(m_idleBudgetMs) * 1000000;
    QList<Laid> laid;
    laid.reserve(last - first + 1);
    qsizetype laidOut = 0;
    qint64 slowest = 0;
    for (QTextBlock block = firstBlock;; block = block.next()) {
        const qint64 spent = clock.nsecsElapsed();
        if (laidOut == laid.size() && spent + slowest < budget) {
            laid.append(layOut(block));
            ++laidOut;
            slowest = std::max(slowest, clock.nsecsElapsed() - spent);
        } else {
            laid.append({estimate(block), 0});
        }
        if (block == lastBlock) break;
    }
    spliceRows(first, oldLast - first + 1, laid, laidOut);
    return true;
}

// Puts `laid` in place of the `count` paragraphs from `first` on; the first `laidOut` of them are
// laid out, the others wait.
void PreviewLayout::spliceRows(qsizetype first, qsizetype count, const QList<Laid>& laid, qsizetype laidOut) {
    QList<qreal> heights;
    heights.reserve(laid.size());
    for (const Laid& one : laid) heights.append(one.height);
    m_heights.replace(first, count, heights);

    const auto gone = m_waiting.begin() + first;
    m_waitingCount -= std::count(gone, gone + count, char(1));
    m_waiting.erase(gone, gone + count);
    m_waiting.insert(m_waiting.begin() + first, size_t(laidOut), char(0));
    m_waiting.insert(m_waiting.begin() + first + laidOut, size_t(laid.size() - laidOut), char(1));
    m_waitingCount += laid.size() - laidOut;

    const auto overflowGone = m_overflow.begin() + first;
    const qsizetype overflowsGone = count - std::count(overflowGone, overflowGone + count, qreal(0));
    if (overflowsGone > 0) m_widestKnown = false;
    m_overflowCount -= overflowsGone;
    m_overflow.erase(overflowGone, overflowGone + count);
    m_overflow.insert(m_overflow.begin() + first, size_t(laid.size()), qreal(0));
    for (qsizetype i = 0; i < laidOut; ++i) setOverflow(first + i, laid.at(i).overflow);

    if (laidOut < laid.size()) {
        m_unsettled = true;
        wake();
    }
}

// Starts over: every paragraph waits, with an estimated height.
void PreviewLayout::resetBlocks() {
    QList<Laid> laid;
    laid.reserve(document()->blockCount());
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) laid.append({estimate(block), 0});
    spliceRows(0, m_heights.size(), laid, 0);
}

// Tells the text box what changed: its size, sent even when it stays (heights above a view's top
// may have changed, and a view that keeps its place moves with them), then what to paint again
// (everything from the first changed paragraph down; it paints only what it shows).
void PreviewLayout::report(qsizetype firstChanged) {
    layOutEnd();
    if (m_firstRepaint >= 0) firstChanged = std::min(firstChanged, m_firstRepaint);
    m_sizeOutdated = false;
    m_firstRepaint = -1;
    Q_EMIT documentSizeChanged(documentSize());
    if (firstChanged < m_heights.size()) Q_EMIT update(QRectF(0, blockOrigin(firstChanged).y(), kEverywhere, kEverywhere));
}

void PreviewLayout::noteOutdated(qsizetype index) const {
    m_sizeOutdated = true;
    if (index >= m_viewTop) m_firstRepaint = m_firstRepaint < 0 ? index : std::min(m_firstRepaint, index);
}

// Lines as a text box's own layout makes them: the whole width, leading included, each line's
// height rounded up to a whole pixel. A line that cannot hold even its first piece (a tab stop
// past the page's right edge, say) is broken anywhere and, where that is not enough, made as
// wide as its text; the rest of the paragraph then breaks at word boundaries only, and the
// document widens to the widest line.
PreviewLayout::Laid PreviewLayout::layOut(const QTextBlock& block) const {
    QTextLayout* layout = block.layout();
    if (!block.isVisible()) {
        layout->clearLayout();
        return {};
    }
    const QTextBlockFormat format = block.blockFormat();
    QTextOption option = document()->defaultTextOption();
    const Qt::LayoutDirection direction = block.textDirection();
    option.setTextDirection(direction);
    option.setTabs(format.tabPositions());
    const Qt::Alignment alignment = format.hasProperty(QTextFormat::BlockAlignment) ? format.alignment() : option.alignment();
    option.setAlignment(visualAlignment(direction, alignment));
    if (m_setting.pageWidth < 0 || format.nonBreakableLines()) option.setWrapMode(QTextOption::ManualWrap);
    // Qt breaks a long word at word boundaries in time that grows with the square of its length;
    // such a word breaks inside anyway, so its paragraph is broken anywhere at once.
    if (option.wrapMode() == QTextOption::WrapAtWordBoundaryOrAnywhere && text::hasLongUnbreakableRun(block.text()))
        option.setWrapMode(QTextOption::WrapAnywhere);
    layout->setTextOption(option);
    const bool wordOrAnywhere = option.wrapMode() == QTextOption::WrapAtWordBoundaryOrAnywhere;
    Laid laid;
    qreal widest = 0;
    layout->beginLayout();
    for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
        line.setLeadingIncluded(true);
        line.setLineWidth(m_lineWidth);
        if (line.naturalTextWidth() > m_lineWidth) {
            if (wordOrAnywhere) {
                option.setWrapMode(QTextOption::WrapAnywhere);
                layout->setTextOption(option);
            }
            line.setLineWidth(std::max(line.naturalTextWidth(), m_lineWidth));
            if (wordOrAnywhere) {
                option.setWrapMode(QTextOption::WordWrap);
                layout->setTextOption(option);
            }
        }
        line.setPosition(QPointF(0, laid.height));
        laid.height += qCeil(line.ascent() + line.descent() + line.leading());
        widest = std::max(widest, line.x() + line.naturalTextWidth());
    }
    layout->endLayout();
    if (widest > m_lineWidth) laid.overflow = widest;
    return laid;
}

qreal PreviewLayout::estimate(const QTextBlock& block) const {
    if (!block.isVisible()) return 0;
    const qreal perLine = m_lineWidth > 0 ? std::max<qreal>(std::floor(m_lineWidth / m_estimatedChar), 1) : kEverywhere;
    return m_estimatedLine * std::max<qreal>(1, std::ceil(qreal(block.length() - 1) / perLine));
}

// Lays out a paragraph that waits or whose lines the document dropped. A new height or width
// reaches the text box from the idle time, not from inside a paint or a question.
void PreviewLayout::ensureLaidOut(const QTextBlock& block, qsizetype index) const {
    if (!m_waiting[size_t(index)] && (block.layout()->lineCount() > 0 || !block.isVisible())) return;
    const Laid laid = layOut(block);
    bool outdated = false;
    if (m_waiting[size_t(index)]) {
        m_waiting[size_t(index)] = 0;
        // The last one: the idle time says so.
        outdated = --m_waitingCount == 0;
    }
    if (laid.overflow != m_overflow[size_t(index)] || laid.height != m_heights.height(index)) {
        setOverflow(index, laid.overflow);
        m_heights.set(index, laid.height);
        noteOutdated(index);
        outdated = true;
    }
    if (outdated && !m_awaitingPaint) wake();
}

void PreviewLayout::setOverflow(qsizetype index, qreal overflow) const {
    qreal& stored = m_overflow[size_t(index)];
    if (stored == overflow) return;
    m_overflowCount += (overflow != 0) - (stored != 0);
    if (overflow > m_widest) m_widest = overflow;
    else if (stored == m_widest) m_widestKnown = false;
    stored = overflow;
}

// Lines wider than the page are rare: most documents never look for the widest.
qreal PreviewLayout::widest() const {
    if (!m_widestKnown) {
        m_widest = m_overflowCount > 0 ? *std::max_element(m_overflow.cbegin(), m_overflow.cend()) : 0;
        m_widestKnown = true;
    }
    return m_overflowCount > 0 ? m_widest : 0;
}

// One idle slice: waiting paragraphs in document order until the budget is spent.
void PreviewLayout::layOutWaiting() {
    m_awaitingPaint = false;
    QElapsedTimer clock;
    clock.start();
    const qint64 budget = qint64(m_idleBudgetMs) * 1000000;
    if (m_waitingCount > 0 && !m_held) {
        // Stops before a paragraph as slow as the slowest one so far would overrun the budget.
        qint64 slowest = 0;
        qsizetype index = std::find(m_waiting.cbegin(), m_waiting.cend(), char(1)) - m_waiting.cbegin();
        for (QTextBlock block = document()->findBlockByNumber(int(index));
             block.isValid() && index < m_heights.size() && m_waitingCount > 0; block = block.next(), ++index) {
            if (!m_waiting[size_t(index)]) continue;
            const qint64 spent = clock.nsecsElapsed();
            if (slowest > 0 && spent + slowest > budget) break;
            ensureLaidOut(block, index);
            slowest = std::max(slowest, clock.nsecsElapsed() - spent);
        }
        if (m_waitingCount > 0) wake();
    }
    const bool last = m_waitingCount == 0 && m_unsettled;
    if (m_sizeOutdated || last) report(m_heights.size());
    if (last) {
        m_unsettled = false;
        Q_EMIT settled();
    }
}

qsizetype PreviewLayout::blockIndexAt(qreal y) const { return m_heights.indexAt(y - m_top); }

qreal PreviewLayout::blockTop(qsizetype index) const {
    return m_top + m_heights.top(std::clamp<qsizetype>(index, 0, m_heights.size()));
}

qreal PreviewLayout::laidOutHeight(qsizetype index) const {
    if (index < 0 || index >= m_heights.size()) return 0;
    ensureLaidOut(document()->findBlockByNumber(int(index)), index);
    return m_heights.height(index);
}

void PreviewLayout::layOutEnd() const {
    qsizetype index = m_heights.size() - 1;
    qreal covered = 0;
    for (QTextBlock block = document()->lastBlock(); block.isValid() && index >= 0 && covered < m_endShown;
         block = block.previous(), --index) {
        ensureLaidOut(block, index);
        covered += m_heights.height(index);
    }
}

QPointF PreviewLayout::blockOrigin(qsizetype index) const { return QPointF(m_left, m_top + m_heights.top(index)); }

QSizeF PreviewLayout::documentSize() const {
    return QSizeF(std::max(m_lineWidth, widest()) + m_left + m_right, m_top + m_heights.total() + m_bottom);
}

QRectF PreviewLayout::frameBoundingRect(QTextFrame* frame) const {
    if (frame != document()->rootFrame()) return {};
    return QRectF(QPointF(0, 0), documentSize());
}

QRectF PreviewLayout::blockBoundingRect(const QTextBlock& block) const {
    if (!block.isValid() || block.document() != document() || !block.isVisible()) return {};
    const qsizetype index = block.blockNumber();
    if (index >= m_heights.size()) return {};
    ensureLaidOut(block, index);
    QTextLayout* layout = block.layout();
    layout->setPosition(blockOrigin(index));
    QRectF rect = layout->boundingRect();
    rect.moveTopLeft(layout->position());
    return rect;
}

// As a text box's own layout answers: above a paragraph's text its start, below it the start of
// the next one, between two lines the end of the upper one; an exact hit only on a line's text.
int PreviewLayout::hitTest(const QPointF& point, Qt::HitTestAccuracy accuracy) const {
    qsizetype index = m_heights.indexAt(point.y() - m_top);
    if (index < 0) return -1;
    // A point on the border of two paragraphs belongs to the upper one.
    if (index > 0 && point.y() <= m_top + m_heights.top(index)) --index;
    const QTextBlock block = document()->findBlockByNumber(int(index));
    if (!block.isValid()) return -1;
    ensureLaidOut(block, index);
    const QTextLayout* layout = block.layout();
    const QPointF origin = blockOrigin(index);
    const QRectF text = layout->boundingRect().translated(origin);
    int position = block.position();
    bool exact = false;
    if (point.y() > text.bottom()) {
        position += block.length();
    } else if (point.y() >= text.top()) {
        const QPointF at = point - origin;
        int offset = 0;
        for (int i = 0; i < layout->lineCount(); ++i) {
            const QTextLine line = layout->lineAt(i);
            const QRectF rect = line.naturalTextRect();
            if (rect.top() > at.y()) {
                offset = std::min(offset, line.textStart());
            } else if (rect.bottom() <= at.y()) {
                offset = std::max(offset, line.textStart() + line.textLength());
            } else {
                exact = rect.left() <= at.x() && at.x() <= rect.right();
                const auto mode = accuracy == Qt::ExactHit ? QTextLine::CursorOnCharacter : QTextLine::CursorBetweenCharacters;
                offset = line.xToCursor(at.x(), mode);
                break;
            }
        }
        position += offset;
    }
    if (accuracy == Qt::ExactHit && !exact) return -1;
    return std::clamp(position, 0, document()->characterCount() - 1);
}

void PreviewLayout::draw(QPainter* painter, const PaintContext& context) {
    runGuarded([&] {
        if (m_awaitingPaint) {
            m_awaitingPaint = false;
            wake();
        }
        if (m_heights.size() == 0) return;
        // As a text box's own layout: nothing is painted on the root frame's margins.
        const QSizeF size = documentSize();
        const QTextFrameFormat& root = m_setting.frame;
        const QRectF frame = QRectF(QPointF(0, 0), size).adjusted(root.leftMargin(), 0, -root.rightMargin(), 0);
        const QRectF clip = context.clip.isValid() ? context.clip : QRectF(QPointF(0, 0), size);
        qsizetype index = m_heights.indexAt(clip.top() - m_top);
        QPointF origin = blockOrigin(index);
        for (QTextBlock block = document()->findBlockByNumber(int(index));
             block.isValid() && index < m_heights.size() && origin.y() <= clip.bottom(); block = block.next(), ++index) {
            // What is painted is laid out first; the heights below follow from it.
            ensureLaidOut(block, index);
            if (block.isVisible()) drawBlock(painter, context, block, origin, context.clip.isValid() ? clip & frame : frame);
            origin.ry() += m_heights.height(index);
        }
    });
}

// The paragraph with the parts of the selections it holds; a selection without characters that
// asks for the full width marks the line of its cursor.
void PreviewLayout::drawBlock(QPainter* painter, const PaintContext& context, const QTextBlock& block,
                              QPointF origin, const QRectF& clip) const {
    QTextLayout* layout = block.layout();
    layout->setPosition(origin);
    const int position = block.position();
    const int length = block.length();
    QList<QTextLayout::FormatRange> selections;
    for (const Selection& selection : context.selections) {
        const int start = selection.cursor.selectionStart() - position;
        const int end = selection.cursor.selectionEnd() - position;
        if (start < length && end > 0 && end > start) {
            selections.append({start, end - start, selection.format});
        } else if (!selection.cursor.hasSelection() && selection.format.hasProperty(QTextFormat::FullWidthSelection)
                   && block.contains(selection.cursor.position())) {
            const QTextLine line = layout->lineForTextPosition(selection.cursor.position() - position);
            QTextLayout::FormatRange range{line.textStart(), line.textLength(), selection.format};
            if (range.start + range.length == length - 1) ++range.length;
            selections.append(range);
        }
    }
    const QPen pen = painter->pen();
    painter->setPen(context.palette.color(QPalette::Text));
    layout->draw(painter, QPointF(), selections, clip);
    if (context.cursorPosition >= position && context.cursorPosition < position + length) {
        const QVariant width = property("cursorWidth");
        layout->drawCursor(painter, QPointF(), context.cursorPosition - position, width.isValid() ? width.toInt() : 1);
    }
    painter->setPen(pen);
}

}  // namespace tess::viewers
