/*
 * Listens to the grid's model and passes its changes to a table::GridMirror, which reads the grid
 * back through two callbacks, one for the row count and one for cell text. Changes with a row
 * range go to rowsChanged, rowsInserted or rowsRemoved, while moves, column changes, layout
 * changes and resets share structureChanged. The constructor makes the connections, so edits
 * before it runs are not passed on.
 */
#include "table/table_mirror.h"

#include "app/core/guard.h"

#include <QTableWidget>

namespace tess {

namespace {

QString cellText(QTableWidget* table, int row, int column) {
    if (!table) return QString();
    // A cell without an item reads as empty text, the same as an item holding an empty string.
    const QTableWidgetItem* item = table->item(row, column);
    return item ? item->text() : QString();
}

}  // namespace

TableMirror::TableMirror(QTableWidget* table, sql::Connection* conn, QObject* parent)
    : QObject(parent),
      m_table(table),
      m_core(conn, table::GridSource{[this] { return m_table ? m_table->rowCount() : 0; },
                                     [this](int r, int c) { return cellText(m_table, r, c); }}) {
    QAbstractItemModel* model = table->model();
    connect(model, &QAbstractItemModel::dataChanged, this,
            guard([this](const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles) {
                // Only the left edge matters: a change over columns 0 to 2 counts as text, one in
                // column 2 alone does not.
                const bool textColumns = topLeft.column() <= 1;
                // Qt sends an empty role list when any role may have changed, so that has to count
                // as text too.
                const bool textRoles = roles.isEmpty() || roles.contains(Qt::DisplayRole) || roles.contains(Qt::EditRole);
                if (textColumns && textRoles) (void)m_core.rowsChanged(topLeft.row(), bottomRight.row());
                else (void)m_core.nonTextChanged();
            }));
    connect(model, &QAbstractItemModel::rowsInserted, this,
            guard([this](const QModelIndex&, int first, int last) { (void)m_core.rowsInserted(first, last); }));
    connect(model, &QAbstractItemModel::rowsRemoved, this,
            guard([this](const QModelIndex&, int first, int last) { (void)m_core.rowsRemoved(first, last); }));
    const auto structure = guard([this] { (void)m_core.structureChanged(); });
    connect(model, &QAbstractItemModel::rowsMoved, this, structure);
    connect(model, &QAbstractItemModel::columnsInserted, this, structure);
    connect(model, &QAbstractItemModel::columnsRemoved, this, structure);
    connect(model, &QAbstractItemModel::columnsMoved, this, structure);
    connect(model, &QAbstractItemModel::layoutChanged, this, structure);
    connect(model, &QAbstractItemModel::modelReset, this, structure);
}

}  // namespace tess
