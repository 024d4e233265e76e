/*
 * Reads a project's stored rows, finds the buttons of the project list and types into a grid cell
 * without committing. Buttons are reached in two steps: rowOf looks up the name in column 1, and
 * rowButton then searches the widget in column 7 by button text.
 */
#include "support/project_helpers.h"

#include "mainwindow/main_window.h"
#include "platform/sqlite.h"
#include "projects/core/project_store.h"
#include "projects/project_management.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTextEdit>

namespace tess::test {

// A database that cannot be opened or queried gives an empty list, the same as a project without
// rows.
QList<TextRow> storedProjectRows(const QString& folder) {
    auto c = sql::Connection::open(projects::databasePathOf(folder));
    auto rows = c ? c->query(QStringLiteral("SELECT source, target FROM data ORDER BY id")) : Result<QList<sql::Row>>(c.error());
    QList<TextRow> out;
    if (!rows) return out;
    for (const auto& r : *rows) out.append({sql::toText(r[0]), sql::toText(r[1])});
    return out;
}

int rowOf(ProjectManagement* pm, const QString& name) {
    // The first row with the name wins when several projects share it.
    for (int r = 0; r < pm->project_grid_layout->rowCount(); ++r) {
        QLayoutItem* item = pm->project_grid_layout->itemAtPosition(r, 1);
        if (item && item->widget() && static_cast<QLabel*>(item->widget())->text() == name) return r;
    }
    return -1;
}

QPushButton* rowButton(ProjectManagement* pm, int row, const QString& text) {
    QLayoutItem* item = pm->project_grid_layout->itemAtPosition(row, 7);
    if (!item || !item->widget()) return nullptr;
    for (auto* b : item->widget()->findChildren<QPushButton*>())
        if (b->text() == text) return b;
    return nullptr;
}

QPushButton* rowButton(ProjectManagement* pm, const QString& name, const QString& text) {
    const int row = rowOf(pm, name);
    // The -1 for an unknown name stops here and never reaches the layout as a row number.
    return row < 0 ? nullptr : rowButton(pm, row, text);
}

bool typeIntoOpenEditor(MainWindow& w, int row, int column, const QString& text) {
    w.show_translation_page();
    w.show();
    if (!QTest::qWaitForWindowExposed(&w)) return false;
    QTableWidgetItem* cell = w.table->item(row, column);
    w.table->setCurrentItem(cell);
    w.table->editItem(cell);
    // The cast gives null both when no editor opened and when the cell's widget is of another
    // kind.
    auto* editor = qobject_cast<QTextEdit*>(w.table->indexWidget(w.table->model()->index(row, column)));
    if (!editor) return false;
    // This replaces the whole content of the editor and does not add to it.
    editor->setPlainText(text);
    return true;
}

}  // namespace tess::test
