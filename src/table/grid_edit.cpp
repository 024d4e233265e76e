/*
 * Supports bulk changes of the grid: closing an open cell editor, reading the source column, and
 * running an edit whose changes are stored in one write.
 */
#include "table/grid_edit.h"

#include "app/workspace.h"
#include "table/table_mirror.h"

#include <QAbstractItemDelegate>
#include <QTableWidget>

#include <utility>

namespace tess::table {

void commitOpenEditor(QTableWidget* table) {
    if (!table) return;
    const QModelIndex index = table->currentIndex();
    if (!index.isValid() || index.column() > 1) return;  // only the text columns have editors
    QWidget* editor = table->indexWidget(index);
    QAbstractItemDelegate* delegate = table->itemDelegateForIndex(index);
    if (!editor || !delegate) return;
    // The commit must come first, since closing ends the editor that still holds the typed text.
    Q_EMIT delegate->commitData(editor);
    Q_EMIT delegate->closeEditor(editor, QAbstractItemDelegate::NoHint);
}

QList<std::optional<QString>> sourceColumn(const QTableWidget* table) {
    QList<std::optional<QString>> out;
    out.reserve(table->rowCount());
    for (int r = 0; r < table->rowCount(); ++r) {
        const QTableWidgetItem* item = table->item(r, 0);
        out.append(item ? std::optional(item->text()) : std::nullopt);
    }
    return out;
}

Status editGridInBulk(Workspace& workspace, const std::function<void()>& edit) {
    // Without a mirror there is no write that could fail, so the result is plain success.
    if (!workspace.mirror) {
        edit();
        return {};
    }
    GridMirror& core = workspace.mirror->core();
    std::optional<GridMirror::Suspension> pause(workspace.mirror->suspend());
    edit();
    // The window would show a failed write in its own box; the caller reports it instead.
    struct Restore {
        GridMirror& core;
        std::function<void(const Error&)> saved;
        // Runs after finish() has produced the result, so the handler is absent during the final
        // write only. It is taken away after edit(), so an edit that throws leaves it in place.
        ~Restore() { core.onFailure = std::move(saved); }
    } restore{core, std::exchange(core.onFailure, nullptr)};
    return pause->finish();
}

}  // namespace tess::table
