/*
 * Steps through a list of found cells in a table widget. The constructor turns the items into
 * persistent indexes, and matched_items() turns those back into live items on each call, so the
 * number of matches can shrink while the dialog is open. next_term() and prev_term() move
 * current_search_index, then highlight_search_term() selects, scrolls and labels from it. Each
 * step clears the grid's whole selection first, so the current match stands alone.
 */
#include "table/search_dialog.h"

#include "app/core/guard.h"
#include "app/prompts.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace tess {

SearchDialog::SearchDialog(const QList<QTableWidgetItem*>& items, QTableWidget* grid, QWidget* parent, Qt::WindowFlags flags)
    : QDialog(parent, flags), table(grid) {
    for (QTableWidgetItem* item : items)
        if (item && grid) m_matches.append(QPersistentModelIndex(grid->indexFromItem(item)));
    current_search_index = 0;
    setWindowTitle(QStringLiteral("Search Results"));
    setWindowIcon(prompts::windowIcon());
    layout_ = new QVBoxLayout(this);
    info_label = new QLabel(QString(), this);
    info_label->setTextFormat(Qt::PlainText);
    layout_->addWidget(info_label);
    prev_button = new QPushButton(QStringLiteral("Prev"), this);
    next_button = new QPushButton(QStringLiteral("Next"), this);
    connect(prev_button, &QPushButton::clicked, this, guard([this] { prev_term(); }));
    connect(next_button, &QPushButton::clicked, this, guard([this] { next_term(); }));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(prev_button);
    buttons->addWidget(next_button);
    layout_->addLayout(buttons);
    setStyleSheet(QStringLiteral(
        "QWidget {\n    font-size: 13px;\n    font-family: \"Segoe UI\";\n}\n"
        "QLabel {\n    color: #F5F5F5;\n    font-size: 13px;\n    font-family: \"Segoe UI\";\n}\n"
        "QDialog {\n    background-color: #202229;\n    color: #F5F5F5;\n    font-size: 13px;\n"
        "    font-family: \"Segoe UI\";\n}\n"
        "QPushButton {\n    background-color: #454853;\n    color: #F5F5F5;\n    font-size: 13px;\n"
        "    font-family: \"Segoe UI\";\n    border-radius: 5px;\n    padding: 7px 15px;\n}"));
    highlight_search_term();
}

QList<QTableWidgetItem*> SearchDialog::matched_items() const {
    QList<QTableWidgetItem*> out;
    if (!table) return out;
    // An index turns invalid once its row or column is removed. A valid one can still point at a
    // cell that holds no item, hence the second check.
    for (const QPersistentModelIndex& i : m_matches)
        if (i.isValid())
            if (QTableWidgetItem* item = table->item(i.row(), i.column())) out.append(item);
    return out;
}

void SearchDialog::clearGridSelection() {
    if (table) table->clearSelection();
}

void SearchDialog::highlight_search_term() {
    clearGridSelection();
    const QList<QTableWidgetItem*> items = matched_items();
    // With no match left the selection is already cleared, and the label keeps its last text.
    if (items.isEmpty() || !table) return;
    // next_term() and prev_term() arrive in range; the clamp serves other calls made after matches
    // have gone: index 4 with 3 left becomes 2, shown as "Match 3 of 3".
    current_search_index = qBound(0, current_search_index, int(items.size()) - 1);
    QTableWidgetItem* item = items.at(current_search_index);
    item->setSelected(true);
    table->scrollToItem(item);
    info_label->setText(QStringLiteral("Match ") + QString::number(current_search_index + 1) + QStringLiteral(" of ") +
                        QString::number(items.size()));
}

void SearchDialog::next_term() {
    const int n = int(matched_items().size());
    // Also keeps the modulo below from dividing by zero.
    if (n == 0) return;
    current_search_index = (current_search_index + 1) % n;
    highlight_search_term();
}

void SearchDialog::prev_term() {
    const int n = int(matched_items().size());
    if (n == 0) return;
    // In C++ -1 % 3 is -1, so n is added before the second modulo: from index 0 of 3, (-1 + 3) % 3
    // gives 2, the last match.
    current_search_index = ((current_search_index - 1) % n + n) % n;
    highlight_search_term();
}

void SearchDialog::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        clearGridSelection();
        close();
        return;
    }
    QDialog::keyPressEvent(event);
}

void SearchDialog::closeEvent(QCloseEvent* event) {
    clearGridSelection();
    QDialog::closeEvent(event);
}

}  // namespace tess
