// The machine-translation page's pop-up menus and its export of the result.

#include "app/prompts.h"
#include "mt/nmt.h"
#include "mt/whole_text_box.h"
#include "platform/atomic_file.h"

#include <QMenu>
#include <QTextEdit>

namespace tess {

namespace {

const QString kMenuStyle = QStringLiteral(
    "QMenu { background-color: #202229; color: #F5F5F5; font-family: 'Segoe UI'; font-size: 16px; "
    "border: 1px solid #8BE9FD; }"
    "QMenu::item { background-color: transparent; padding: 5px 10px 5px 10px; }"
    "QMenu::item:selected { background-color: #8BE9FD; color: #202229; }");

// One menu line and what it does; the order in the list is the order in the menu.
struct MenuEntry {
    QString text;
    std::function<void()> act;
};

// Shows the entries as a menu and runs the chosen one before returning, so the entries' lambdas
// may hold plain pointers to the box.
void runBoxMenu(QTextEdit* box, const QPoint& pos, const QList<MenuEntry>& entries) {
    QMenu menu(box);
    menu.setStyleSheet(kMenuStyle);
    QList<QAction*> actions;
    for (const MenuEntry& e : entries) actions.append(menu.addAction(e.text));
    // `pos` is in the box's own coordinates, while a menu is placed in screen coordinates.
    QAction* chosen = prompts::current().execMenu(menu, box->mapToGlobal(pos));
    // Actions and entries share their indexes. An answer outside the list, such as null, gives -1
    // and nothing runs.
    const qsizetype at = actions.indexOf(chosen);
    if (at >= 0) entries[at].act();
}

}  // namespace

// "Delete" empties the whole box, not just the selection. "Paste" changes the text like typing
// does, so limit_text_length still checks the length.
void NMT::showSourceContextMenu(const QPoint& pos) {
    QTextEdit* box = source_text;
    runBoxMenu(box, pos,
               {{QStringLiteral("Cut"), [box] { box->cut(); }},
                {QStringLiteral("Copy"), [box] { box->copy(); }},
                {QStringLiteral("Paste"), [box] { box->paste(); }},
                {QStringLiteral("Delete"), [box] { box->clear(); }},
                {QStringLiteral("Select All"), [box] { box->selectAll(); }}});
}

void NMT::showResultContextMenu(const QPoint& pos) {
    // copy() calls the virtual createMimeDataFromSelection, so WholeTextBox supplies the text even
    // through this base pointer.
    QTextEdit* box = result_text;
    runBoxMenu(box, pos,
               {{QStringLiteral("Copy"), [box] { box->copy(); }},
                {QStringLiteral("Select All"), [box] { box->selectAll(); }}});
}

void NMT::export_translation() {
    const QString text = result_text->wholeText();
    // Also the case while a translation runs or after one failed: translate_text has cleared the
    // box, so wholeText falls back to the empty document.
    if (text.isEmpty()) {
        prompts::warning(this, QStringLiteral("There is no translation to export."));
        return;
    }
    const prompts::FileAnswer answer = prompts::current().getSaveFileName(
        {this, QStringLiteral("Save Translation"), QString(), QStringLiteral("Text Files (*.txt);;All Files (*)"),
         QStringLiteral("txt")});
    // An empty path ends the export without a message.
    if (answer.path.isEmpty()) return;
    // Line breaks stay as the text holds them (this platform's line end); no byte-order mark.
    const Status written = writeFileAtomically(answer.path, text.toUtf8());
    // A file already at this path keeps its old content on failure, since the new bytes replace it
    // only on commit.
    if (!written) {
        prompts::critical(this, QStringLiteral("Failed to save the file: ") + written.errorMessage());
        return;
    }
    prompts::info(this, QStringLiteral("Translation has been successfully exported to the file."));
}

}  // namespace tess
