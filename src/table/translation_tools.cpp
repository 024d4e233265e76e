// The translation grid's own tools: header editing, search, find and replace, and copying a
// column to the clipboard. Each asks through small dialogs run by the prompts seam.
#include "table/translation_table.h"

#include "app/core/guard.h"
#include "app/core/logger.h"
#include "app/prompts.h"
#include "platform/pytext.h"
#include "table/core/table_text.h"
#include "table/search_dialog.h"
#include "table/table_mirror.h"

#include <QClipboard>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

namespace tess {

namespace {

// The pause lasts as long as the returned object, so a caller has to keep it in a named variable
// for the whole edit. Without a mirror the optional is empty and the caller needs no branch of its
// own.
std::optional<table::GridMirror::Suspension> pauseMirror(TableMirror* mirror) {
    if (!mirror) return std::nullopt;
    return mirror->suspend();
}

// runColumnDialog unpacks this with a structured binding, so the order of the fields matters.
struct Choice {
    QString text;
    int code;
    QString name;  // object name of the button, where it has one
};

// Codes 0 and 1 are grid column indexes; 2 is a code of its own that itemsInColumn does not filter
// by.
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
        // `dialog` and `chosen` are captured by reference, which holds because exec below does not
        // return until the dialog has ended. The code is copied, since it changes with each turn
        // of the loop.
        QObject::connect(button, &QPushButton::clicked, &dialog,
                         guard([&dialog, &chosen, c = code] { chosen(dialog, c); }));
    }
    // The result is not used: closing the window without a click simply means that `chosen` never
    // ran.
    prompts::current().exec(dialog);
}

// `name` becomes the line edit's object name, by which it can be looked up from outside.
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
    // Cancel, Escape and closing the window all end here, so a caller can tell them from an
    // accepted dialog with empty fields.
    if (prompts::current().exec(dialog) != QDialog::Accepted) return std::nullopt;
    QStringList texts;
    // One text per field and in the order of `fields`, so callers may index the result by position
    // without checking its size.
    for (QLineEdit* e : edits) texts.append(e->text());
    return texts;
}

QList<QTableWidgetItem*> itemsInColumn(QTableWidget* table, const QString& text, int column) {
    // MatchContains ignores letter case unless told otherwise: "cat" finds both "Cat" and
    // "concatenate". The result points at the grid's own items, so it holds only while those items
    // stay in the table.
    QList<QTableWidgetItem*> found = table->findItems(text, Qt::MatchContains);
    if (column == 0 || column == 1) {
        QList<QTableWidgetItem*> kept;
        for (QTableWidgetItem* item : found)
            if (item->column() == column) kept.append(item);
        return kept;
    }
    return found;
}

