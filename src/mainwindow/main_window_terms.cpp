// Term marking of the translation grid's source column, as part of the main window.
#include "mainwindow/main_window.h"

#include "lookup/core/term_map.h"
#include "table/grid_edit.h"
#include "table/core/term_marking.h"

#include <QTableWidget>

namespace tess {

Status MainWindow::highlight_source_column(const lookup::TermMap& term_dict) {
    return highlight_source_column(term_dict.sources());
}

Status MainWindow::highlight_source_column(const QStringList& terms) {
    const TermMarker marker(terms);
    return table::editGridInBulk(*workspace, [&] {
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

QString MainWindow::highlight_terms(const QString& text, const lookup::TermMap& term_dict) const {
    return tess::highlight_terms(text, term_dict.sources());
}

}  // namespace tess
