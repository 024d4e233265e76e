// Editing the pairing and the save flow of the aligner page.

#include "aligner/aligner.h"

#include "aligner/aligner_table_view.h"
#include "aligner/core/aligner_model.h"
#include "aligner/core/aligner_writers.h"
#include "app/prompts.h"
#include "platform/atomic_file.h"
#include "termbase/code_questions.h"

namespace tess {

// --- choosing cells ----------------------------------------------------------------------------

void Aligner::select_segment(const QModelIndex& item) {
    // Only the row number is remembered, so a cell the model holds no item for is refused before
    // it can be stored.
    if (!item.isValid() || !aligner_model->hasItem(item.row(), item.column())) return;
    const int row = item.row();
    const int column = item.column();
    // Each column has its own remembered row, so picking a source cell leaves the target choice
    // alone and the two can be linked across rows.
    if (column == 0) selected_source_segment = row;
    else selected_target_segment = row;
    // Only the cells that are selected need looking at, which keeps a click cheap in a long table.
    QItemSelection others;
    // Leaves one selected cell per column: with source rows 2 and 5 selected and row 5 clicked,
    // row 2 is deselected and the target column is untouched. The cells are gathered first and
    // dropped in one call, so the selection changes once.
    for (const QModelIndex& i : aligner_table->selectionModel()->selectedIndexes())
        if (i.column() == column && i.row() != row && aligner_model->hasItem(i.row(), column)) others.select(i, i);
    if (!others.isEmpty()) aligner_table->selectionModel()->select(others, QItemSelectionModel::Deselect);
}

// Fed by a selectionChanged signal, the first argument holds just the newly selected cells, so a
// change that only deselects drops the focus even if other cells remain selected.
void Aligner::clear_focus(const QItemSelection& selected, const QItemSelection&) {
    if (selected.isEmpty()) aligner_table->clearFocus();
}

// Remembered rows are plain numbers: after rows were added, removed, moved or loaded they would
// name rows the translator never picked, so every such change forgets them.
void Aligner::forgetSelectedRows() {
    selected_source_segment.reset();
    selected_target_segment.reset();
}

// Goes by the current cell, not the selection. -1 means there is none: moveLine stops on it, while
// add_row and remove_row pass it on to the model.
int Aligner::currentRow() const {
    const QModelIndex current = aligner_table->currentIndex();
    return current.isValid() ? current.row() : -1;
}

// --- linking and row editing -------------------------------------------------------------------

void Aligner::link_segments() {
    // Either row may still be unset. When the model refuses, the choices and the selection stay,
    // so the missing cell can be picked next.
    if (!aligner_model->link(selected_source_segment, selected_target_segment)) return;
    forgetSelectedRows();
    aligner_table->clearSelection();
}

void Aligner::unlink_segments() {
    if (!aligner_model->unlink(selected_source_segment, selected_target_segment)) return;
    forgetSelectedRows();
    aligner_table->clearSelection();
}

void Aligner::add_row() {
    aligner_model->addRow(currentRow());
    forgetSelectedRows();
}

void Aligner::remove_row() {
    // If no row was removed, the remembered numbers still name the same rows and are kept.
    if (aligner_model->removeRow(currentRow())) forgetSelectedRows();
}

void Aligner::move_line_up() { moveLine(-1); }

void Aligner::move_line_down() { moveLine(+1); }

void Aligner::moveLine(int delta) {
    const int current = currentRow();
    // In a table of 4 rows, row 0 with -1 gives -1 and row 3 with +1 gives 4; both stop here,
    // before the selection is cleared.
    if (current < 0 || current + delta < 0 || current + delta >= aligner_model->rowCount()) return;
    aligner_table->clearSelection();
    const int neighbour = aligner_model->moveRow(current, delta);
    forgetSelectedRows();
    aligner_table->selectRow(neighbour);  // also the current row, so the next press moves it on
}

// --- saving ----------------------------------------------------------------------------------

void Aligner::runSave(const SaveKind& kind) {
    if (!aligner_model->hasText()) {
        prompts::warning(windowForBoxes(), QStringLiteral("No text found."));
        return;
    }
    // Must come before kind.bytes(), which reads its rows from the model.
    update_aligner_table();
    check_for_empty_rows();
    // The whole file is built before a name is asked for, so what cannot be written is said first.
    Result<QByteArray> bytes = kind.bytes();
    // Ends before the repair step, since other language codes would not give an empty table
    // anything to export.
    if (!bytes && bytes.error().code == exporter::kNothingToExportCode) {
        prompts::warning(kind.boxParent, bytes.errorMessage());
        return;
    }
    // One repair only. The bytes are built again because the builder reads the headers afresh; a
    // second failure is carried on to the box below.
    if (!bytes && kind.repair) {
        if (!kind.repair()) return;
        bytes = kind.bytes();
    }
    const QString path =
        prompts::current().getSaveFileName({this, kind.caption, QString(), kind.filter, kind.suffix}).path;
    if (path.isEmpty()) return;
    // If the bytes still hold an error, no file is written and that error is reported in the same
    // box as a failed write.
    if (const Status s = bytes ? writeFileAtomically(path, *bytes) : Status(bytes.error()); !s) {
        prompts::critical(kind.boxParent, QStringLiteral("Failed to save file: ") + s.errorMessage());
        return;
    }
    prompts::info(kind.boxParent, QStringLiteral("File saved successfully!"));
}

bool Aligner::ensureTagCodes() {
    const exporter::HeaderLabels labels = aligner_model->labels();
    // Accepted codes go back into the headers, which is where the second build in runSave finds
    // them.
    return termbase::ensureTagCodes(
        windowForBoxes(), labels.source, labels.target,
        [this](const QString& source, const QString& target) { return askCodes(source, target); },
        [this](const QString& source, const QString& target) { aligner_model->setLabels(source, target); });
}

// The builder runs inside runSave, so it sees the labels and rows as they are after
// update_aligner_table.
void Aligner::save_tmx() {
    runSave({QStringLiteral("Save TMX File"), QStringLiteral("TMX Files (*.tmx)"), QStringLiteral("tmx"),
             windowForBoxes(),
             [this] { return aligner::alignerTmxBytes(aligner_model->labels(), aligner_model->exportRows()); }});
}

void Aligner::save_tbx() {
    runSave({QStringLiteral("Save TBX File"), QStringLiteral("TBX Files (*.tbx)"), QStringLiteral("tbx"),
             windowForBoxes(),
             [this] { return aligner::alignerTbxBytes(aligner_model->labels(), aligner_model->exportRows()); },
             [this] { return ensureTagCodes(); }});
}

// Passes rows without labels, so no language codes are needed and there is no repair step.
void Aligner::save_txt() {
    runSave({QStringLiteral("Save TXT File"), QStringLiteral("TXT Files (*.txt)"), QStringLiteral("txt"), this,
             [this] { return aligner::alignerTabBytes(aligner_model->exportRows()); }});
}

}  // namespace tess
