#pragma once
// A table view that hands an open cell editor's text to its model when asked, as Enter would. A
// tool button takes no focus, so an editor stays open while its operation runs: without this the
// operation reads the cell without what is being typed, or the editor writes stale text later.

#include <QAbstractItemView>
#include <QPersistentModelIndex>

namespace tess {

template <class View>
class EditorCommitting : public View {
public:
    using View::View;
    using View::edit;

    void commitOpenEditor() {
        if (QWidget* editor = m_editing.isValid() ? this->indexWidget(m_editing) : nullptr) {
            this->commitData(editor);
            this->closeEditor(editor, QAbstractItemDelegate::NoHint);
        }
    }

protected:
    // The cell being edited need not be the current one (a single click opens its editor first).
    bool edit(const QModelIndex& index, QAbstractItemView::EditTrigger trigger, QEvent* event) override {
        const bool opened = View::edit(index, trigger, event);
        if (opened) m_editing = index;
        return opened;
    }

private:
    QPersistentModelIndex m_editing;  // the cell whose editor opened last
};

}  // namespace tess
