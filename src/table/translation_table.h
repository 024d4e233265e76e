#pragma once
// The translation grid and its operations: the working store's set-up at start-up, the rebuild
// from the store, the cell settings, the placeholder row, clearing, header editing, search, find
// and replace, copying to the clipboard and term marking of the source column. It implements the
// workspace's table operations, so other pages reach them without knowing this class.

#include "app/workspace.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <optional>

class QHeaderView;
class QTableWidgetItem;

namespace tess {

class SearchDialog;

// The two texts of the row the grid shows at start-up.
inline const QString PLACEHOLDER_SOURCE = QStringLiteral(
    "This is a source segment. You can find sample source files in the `sample_files` directory.");
inline const QString PLACEHOLDER_TARGET = QStringLiteral(
    "This is a target segment. You can find sample target files in the `sample_files` directory.");

class TranslationTable : public QObject, public TableOperations {
    Q_OBJECT
public:
    // Builds the grid into workspace.table (owned by whoever lays it out) and registers itself as
    // the workspace's table operations.
    explicit TranslationTable(Workspace& workspace, QObject* parent = nullptr);
    ~TranslationTable() override;

    // Start-up: the working database from scratch (leftovers of an earlier run are deleted), the
    // grid filled from it, the store mirror, and the placeholder row. Throws when the working
    // database cannot be opened: the program cannot run without it.
    void setupWorkingStore();

    void load_table(const QString& source_lang = QStringLiteral("Source"),
                    const QString& target_lang = QStringLiteral("Target"), bool clear_table = false) override;
    void table_settings() override;
    void update_database() override;
    void add_placeholders_to_first_row();
    void select_segment(QTableWidgetItem* item);
    static void adjust_header_alignment(QHeaderView* header, int column_index, int offset);
    void clear_table() override;
    void edit_header();
    void search_text();
    void replace_text();
    void copy_rows();
    // A failed write of the store: logged at once, shown once the current event is handled.
    void report_store_failure(const QString& message);

    // Term marking of the source column (translation_terms.cpp).
    Status highlight_source_column(const QStringList& terms) override;
    QString highlight_terms(const QString& text, const QStringList& terms) const;

    Workspace& workspace;
    QPointer<SearchDialog> search_dialog;
    std::optional<int> selected_source_segment;
    std::optional<int> selected_target_segment;
    bool store_failure_pending = false;
    // Runs on the GUI thread while load_table reads the store, inside the read's transaction
    // (nothing by default): a test makes the rebuild fail there, as memory running out does.
    std::function<void()> during_rebuild;

private:
    void deleteAtStartup(const QString& path);
};

}  // namespace tess
