#pragma once
// Helpers for tests of the translation grid and its working database.

#include <QList>
#include <QPair>
#include <QString>
#include <optional>

namespace tess {
class MainWindow;
}

namespace tess::test {

using TextRow = QPair<QString, QString>;

// Rows of `data` in rowid order; checks on the way that the rowids are 1..R and no text is NULL
// (a violation is returned as the error text in `problem`).
QList<TextRow> storedRows(QString* problem = nullptr);

// The grid's rows as the store must hold them: a cell without an item reads as ''.
QList<TextRow> gridRows(const MainWindow& w);

// Empty when `data` equals the grid with rowids 1..R; otherwise what differs.
QString mirrorMismatch(const MainWindow& w);

// Replaces `data` with these rows (a nullopt target is stored as NULL) and rebuilds the grid.
void seedTable(MainWindow& w, const QList<QPair<QString, std::optional<QString>>>& rows);
void seedTable(MainWindow& w, const QList<TextRow>& rows);

// Runs a SQL script on the working database through a connection of its own.
bool runOnStore(const QString& sql);

}  // namespace tess::test
