#include "table/cell_text_layout.h"

#include "app/core/guard.h"
#include "platform/text_runs.h"
#include "table/core/table_text.h"

#include <QMetaMethod>
#include <QPainter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <cmath>

namespace tess {

namespace {

constexpr qreal kUnwrapped = 1.0e7;  // the line width of a document without a text width
constexpr int kRefits = 3;  // one refit ends the line where asked; the rest are a safety margin

// The height a line takes in the block, as Qt's own document layout rounds it.
qreal lineAdvance(const QTextLine& line) {
    return std::ceil(line.ascent() + line.descent() + qMax<qreal>(line.leading(), 0));
}

// Lays `line` out again so that it ends exactly at `end`. Qt takes no break positions from us, so
// the line is broken anywhere at a width that reaches halfway into the character at `end`.
void endLineAt(QTextLayout& layout, QTextLine& line, qsizetype end, const QString& text) {
    const QTextOption option = layout.textOption();
    QTextOption anywhere = option;
    anywhere.setWrapMode(QTextOption::WrapAnywhere);
    layout.setTextOption(anywhere);
    const qsizetype size = text.size();
    const qsizetype next = qMin(size, end + (end + 1 < size && text.at(end).isHighSurrogate() ? 2 : 1));
    if (line.textStart() + line.textLength() < next) line.setLineWidth(kUnwrapped);  // reach `end` first
    const qreal x = line.cursorToX(int(end)) - line.x();
    const qreal xNext = next > end ? line.cursorToX(int(next)) - line.x() : x + 1;
    line.setLineWidth(x + qMax<qreal>((xNext - x) / 2, 0.01));
    layout.setTextOption(option);
}

}  // namespace

CellTextLayout::CellTextLayout(QTextDocument* doc) : QAbstractTextDocumentLayout(doc) {
    // Text and format changes come through here; settings changes (width, font) do not.
    connect(doc, &QTextDocument::contentsChange, this, [this] { m_textChanged = true; });
}

bool CellTextLayout::isLong(const QTextDocument* doc) { return doc->characterCount() > kLongDocument; }

CellTextLayout::Settings CellTextLayout::currentSettings() const {
    const QTextDocument* doc = document();
    const QTextOption option = doc->defaultTextOption();
    return {doc->pageSize().width(), doc->documentMargin(), doc->defaultFont(), option.wrapMode(), option.alignment(),
            option.flags(), option.tabStopDistance(), option.textDirection(), doc->useDesignMetrics(), doc->revision(),
            doc->characterCount()};
}

CellTextLayout* CellTextLayout::install(QTextDocument* doc) {
    auto* layout = new CellTextLayout(doc);
    doc->setDocumentLayout(layout);
    return layout;
}

void CellTextLayout::documentChanged(int from, int charsRemoved, int charsAdded) {
    // A document re-applies its width, font or text option as a change of everything; an editor
    // sets its width again on every resize, unchanged. Nothing to lay out again then.
    const bool settingsOnly = from == 0 && charsRemoved == 0 && charsAdded == document()->characterCount();
    if (settingsOnly && !m_dirty && !m_textChanged && currentSettings() == m_laidOutWith) return;
    m_dirty = true;
    // An editor follows the size (scroll bars); a document that is only painted lays out lazily.
    static const QMetaMethod sizeSignal = QMetaMethod::fromSignal(&QAbstractTextDocumentLayout::documentSizeChanged);
    if (isSignalConnected(sizeSignal)) {
        if (isLong(document())) {
            // The changed blocks' old lines would still answer the cursor, and the cursor would
            // have the whole text analysed once for them and once more for the new lines.
            const QTextBlock last = document()->findBlock(from + charsAdded);
            for (QTextBlock b = document()->findBlock(from); b.isValid(); b = b.next()) {
                if (b.layout()) b.layout()->clearLayout();
                if (b == last) break;
            }
            layOutLater();
        } else {
            ensureLaidOut();
            reportSize();
        }
    }
    Q_EMIT update();
}

void CellTextLayout::layOutLater() {
    if (m_layoutPending) return;
    m_layoutPending = true;
    QMetaObject::invokeMethod(
        this, guard([this] {
            m_layoutPending = false;
            ensureLaidOut();
            reportSize();
        }),
        Qt::QueuedConnection);
}

void CellTextLayout::reportSize() {
    if (m_dirty || m_size == m_reportedSize) return;
    m_reportedSize = m_size;
    Q_EMIT documentSizeChanged(m_size);
}

void CellTextLayout::setShown(bool shown) {
    m_hidden = !shown;
    if (shown && m_dirty && isLong(document())) layOutLater();
}

bool CellTextLayout::layoutWaits() const { return m_hidden && isLong(document()); }

void CellTextLayout::ensureLaidOut() const {
    if (m_dirty && !layoutWaits()) const_cast<CellTextLayout*>(this)->layOut();
}

void CellTextLayout::layOut() {
    m_dirty = false;
    m_textChanged = false;
    m_laidOutWith = currentSettings();
    if (isLong(document())) ++m_longLayoutsDone;
    const QTextDocument* doc = document();
    const qreal margin = doc->documentMargin();
    const qreal pageWidth = doc->pageSize().width();
    const bool wraps = pageWidth > 0;
    const qreal lineWidth = wraps ? qMax<qreal>(pageWidth - 2 * margin, 0) : kUnwrapped;
    m_idealWidth = 0;
    qreal y = margin;
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) y += layOutBlock(b, y, lineWidth);
    m_idealWidth += 2 * margin;
    m_size = QSizeF(wraps ? qMax(pageWidth, m_idealWidth) : m_idealWidth, y + margin);
}

