// Term marking of the translation grid's source column.
#include "table/translation_table.h"

#include "table/core/term_marking.h"
#include "table/grid_edit.h"

#include <QTableWidget>

namespace tess {

Status TranslationTable::highlight_source_column(const QStringList& terms) {
    const TermMarker marker(terms);
    QTableWidget* table = workspace.table;
    QList<QTableWidgetItem*> items;
    QStringList texts;
    for (int r = 0; r < table->rowCount(); ++r)
        if (QTableWidgetItem* item = table->item(r, 0)) {
            items.append(item);
            texts.append(item->text());
        }
    const QStringList marked = marker.markAll(texts);
    return table::editGridInBulk(workspace, [&] {
        for (qsizetype i = 0; i < items.size(); ++i)
            // Display and edit role are one value for a grid item.
            if (marked[i] != texts[i]) items[i]->setData(Qt::DisplayRole, marked[i]);
    });
}

QString TranslationTable::highlight_terms(const QString& text, const QStringList& terms) const {
    return tess::highlight_terms(text, terms);
}

}  // namespace tess
