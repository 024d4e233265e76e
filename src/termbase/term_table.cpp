/*
 * Opens a cell's editor on a single left press and supplies that editor. The press goes through
 * editItem, the view asks the delegate for the line field, and the table's edit override then
 * records the cell for commitOpenEditor. A context menu request in the field returns to the
 * delegate as a signal, which showContextMenu answers.
 */
#include "termbase/term_table.h"

#include "app/core/guard.h"
#include "app/prompts.h"

#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>

namespace tess {

TermBaseSingleClick::TermBaseSingleClick(QWidget* parent) : EditorCommitting(parent) {}

void TermBaseSingleClick::mousePressEvent(QMouseEvent* event) {
    guard([&] {
        if (event->button() == Qt::LeftButton) {
            const QPoint at = viewport()->mapFromGlobal(event->globalPosition().toPoint());
            // A cell that holds no item gives null here, so this press opens no editor and only
            // reaches the base class.
            if (QTableWidgetItem* item = itemAt(at)) editItem(item);
        }
    })();
    // The base class sees the press whatever the button, so the current cell and the selection
    // still follow it.
    QTableWidget::mousePressEvent(event);
}

QWidget* TermBaseCellDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const {
    auto* editor = new QLineEdit(parent);
    editor->setContextMenuPolicy(Qt::CustomContextMenu);
    // The delegate has to be the connection's context object, because showContextMenu finds the
    // editor through sender(). Connecting needs a non-const pointer, and this method is const.
    auto* self = const_cast<TermBaseCellDelegate*>(this);
    connect(editor, &QWidget::customContextMenuRequested, self, guard([self](const QPoint& pos) { self->showContextMenu(pos); }));
    editor->setStyleSheet(QStringLiteral(
        "background-color: #202229; color: #F5F5F5; font-size: 16px; font-family: \"Segoe UI\"; "
        "border-width: none; border-style: none; border-color: none; selection-background-color: none;"));
    return editor;
}

void TermBaseCellDelegate::showContextMenu(const QPoint& pos) {
    auto* editor = qobject_cast<QLineEdit*>(sender());
    // Outside a signal from a line field there is no editor to act on, so a direct call shows
    // nothing.
    if (!editor) return;
    QMenu menu(editor);
    menu.setStyleSheet(QStringLiteral(
        "QMenu { background-color: #202229; color: #F5F5F5; font-size: 16px; font-family: \"Segoe UI\"; "
        "border-width: 1px; border-style: solid; border-color: #8BE9FD; }\n"
        "QMenu::item { background-color: transparent; padding: 5px 10px; }\n"
        "QMenu::item:selected { background-color: #8BE9FD; color: #202229; }"));
    menu.addAction(QStringLiteral("Cut"), editor, &QLineEdit::cut);
    menu.addAction(QStringLiteral("Copy"), editor, &QLineEdit::copy);
    menu.addAction(QStringLiteral("Paste"), editor, &QLineEdit::paste);
    menu.addAction(QStringLiteral("Delete"), editor, &QLineEdit::clear);
    menu.addAction(QStringLiteral("Select All"), editor, &QLineEdit::selectAll);
    prompts::current().execMenu(menu, editor->mapToGlobal(pos));
}

}  // namespace tess