qreal CellTextLayout::layOutBlock(const QTextBlock& block, qreal top, qreal lineWidth) {
    QTextLayout* layout = block.layout();
    // The glyphs stay for the cursor and the paint; without them Qt shapes the block anew each time.
    layout->setCacheEnabled(true);
    const QString text = block.text();
    QTextOption option = document()->defaultTextOption();
    // Qt breaks a long word at word boundaries in time that grows with the square of its length;
    // a line breaks inside such a word under either mode, so the word is broken anywhere at once.
    if (option.wrapMode() == QTextOption::WrapAtWordBoundaryOrAnywhere && text::hasLongUnbreakableRun(text))
        option.setWrapMode(QTextOption::WrapAnywhere);
    layout->setTextOption(option);
    // Tag offsets are offsets into the block's text; text being composed shifts them.
    const QList<table::TextSpan> tags =
        layout->preeditAreaText().isEmpty() ? table::formattingTags(text) : QList<table::TextSpan>{};
    qreal height = 0;
    layout->beginLayout();
    for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
        line.setLineWidth(lineWidth);
        for (int attempt = 0; attempt < kRefits; ++attempt) {
            const qsizetype end = line.textStart() + line.textLength();
            const qsizetype safe = table::lineEndOutsideTags(text, tags, line.textStart(), end);
            if (safe == end) break;
            endLineAt(*layout, line, safe, text);
        }
        line.setPosition(QPointF(0, height));
        height += lineAdvance(line);
        m_idealWidth = qMax(m_idealWidth, line.naturalTextWidth());
    }
    layout->endLayout();
    layout->setPosition(QPointF(document()->documentMargin(), top));
    return height;
}

QSizeF CellTextLayout::documentSize() const {
    // Asked while a late layout is pending (an editor re-reading its size as it resizes), the
    // size last reported stands; the layout reports the new one.
    if (!m_layoutPending) ensureLaidOut();
    return m_size;
}

qreal CellTextLayout::idealWidth() const {
    ensureLaidOut();
    return m_idealWidth;
}

QRectF CellTextLayout::frameBoundingRect(QTextFrame*) const { return QRectF(QPointF(0, 0), documentSize()); }

QRectF CellTextLayout::blockBoundingRect(const QTextBlock& block) const {
    ensureLaidOut();
    const QTextLayout* layout = block.isValid() ? block.layout() : nullptr;
    if (!layout || layout->lineCount() == 0) return QRectF();
    const QTextLine last = layout->lineAt(layout->lineCount() - 1);
    const qreal margin = document()->documentMargin();
    return QRectF(layout->position(), QSizeF(qMax<qreal>(m_size.width() - 2 * margin, 0), last.y() + lineAdvance(last)));
}

int CellTextLayout::hitTest(const QPointF& point, Qt::HitTestAccuracy accuracy) const {
    ensureLaidOut();
    for (QTextBlock b = document()->begin(); b.isValid(); b = b.next()) {
        const QRectF box = blockBoundingRect(b);
        const bool last = !b.next().isValid();
        if (point.y() >= box.bottom() && !last) continue;
        const QTextLayout* layout = b.layout();
        const QPointF p = point - layout->position();
        for (int i = 0; i < layout->lineCount(); ++i) {
            const QTextLine line = layout->lineAt(i);
            if (p.y() >= line.y() + lineAdvance(line) && i + 1 < layout->lineCount()) continue;
            if (accuracy == Qt::ExactHit && !line.naturalTextRect().contains(p)) return -1;
            return b.position() + line.xToCursor(p.x());
        }
        return accuracy == Qt::ExactHit ? -1 : b.position();
    }
    return -1;
}

void CellTextLayout::draw(QPainter* painter, const PaintContext& context) {
    ensureLaidOut();
    const QVariant width = property("cursorWidth");
    const int cursorWidth = width.isValid() ? width.toInt() : 1;
    painter->save();
    painter->setPen(context.palette.color(QPalette::Text));
    for (QTextBlock b = document()->begin(); b.isValid(); b = b.next()) {
        const QRectF box = blockBoundingRect(b);
        if (context.clip.isValid() && box.bottom() < context.clip.top()) continue;
        if (context.clip.isValid() && box.top() > context.clip.bottom()) break;
        const int from = b.position();
        const int length = b.length();
        QList<QTextLayout::FormatRange> selections;
        for (const Selection& s : context.selections) {
            const int start = qMax(s.cursor.selectionStart(), from) - from;
            const int end = qMin(s.cursor.selectionEnd(), from + length) - from;
            if (end > start) selections.append({start, end - start, s.format});
        }
        QTextLayout* layout = b.layout();
        layout->draw(painter, QPointF(0, 0), selections, context.clip.isValid() ? context.clip : QRectF());
        if (context.cursorPosition >= from && context.cursorPosition < from + length)
            layout->drawCursor(painter, QPointF(0, 0), context.cursorPosition - from, cursorWidth);
    }
    painter->restore();
}

}  // namespace tess
