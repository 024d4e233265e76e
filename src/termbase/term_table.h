#pragma once
// The termbase page's term table: a single left press on a term opens its editor at once, and the
// editor is a dark line field with a short context menu of its own.

#include "termbase/editor_commit.h"

#include <QStyledItemDelegate>
#include <QTableWidget>

namespace tess {

class TermBaseSingleClick : public EditorCommitting<QTableWidget> {
    Q_OBJECT
public:
    explicit TermBaseSingleClick(QWidget* parent = nullptr);

protected:
    void mousePressEvent(QMouseEvent* event) override;
};

class TermBaseCellDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void showContextMenu(const QPoint& pos);
};

}  // namespace tess
