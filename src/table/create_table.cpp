/*
 * Asks for a row count and two language codes, replaces the stored rows with empty ones and then
 * builds the matching grid. The answers stay in locals until the last question is answered, so
 * cancelling any of them leaves the stored rows, the grid and the codes alone. The database is
 * written before the codes and the grid change, so a failed write leaves both as they were.
 * load_table_data() does the grid part alone and takes its labels as arguments.
 */
#include "table/create_table.h"

#include "app/core/working_store.h"
#include "app/core/header_config.h"
#include "app/core/logger.h"
#include "app/prompts.h"
#include "app/workspace.h"
#include "table/translation_table.h"
#include "platform/pytext.h"
#include "table/core/table_text.h"
#include "table/table_mirror.h"

#include <QHeaderView>
#include <QTableWidget>

namespace tess {

namespace {

// Looks at the two text columns only, so similarity values do not count as content; nor do missing
// items and cells holding nothing but white space.
bool gridHoldsText(QTableWidget* table) {
    for (int r = 0; r < table->rowCount(); ++r)
        for (int c = 0; c < 2; ++c)
            if (const QTableWidgetItem* item = table->item(r, c); item && !py::isBlank(item->text())) return true;
    return false;
}

// Empties `data` and stores `rows` empty rows, all or nothing.
Status storeEmptyRows(int rows) {
    auto opened = sql::Connection::open(WORKING_DB);
    if (!opened) return opened.error();
    sql::Connection conn = std::move(opened).value();
    return store::replaceWithEmptyRows(conn, rows);
}

}  // namespace

CreateTable::CreateTable(Workspace& w) : workspace(w) {}

// A refused code brings the warning and then the question again, with `current` as its text rather
// than the refused entry. Cancelling is the only way out without an acceptable code.
std::optional<QString> CreateTable::askCode(const QString& title, const QString& label, const QString& current,
                                            const QString& refusal) {
    for (;;) {
        auto code = prompts::current().getText({workspace.window, title, label, current, QLineEdit::Normal});
        if (!code) return std::nullopt;
        if (table::isAcceptableLanguageCode(*code)) return code;
        prompts::warning(workspace.window, refusal);
    }
}

void CreateTable::create_table() {
    // Kept in a named local so that it lives until the function returns, through the questions,
    // the write and the building of the grid.
    const auto load = workspace.beginLoad();
    // While a project holding segments is loaded, its question replaces "Clear Table?" and comes
    // once the row count is known; the project stays loaded and receives the new table.
    const int projectSegments = workspace.projectSegments();
    // Any answer but Yes stops here, and Cancel is the default button. The grid is scanned only
    // when no project segments are loaded.
    if (projectSegments == 0 && gridHoldsText(workspace.table) &&
        prompts::show({workspace.window, QMessageBox::Warning, QStringLiteral("Clear Table?"),
                       QStringLiteral("The table will be cleared. Are you sure you want to proceed?"),
                       QMessageBox::Yes | QMessageBox::Cancel, QMessageBox::Cancel}) != QMessageBox::Yes)
        return;

    const auto rows = prompts::current().getInt({workspace.window, QStringLiteral("Create Source File"),
                                                 QStringLiteral("Enter the number of rows:"), 10, 1,
                                                 table::kMaxCreatedRows, 1});
    if (!rows) return;
    if (projectSegments > 0 && !workspace.confirm_project_replacement(projectSegments)) return;
    const int n = *rows;
    logger().info(QStringLiteral("Creating source file with ") + QString::number(n) + QStringLiteral(" rows..."));

    const auto source = askCode(QStringLiteral("Source Language"), QStringLiteral("Enter the source language code (e.g., EN):"),
                                HeaderConfig::source_lang,
                                QStringLiteral("Please enter a valid code with 2 to 6 characters for the source language."));
    if (!source) return;
    // Cancelling here drops the source code too, as it has not reached HeaderConfig yet.
    const auto target = askCode(QStringLiteral("Target Language"), QStringLiteral("Enter the target language code (e.g., PT):"),
                                HeaderConfig::target_lang,
                                QStringLiteral("Please enter a valid code with 2 to 6 characters for the target language."));
    if (!target) return;

    if (Status s = storeEmptyRows(n); !s) {
        logger().error(QStringLiteral("An error occurred: ") + s.errorMessage());
        prompts::critical(workspace.window, QStringLiteral("An error occurred: ") + s.errorMessage());
        return;
    }
    // The codes are the table's only once the table exists.
    if (!source->isEmpty()) HeaderConfig::source_lang = *source;
    // An empty answer keeps the code already in force.
    if (!target->isEmpty()) HeaderConfig::target_lang = *target;
    workspace.source_file.clear();
    workspace.update_stats();
    // The labels come from HeaderConfig and not from the answers, so a code kept after an empty
    // answer still shows in the header.
    load_table_data(n, HeaderConfig::source_lang, HeaderConfig::target_lang);
    prompts::info(workspace.window, QStringLiteral("Created a source file with ") + QString::number(n) + QStringLiteral(" rows."));
}

// Works on the existing grid widget and writes every cell anew; an empty language code falls back
// to "Source" or "Target" as the label.
void CreateTable::load_table_data(int num_rows, const QString& source_lang, const QString& target_lang) {
    QTableWidget* table = workspace.table;
    const QString sourceLabel = source_lang.isEmpty() ? QStringLiteral("Source") : source_lang;
    const QString targetLabel = target_lang.isEmpty() ? QStringLiteral("Target") : target_lang;
    {
        // One write of `data` for the whole build instead of five per row.
        auto pause = workspace.mirror ? std::optional(workspace.mirror->suspend()) : std::nullopt;
        // Rows that remain keep their old items at this point; each setItem() below deletes the
        // old item and gives the new one to the table.
        table->setRowCount(num_rows);
        table->setColumnCount(3);
        table->setHorizontalHeaderLabels({sourceLabel, targetLabel, QStringLiteral("Similarity")});
        for (int i = 0; i < num_rows; ++i) {
            auto* s = new QTableWidgetItem(QString());
            auto* t = new QTableWidgetItem(QString());
            auto* sim = new QTableWidgetItem;
            // Enabled alone, without the editable and selectable flags, so the similarity cell can
            // be neither typed in nor selected.
            sim->setFlags(Qt::ItemIsEnabled);
            table->setItem(i, 0, s);
            table->setItem(i, 1, t);
            table->setItem(i, 2, sim);
            s->setTextAlignment(Qt::AlignLeft | Qt::AlignTop);
            t->setTextAlignment(Qt::AlignLeft | Qt::AlignTop);
        }
    }
    QHeaderView* vertical = table->verticalHeader();
    for (int r = 0; r < table->rowCount(); ++r) {
        // Fixed keeps the user from dragging the row height, while resizeSection() can still set
        // it from code.
        vertical->setSectionResizeMode(r, QHeaderView::Fixed);
        vertical->resizeSection(r, 100);
    }
    QHeaderView* horizontal = table->horizontalHeader();
    // The text columns share what the fixed third column leaves: a header 700 pixels wide gives
    // them 300 each.
    horizontal->setSectionResizeMode(0, QHeaderView::Stretch);
    horizontal->setSectionResizeMode(1, QHeaderView::Stretch);
    horizontal->setSectionResizeMode(2, QHeaderView::Fixed);
    horizontal->resizeSection(2, 100);
    if (QTableWidgetItem* header = table->horizontalHeaderItem(2)) header->setTextAlignment(Qt::AlignVCenter);
    TranslationTable::adjust_header_alignment(horizontal, 2, 2);
    // A stretched last section would ignore the fixed width of 100 and take up the spare room.
    horizontal->setStretchLastSection(false);
    table->viewport()->update();
    // With rows 100 pixels high, scrolling by item would jump a whole row at a time.
    table->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    table->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
}

}  // namespace tess
