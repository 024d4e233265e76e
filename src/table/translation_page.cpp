/*
 * Lays out the page from top to bottom as title, tool strip, grid and status line, and ties each
 * strip button and its keyboard shortcut to one action. The constructor first creates the page's
 * own tools, then the strip, then places the widgets. An action runs one of those tools, a
 * TranslationTable operation or a callback from Tools. The grid is not made here: workspace.table
 * must already exist when the page is constructed.
 */
#include "table/translation_page.h"

#include "app/core/guard.h"
#include "app/workspace.h"
#include "table/copy_source_to_target.h"
#include "table/create_table.h"
#include "table/translation_table.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QShortcut>
#include <QTableWidget>
#include <QToolButton>

namespace tess {

namespace {

// A foreign tool that was not handed in does nothing.
std::function<void()> orNothing(const std::function<void()>& run) {
    // Calling an empty std::function throws std::bad_function_call, so an unset callback is
    // swapped for one that can be called. The result is a copy, which is why the Tools object need
    // not outlive the constructor.
    return run ? run : [] {};
}

}  // namespace

TranslationPage::TranslationPage(Workspace& ws, TranslationTable& ops, const Tools& tools, QWidget* parent)
    : QWidget(parent), workspace(ws), operations(ops) {
    translation_page_layout = new QGridLayout(this);

    translation_page_label = new QLabel(tr("Translation Table"));
    translation_page_label->setContentsMargins(0, 0, 0, 0);
    translation_page_label->setStyleSheet(QStringLiteral("QLabel {\n    color: #8BE9FD;\n}"));

    // Both tools are set before the strip is built, because its actions reach them through these
    // members on a click.
    create_table = std::make_unique<CreateTable>(workspace);
    copy_source_to_target = std::make_unique<CopySourceToTarget>(workspace);
    // Creates table_bar_widget, so it has to run before that widget is added to the layout below.
    buildToolStrip(tools);

    translation_table_layout = new QGridLayout;
    translation_table_layout->setSpacing(10);
    translation_table_layout->setContentsMargins(10, 10, 10, 10);
    auto* container = new QWidget;
    // With the layout already installed on the container, each addWidget below makes its widget a
    // child of the container at once.
    container->setLayout(translation_table_layout);
    translation_page_layout->addWidget(container, 0, 0);

    // The window is the parent only for a moment: adding the label to the layout gives it to the
    // container.
    status_label = new QLabel(QString(), workspace.window);
    translation_table_layout->addWidget(translation_page_label, 0, 0, 1, 1);
    translation_table_layout->addWidget(table_bar_widget, 1, 0, 1, 1);
    // This reparents the grid as well, so from here on the page's container owns it and deletes it
    // with the page.
    translation_table_layout->addWidget(workspace.table, 2, 0, 1, 1);
    translation_table_layout->addWidget(status_label, 3, 0, 1, 1);
}

// Out of line: the tools are complete types only here.
TranslationPage::~TranslationPage() = default;

void TranslationPage::buildToolStrip(const Tools& tools) {
    // One row of the strip. `button` is the address of the page member that receives the new
    // button, and `image` is a base name without path or extension.
    struct Tool {
        QToolButton** button;
        const char* tip;
        const char* statusTip;
        const char* image;
        const char* key;
        std::function<void()> run;
    };
    // The table actions capture this pointer and not the page, so `operations` has to live as long
    // as the buttons can be used.
    TranslationTable* table = &operations;
    // The order of the rows is the order of the buttons from left to right. Initialisation goes by
    // position, so a new field in Tool has to be filled in at the same place in each row.
    const QList<Tool> strip{
        {&create_table_button, "Create table", "Create table", "create_table", "Ctrl+Shift+A", [this] { create_table->create_table(); }},
        {&clear_table_button, "Reset table contents", "Reset table contents", "clear_table", "Ctrl+Shift+N", [table] { table->clear_table(); }},
        {&open_source_file_button, "Open source file", "Open source file", "open_source_file", "Ctrl+Shift+S",
         orNothing(tools.open_source_file)},
        {&open_source_target_file_button, "Open source and target files", "Open source and target files",
         "open_source_target_files", "Ctrl+Shift+D", orNothing(tools.open_source_target_file)},
        {&export_button, "Export table data to a file", "Export table data to a file", "export", "Ctrl+Shift+J",
         orNothing(tools.export_)},
        {&copy_source_to_target_button, "Copy all source to target segments", "Copy all source to target segments",
         "copy_source_to_target", COPY_SOURCE_TO_TARGET_KEY, [this] { copy_source_to_target->copy_source_to_target(); }},
        {&edit_header_button, "Edit header", "Edit language codes", "edit_language_codes", "Ctrl+Shift+L", [table] { table->edit_header(); }},
        {&copy_rows_button, "Copy segments to clipboard", "Copy segments to clipboard", "copy_rows", "Ctrl+Shift+X",
         [table] { table->copy_rows(); }},
        {&search_text_button, "Search text", "Search text", "search_text", "Ctrl+Shift+V", [table] { table->search_text(); }},
        {&replace_text_button, "Find and replace", "Find and replace", "find_and_replace", "Ctrl+Shift+B", [table] { table->replace_text(); }},
        {&import_termbase_button, "Import Termbase", "Import Termbase, highlight source terms, and enable autocomplete",
         "import_termbase", "Ctrl+Shift+F", orNothing(tools.import_termbase)},
        {&import_translation_memory_button, "Import Translation Memory",
         "Import Translation Memory and pre-translate all segments", "import_translation_memory", "Ctrl+Shift+G",
         orNothing(tools.import_translation_memory)},
        {&auto_translate_button, "Auto-translate", "Auto-translate", "automatic_translation", "Ctrl+Shift+H",
         orNothing(tools.auto_translate)},
    };

    table_bar_widget = new QWidget;
    table_bar_widget->setFixedHeight(56);
    table_bar_widget->setStyleSheet(QStringLiteral("QWidget {\n    background-color: #202229;\n    border-radius: 5px;\n}"));
    table_bar_layout = new QHBoxLayout(table_bar_widget);
    table_bar_layout->setAlignment(Qt::AlignLeft);
    table_bar_layout->setSpacing(10);
    for (const Tool& tool : strip) {
        auto* button = new QToolButton;
        *tool.button = button;
        // The action is copied into the handler because `strip` is local and gone once this method
        // returns; a reference to `tool` would dangle.
        connect(button, &QToolButton::clicked, this, guard([run = tool.run] { run(); }));
        button->setIconSize(QSize(32, 32));
        button->setToolTip(QString::fromUtf8(tool.tip));
        button->setStatusTip(QString::fromUtf8(tool.statusTip));
        button->setFixedSize(32, 32);
        // The base name gives two pictures, the second shown under the mouse: "export" becomes
        // :assets/images/export.png and :assets/images/export_.png. arg() fills both %1 places of
        // the style sheet in one call.
        const QString image = QStringLiteral(":assets/images/") + QString::fromLatin1(tool.image);
        button->setStyleSheet(QStringLiteral("QToolButton {\n    border-image: url(%1.png);\n    background-repeat: no-repeat;\n}\n"
                                             "QToolButton:hover {\n    border-image: url(%1_.png);\n    background-repeat: no-repeat;\n}")
                                  .arg(image));
        // The shortcut belongs to the button and is deleted with it. It runs the action directly
        // and does not go through the button's clicked signal.
        auto* shortcut = new QShortcut(QKeySequence(QString::fromLatin1(tool.key)), button);
        connect(shortcut, &QShortcut::activated, this, guard([run = tool.run] { run(); }));
        table_bar_layout->addWidget(button);
    }
    // The stretch takes up the spare width, so the buttons stay together at the left when the
    // window is widened.
    table_bar_layout->addStretch();
}

// tr() looks the title up among the translators installed at the time of the call, so install the
// new language before calling this.
void TranslationPage::retranslate_ui() {
    if (translation_page_label) translation_page_label->setText(tr("Translation Table"));
}

}  // namespace tess
