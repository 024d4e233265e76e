#pragma once
// The alignment table's view. Rows are as tall as their wrapped text, but only the rows on screen
// are measured, once the event loop is idle after a change, a scroll or a resize: measuring every
// row after each change (a vertical header in ResizeToContents mode) costs a whole pass over the
// table for every added, removed or moved row.

#include "termbase/editor_commit.h"

#include <QTableView>
#include <QTimer>

namespace tess {

class AlignerTableView : public EditorCommitting<QTableView> {
    Q_OBJECT
public:
    explicit AlignerTableView(QWidget* parent = nullptr);

    void setModel(QAbstractItemModel* model) override;

    // Sizes the rows that the viewport shows to their contents (also run by itself when idle).
    void fitVisibleRows();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void scheduleFit() { m_fitTimer.start(); }

    QTimer m_fitTimer;
};

}  // namespace tess
