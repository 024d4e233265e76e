#include "viewers/core/preview_layout.h"

#include "app/core/guard.h"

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

// Lines without a page width to wrap at (never the case in a text box that wraps at its width).
constexpr qreal kUnboundedWidth = 1.0e6;
// A change that brings more paragraphs than this leaves them to the idle time.
constexpr qsizetype kMostLaidOutAtOnce = 4096;
constexpr qreal kEverywhere = 1.0e9;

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
    m_idle.setInterval(0);
    connect(&m_idle, &QTimer::timeout, this, guard([this] { layOutWaiting(); }));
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
    m_lineWidth = setting.pageWidth > 0 ? std::max<qreal>(setting.pageWidth - m_left - m_right, 0) : -1;
    const QFontMetricsF metrics(setting.font);
    m_estimatedLine = qCeil(metrics.lineSpacing());
    m_estimatedChar = std::max<qreal>(metrics.averageCharWidth(), 1);
}

// A content change names the characters that replaced others; a call for the whole length with
// nothing removed asks for a new layout of unchanged content (new page width, font, options).
void PreviewLayout::documentChanged(int from, int charsRemoved, int charsAdded) {
    runGuarded([&] {
        const Setting setting = currentSetting();
        const bool newSetting = !(setting == m_setting);
        if (newSetting) applySetting(setting);
        const QTextDocument* doc = document();
        const bool sameContent = charsRemoved == 0 && charsAdded == doc->characterCount();
        qsizetype first = 0;
        if (sameContent ? doc->blockCount() != m_heights.size() : !replaceBlocks(from, charsAdded, first)) {
            resetBlocks();
            first = 0;
        } else if (newSetting) {
            std::fill(m_waiting.begin(), m_waiting.end(), char(1));
            m_waitingCount = qsizetype(m_waiting.size());
            m_idle.start();
            first = 0;
        } else if (sameContent) {
            return;
        }
        report(first);
    });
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

    const qsizetype added = last - first + 1;
    const bool now = added <= kMostLaidOutAtOnce;
    QList<qreal> heights;
    heights.reserve(added);
    for (QTextBlock block = firstBlock;; block = block.next()) {
        heights.append(now ? layOut(block) : estimate(block));
        if (block == lastBlock) break;
    }
    m_heights.replace(first, oldLast - first + 1, heights);
    const auto gone = m_waiting.begin() + first;
    m_waitingCount -= std::count(gone, gone + (oldLast - first + 1), char(1));
    m_waiting.erase(gone, gone + (oldLast - first + 1));
    m_waiting.insert(m_waiting.begin() + first, size_t(added), char(now ? 0 : 1));
    if (!now) {
        m_waitingCount += added;
        m_idle.start();
    }
    return true;
}

// Starts over: every paragraph waits, with an estimated height.
void PreviewLayout::resetBlocks() {
    QList<qreal> heights;
    heights.reserve(document()->blockCount());
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) heights.append(estimate(block));
    m_heights = BlockHeights();
    m_heights.replace(0, 0, heights);
    m_waiting.assign(size_t(heights.size()), char(1));
    m_waitingCount = heights.size();
    m_idle.start();
}

// Tells the text box what changed: its scroll range, and what to paint again (everything from
// the first changed paragraph down; it paints only what it shows).
void PreviewLayout::report(qsizetype firstChanged) {
    m_sizeOutdated = false;
    const QSizeF size = documentSize();
    if (size != m_reportedSize) {
        m_reportedSize = size;
        Q_EMIT documentSizeChanged(size);
    }
    const qreal top = firstChanged < m_heights.size() ? blockOrigin(firstChanged).y() : 0;
    Q_EMIT update(QRectF(0, top, kEverywhere, kEverywhere));
}

// Lines as a text box's own layout makes them: the whole width, leading included, each line's
// height rounded up to a whole pixel.
qreal PreviewLayout::layOut(const QTextBlock& block) const {
    QTextLayout* layout = block.layout();
    if (!block.isVisible()) {
        layout->clearLayout();
        return 0;
    }
    const QTextBlockFormat format = block.blockFormat();
    QTextOption option = document()->defaultTextOption();
    const Qt::LayoutDirection direction = block.textDirection();
    option.setTextDirection(direction);
    option.setTabs(format.tabPositions());
    const Qt::Alignment alignment = format.hasProperty(QTextFormat::BlockAlignment) ? format.alignment() : option.alignment();
    option.setAlignment(visualAlignment(direction, alignment));
    if (m_lineWidth < 0 || format.nonBreakableLines()) option.setWrapMode(QTextOption::ManualWrap);
    layout->setTextOption(option);
    const qreal width = m_lineWidth >= 0 ? m_lineWidth : kUnboundedWidth;
    qreal y = 0;
    layout->beginLayout();
    for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
        line.setLeadingIncluded(true);
        line.setLineWidth(width);
        line.setPosition(QPointF(0, y));
        y += qCeil(line.ascent() + line.descent() + line.leading());
    }
    layout->endLayout();
    return y;
}

