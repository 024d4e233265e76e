// The translation grid and its working database, as parts of the main window.
#include "mainwindow/main_window.h"

#include "app/core/database_manager.h"
#include "app/core/guard.h"
#include "app/core/header_config.h"
#include "app/core/logger.h"
#include "table/search_dialog.h"

#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QStackedWidget>
#include <QTableWidget>

namespace tess {

void MainWindow::deleteAtStartup(const QString& path) {
    if (!QFileInfo(path).isFile()) return;
    QFile file(path);
    if (file.remove()) logger().info(path + QStringLiteral(" deleted at startup."));
    else logger().error(QStringLiteral("Error deleting ") + path + QStringLiteral(" at startup: ") + file.errorString());
}

void MainWindow::setupWorkingStore() {
    logger().info(QStringLiteral("Initializing UI"));
    search_dialog = nullptr;
    deleteAtStartup(WORKING_DB);
    deleteAtStartup(TERMBASE_DB);
    auto opened = sql::Connection::open(WORKING_DB);
    if (!opened) throw std::runtime_error(opened.errorMessage().toStdString());
    conn = std::move(opened).value();
    if (auto s = conn.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS data (source TEXT, target TEXT)")); !s)
        throw std::runtime_error(s.errorMessage().toStdString());

    table = new QTableWidget;
    selected_source_segment.reset();
    selected_target_segment.reset();
    source_file.clear();
    styles.clear();
    style_counter = 0;
    table->setSelectionBehavior(QAbstractItemView::SelectItems);
    table->setSelectionMode(QAbstractItemView::MultiSelection);
    table->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    connect(table, &QTableWidget::itemClicked, this, guard([this](QTableWidgetItem* item) { select_segment(item); }));
    load_table(QStringLiteral("Source"), QStringLiteral("Target"));
    table_settings();
    connect(table, &QTableWidget::itemChanged, this, guard([this] { update_database(); }));
    add_placeholders_to_first_row();
}

void MainWindow::buildTranslationPage() {
    translation_page = new QWidget;
    translation_page_layout = new QGridLayout(translation_page);
    stacked_widget->addWidget(translation_page);
    translation_page_label = new QLabel(tr("Translation Table"));
    translation_page_layout->addWidget(translation_page_label, 0, 0);
    translation_page_layout->addWidget(table, 1, 0);
    status_label = new QLabel(QString(), this);
}

void MainWindow::load_table(const QString& source_lang, const QString& target_lang, bool clear_table) {
    logger().info(QStringLiteral("Loading table with clear_table=") + (clear_table ? QStringLiteral("True") : QStringLiteral("False")));
    auto rows = conn.query(QStringLiteral("SELECT source, target FROM data"));
    if (!rows) throw std::runtime_error(rows.errorMessage().toStdString());
    const QSignalBlocker block(table);
    table->setRowCount(int(rows->size()));
    table->setColumnCount(3);
    table->setHorizontalHeaderLabels({source_lang, target_lang, QStringLiteral("Similarity")});
    for (int i = 0; i < rows->size(); ++i) {
        auto* s = new QTableWidgetItem(sql::toText(rows->at(i).at(0)));
        auto* t = new QTableWidgetItem(sql::toText(rows->at(i).at(1)));
        s->setTextAlignment(Qt::AlignLeft | Qt::AlignTop);
        t->setTextAlignment(Qt::AlignLeft | Qt::AlignTop);
        table->setItem(i, 0, s);
        table->setItem(i, 1, t);
        auto* bar = new QProgressBar;
        bar->setValue(0);
        table->setCellWidget(i, 2, bar);
    }
    table->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    table->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    table->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Fixed);
    table->horizontalHeader()->resizeSection(2, 100);
    adjust_header_alignment(table->horizontalHeader(), 2, 2);
    table->horizontalHeader()->setStretchLastSection(false);
    table->viewport()->update();
}

void MainWindow::table_settings() {
    table->setEditTriggers(QAbstractItemView::AllEditTriggers);
    table->clearSelection();
    table->setSelectionMode(QAbstractItemView::NoSelection);
    table->setWordWrap(true);
}

void MainWindow::update_database() {
    auto status = sql::inTransaction(conn, [&]() -> Status {
        if (auto s = conn.execute(QStringLiteral("DELETE FROM data")); !s) return s;
        auto st = conn.prepare(QStringLiteral("INSERT INTO data (source, target) VALUES (?, ?)"));
        if (!st) return st.error();
        for (int r = 0; r < table->rowCount(); ++r) {
            const QTableWidgetItem* s = table->item(r, 0);
            const QTableWidgetItem* t = table->item(r, 1);
            if (auto x = st->run({s ? s->text() : QString(), t ? t->text() : QString()}); !x) return x;
        }
        return {};
    });
    if (!status) {
        logger().error(QStringLiteral("An error occurred: ") + status.errorMessage());
        return;
    }
    logger().info(QStringLiteral("Database updated"));
}

void MainWindow::add_placeholders_to_first_row() {
    table->setRowCount(1);
    table->setColumnCount(3);
    auto* s = new QTableWidgetItem(QStringLiteral(
        "This is a source segment. You can find sample source files in the `sample_files` directory."));
    auto* t = new QTableWidgetItem(QStringLiteral(
        "This is a target segment. You can find sample target files in the `sample_files` directory."));
    table->setItem(0, 0, s);
    table->setItem(0, 1, t);
    s->setTextAlignment(Qt::AlignLeft | Qt::AlignTop);
    t->setTextAlignment(Qt::AlignLeft | Qt::AlignTop);
    auto* bar = new QProgressBar;
    bar->setValue(0);
    table->setCellWidget(0, 2, bar);
    for (int r = 0; r < table->rowCount(); ++r) {
        table->verticalHeader()->setSectionResizeMode(r, QHeaderView::Fixed);
        table->verticalHeader()->resizeSection(r, 100);
    }
}

void MainWindow::select_segment(QTableWidgetItem* item) {
    if (!item) return;
    if (item->column() == 0) selected_source_segment = item->row();
    else if (item->column() == 1) selected_target_segment = item->row();
}

void MainWindow::adjust_header_alignment(QHeaderView* header, int column_index, int offset) {
    const QVariant value = header->model()->headerData(column_index, Qt::Horizontal, Qt::DisplayRole);
    const QString text = value.toString();
    if (!value.isValid() || text.isEmpty()) return;
    header->model()->setHeaderData(column_index, Qt::Horizontal, QString(offset, QLatin1Char(' ')) + text, Qt::EditRole);
}

}  // namespace tess
