#include "projects/project_row_widgets.h"

#include <QEvent>
#include <QGridLayout>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QTextDocument>

namespace tess {

namespace {

// The widest text kept whole however narrow the row: the project dates.
const QString kKeptWhole = QStringLiteral("0000-00-00");
const QString kEllipsis = QStringLiteral("\u2026");
constexpr int kButtonsPerLine = 3;

// Texts up to this many UTF-16 units are measured and laid out whole, as any label does.
constexpr qsizetype kLongUnits = 4096;
// A long text is measured in pieces: the first of kFirstPieceUnits, each further one as long as
// all before it, up to kPieceUnits; a label far narrower than the text shapes little more than it
// shows. Its height is that of its first kPieceUnits. It asks for kWidest pixels, more than any
// row of the list is wide.
constexpr qsizetype kFirstPieceUnits = 64;
constexpr qsizetype kPieceUnits = 1024;
constexpr int kWidest = 1 << 15;

// How long the piece that starts at `at` is.
qsizetype pieceUnitsAt(qsizetype at) { return qBound(kFirstPieceUnits, at, kPieceUnits); }

// Where the piece that starts at `at` ends: `units` on, never inside a surrogate pair.
qsizetype pieceEnd(const QString& text, qsizetype at, qsizetype units) {
    qsizetype end = qMin(at + units, text.size());
    if (end < text.size() && text[end].isLowSurrogate() && text[end - 1].isHighSurrogate()) --end;
    return end;
}

// The first `chars` characters (code points) of the text and "…", or the whole text when it is
// no longer.
QString headOf(const QString& text, qsizetype chars) {
    qsizetype at = 0;
    for (qsizetype count = 0; at < text.size() && count < chars; ++count) {
        const bool pair = text[at].isHighSurrogate() && at + 1 < text.size() && text[at + 1].isLowSurrogate();
        at += pair ? 2 : 1;
    }
    return at < text.size() ? text.left(at) + kEllipsis : text;
}

}  // namespace

ElidedLabel::ElidedLabel(const QString& text, const QString& detail, QWidget* parent)
    : QLabel(parent), m_detail(detail) {
    setTextFormat(Qt::PlainText);  // values come from project files
    setText(text);
    updateToolTip();
}

bool ElidedLabel::isLong() const { return text().size() > kLongUnits; }

bool ElidedLabel::widerThan(int width) const {
    const QString whole = text();
    // A style sheet sends style and font changes as the label is made, polished and placed, most
    // of them leaving its font as it was: only a new text or font makes the figures stale.
    if (!m_measuredText.isSharedWith(whole) || m_measuredFont != font()) {
        m_measuredText = whole;
        m_measuredFont = font();
        m_measuredUnits = 0;
        m_measuredWidth = 0;
        m_headHeight = -1;
    }
    const QFontMetrics metrics = fontMetrics();
    if (!isLong() && m_measuredUnits < whole.size()) {
        m_measuredWidth = metrics.horizontalAdvance(whole);
        m_measuredUnits = whole.size();
    }
    while (m_measuredWidth <= width && m_measuredUnits < whole.size()) {
        const qsizetype end = pieceEnd(whole, m_measuredUnits, pieceUnitsAt(m_measuredUnits));
        m_measuredWidth += metrics.horizontalAdvance(whole.mid(m_measuredUnits, end - m_measuredUnits));
        m_measuredUnits = end;
    }
    return m_measuredWidth > width;
}

QString ElidedLabel::headWiderThan(int width) const {
    if (!isLong()) return text();
    widerThan(width);
    // One piece more than the measures needed: shaped whole, the head may come out a little
    // narrower than its pieces summed, and must still be cut.
    return m_measuredText.left(pieceEnd(m_measuredText, m_measuredUnits, pieceUnitsAt(m_measuredUnits)));
}

QSize ElidedLabel::sizeHint() const {
    if (!isLong()) return QLabel::sizeHint();
    widerThan(0);  // the figures belong to this text and font
    if (m_headHeight < 0) {
        const QString& whole = m_measuredText;
        m_headHeight = fontMetrics()
                           .boundingRect(QRect(0, 0, kWidest, kWidest), Qt::AlignLeft | Qt::AlignTop,
                                         whole.left(pieceEnd(whole, 0, kPieceUnits)))
                           .height();
    }
    const QMargins m = contentsMargins();
    const int extra = 2 * margin();
    return {kWidest + m.left() + m.right() + extra, m_headHeight + m.top() + m.bottom() + extra};
}

QSize ElidedLabel::minimumSizeHint() const {
    const QSize whole = isLong() ? sizeHint() : QLabel::minimumSizeHint();
    const QMargins m = contentsMargins();
    const int keptWhole = m.left() + m.right() + fontMetrics().horizontalAdvance(kKeptWhole);
    if (whole.width() <= keptWhole) return whole;
    return {m.left() + m.right() + fontMetrics().horizontalAdvance(kEllipsis), whole.height()};
}

bool ElidedLabel::isElided() const { return widerThan(contentsRect().width()); }

void ElidedLabel::paintEvent(QPaintEvent* event) {
    if (!isElided()) {
        QLabel::paintEvent(event);
        return;
    }
    QFrame::paintEvent(event);
    QPainter painter(this);
    const QRect area = contentsRect();
    const QString shown = fontMetrics().elidedText(headWiderThan(area.width()), Qt::ElideRight, area.width());
    style()->drawItemText(&painter, area, int(alignment()), palette(), isEnabled(), shown, foregroundRole());
}

// Whether the text is cut changes with the width, and with the padding and font that the style
// sheet gives the label after it was made.
bool ElidedLabel::event(QEvent* event) {
    const QEvent::Type type = event->type();
    const bool handled = QLabel::event(event);
    if (type == QEvent::Resize || type == QEvent::ContentsRectChange || type == QEvent::FontChange) updateToolTip();
    return handled;
}

void ElidedLabel::updateToolTip() {
    const QString tip = isElided() ? headOf(text(), kToolTipChars) + u'\n' + m_detail : m_detail;
    // A tool tip that looks like markup is rendered as such: show such a text as plain text.
    setToolTip(Qt::mightBeRichText(tip) ? Qt::convertFromPlainText(tip) : tip);
}

RowButtons::RowButtons(QWidget* parent) : QWidget(parent), m_layout(new QGridLayout(this)) {}

void RowButtons::addButton(QPushButton* button) {
    m_buttons << button;
    place();
}

void RowButtons::setTwoLines(bool twoLines) {
    if (twoLines == m_twoLines) return;
    m_twoLines = twoLines;
    place();
}

int RowButtons::oneLineWidth() const {
    const QMargins m = m_layout->contentsMargins();
    int width = m.left() + m.right() + m_layout->horizontalSpacing() * qMax(0, int(m_buttons.size()) - 1);
    for (const QPushButton* b : m_buttons) width += b->sizeHint().width();
    return width;
}

void RowButtons::place() {
    while (QLayoutItem* item = m_layout->takeAt(0)) delete item;  // the buttons stay, only their places go
    const int perLine = m_twoLines ? kButtonsPerLine : int(m_buttons.size());
    for (int i = 0; i < m_buttons.size(); ++i) m_layout->addWidget(m_buttons[i], i / perLine, i % perLine);
}

}  // namespace tess
