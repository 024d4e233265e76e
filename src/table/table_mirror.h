#pragma once
// Connects the grid's model to the store mirror: every change of the grid reaches `data`, rows
// added and removed included. Owned by the main window and destroyed before its database
// connection, so that no grid change during tear-down can reach a closed connection.

#include "table/core/grid_mirror.h"

#include <QObject>
#include <QPointer>

class QTableWidget;

namespace tess {

class TableMirror : public QObject {
    Q_OBJECT
public:
    TableMirror(QTableWidget* table, sql::Connection* conn, QObject* parent);

    table::GridMirror& core() { return m_core; }
    Status rewrite() { return m_core.rewrite(); }
    [[nodiscard]] table::GridMirror::Suspension suspend() { return m_core.suspend(); }

private:
    QPointer<QTableWidget> m_table;
    table::GridMirror m_core;
};

}  // namespace tess
