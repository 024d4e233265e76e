#include "termbase/termbase.h"

#include "app/workspace.h"

#include <QGridLayout>
#include <QLabel>
#include <QTableWidget>
#include <QVBoxLayout>

namespace tess {

Termbase::Termbase(Workspace& w) : QWidget(nullptr), workspace(w) {
    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel(QStringLiteral("Termbase"));
    title->setStyleSheet(QStringLiteral("QLabel { color: #8BE9FD; font-size: 18px; }"));
    layout->addWidget(title);
    termbase_table = new QTableWidget(0, 2);
    layout->addWidget(termbase_table);
}

void Termbase::load_terms(const QList<QPair<QString, QString>>& terms) {
    termbase_table->setRowCount(0);
    for (const auto& [s, t] : terms) {
        const int row = termbase_table->rowCount();
        termbase_table->insertRow(row);
        termbase_table->setItem(row, 0, new QTableWidgetItem(s));
        termbase_table->setItem(row, 1, new QTableWidgetItem(t));
    }
}

void Termbase::apply_table_sizes() { termbase_table->resizeRowsToContents(); }

}  // namespace tess
