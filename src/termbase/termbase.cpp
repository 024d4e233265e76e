/*
 * Builds the termbase page and keeps its table filled and fitted. The constructor creates the
 * table, the button bar and the status line, and each button first commits an open cell editor and
 * then runs its operation on the page. Those operations hand rows to load_terms and codes to
 * setCodes, and read the codes back with label, so the table and its header are the page's working
 * state. Filling the table does not fit row heights: apply_table_sizes has to follow it, and
 * scrolling a long table fits further rows as they come into view.
 */
#include "termbase/termbase.h"

#include "app/core/guard.h"
#include "app/prompts.h"
#include "app/workspace.h"
#include "termbase/term_table.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QScrollBar>
#include <QToolButton>

namespace tess {

namespace {

// Fitting every row measures every cell; beyond this many rows only the rows in view are fitted.
constexpr int kFitAllRowsLimit = 2000;

// Read with fromLatin1 in setupTable, so the text has to stay within Latin-1.
const char* const kTableStyle =
    "QTableWidget { background-color: #202229; color: #F5F5F5; font-size: 16px; font-family: \"Segoe UI\"; "
    "border-width: none; border-style: none; border-color: none; gridline-color: #000000; "
    "selection-background-color: none; }\n"
    "QTableWidget::item { background-color: #202229; color: #F5F5F5; border-width: none; border-style: none; "
    "border-color: none; padding: 2px; margin: 5px; }\n"
    "QHeaderView::section { background-color: #313440; color: #F5F5F5; font-size: 16px; "
    "font-family: \"Segoe UI\"; border-width: 1px; border-style: solid; border-color: #202229; padding: 3px; "
    "padding-left: 10px; padding-top: 10px; padding-bottom: 10px; }\n"
    "QTableCornerButton::section { background-color: #202229; border: none; }\n"
    "QScrollBar:vertical { background: #202229; width: 15px; }\n"
    "QScrollBar::handle:vertical { background: #313440; min-height: 20px; }\n"
    "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { background: #202229; height: 0px; }\n"
    "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: #202229; }\n"
    "QAbstractItemView { background-color: #202229; }";

}  // namespace

Termbase::Termbase(Workspace& ws, QWidget* parent) : QWidget(parent), workspace(ws), window(ws.window) {
    setupUI();
}

// The widgets made here without a parent get one when setLayout installs the grid on the page;
// from then on the page owns them. setupTable has to run before the grid takes termbase_table,
// which is null until then.
void Termbase::setupUI() {
    termbase_layout = new QGridLayout;
    termbase_layout->setSpacing(10);
    termbase_layout->setContentsMargins(10, 10, 10, 0);

    termbase_label = new QLabel(QStringLiteral("Termbase"));
    termbase_label->setContentsMargins(0, 0, 0, 0);
    termbase_label->setStyleSheet(QStringLiteral("QLabel { color: #8BE9FD; }"));

    setupTable();

    create_termbase_button = makeButton(QStringLiteral("create_table"), QStringLiteral("Create termbase"), &Termbase::create_termbase);
    clear_all_terms_button = makeButton(QStringLiteral("clear_table"), QStringLiteral("Clear all terms"), &Termbase::clear_all_terms);
    open_termbase_button = makeButton(QStringLiteral("open_source_target_files"), QStringLiteral("Open termbase"), &Termbase::open_termbase);
    save_termbase_button = makeButton(QStringLiteral("export"), QStringLiteral("Save termbase"), &Termbase::save_termbase);
    edit_language_codes_button = makeButton(QStringLiteral("edit_language_codes"), QStringLiteral("Edit language codes"), &Termbase::edit_language_codes);
    add_row_button = makeButton(QStringLiteral("add_row"), QStringLiteral("Add row"), &Termbase::add_row);
    remove_row_button = makeButton(QStringLiteral("remove_row"), QStringLiteral("Remove row"), &Termbase::remove_row);
    sort_alphabetically_button = makeButton(QStringLiteral("sort_alpha"), QStringLiteral("Sort alphabetically"), &Termbase::sort_alphabetically);

    termbase_bar_widget = new QWidget;
    termbase_bar_widget->setFixedHeight(56);
    termbase_bar_widget->setStyleSheet(
        QStringLiteral("QWidget { background-color: #202229; color: none; border-radius: 5px; }"));
    termbase_bar_layout = new QHBoxLayout(termbase_bar_widget);
    termbase_bar_layout->setAlignment(Qt::AlignLeft);
    termbase_bar_layout->setSpacing(10);
    // The order of this list is the order of the buttons from left to right.
    for (QToolButton* b : {create_termbase_button, clear_all_terms_button, open_termbase_button, save_termbase_button,
                           edit_language_codes_button, add_row_button, remove_row_button, sort_alphabetically_button})
        termbase_bar_layout->addWidget(b);
    // The stretch takes up the spare width, so the buttons stay together at the left.
    termbase_bar_layout->addStretch();

    status_label = new QLabel(QString(), this);

    termbase_layout->addWidget(termbase_label, 0, 0, 1, 1);
    termbase_layout->addWidget(termbase_bar_widget, 1, 0, 1, 1);
    termbase_layout->addWidget(termbase_table, 2, 0, 1, 8);
    termbase_layout->addWidget(status_label, 3, 0, 1, 8);
    setLayout(termbase_layout);
}

// Leaves the table in a usable state before any file is opened: two columns, placeholder labels
// and one placeholder row. The header items made here are what label() later reads, and the "Term"
// cells count as text for hasTextInTable, so a fresh page passes that check.
void Termbase::setupTable() {
    termbase_table = new TermBaseSingleClick;
    termbase_table->setColumnCount(2);
    termbase_table->setHorizontalHeaderLabels({QStringLiteral("Source"), QStringLiteral("Target")});
    termbase_table->setRowCount(1);
    termbase_table->setItem(0, 0, new QTableWidgetItem(QStringLiteral("Term")));
    termbase_table->setItem(0, 1, new QTableWidgetItem(QStringLiteral("Term")));
    QHeaderView* header = termbase_table->horizontalHeader();
    header->setStretchLastSection(true);
    header->setSectionResizeMode(0, QHeaderView::Stretch);
    header->setSectionResizeMode(1, QHeaderView::Stretch);
    termbase_table->verticalHeader()->setVisible(true);
    termbase_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    termbase_table->setSelectionMode(QAbstractItemView::SingleSelection);
    termbase_table->setWordWrap(true);
    termbase_table->setStyleSheet(QString::fromLatin1(kTableStyle));
    // A view does not take ownership of its delegate, so the table is made its parent to have it
    // deleted with the table.
    termbase_table->setItemDelegate(new TermBaseCellDelegate(termbase_table));
    // A long table is fitted where the translator looks.
    connect(termbase_table->verticalScrollBar(), &QScrollBar::valueChanged, this, guard([this](int) {
                // The exact complement of the test in apply_table_sizes: with 2000 rows every
                // height is already fitted and scrolling does nothing, with 2001 the rows scrolled
                // into view are fitted now.
                if (termbase_table->rowCount() > kFitAllRowsLimit) fitVisibleRows();
            }));
    apply_table_sizes();
}

// The slot is a pointer to a member function of the page, called on this page for each click. The
// image is a base name: "add_row" gives add_row.png at rest and add_row_.png under the mouse, as
// arg replaces both places marked %1.
QToolButton* Termbase::makeButton(const QString& image, const QString& tip, void (Termbase::*slot)()) {
    auto* button = new QToolButton;
    connect(button, &QToolButton::clicked, this, guard([this, slot] {
                // Has to come before the operation, which reads the cells' items: text still being
                // typed is not in them until the editor is committed.
                termbase_table->commitOpenEditor();
                (this->*slot)();
            }));
    button->setToolTip(tip);
    button->setStatusTip(tip);
    button->setFixedSize(32, 32);
    button->setStyleSheet(QStringLiteral("QToolButton { border-image: url(:assets/images/%1.png); background-repeat: no-repeat; }\n"
                                         "QToolButton:hover { border-image: url(:assets/images/%1_.png); background-repeat: no-repeat; }")
                              .arg(image));
    return button;
}

void Termbase::apply_table_sizes() {
    if (termbase_table->rowCount() <= kFitAllRowsLimit) termbase_table->resizeRowsToContents();
    else fitVisibleRows();
}

// Fits the rows between the top and bottom edges of the viewport. rowAt gives -1 where there is no
// row. At the top that becomes row 0; at the bottom the range ends at the last row or 100 rows
// below the first, whichever is nearer. With 2500 rows and row 2490 on top, last is min(2499,
// 2590) = 2499. In an empty table last stays -1 and the loop does not run.
void Termbase::fitVisibleRows() {
    const int first = std::max(0, termbase_table->rowAt(0));
    int last = termbase_table->rowAt(termbase_table->viewport()->height());
    if (last < 0) last = std::min(termbase_table->rowCount() - 1, first + 100);
    for (int r = first; r <= last; ++r) termbase_table->resizeRowToContents(r);
}

// The box title is fixed, so this suits only messages about unfilled cells.
void Termbase::show_warning(const QString& message) {
    prompts::show({this, QMessageBox::Warning, QStringLiteral("Empty Cells"), message});
}

void Termbase::load_terms(const QList<QPair<QString, QString>>& terms) {
    termbase_table->setUpdatesEnabled(false);
    // Going through zero rows deletes the old items, so nothing of the former table survives.
    // Updates are off meanwhile to spare a repaint for each cell.
    termbase_table->setRowCount(0);
    termbase_table->setRowCount(int(terms.size()));
    for (int r = 0; r < terms.size(); ++r) {
        // The table takes ownership of each item.
        termbase_table->setItem(r, 0, new QTableWidgetItem(terms[r].first));
        termbase_table->setItem(r, 1, new QTableWidgetItem(terms[r].second));
    }
    termbase_table->setUpdatesEnabled(true);
}

// The header labels are where the page keeps its codes, so this changes what the next save writes,
// not just what is displayed.
void Termbase::setCodes(const QString& source, const QString& target) {
    termbase_table->setHorizontalHeaderLabels({source, target});
}

// Column 0 is the source and 1 the target. The header item exists because setupTable sets both
// labels.
QString Termbase::label(int column) const { return termbase_table->horizontalHeaderItem(column)->text(); }

}  // namespace tess
