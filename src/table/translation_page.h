#pragma once
// The translation page: its title, the tool strip above the grid and the grid itself. The page's
// own tools (clearing, header editing, copying, search, replace, creating a table, copying source
// to target) run here; the tools of other subsystems (opening files, export, termbase and
// translation-memory import, automatic translation) are handed in by whoever builds the page, so
// the grid does not depend on them.

#include <QWidget>
#include <functional>
#include <memory>

class QGridLayout;
class QHBoxLayout;
class QLabel;
class QToolButton;

namespace tess {

class CopySourceToTarget;
class CreateTable;
class TranslationTable;
class Workspace;

class TranslationPage : public QWidget {
    Q_OBJECT
public:
    // What the tool strip's buttons of other subsystems run.
    struct Tools {
        std::function<void()> open_source_file;
        std::function<void()> open_source_target_file;
        std::function<void()> export_;
        std::function<void()> import_termbase;
        std::function<void()> import_translation_memory;
        std::function<void()> auto_translate;
    };

    TranslationPage(Workspace& workspace, TranslationTable& operations, const Tools& tools, QWidget* parent = nullptr);
    ~TranslationPage() override;

    void retranslate_ui();

    Workspace& workspace;
    TranslationTable& operations;
    std::unique_ptr<CreateTable> create_table;
    std::unique_ptr<CopySourceToTarget> copy_source_to_target;

    QGridLayout* translation_page_layout = nullptr;
    QLabel* translation_page_label = nullptr;
    QLabel* status_label = nullptr;
    QWidget* table_bar_widget = nullptr;
    QHBoxLayout* table_bar_layout = nullptr;
    QGridLayout* translation_table_layout = nullptr;
    QToolButton* create_table_button = nullptr;
    QToolButton* clear_table_button = nullptr;
    QToolButton* open_source_file_button = nullptr;
    QToolButton* open_source_target_file_button = nullptr;
    QToolButton* export_button = nullptr;
    QToolButton* copy_source_to_target_button = nullptr;
    QToolButton* edit_header_button = nullptr;
    QToolButton* copy_rows_button = nullptr;
    QToolButton* search_text_button = nullptr;
    QToolButton* replace_text_button = nullptr;
    QToolButton* import_termbase_button = nullptr;
    QToolButton* import_translation_memory_button = nullptr;
    QToolButton* auto_translate_button = nullptr;

private:
    void buildToolStrip(const Tools& tools);
};

}  // namespace tess
