// Term marking of the translation grid's source column.
#include "table/translation_table.h"

#include "table/core/term_marking.h"
#include "table/grid_edit.h"
#include "table/source_marks.h"

#include <QTableWidget>

namespace tess {

// Reads, marks and writes in one call on the same thread, so the marks are applied to the texts
// they were worked out from.
Status TranslationTable::highlight_source_column(const QStringList& terms) {
    const QList<std::optional<QString>> column = table::sourceColumn(workspace.table);
    return table::applySourceMarks(workspace, terms, column, markColumn(terms, column));
}

QString TranslationTable::highlight_terms(const QString& text, const QStringList& terms) const {
    // The tess:: prefix picks the free function; without it the name would find this method and
    // recurse.
    return tess::highlight_terms(text, terms);
}

Status table::applySourceMarks(Workspace& workspace, const QStringList& terms,
                               const QList<std::optional<QString>>& column,
                               const QList<std::optional<QString>>& marked) {
    QTableWidget* table = workspace.table;
    // Built at the first cell that needs it and then reused, so a run in which the prepared marks
    // all fit never constructs a marker.
    std::optional<TermMarker> marker;  // for cells changed since they were read
    return editGridInBulk(workspace, [&] {
        for (int r = 0; r < table->rowCount(); ++r) {
            QTableWidgetItem* item = table->item(r, 0);
            if (!item) continue;
            const QString text = item->text();
            QString next;
            // Rows may have come or gone since the read, hence both size checks. With 5 texts read
            // and 6 rows now, row 5 has no prepared mark and is marked below. A row shifted by an
            // insertion fails the text comparison unless its new place held the same text.
            if (r < column.size() && column[r] == text && r < marked.size() && marked[r]) {
                next = *marked[r];
            } else {
                if (!marker) marker.emplace(terms);
                next = marker->mark(text);
            }
            // Display and edit role are one value for a grid item.
            if (next != text) item->setData(Qt::DisplayRole, next);
        }
    });
}

}  // namespace tess
