// The translation grid and its working database, and the grid's own tools, as parts of the main
// window: set-up, rebuild, cell settings, the placeholder row, clearing, header editing, search,
// find and replace, copying to the clipboard, the termbase read-back and the translation page.
#include "mainwindow/main_window.h"

#include "app/core/working_store.h"
#include "app/core/guard.h"
#include "app/core/header_config.h"
#include "app/core/logger.h"
#include "app/prompts.h"
#include "export/export.h"
#include "importers/open_source_file.h"
#include "importers/open_source_target_file.h"
#include "lookup/import_termbase.h"
#include "lookup/import_tm.h"
#include "lookup/core/termbase_store.h"
#include "mt/auto_translation.h"
#include "platform/pytext.h"
#include "table/cell_delegate.h"
#include "table/copy_source_to_target.h"
#include "table/core/table_text.h"
#include "table/create_table.h"
#include "table/progress_bar_thread.h"
#include "table/row_header.h"
#include "table/similarity_bar.h"
#include "table/search_dialog.h"
#include "table/table_mirror.h"
#include "termbase/termbase.h"

#include <QClipboard>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>

namespace tess {

namespace {

// The two sample texts for the row that add_placeholders_to_first_row puts in the grid. They are
// ordinary cell text, so hasTextInTable counts a grid holding only this row as having text.
const QString kPlaceholderSource = QStringLiteral(
    "This is a source segment. You can find sample source files in the `sample_files` directory.");
const QString kPlaceholderTarget = QStringLiteral(
    "This is a target segment. You can find sample target files in the `sample_files` directory.");

// The returned value is the pause: it lasts as long as the caller's local variable, which is why
// callers open a block around the grid changes. Before the mirror exists, as in the first
// load_table of a run, there is nothing to pause and the result is empty.
std::optional<table::GridMirror::Suspension> pauseMirror(TableMirror* mirror) {
    if (!mirror) return std::nullopt;
    return mirror->suspend();
}

// One button of runColumnDialog. The code is handed unchanged to the callback, which gives it its
// meaning.
struct Choice {
    QString text;
    int code;
    QString name;  // object name of the button, where it has one
};

// Codes 0 and 1 are the grid's own column numbers. Code 2 means both texts here, not the
// similarity column that has number 2 in the grid; itemsInColumn treats it as "no column filter".
const QList<Choice> kSearchColumns{{QStringLiteral("Source"), 0, QStringLiteral("source_button")},
                                   {QStringLiteral("Target"), 1, QStringLiteral("target_button")},
                                   {QStringLiteral("Both"), 2, QStringLiteral("both_button")}};

// A small dialog with one push button per column choice and no OK or Cancel: a click runs
// `chosen` with the choice's code inside the dialog's modal run.
void runColumnDialog(QWidget* parent, const QString& title, const QList<Choice>& choices,
                     const std::function<void(QDialog&, int)>& chosen) {
    QDialog dialog(parent);
    dialog.setWindowTitle(title);
    auto* layout = new QHBoxLayout(&dialog);
    for (const auto& [text, code, name] : choices) {
        auto* button = new QPushButton(text, &dialog);
        if (!name.isEmpty()) button->setObjectName(name);
        layout->addWidget(button);
        // The code is copied into the handler, while the dialog and the callback are held by
        // reference. Both outlive every click, because clicks arrive during the exec below and
        // this function returns only after it.
        QObject::connect(button, &QPushButton::clicked, &dialog,
                         guard([&dialog, &chosen, c = code] { chosen(dialog, c); }));
    }
    // The result is not looked at: the work is done in the click handler, so closing the dialog
    // without a click runs nothing.
    prompts::current().exec(dialog);
}

// One line edit of askTexts. The placeholder is only a hint shown while the edit is empty, so a
// field left alone gives an empty string, not the hint.
struct Field {
    QString name;
    QString placeholder;
};

// A small dialog of line edits side by side with OK and Cancel; nullopt unless accepted.
std::optional<QStringList> askTexts(QWidget* parent, const QString& title, const QList<Field>& fields) {
    QDialog dialog(parent);
    dialog.setWindowTitle(title);
    auto* layout = new QHBoxLayout(&dialog);
    QList<QLineEdit*> edits;
    for (const Field& f : fields) {
        auto* edit = new QLineEdit(&dialog);
        edit->setObjectName(f.name);
        edit->setPlaceholderText(f.placeholder);
        edit->setMinimumWidth(200);
        layout->addWidget(edit);
        edits.append(edit);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    buttons->setObjectName(QStringLiteral("button_box"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    // A cancelled dialog gives nullopt, which callers can tell from an accepted one whose fields
    // were left empty.
    if (prompts::current().exec(dialog) != QDialog::Accepted) return std::nullopt;
    // The texts come back untrimmed, one for each field and in the order of the fields, so a
    // caller that passed two fields may read at(0) and at(1).
    QStringList texts;
    for (QLineEdit* e : edits) texts.append(e->text());
    return texts;
}

// Matches by "contains" without regard to letter case, Qt's default for findItems: "cat" also
// finds "Cat". Codes 0 and 1 keep one column, and another code returns the matches unfiltered. The
// items still belong to the grid, so the pointers last only until the grid replaces them or
// removes their rows.
QList<QTableWidgetItem*> itemsInColumn(QTableWidget* table, const QString& text, int column) {
    QList<QTableWidgetItem*> found = table->findItems(text, Qt::MatchContains);
    if (column == 0 || column == 1) {
        QList<QTableWidgetItem*> kept;
        for (QTableWidgetItem* item : found)
            if (item->column() == column) kept.append(item);
        return kept;
    }
    return found;
}

// Stops at the first cell with something other than blanks. Cells without an item do not count,
// and a grid with no rows gives false.
bool hasTextInTable(QTableWidget* table) {
    for (int r = 0; r < table->rowCount(); ++r)
        for (int c = 0; c < table->columnCount(); ++c)
            if (const QTableWidgetItem* item = table->item(r, c); item && !py::isBlank(item->text())) return true;
    return false;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Working store and grid

void MainWindow::deleteAtStartup(const QString& path) {
    // No file at that path is the ordinary case of a first run or a tidy exit, so it passes
    // without a log line. A failed removal is logged and does not stop the start.
    if (!QFileInfo(path).isFile()) return;
    QFile file(path);
    if (file.remove()) logger().info(path + QStringLiteral(" deleted at startup."));
    else logger().error(QStringLiteral("Error deleting ") + path + QStringLiteral(" at startup: ") + file.errorString());
}

void MainWindow::setupWorkingStore() {
    logger().info(QStringLiteral("Initializing UI"));
    search_dialog = nullptr;
    // Both files go before the connection is opened, so that load_table below does not pick up
    // rows left by an earlier run.
    deleteAtStartup(WORKING_DB);
    deleteAtStartup(TERMBASE_DB);
    auto opened = sql::Connection::open(WORKING_DB);
    // These two failures throw instead of showing a box and returning, as load_table does: all
    // that follows needs an open connection with its table in place.
    if (!opened) throw std::runtime_error(opened.errorMessage().toStdString());
    conn = std::move(opened).value();
    if (auto s = store::createWorkingTable(conn); !s)
        throw std::runtime_error(s.errorMessage().toStdString());

    table = new QTableWidget;
    // The row header is replaced before the resize mode is set below, since that setting belongs
    // to whichever header is installed at the time.
    table->setVerticalHeader(new RowHeader(table));
    // Empty means that no segment has been clicked yet; select_segment fills these in.
    selected_source_segment.reset();
    selected_target_segment.reset();
    source_file.clear();
    styles.clear();
    style_counter = 0;
    termbase = nullptr;
    table->setSelectionBehavior(QAbstractItemView::SelectItems);
    table->setSelectionMode(QAbstractItemView::MultiSelection);
    table->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // The current segments are taken from clicks and not from Qt's selection, which table_settings
    // turns off.
    connect(table, &QTableWidget::itemClicked, this, guard([this](QTableWidgetItem* item) { select_segment(item); }));
    // Both calls run before the mirror is made, so the rows just read from the store are not
    // written back to it.
    load_table();
    table_settings();

    // From here on every change of the grid reaches `data`, for the rest of the run.
    mirror = new TableMirror(table, &conn, this);
    mirror->core().onWritten = [] { logger().info(QStringLiteral("Database updated")); };
    // A failed write comes back through this callback and not to the code that changed the cell,
    // which has already moved on.
    mirror->core().onFailure = [this](const Error& e) { report_store_failure(e.message); };
    // Placed after the mirror is made, so that the sample row reaches the store as well; added
    // earlier, it would stand in the grid only.
    add_placeholders_to_first_row();
}

// Every failure is logged, but only one box may be waiting at a time. Three failures in one
// event-loop pass give three log lines and one box, which carries the text of the first.
void MainWindow::report_store_failure(const QString& message) {
    const QString text = QStringLiteral("An error occurred while updating the database: ") + message;
    logger().error(text);
    // Shown from the event loop, not from inside the grid change (an editor may be committing);
    // a burst of failures gives one box.
    if (store_failure_pending) return;
    store_failure_pending = true;
    QTimer::singleShot(0, this, guard([this, text] {
                           // Cleared before the box opens, so a failure that arrives while the box
                           // is on screen queues a box of its own instead of being left to the
                           // log.
                           store_failure_pending = false;
                           prompts::critical(this, text);
                       }));
}

// Rebuilds the grid from the working store: reads all rows, then sets sizes, labels and items with
// the mirror paused, then restores the header layout and announces the result. Language names
// passed in become the labels of the first two columns.
void MainWindow::load_table(const QString& source_lang, const QString& target_lang, bool clear_table) {
    logger().info(QStringLiteral("Loading table with clear_table=") + (clear_table ? QStringLiteral("True") : QStringLiteral("False")));
    logger().info(QStringLiteral("Number of rows in the table before loading: ") + QString::number(table->rowCount()));
    auto count = store::rowCount(conn);
    // If counting fails, its error is carried over and the rows are not read, so the single check
    // below covers both steps. It also means that the count may be dereferenced once the rows are
    // known to be good.
    auto rows = count ? store::readRows(conn) : Result<QList<sql::Row>>(count.error());
    if (!rows) {
        logger().error(QStringLiteral("An error occurred: ") + rows.errorMessage());
        prompts::critical(this, QStringLiteral("An error occurred: ") + rows.errorMessage());
        // Nothing in the grid has been touched yet at this point, so a failed read keeps the old
        // contents, and table_loaded is not emitted.
        return;
    }
    logger().info(QStringLiteral("Number of rows in the database before loading: ") + QString::number(*count));
    const int n = int(rows->size());
    {
        // The rows were all read above; the grid is written once when the rebuild is complete.
        auto pause = pauseMirror(mirror);
        table->setRowCount(n);
        // The column count comes before the labels, because setHorizontalHeaderLabels ignores
        // labels beyond the existing columns. The per-column resize modes further down need the
        // columns to exist too.
        table->setColumnCount(3);
        table->setHorizontalHeaderLabels({source_lang, target_lang, QStringLiteral("Similarity")});
        for (int i = 0; i < n; ++i) {
            auto* s = new QTableWidgetItem(sql::toText(rows->at(i).at(0)));
            auto* t = new QTableWidgetItem(sql::toText(rows->at(i).at(1)));
            s->setTextAlignment(Qt::AlignLeft | Qt::AlignTop);
            t->setTextAlignment(Qt::AlignLeft | Qt::AlignTop);
            // The grid takes ownership of the item and deletes the one that stood in the cell
            // before, so a reload over existing rows needs no clearing first.
            table->setItem(i, 0, s);
            table->setItem(i, 1, t);
            // Only the two texts are taken from a stored row; the similarity cell starts afresh on
            // each load.
            SimilarityBar::resetInRow(table, i);
        }
    }
    table->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    QHeaderView* horizontal = table->horizontalHeader();
    // Source and target share what the fixed similarity column leaves: in a header 900 pixels
    // wide, 100 go to similarity and 400 to each text. Stretching the last section is switched off
    // below because it would override the fixed width.
    horizontal->setSectionResizeMode(0, QHeaderView::Stretch);
    horizontal->setSectionResizeMode(1, QHeaderView::Stretch);
    horizontal->setSectionResizeMode(2, QHeaderView::Fixed);
    horizontal->resizeSection(2, 100);
    if (QTableWidgetItem* header = table->horizontalHeaderItem(2)) header->setTextAlignment(Qt::AlignVCenter);
    adjust_header_alignment(horizontal, 2, 2);
    horizontal->setStretchLastSection(false);
    table->viewport()->update();
    table->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    table->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Emitted last, after the block above has ended the pause, so listeners see a complete grid
    // and an active mirror.
    Q_EMIT workspace->table_loaded();
}

// Sets how cells are edited, drawn and selected. The loop covers just the rows present at the time
// of the call, so rows added later are not reached until this runs again.
void MainWindow::table_settings() {
    table->setEditTriggers(QAbstractItemView::AllEditTriggers);
    table->clearSelection();
    // With selection off, a click still emits itemClicked, which is what select_segment relies on.
    table->setSelectionMode(QAbstractItemView::NoSelection);
    for (int r = 0; r < table->rowCount(); ++r) {
        QTableWidgetItem* item = table->item(r, 2);
        if (!item) {
            item = new QTableWidgetItem;
            table->setItem(r, 2, item);
        }
        // Only the enabled flag is removed and the others are kept. A disabled item cannot be
        // edited, which matters because the edit triggers above apply to the whole grid.
        item->setFlags(item->flags() & ~Qt::ItemIsEnabled);
    }
    table->setWordWrap(true);
    // import_termbase is null until buildTranslationPage has run, so the call from
    // setupWorkingStore gives the delegates an empty term list. A call made later passes on the
    // list held at that time.
    table->setItemDelegateForColumn(0, new CellDelegate(workspace, import_termbase ? import_termbase->termlist : lookup::TermPairs{}));
    table->setItemDelegateForColumn(1, new CellDelegate(workspace, import_termbase ? import_termbase->termlist : lookup::TermPairs{}));
    table->setItemDelegateForColumn(2, new SimilarityDelegate(this));
    table->setColumnHidden(0, false);
    table->setColumnHidden(1, false);
    table->setColumnHidden(2, false);
}

// Does nothing before the mirror exists. The outcome of the rewrite is not passed on to the
// caller.
void MainWindow::update_database() {
    if (mirror) (void)mirror->rewrite();
}

// Cuts the grid down to one row, whatever it held, and fills that row with the sample texts and a
// similarity bar at 0.
void MainWindow::add_placeholders_to_first_row() {
    table->setRowCount(1);
    table->setColumnCount(3);
    auto* s = new QTableWidgetItem(kPlaceholderSource);
    auto* t = new QTableWidgetItem(kPlaceholderTarget);
    table->setItem(0, 0, s);
    table->setItem(0, 1, t);
    s->setTextAlignment(Qt::AlignLeft | Qt::AlignTop);
    t->setTextAlignment(Qt::AlignLeft | Qt::AlignTop);
    table->setCellWidget(0, 2, new SimilarityBar(0));
    for (int r = 0; r < table->rowCount(); ++r) {
        // The fixed height of 100 overrides the header's resize-to-contents mode for this row. The
        // next load_table sets the whole header back to fitting its contents.
        table->verticalHeader()->setSectionResizeMode(r, QHeaderView::Fixed);
        table->verticalHeader()->resizeSection(r, 100);
    }
}

// Source and target are remembered separately and may name different rows: a click on the source
// of row 3 and then on the target of row 5 leaves 3 and 5. A click in the similarity column
// changes neither.
void MainWindow::select_segment(QTableWidgetItem* item) {
    if (!item) return;
    if (item->column() == 0) selected_source_segment = item->row();
    else if (item->column() == 1) selected_target_segment = item->row();
}

// Shifts a header text to the right by putting spaces before it: offset 2 turns "Similarity" into
// "  Similarity". Each call adds spaces to the text it finds, so the label has to be set afresh
// beforehand, as load_table does. A column without a label is left alone.
void MainWindow::adjust_header_alignment(QHeaderView* header, int column_index, int offset) {
    const QVariant value = header->model()->headerData(column_index, Qt::Horizontal, Qt::DisplayRole);
    const QString text = value.toString();
    if (!value.isValid() || text.isEmpty()) return;
    header->model()->setHeaderData(column_index, Qt::Horizontal, QString(offset, QLatin1Char(' ')) + text, Qt::EditRole);
}

// ---------------------------------------------------------------------------------------------
// Clearing

void MainWindow::clear_table() {
    // No is the default button, so pressing Enter keeps the tables; any answer other than Yes
    // cancels.
    const auto answer = prompts::show({this, QMessageBox::Warning, QStringLiteral("Warning"),
                                       QStringLiteral("Are you sure you want to clear the tables?"),
                                       QMessageBox::Yes | QMessageBox::No, QMessageBox::No});
    if (answer != QMessageBox::Yes) {
        logger().info(QStringLiteral("Table clear operation canceled by the user"));
        return;
    }
    // The stores first: a failure then leaves the table as it was, in the grid and in the stores.
    if (Status s = store::emptyStores(WORKING_DB, TERMBASE_DB); !s) {
        logger().error(QStringLiteral("An error occurred: ") + s.errorMessage());
        prompts::critical(this, QStringLiteral("An error occurred: ") + s.errorMessage());
        return;
    }
    {
        auto pause = pauseMirror(mirror);
        // Removes the rows only. The columns and their header items stay, so the language labels
        // have to be reset separately below.
        table->setRowCount(0);
    }
    // Two labels for three columns: Qt stops at the end of the list, so the similarity header
    // keeps its text.
    table->setHorizontalHeaderLabels({QStringLiteral("Source"), QStringLiteral("Target")});
    logger().info(QStringLiteral("Table cleared and headers set to default values"));
    // The language names are also held outside the grid, in HeaderConfig, and are reset together
    // with the labels so that the two agree.
    HeaderConfig::source_lang = QStringLiteral("Source");
    HeaderConfig::target_lang = QStringLiteral("Target");
    logger().info(QStringLiteral("Language codes reset to default values"));
    logger().info(QStringLiteral("Tables 'data' and 'backup' in 'tm.db' cleared"));
    logger().info(QStringLiteral("Table 'termbase' in 'tb.db' cleared"));
    prompts::info(this, QStringLiteral("Tables cleared successfully."));
}

// ---------------------------------------------------------------------------------------------
// Header editing

void MainWindow::edit_header() {
    // The sample row of a fresh start passes this test; a grid emptied by clear_table does not.
    if (!hasTextInTable(table)) {
        prompts::warning(this, QStringLiteral("No files loaded."));
        return;
    }
    const auto codes = askTexts(this, QStringLiteral("Edit Header"),
                                {{QStringLiteral("src_lang_input"), QStringLiteral("Enter source language code...")},
                                 {QStringLiteral("tgt_lang_input"), QStringLiteral("Enter target language code...")}});
    if (!codes) return;
    QString source = py::strip(codes->at(0));
    QString target = py::strip(codes->at(1));
    // A blank field falls back to the default name by itself: entering only spaces and "fr" gives
    // "Source" and "fr". Cancelling, handled above, leaves the labels unchanged.
    if (source.isEmpty()) source = QStringLiteral("Source");
    if (target.isEmpty()) target = QStringLiteral("Target");
    table->setHorizontalHeaderLabels({source, target});
    prompts::info(this, QStringLiteral("Source: ") + source + QStringLiteral(", Target: ") + target);
}

// ---------------------------------------------------------------------------------------------
// Search

void MainWindow::search_text() {
    const auto typed = askTexts(this, QStringLiteral("Search Text"),
                                {{QStringLiteral("search_input"), QStringLiteral("Enter text to search...")}});
    // An empty text is turned away without a message, since every cell text contains the empty
    // string and would match.
    if (!typed || typed->first().isEmpty()) return;
    const QString text = typed->first();  // as typed: blanks are searched for too

    // The text is captured by reference, which holds because runColumnDialog calls this before
    // search_text returns.
    const auto perform_search = [this, &text](QDialog& column_dialog, int column) {
        const QList<QTableWidgetItem*> matched_items = itemsInColumn(table, text, column);
        // Closing only hides the column dialog; it is a local of runColumnDialog, and its exec
        // returns after this handler has finished. The results dialog below therefore runs inside
        // that call.
        column_dialog.close();
        if (matched_items.isEmpty()) {
            prompts::info(this, QStringLiteral("No matches found for the search text in the selected column(s)."));
            return;
        }
        // One results dialog at a time; the window's reference follows it and never dangles.
        delete search_dialog.data();
        auto* dialog = new SearchDialog(matched_items, table);
        search_dialog = dialog;
        // The dialog is deleted when the window goes. It is also the context of the connection, so
        // deleting it earlier drops the connection and it is not deleted twice.
        connect(this, &QObject::destroyed, dialog, [dialog] { delete dialog; });
        prompts::current().exec(*dialog);
    };
    runColumnDialog(this, QStringLiteral("Select Column"), kSearchColumns, perform_search);
}

// ---------------------------------------------------------------------------------------------
// Find and replace

void MainWindow::replace_text() {
    const auto typed = askTexts(this, QStringLiteral("Replace Text (Case Sensitive)"),
                                {{QStringLiteral("search_input"), QStringLiteral("Enter text to replace...")},
                                 {QStringLiteral("replace_input"), QStringLiteral("Enter new text...")}});
    // Both texts are required, so this command cannot be used to delete text by replacing it with
    // nothing.
    if (!typed || typed->at(0).isEmpty() || typed->at(1).isEmpty()) return;
    const QString before = typed->at(0);
    const QString after = typed->at(1);

    const auto perform_replace = [this, &before, &after](QDialog& column_dialog, int column) {
        // The search ignores letter case while the replacement respects it and skips formatting
        // tags, so these items are candidates only. For "cat", cells with "Cat" and "cat" are both
        // found and only the second is changed.
        const QList<QTableWidgetItem*> matched_items = itemsInColumn(table, before, column);
        column_dialog.close();
        if (matched_items.isEmpty()) {
            prompts::info(this, QStringLiteral("No matches found for the text to replace in the selected column(s)."));
            return;
        }
        int replaced = 0;
        {
            // Paused for the whole loop, so the store takes the result once at the end of the
            // block instead of cell by cell. The block ends before the message below, so the box
            // does not hold up the write.
            auto pause = pauseMirror(mirror);
            for (QTableWidgetItem* item : matched_items) {
                const table::ReplaceResult r = table::replaceOutsideTags(item->text(), before, after);
                replaced += r.replaced;
                // Cells where nothing was replaced are not set, so they signal no change.
                if (r.replaced) item->setText(r.text);
            }
        }
        if (replaced == 0)
            prompts::info(this, QStringLiteral("Nothing was replaced: the text to replace occurs in the selected "
                                               "column(s) only in another letter case or inside formatting tags."));
    };
    runColumnDialog(this, QStringLiteral("Select Column"), kSearchColumns, perform_replace);
}

// ---------------------------------------------------------------------------------------------
// Copy to clipboard

void MainWindow::copy_rows() {
    // Here the code is used directly as a grid column, which is why the choices below offer 0 and
    // 1 and no "both".
    const auto perform_copy = [this](QDialog& dialog, int column) {
        dialog.accept();
        QList<std::optional<QString>> cells;
        cells.reserve(table->rowCount());
        for (int r = 0; r < table->rowCount(); ++r) {
            const QTableWidgetItem* item = table->item(r, column);
            // Each row gives one entry, with nullopt where the cell has no item, so the entries
            // stay in step with the rows: five rows give five entries even if two cells are
            // missing.
            cells.append(item ? std::optional(item->text()) : std::nullopt);
        }
        QGuiApplication::clipboard()->setText(table::clipboardText(cells));
        logger().info(QStringLiteral("All rows from column ") + QString::number(column) +
                      QStringLiteral(" copied to clipboard, including empty segments."));
        prompts::info(this, QStringLiteral("All segments copied to clipboard."));
    };
    // The empty names make runColumnDialog leave the buttons without an object name.
    runColumnDialog(this, QStringLiteral("Copy to Clipboard"),
                    {{QStringLiteral("Source Column"), 0, QString()}, {QStringLiteral("Target Column"), 1, QString()}},
                    perform_copy);
}

// ---------------------------------------------------------------------------------------------
// Termbase read-back

void MainWindow::load_termbase_data() {
    // One entry per source term, where it first occurs; a later row's target wins.
    const Result<lookup::TermMap> loaded = lookup::loadTermbase(TERMBASE_DB);
    // The cause goes to the log; the box shows a general text only.
    if (!loaded) {
        logger().error(QStringLiteral("Error loading termbase data: ") + loaded.errorMessage());
        prompts::critical(this, QStringLiteral("Failed to load termbase data."));
        return;
    }
    // Stored rows a to x, b to y and a to z arrive here as two terms, a to z and then b to y.
    QList<QPair<QString, QString>> terms;
    for (const lookup::TermPair& pair : loaded->pairs()) terms.append({pair.source, pair.target});
    logger().info(QStringLiteral("Termbase type before loading terms: ") +
                  (termbase ? QStringLiteral("Termbase") : QStringLiteral("list")));
    // Without the page there is nowhere to put the terms, so they are dropped with a log entry and
    // no box.
    if (!termbase) {
        logger().error(QStringLiteral("AttributeError: the termbase page is not built yet, so there is no load_terms"));
        return;
    }
    termbase->load_terms(terms);
}

// ---------------------------------------------------------------------------------------------
// Translation page and tool strip

void MainWindow::buildTranslationPage() {
    // Needs the grid to exist already, since Export and the layout at the end take it, so
    // setupWorkingStore has to run first. The page's place in the stack follows from when it is
    // added.
    translation_page = new QWidget;
    translation_page_layout = new QGridLayout(translation_page);
    stacked_widget->addWidget(translation_page);

    translation_page_label = new QLabel(tr("Translation Table"));
    translation_page_label->setContentsMargins(0, 0, 0, 0);
    translation_page_label->setStyleSheet(QStringLiteral("QLabel {\n    color: #8BE9FD;\n}"));

    create_table = new CreateTable(this);
    open_source_file = new OpenSourceFile(this);
    open_source_target_file = new OpenSourceTargetFile(this);
    export_ = new Export(this, table);
    copy_source_to_target = new CopySourceToTarget(this);
    // From here on table_settings finds a termbase importer and passes its term list to the cell
    // delegates.
    import_termbase = new ImportTermbase(this);
    import_translation_memory = new ImportTM(this);
    auto_translate = new AutoTranslation(this);

    // One entry of the tool strip. The first field points to the window member that receives the
    // button, the image is a base name without its ending, and the same function serves both the
    // button and its key.
    struct Tool {
        QToolButton** button;
        const char* tip;
        const char* statusTip;
        const char* image;
        const char* key;
        std::function<void()> run;
    };
    // The order of this list is the order of the buttons from left to right. The functions reach
    // the tools through the window's members at the time of the click.
    const QList<Tool> tools{
        {&create_table_button, "Create table", "Create table", "create_table", "Ctrl+Shift+A", [this] { create_table->create_table(); }},
        {&clear_table_button, "Reset table contents", "Reset table contents", "clear_table", "Ctrl+Shift+N", [this] { clear_table(); }},
        {&open_source_file_button, "Open source file", "Open source file", "open_source_file", "Ctrl+Shift+S",
         [this] { open_source_file->open_source_file(); }},
        {&open_source_target_file_button, "Open source and target files", "Open source and target files",
         "open_source_target_files", "Ctrl+Shift+D", [this] { open_source_target_file->open_source_target_file(); }},
        {&export_button, "Export table data to a file", "Export table data to a file", "export", "Ctrl+Shift+J",
         [this] { export_->save_as(); }},
        {&copy_source_to_target_button, "Copy all source to target segments", "Copy all source to target segments",
         "copy_source_to_target", "Ctrl+Shift+Z", [this] { copy_source_to_target->copy_source_to_target(); }},
        {&edit_header_button, "Edit header", "Edit language codes", "edit_language_codes", "Ctrl+Shift+L", [this] { edit_header(); }},
        {&copy_rows_button, "Copy segments to clipboard", "Copy segments to clipboard", "copy_rows", "Ctrl+Shift+X",
         [this] { copy_rows(); }},
        {&search_text_button, "Search text", "Search text", "search_text", "Ctrl+Shift+V", [this] { search_text(); }},
        {&replace_text_button, "Find and replace", "Find and replace", "find_and_replace", "Ctrl+Shift+B", [this] { replace_text(); }},
        {&import_termbase_button, "Import Termbase", "Import Termbase, highlight source terms, and enable autocomplete",
         "import_termbase", "Ctrl+Shift+F", [this] { import_termbase->import_termbase(); }},
        {&import_translation_memory_button, "Import Translation Memory",
         "Import Translation Memory and pre-translate all segments", "import_translation_memory", "Ctrl+Shift+G",
         [this] { import_translation_memory->import_translation_memory(); }},
        {&auto_translate_button, "Auto-translate", "Auto-translate", "automatic_translation", "Ctrl+Shift+H",
         [this] { auto_translate->auto_translate(); }},
    };

    table_bar_widget = new QWidget;
    table_bar_widget->setFixedHeight(56);
    table_bar_widget->setStyleSheet(QStringLiteral("QWidget {\n    background-color: #202229;\n    border-radius: 5px;\n}"));
    table_bar_layout = new QHBoxLayout(table_bar_widget);
    table_bar_layout->setAlignment(Qt::AlignLeft);
    table_bar_layout->setSpacing(10);
    for (const Tool& tool : tools) {
        auto* button = new QToolButton;
        *tool.button = button;
        // The function is copied into the handler, because the list of tools is local and gone by
        // the time a button is clicked.
        connect(button, &QToolButton::clicked, this, guard([run = tool.run] { run(); }));
        button->setIconSize(QSize(32, 32));
        button->setToolTip(QString::fromUtf8(tool.tip));
        button->setStatusTip(QString::fromUtf8(tool.statusTip));
        button->setFixedSize(32, 32);
        const QString image = QStringLiteral(":assets/images/") + QString::fromLatin1(tool.image);
        // Both occurrences of %1 take the same path, so each tool needs two pictures: for "export"
        // these are export.png and, under the mouse, export_.png.
        button->setStyleSheet(QStringLiteral("QToolButton {\n    border-image: url(%1.png);\n    background-repeat: no-repeat;\n}\n"
                                             "QToolButton:hover {\n    border-image: url(%1_.png);\n    background-repeat: no-repeat;\n}")
                                  .arg(image));
        // The shortcut belongs to its button, and Qt activates it only while that button is
        // visible and enabled, so the keys do not act while another page is shown.
        auto* shortcut = new QShortcut(QKeySequence(QString::fromLatin1(tool.key)), button);
        connect(shortcut, &QShortcut::activated, this, guard([run = tool.run] { run(); }));
        table_bar_layout->addWidget(button);
    }
    // Takes up the space left over, which keeps the buttons together at the left as the window
    // widens.
    table_bar_layout->addStretch();

    translation_table_layout = new QGridLayout;
    translation_table_layout->setSpacing(10);
    translation_table_layout->setContentsMargins(10, 10, 10, 10);
    auto* container = new QWidget;
    container->setLayout(translation_table_layout);
    translation_page_layout->addWidget(container, 0, 0);

    // The window is the label's parent only for the moment; adding it to the layout below moves it
    // into the container.
    status_label = new QLabel(QString(), this);
    translation_table_layout->addWidget(translation_page_label, 0, 0, 1, 1);
    translation_table_layout->addWidget(table_bar_widget, 1, 0, 1, 1);
    // The grid was created without a parent. The layout is already installed on the container, so
    // this call makes the container its parent and owner.
    translation_table_layout->addWidget(table, 2, 0, 1, 1);
    translation_table_layout->addWidget(status_label, 3, 0, 1, 1);
}

}  // namespace tess
