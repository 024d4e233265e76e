#include "table/similarity_bar.h"

#include <QEvent>
#include <QTableWidget>

namespace tess {

SimilarityBar::SimilarityBar(int value, QWidget* parent) : QProgressBar(parent) { setValue(value); }

QSize SimilarityBar::sizeHint() const {
    if (!m_hint.isValid()) m_hint = QProgressBar::sizeHint();
    return m_hint;
}

QSize SimilarityBar::minimumSizeHint() const {
    if (!m_minimum.isValid()) m_minimum = QProgressBar::minimumSizeHint();
    return m_minimum;
}

void SimilarityBar::resetInRow(QTableWidget* table, int row) {
    auto* bar = qobject_cast<SimilarityBar*>(table->cellWidget(row, 2));
    if (bar && bar->styleSheet().isEmpty() && bar->minimum() == 0 && bar->maximum() == 100 && bar->isTextVisible()) {
        bar->setValue(0);
        return;
    }
    table->setCellWidget(row, 2, new SimilarityBar(0));
}

void SimilarityBar::changeEvent(QEvent* event) {
    switch (event->type()) {
    case QEvent::StyleChange:
    case QEvent::FontChange:
    case QEvent::LayoutDirectionChange:
        m_hint = QSize();
        m_minimum = QSize();
        break;
    default: break;
    }
    QProgressBar::changeEvent(event);
}

void setSimilarityIndicator(QTableWidget* table, int row, int value, const QColor& color) {
    auto* bar = new SimilarityBar(value);
    if (color.isValid()) {
        bar->setStyleSheet(QStringLiteral("QProgressBar::chunk {\n    background-color: %1;\n    border-radius: 5px;\n}")
                               .arg(color.name(QColor::HexRgb).toUpper()));
    }
    table->setCellWidget(row, 2, bar);
}

}  // namespace tess
