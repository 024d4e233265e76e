// Term marking of the translation grid's source column.
#include "table/translation_table.h"

#include "table/core/term_marking.h"
#include "table/grid_edit.h"

#include <QTableWidget>

namespace tess {

Status TranslationTable::highlight_source_column(const QStringList& terms) {
    const TermMarker marker(terms);
    QTableWidget* table = workspace.table;
    return table::editGridInBulk(workspace, [&] {
        for (int r = 0; r < table->rowCount(); ++r) {
            QTableWidgetItem* item = table->item(r, 0);
            if (!item) continue;
            const QString text = item->text();
            const QString marked = marker.mark(text);
            // Display and edit role are one value for a grid item.
            if (marked != text) item->setData(Qt::DisplayRole, marked);
        }
    });
}

QString TranslationTable::highlight_terms(const QString& text, const QStringList& terms) const {
    return tess::highlight_terms(text, terms);
}

}  // namespace tess