qreal PreviewLayout::estimate(const QTextBlock& block) const {
    if (!block.isVisible()) return 0;
    const qreal perLine = m_lineWidth > 0 ? std::max<qreal>(std::floor(m_lineWidth / m_estimatedChar), 1) : kUnboundedWidth;
    return m_estimatedLine * std::max<qreal>(1, std::ceil(qreal(block.length() - 1) / perLine));
}

// Lays out a paragraph that waits or whose lines the document dropped. A new height reaches the
// text box from the idle time, not from inside a paint or a question.
void PreviewLayout::ensureLaidOut(const QTextBlock& block, qsizetype index) const {
    if (!m_waiting[size_t(index)] && (block.layout()->lineCount() > 0 || !block.isVisible())) return;
    const qreal height = layOut(block);
    if (m_waiting[size_t(index)]) {
        m_waiting[size_t(index)] = 0;
        --m_waitingCount;
    }
    if (height != m_heights.height(index)) {
        m_heights.set(index, height);
        m_sizeOutdated = true;
        m_idle.start();
    }
}

// One idle slice: waiting paragraphs in document order until the budget is spent.
void PreviewLayout::layOutWaiting() {
    QElapsedTimer clock;
    clock.start();
    qsizetype firstChanged = m_sizeOutdated ? 0 : m_heights.size();
    if (m_waitingCount > 0) {
        qsizetype index = std::find(m_waiting.cbegin(), m_waiting.cend(), char(1)) - m_waiting.cbegin();
        for (QTextBlock block = document()->findBlockByNumber(int(index));
             block.isValid() && index < m_heights.size() && m_waitingCount > 0; block = block.next(), ++index) {
            if (!m_waiting[size_t(index)]) continue;
            const qreal before = m_heights.height(index);
            ensureLaidOut(block, index);
            if (m_heights.height(index) != before) firstChanged = std::min(firstChanged, index);
            if (clock.elapsed() >= m_idleBudgetMs) break;
        }
    }
    if (m_waitingCount > 0) m_idle.start();
    if (firstChanged < m_heights.size()) report(firstChanged);
}

QPointF PreviewLayout::blockOrigin(qsizetype index) const { return QPointF(m_left, m_top + m_heights.top(index)); }

QSizeF PreviewLayout::documentSize() const {
    return QSizeF(std::max(m_setting.pageWidth, m_left + m_right), m_top + m_heights.total() + m_bottom);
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
        if (m_heights.size() == 0) return;
        const QRectF clip = context.clip.isValid() ? context.clip : QRectF(QPointF(0, 0), documentSize());
        qsizetype index = m_heights.indexAt(clip.top() - m_top);
        QPointF origin = blockOrigin(index);
        for (QTextBlock block = document()->findBlockByNumber(int(index));
             block.isValid() && index < m_heights.size() && origin.y() <= clip.bottom(); block = block.next(), ++index) {
            // What is painted is laid out first; the heights below follow from it.
            ensureLaidOut(block, index);
            if (block.isVisible()) drawBlock(painter, context, block, origin);
            origin.ry() += m_heights.height(index);
        }
    });
}

// The paragraph with the parts of the selections it holds; a selection without characters that
// asks for the full width marks the line of its cursor.
void PreviewLayout::drawBlock(QPainter* painter, const PaintContext& context, const QTextBlock& block,
                              QPointF origin) const {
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
    layout->draw(painter, QPointF(), selections, context.clip);
    if (context.cursorPosition >= position && context.cursorPosition < position + length) {
        const QVariant width = property("cursorWidth");
        layout->drawCursor(painter, QPointF(), context.cursorPosition - position, width.isValid() ? width.toInt() : 1);
    }
    painter->setPen(pen);
}

}  // namespace tess::viewers
