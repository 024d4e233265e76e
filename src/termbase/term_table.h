#pragma once
// The termbase page's term table: a single left press on a term opens its editor at once, and the
// editor is a dark line field with a short context menu of its own.

#include <QStyledItemDelegate>
#include <QPersistentModelIndex>
#include <QTableWidget>

namespace tess {

class TermBaseSingleClick : public QTableWidget {
    Q_OBJECT
public:
    explicit TermBaseSingleClick(QWidget* parent = nullptr);

    // Hands an open editor's text to its cell and closes the editor, as Enter would: a tool button
    // takes no focus, so without this an operation reads the cell without what is being typed.
    void commitOpenEditor();
    using QTableWidget::edit;

protected:
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QPersistentModelIndex m_editing;  // the cell whose editor opened last
};

class TermBaseCellDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void showContextMenu(const QPoint& pos);
};

}  // namespace tess
