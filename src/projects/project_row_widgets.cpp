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

}  // namespace

ElidedLabel::ElidedLabel(const QString& text, const QString& detail, QWidget* parent)
    : QLabel(parent), m_detail(detail) {
    setTextFormat(Qt::PlainText);  // values come from project files
    setText(text);
    updateToolTip();
}

QSize ElidedLabel::minimumSizeHint() const {
    const QSize whole = QLabel::minimumSizeHint();
    const QMargins m = contentsMargins();
    const int keptWhole = m.left() + m.right() + fontMetrics().horizontalAdvance(kKeptWhole);
    if (whole.width() <= keptWhole) return whole;
    return {m.left() + m.right() + fontMetrics().horizontalAdvance(kEllipsis), whole.height()};
}

bool ElidedLabel::isElided() const { return fontMetrics().horizontalAdvance(text()) > contentsRect().width(); }

void ElidedLabel::paintEvent(QPaintEvent* event) {
    if (!isElided()) {
        QLabel::paintEvent(event);
        return;
    }
    QFrame::paintEvent(event);
    QPainter painter(this);
    const QRect area = contentsRect();
    const QString shown = fontMetrics().elidedText(text(), Qt::ElideRight, area.width());
    style()->drawItemText(&painter, area, int(alignment()), palette(), isEnabled(), shown, foregroundRole());
}

// Whether the text is cut changes with the width, and with the padding and font that the style
// sheet gives the label after it was made.
bool ElidedLabel::event(QEvent* event) {
    const bool handled = QLabel::event(event);
    const QEvent::Type type = event->type();
    if (type == QEvent::Resize || type == QEvent::ContentsRectChange || type == QEvent::FontChange) updateToolTip();
    return handled;
}

void ElidedLabel::updateToolTip() {
    const QString tip = isElided() ? text() + u'\n' + m_detail : m_detail;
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
