#include "table/translation_table.h"

#include "app/core/guard.h"
#include "app/core/header_config.h"
#include "app/core/logger.h"
#include "app/core/working_store.h"
#include "app/prompts.h"
#include "table/cell_delegate.h"
#include "table/grid_items.h"
#include "table/row_header.h"
#include "table/search_dialog.h"
#include "table/similarity_bar.h"
#include "table/table_mirror.h"

#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QTableWidget>
#include <QTimer>

namespace tess {

namespace {

std::optional<table::GridMirror::Suspension> pauseMirror(TableMirror* mirror) {
    if (!mirror) return std::nullopt;
    return mirror->suspend();
}

}  // namespace

TranslationTable::TranslationTable(Workspace& ws, QObject* parent) : QObject(parent), workspace(ws) {
    workspace.operations = this;
}

TranslationTable::~TranslationTable() {
    if (workspace.operations == this) workspace.operations = nullptr;
}

// ---------------------------------------------------------------------------------------------
// Working store and grid

void TranslationTable::deleteAtStartup(const QString& path) {
    if (!QFileInfo(path).isFile()) return;
    QFile file(path);
    if (file.remove()) logger().info(path + QStringLiteral(" deleted at startup."));
    else logger().error(QStringLiteral("Error deleting ") + path + QStringLiteral(" at startup: ") + file.errorString());
}

void TranslationTable::setupWorkingStore() {
    logger().info(QStringLiteral("Initializing UI"));
    search_dialog = nullptr;
    deleteAtStartup(WORKING_DB);
    deleteAtStartup(TERMBASE_DB);
    auto opened = sql::Connection::open(WORKING_DB);
    if (!opened) throw std::runtime_error(opened.errorMessage().toStdString());
    workspace.conn = std::move(opened).value();
    if (auto s = store::createWorkingTable(workspace.conn); !s) throw std::runtime_error(s.errorMessage().toStdString());

    QTableWidget* table = new QTableWidget;
    workspace.table = table;
    table->setVerticalHeader(new RowHeader(table));
    selected_source_segment.reset();
    selected_target_segment.reset();
    workspace.source_file.clear();
    workspace.styles.clear();
    workspace.style_counter = 0;
    table->setSelectionBehavior(QAbstractItemView::SelectItems);
    table->setSelectionMode(QAbstractItemView::MultiSelection);
    rowsFollowContents(table);
    connect(table, &QTableWidget::itemClicked, this, guard([this](QTableWidgetItem* item) { select_segment(item); }));
    load_table();
    table_settings();

    // From here on every change of the grid reaches `data`, for the rest of the run.
    workspace.mirror = new TableMirror(table, &workspace.conn, this);
    workspace.mirror->core().onWritten = [] { logger().info(QStringLiteral("Database updated")); };
    workspace.mirror->core().onFailure = [this](const Error& e) { report_store_failure(e.message); };
    add_placeholders_to_first_row();
}

void TranslationTable::report_store_failure(const QString& message) {
    const QString text = QStringLiteral("An error occurred while updating the database: ") + message;
    logger().error(text);
    // Shown from the event loop, not from inside the grid change (an editor may be committing);
    // a burst of failures gives one box.
    if (store_failure_pending) return;
    store_failure_pending = true;
    QTimer::singleShot(0, this, guard([this, text] {
                           store_failure_pending = false;
                           prompts::critical(workspace.window, text);
                       }));
}

void TranslationTable::load_table(const QString& source_lang, const QString& target_lang, bool clear_table) {
    QTableWidget* table = workspace.table;
    logger().info(QStringLiteral("Loading table with clear_table=") + (clear_table ? QStringLiteral("True") : QStringLiteral("False")));
    logger().info(QStringLiteral("Number of rows in the table before loading: ") + QString::number(table->rowCount()));
    // Every row is read before the first item is placed: a failed read leaves the grid as it was.
    // What the read throws (memory running out) reaches the caller with the grid as it was too.
    // What the store is before the read, for the mirror to tell whether it still holds the grid.
    const std::optional<table::GridMirror::Snapshot> before =
        workspace.mirror ? std::optional(workspace.mirror->core().snapshot()) : std::nullopt;
    StoredSegments rows;
    qint64 count = 0;
    if (Status read = rows.read(workspace.conn, &count, nullptr, during_rebuild); !read) {
        logger().error(QStringLiteral("An error occurred: ") + read.errorMessage());
        prompts::critical(workspace.window, QStringLiteral("An error occurred: ") + read.errorMessage());
        return;
    }
    logger().info(QStringLiteral("Number of rows in the database before loading: ") + QString::number(count));
    const int n = rows.rows();
    {
        // The grid is written to the store once, when the rebuild is complete, and not at all
        // when the store already holds it: a long text read is not written straight back.
        auto pause = pauseMirror(workspace.mirror);
        table->setRowCount(n);
        table->setColumnCount(3);
        table->setHorizontalHeaderLabels({source_lang, target_lang, QStringLiteral("Similarity")});
        for (int i = 0; i < n; ++i) {
            // Segment items answer the left and top alignment of every segment cell themselves.
            rows.place(table, i, i);
            SimilarityBar::resetInRow(table, i);
        }
        if (before && rows.asStored()) (void)workspace.mirror->core().adopt(*before, rows.metNull());
    }
    rowsFollowContents(table);
    QHeaderView* horizontal = table->horizontalHeader();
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
    Q_EMIT workspace.table_loaded();
}

void TranslationTable::table_settings() {
    QTableWidget* table = workspace.table;
    table->setEditTriggers(QAbstractItemView::AllEditTriggers);
    table->clearSelection();
    table->setSelectionMode(QAbstractItemView::NoSelection);
    for (int r = 0; r < table->rowCount(); ++r) {
        QTableWidgetItem* item = table->item(r, 2);
        if (!item) {
            item = new QTableWidgetItem;
            table->setItem(r, 2, item);
        }
        item->setFlags(item->flags() & ~Qt::ItemIsEnabled);
    }
    table->setWordWrap(true);
    table->setItemDelegateForColumn(0, new CellDelegate(&workspace, workspace.termlist));
    table->setItemDelegateForColumn(1, new CellDelegate(&workspace, workspace.termlist));
    table->setItemDelegateForColumn(2, new SimilarityDelegate(&workspace));
    table->setColumnHidden(0, false);
    table->setColumnHidden(1, false);
    table->setColumnHidden(2, false);
}

void TranslationTable::update_database() {
    if (workspace.mirror) (void)workspace.mirror->rewrite();
}

void TranslationTable::add_placeholders_to_first_row() {
    QTableWidget* table = workspace.table;
    table->setRowCount(1);
    table->setColumnCount(3);
    auto* s = new QTableWidgetItem(PLACEHOLDER_SOURCE);
    auto* t = new QTableWidgetItem(PLACEHOLDER_TARGET);
    table->setItem(0, 0, s);
    table->setItem(0, 1, t);
    s->setTextAlignment(Qt::AlignLeft | Qt::AlignTop);
    t->setTextAlignment(Qt::AlignLeft | Qt::AlignTop);
    SimilarityBar::resetInRow(table, 0);
    for (int r = 0; r < table->rowCount(); ++r) {
        table->verticalHeader()->setSectionResizeMode(r, QHeaderView::Fixed);
        table->verticalHeader()->resizeSection(r, 100);
    }
}

void TranslationTable::select_segment(QTableWidgetItem* item) {
    if (!item) return;
    if (item->column() == 0) selected_source_segment = item->row();
    else if (item->column() == 1) selected_target_segment = item->row();
}

void TranslationTable::adjust_header_alignment(QHeaderView* header, int column_index, int offset) {
    const QVariant value = header->model()->headerData(column_index, Qt::Horizontal, Qt::DisplayRole);
    const QString text = value.toString();
    if (!value.isValid() || text.isEmpty()) return;
    header->model()->setHeaderData(column_index, Qt::Horizontal, QString(offset, QLatin1Char(' ')) + text, Qt::EditRole);
}

// ---------------------------------------------------------------------------------------------
// Clearing

void TranslationTable::clear_table() {
    const auto load = workspace.beginLoad();
    // While a project holding segments is loaded, its question is the one asked; the project
    // stays loaded and receives the empty table at its next save.
    const int projectSegments = workspace.projectSegments();
    const bool confirmed =
        projectSegments > 0
            ? workspace.confirm_project_replacement(projectSegments)
            : prompts::show({workspace.window, QMessageBox::Warning, QStringLiteral("Warning"),
                             QStringLiteral("Are you sure you want to clear the tables?"),
                             QMessageBox::Yes | QMessageBox::No, QMessageBox::No}) == QMessageBox::Yes;
    if (!confirmed) {
        logger().info(QStringLiteral("Table clear operation canceled by the user"));
        return;
    }
    // The stores first: a failure then leaves the table as it was, in the grid and in the stores.
    if (Status s = store::emptyStores(WORKING_DB, TERMBASE_DB); !s) {
        logger().error(QStringLiteral("An error occurred: ") + s.errorMessage());
        prompts::critical(workspace.window, QStringLiteral("An error occurred: ") + s.errorMessage());
        return;
    }
    {
        auto pause = pauseMirror(workspace.mirror);
        workspace.table->setRowCount(0);
    }
    workspace.table->setHorizontalHeaderLabels({QStringLiteral("Source"), QStringLiteral("Target")});
    logger().info(QStringLiteral("Table cleared and headers set to default values"));
    HeaderConfig::source_lang = QStringLiteral("Source");
    HeaderConfig::target_lang = QStringLiteral("Target");
    logger().info(QStringLiteral("Language codes reset to default values"));
    logger().info(QStringLiteral("Tables 'data' and 'backup' in 'tm.db' cleared"));
    logger().info(QStringLiteral("Table 'termbase' in 'tb.db' cleared"));
    prompts::info(workspace.window, QStringLiteral("Tables cleared successfully."));
}

}  // namespace tess