// Stops at the first cell with something other than blanks. A missing item counts as blank, and a
// table without rows gives false.
bool hasTextInTable(QTableWidget* table) {
    for (int r = 0; r < table->rowCount(); ++r)
        for (int c = 0; c < table->columnCount(); ++c)
            if (const QTableWidgetItem* item = table->item(r, c); item && !py::isBlank(item->text())) return true;
    return false;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Header editing

void TranslationTable::edit_header() {
    // The placeholder row counts as text, so the header can be edited right after start-up; after
    // clear_table has removed the rows, only the warning appears.
    if (!hasTextInTable(workspace.table)) {
        prompts::warning(workspace.window, QStringLiteral("No files loaded."));
        return;
    }
    const auto codes = askTexts(workspace.window, QStringLiteral("Edit Header"),
                                {{QStringLiteral("src_lang_input"), QStringLiteral("Enter source language code...")},
                                 {QStringLiteral("tgt_lang_input"), QStringLiteral("Enter target language code...")}});
    if (!codes) return;
    // Stripping comes before the empty check, so a field holding only spaces falls back to its
    // default: "  " gives "Source", while " en " gives "en".
    QString source = py::strip(codes->at(0));
    QString target = py::strip(codes->at(1));
    if (source.isEmpty()) source = QStringLiteral("Source");
    if (target.isEmpty()) target = QStringLiteral("Target");
    // Two labels touch only the first two columns; the header of the third stays as it is.
    workspace.table->setHorizontalHeaderLabels({source, target});
    prompts::info(workspace.window, QStringLiteral("Source: ") + source + QStringLiteral(", Target: ") + target);
}

// ---------------------------------------------------------------------------------------------
// Search

void TranslationTable::search_text() {
    const auto typed = askTexts(workspace.window, QStringLiteral("Search Text"),
                                {{QStringLiteral("search_input"), QStringLiteral("Enter text to search...")}});
    // An empty text is contained in any string and would match each item, so it ends the search
    // here.
    if (!typed || typed->first().isEmpty()) return;
    const QString text = typed->first();  // as typed: blanks are searched for too

    const auto perform_search = [this, &text](QDialog& column_dialog, int column) {
        const QList<QTableWidgetItem*> matched_items = itemsInColumn(workspace.table, text, column);
        // The handler runs inside the column dialog's own exec. Closing it first takes it off the
        // screen before a message or the results open on top; its exec returns only after this
        // handler is done.
        column_dialog.close();
        if (matched_items.isEmpty()) {
            prompts::info(workspace.window, QStringLiteral("No matches found for the search text in the selected column(s)."));
            return;
        }
        // One results dialog at a time; the window's reference follows it and never dangles.
        delete search_dialog.data();
        // The dialog receives pointers to the grid's items and not copies of their texts, so it
        // depends on those items staying in the table.
        auto* dialog = new SearchDialog(matched_items, workspace.table);
        search_dialog = dialog;
        // The dialog is also the context object of the connection: if it is deleted first, the
        // connection goes with it and the lambda cannot delete it a second time.
        connect(this, &QObject::destroyed, dialog, [dialog] { delete dialog; });
        prompts::current().exec(*dialog);
    };
    runColumnDialog(workspace.window, QStringLiteral("Select Column"), kSearchColumns, perform_search);
}

// ---------------------------------------------------------------------------------------------
// Find and replace

void TranslationTable::replace_text() {
    const auto typed = askTexts(workspace.window, QStringLiteral("Replace Text (Case Sensitive)"),
                                {{QStringLiteral("search_input"), QStringLiteral("Enter text to replace...")},
                                 {QStringLiteral("replace_input"), QStringLiteral("Enter new text...")}});
    // Both texts are required, so an empty new text ends the tool with the grid unchanged.
    if (!typed || typed->at(0).isEmpty() || typed->at(1).isEmpty()) return;
    const QString before = typed->at(0);
    const QString after = typed->at(1);

    const auto perform_replace = [this, &before, &after](QDialog& column_dialog, int column) {
        // This only gathers candidates, ignoring letter case; replaceOutsideTags decides below
        // what is really replaced in each of them.
        const QList<QTableWidgetItem*> matched_items = itemsInColumn(workspace.table, before, column);
        column_dialog.close();
        if (matched_items.isEmpty()) {
            prompts::info(workspace.window, QStringLiteral("No matches found for the text to replace in the selected column(s)."));
            return;
        }
        int replaced = 0;
        {
            // The block ends the pause before the message box further down, so the mirror is not
            // left suspended while a modal dialog waits for the user.
            auto pause = pauseMirror(workspace.mirror);
            for (QTableWidgetItem* item : matched_items) {
                const table::ReplaceResult r = table::replaceOutsideTags(item->text(), before, after);
                replaced += r.replaced;
                // A candidate without a real replacement is not written, so it causes no change
                // signal.
                if (r.replaced) item->setText(r.text);
            }
        }
        // Reached with 0 when there were candidates but none qualified: searching for "cat" where
        // the column holds only "Cat" finds the cell and leaves it alone. After a successful run
        // no message is shown.
        if (replaced == 0)
            prompts::info(workspace.window, QStringLiteral("Nothing was replaced: the text to replace occurs in the selected "
                                               "column(s) only in another letter case or inside formatting tags."));
    };
    runColumnDialog(workspace.window, QStringLiteral("Select Column"), kSearchColumns, perform_replace);
}

// ---------------------------------------------------------------------------------------------
// Copy to clipboard

void TranslationTable::copy_rows() {
    const auto perform_copy = [this](QDialog& dialog, int column) {
        // Closes the choice before the copying starts, so it is gone when the closing message
        // appears.
        dialog.accept();
        QList<std::optional<QString>> cells;
        const QTableWidget* table = workspace.table;
        cells.reserve(table->rowCount());
        for (int r = 0; r < table->rowCount(); ++r) {
            const QTableWidgetItem* item = table->item(r, column);
            // Each row adds one entry, keeping the list in step with the grid's rows. A missing
            // item is passed as nullopt, which keeps it distinct from a cell holding empty text.
            cells.append(item ? std::optional(item->text()) : std::nullopt);
        }
        QGuiApplication::clipboard()->setText(table::clipboardText(cells));
        logger().info(QStringLiteral("All rows from column ") + QString::number(column) +
                      QStringLiteral(" copied to clipboard, including empty segments."));
        prompts::info(workspace.window, QStringLiteral("All segments copied to clipboard."));
    };
    // The codes go straight to table->item as column indexes, so a choice added here needs a real
    // column number. The empty names leave these buttons without an object name.
    runColumnDialog(workspace.window, QStringLiteral("Copy to Clipboard"),
                    {{QStringLiteral("Source Column"), 0, QString()}, {QStringLiteral("Target Column"), 1, QString()}},
                    perform_copy);
}

}  // namespace tess
