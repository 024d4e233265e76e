#pragma once
// Bulk changes of the translation grid made by the imports and the term marking: the grid's mirror into the working
// database is suspended while they run and catches up with one write at the end, and the outcome
// of that write comes back to the caller, which reports it in its own words.

#include "platform/result.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

class QTableWidget;

namespace tess {
class Workspace;
}

namespace tess::table {

// Hands the text of an open cell editor to the grid and closes the editor, as Enter would: an
// import must neither read a cell without what is being typed in it nor have the editor write its
// stale text over the import's result later.
void commitOpenEditor(QTableWidget* table);

// The column-0 texts of the grid, nullopt for a row without an item.
QList<std::optional<QString>> sourceColumn(const QTableWidget* table);

// Runs `edit` with the mirror suspended; every change it makes reaches the working database in the
// one write that follows (nothing is written when nothing changed). A failed write is returned
// and not shown by the window.
Status editGridInBulk(Workspace& workspace, const std::function<void()>& edit);

}  // namespace tess::table
