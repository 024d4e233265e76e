/*
 * Copies the grid's cells and header texts into plain values, so that an export writer needs no
 * access to the widget.
 */
#include "export/grid_rows.h"

#include <QTableWidget>

namespace tess::exporter {

namespace {
QString cellText(const QTableWidget& table, int row, int column) {
    const QTableWidgetItem* item = table.item(row, column);
    return item ? item->text() : QString();
}
}  // namespace

QList<ExportRow> gridRows(const QTableWidget& table) {
    const int count = table.rowCount();
    QList<ExportRow> rows;
    rows.reserve(count);
    for (int row = 0; row < count; ++row)
        rows.append(ExportRow{cellText(table, row, 0), cellText(table, row, 1)});
    return rows;
}

HeaderLabels gridHeaderLabels(const QTableWidget& table) {
    // The column count is tested before the header item is asked for: a table with one column
    // gives its source label and an empty target label.
    const QTableWidgetItem* source = table.columnCount() > 0 ? table.horizontalHeaderItem(0) : nullptr;
    const QTableWidgetItem* target = table.columnCount() > 1 ? table.horizontalHeaderItem(1) : nullptr;
    return HeaderLabels{source ? source->text() : QString(), target ? target->text() : QString()};
}

}  // namespace tess::exporter
