/*
 * Compares the grid of a main window with the `data` table of the working database, and fills or
 * alters that table for a test. mirrorMismatch reads both sides as lists of text pairs, through
 * storedRows and gridRows, and reports the first difference as text. Seeding goes the other way:
 * the table is written first and the workspace then loads it, so the grid follows the store. A
 * failure while seeding ends the process, while one during a comparison comes back as text.
 */
#include "support/grid_helpers.h"

#include "app/core/database_manager.h"
#include "mainwindow/main_window.h"

#include <QTableWidget>

namespace tess::test {

// An unreadable database gives an empty list, which a caller that passes no `problem` cannot tell
// from an empty table. `problem` should come in empty, because the row checks run only while it
// is.
QList<TextRow> storedRows(QString* problem) {
    QList<TextRow> out;
    auto db = DatabaseManager::open(WORKING_DB);
    auto rows = db ? db->fetchall(QStringLiteral("SELECT rowid, typeof(source), typeof(target), source, target FROM data ORDER BY rowid"))
                   : Result<QList<sql::Row>>(db.error());
    if (!rows) {
        if (problem) *problem = rows.errorMessage();
        return out;
    }
    for (int i = 0; i < rows->size(); ++i) {
        const sql::Row& r = rows->at(i);
        if (problem && problem->isEmpty()) {
            // Positions count from 0 and rowids from 1, so rowids 1, 3 are reported as "row 1 has
            // rowid 3".
            if (sql::toText(r[0]) != QString::number(i + 1))
                *problem = QStringLiteral("row %1 has rowid %2").arg(i).arg(sql::toText(r[0]));
            else if (sql::toText(r[1]) != u"text" || sql::toText(r[2]) != u"text")
                *problem = QStringLiteral("row %1 holds NULL").arg(i);
        }
        out.append({sql::toText(r[3]), sql::toText(r[4])});
    }
    return out;
}

QList<TextRow> gridRows(const MainWindow& w) {
    QList<TextRow> out;
    for (int r = 0; r < w.table->rowCount(); ++r) {
        const QTableWidgetItem* s = w.table->item(r, 0);
        const QTableWidgetItem* t = w.table->item(r, 1);
        out.append({s ? s->text() : QString(), t ? t->text() : QString()});
    }
    return out;
}

QString mirrorMismatch(const MainWindow& w) {
    QString problem;
    const QList<TextRow> stored = storedRows(&problem);
    if (!problem.isEmpty()) return problem;
    const QList<TextRow> grid = gridRows(w);
    // Equal sizes let the loop below use one index for both lists.
    if (stored.size() != grid.size()) return QStringLiteral("store has %1 rows, grid %2").arg(stored.size()).arg(grid.size());
    for (int i = 0; i < grid.size(); ++i)
        if (stored[i] != grid[i])
            return QStringLiteral("row %1: store (%2 | %3), grid (%4 | %5)")
                .arg(i)
                .arg(stored[i].first, stored[i].second, grid[i].first, grid[i].second);
    return QString();
}

void seedTable(MainWindow& w, const QList<QPair<QString, std::optional<QString>>>& rows) {
    auto db = DatabaseManager::open(WORKING_DB);
    if (!db) qFatal("cannot open the working database");
    if (!db->execute(QStringLiteral("DELETE FROM data"))) qFatal("cannot empty data");
    QList<sql::Params> params;
    // A missing target is bound as SQL NULL, which storedRows reports as a violation if it is
    // still there later.
    for (const auto& [s, t] : rows) params.append({s, t ? sql::Value(*t) : sql::Value(nullptr)});
    if (!db->executemany(QStringLiteral("INSERT INTO data (source, target) VALUES (?, ?)"), params)) qFatal("cannot seed data");
    db->close();
    w.workspace->load_table();
}

void seedTable(MainWindow& w, const QList<TextRow>& rows) {
    QList<QPair<QString, std::optional<QString>>> all;
    for (const auto& [s, t] : rows) all.append({s, t});
    seedTable(w, all);
}

bool runOnStore(const QString& sql) {
    auto c = sql::Connection::open(WORKING_DB);
    return c && c->exec(sql).ok();
}

}  // namespace tess::test
