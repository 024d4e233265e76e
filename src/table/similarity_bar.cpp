/*
 * Keeps a row's indicator as two data roles on its column-2 item and draws it without a widget per
 * row. setSimilarityIndicator() writes the roles, and SimilarityDelegate::paint() reads them back
 * and draws through a hidden SimilarityBar that barFor() keeps for each colour in the view's
 * viewport. Rows of one colour share that bar, so it holds no row's state between paints.
 * RowHeader also takes the plain bar's size hint when it measures a row.
 */
#include "table/similarity_bar.h"

#include "table/grid_items.h"

#include <QEvent>
#include <QPainter>
#include <QStyleOptionProgressBar>
#include <QTableWidget>

namespace tess {

namespace {

// Column-2 items behave like the rest of that column: shown, never edited or selected.
constexpr Qt::ItemFlags kIndicatorFlags = Qt::NoItemFlags;

// Holds a bar's colour key, by which barFor() finds the bar again.
const char* const kBarProperty = "tess_indicator_color";

}  // namespace

SimilarityBar::SimilarityBar(int value, QWidget* parent) : QProgressBar(parent) { setValue(value); }

QSize SimilarityBar::sizeHint() const {
    // An invalid size means not computed yet. RowHeader asks for this hint with each indicator row
    // it measures, so the result is kept until changeEvent() drops it.
    if (!m_hint.isValid()) m_hint = QProgressBar::sizeHint();
    return m_hint;
}

QSize SimilarityBar::minimumSizeHint() const {
    if (!m_minimum.isValid()) m_minimum = QProgressBar::minimumSizeHint();
    return m_minimum;
}

void SimilarityBar::resetInRow(QTableWidget* table, int row) { setSimilarityIndicator(table, row, 0); }

void SimilarityBar::changeEvent(QEvent* event) {
    switch (event->type()) {
    case QEvent::StyleChange:
    case QEvent::FontChange:
    case QEvent::LayoutDirectionChange:
        // Both sizes depend on style and font; the next call to either hint computes it again.
        m_hint = QSize();
        m_minimum = QSize();
        break;
    default: break;
    }
    QProgressBar::changeEvent(event);
}

void setSimilarityIndicator(QTableWidget* table, int row, int value, const QColor& color) {
    QTableWidgetItem* item = table->item(row, 2);
    if (!item) {
        item = new IndicatorItem;
        item->setFlags(kIndicatorFlags);
        // Set before placing: the grid announces one change for the new item, not three.
        item->setData(INDICATOR_VALUE_ROLE, qBound(0, value, 100));
        if (color.isValid()) item->setData(INDICATOR_COLOR_ROLE, color);
        table->setItem(row, 2, item);
        return;
    }
    // The value is clamped, so 130 is stored as 100 and -5 as 0. An invalid colour is written as
    // an empty variant, which clears one left by an earlier call.
    item->setData(INDICATOR_VALUE_ROLE, qBound(0, value, 100));
    item->setData(INDICATOR_COLOR_ROLE, color.isValid() ? QVariant(color) : QVariant());
}

std::optional<SimilarityIndicator> similarityIndicator(const QTableWidget* table, int row) {
    const QTableWidgetItem* item = table->item(row, 2);
    if (!item) return std::nullopt;
    const QVariant value = item->data(INDICATOR_VALUE_ROLE);
    // An item without a value counts as no indicator; a missing colour alone comes back as an
    // invalid QColor.
    if (!value.isValid()) return std::nullopt;
    return SimilarityIndicator{value.toInt(), item->data(INDICATOR_COLOR_ROLE).value<QColor>()};
}

SimilarityDelegate::SimilarityDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

SimilarityBar* SimilarityDelegate::barFor(QAbstractItemView* view, const QColor& color) {
    // INDICATOR_FULL_COLOR gives the key "#00947B". Alpha is not in the key, so colours that
    // differ only there share a bar.
    const QString key = color.isValid() ? color.name(QColor::HexRgb).toUpper() : QString();
    QWidget* host = view->viewport();
    for (QObject* child : host->children()) {
        auto* bar = qobject_cast<SimilarityBar*>(child);
        if (bar && bar->property(kBarProperty).toString() == key) return bar;
    }
    auto* bar = new SimilarityBar(0, host);
    bar->setProperty(kBarProperty, key);
    bar->setAttribute(Qt::WA_DontShowOnScreen);
    bar->hide();
    if (!key.isEmpty())
        bar->setStyleSheet(QStringLiteral("QProgressBar::chunk {\n    background-color: %1;\n    border-radius: 5px;\n}").arg(key));
    // Qt normally polishes a widget when it is first shown, and this one stays hidden; without
    // this call its font and size could be read before the style sheets apply.
    bar->ensurePolished();
    return bar;
}

void SimilarityDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    // The cell itself, as the grid drew it under the widget the rows once held.
    QStyledItemDelegate::paint(painter, option, index);
    const QVariant value = index.data(INDICATOR_VALUE_ROLE);
    auto* view = qobject_cast<QAbstractItemView*>(const_cast<QWidget*>(option.widget));
    if (!value.isValid() || !view) return;
    SimilarityBar* bar = barFor(view, index.data(INDICATOR_COLOR_ROLE).value<QColor>());
    // Must come before initStyleOption(), which copies the value out of the shared bar.
    bar->setValue(value.toInt());
    // Where the grid placed a cell widget: the item's text area (QStyledItemDelegate's editor
    // geometry), a few pixels inside the cell.
    QStyleOptionViewItem cell = option;
    initStyleOption(&cell, index);
    cell.showDecorationSelected = bar->style()->styleHint(QStyle::SH_ItemView_ShowDecorationSelected, nullptr, bar);
    const QRect area = view->style()->subElementRect(QStyle::SE_ItemViewItemText, &cell, view);
    bar->resize(area.size());
    QStyleOptionProgressBar opt;
    bar->initStyleOption(&opt);
    // In the bar's own coordinates, as the widget painted itself.
    opt.rect = QRect(QPoint(0, 0), area.size());
    painter->save();
    painter->translate(area.topLeft());
    // The style draws the percentage with the painter's font, which is still the cell's at this
    // point.
    painter->setFont(bar->font());
    bar->style()->drawControl(QStyle::CE_ProgressBar, &opt, painter, bar);
    painter->restore();
}

}  // namespace tess
