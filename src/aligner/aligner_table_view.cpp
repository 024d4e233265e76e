/*
 * Keeps row heights in step with the cell contents while measuring only the rows on screen. Model
 * changes, column width changes, vertical scrolls and view resizes all lead to scheduleFit, which
 * restarts one zero-interval single-shot timer, so a burst of signals ends in a single
 * fitVisibleRows call from the event loop. That pass first settles the height of unmeasured rows,
 * then walks down from the row at the top edge.
 */
#include "aligner/aligner_table_view.h"

#include "app/core/guard.h"

#include <QHeaderView>

namespace tess {

AlignerTableView::AlignerTableView(QWidget* parent) : EditorCommitting(parent) {
    m_fitTimer.setSingleShot(true);
    m_fitTimer.setInterval(0);
    connect(&m_fitTimer, &QTimer::timeout, this, guard([this] { fitVisibleRows(); }));
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, guard([this] { scheduleFit(); }));
}

void AlignerTableView::setModel(QAbstractItemModel* m) {
    // model() still returns the previous model here; left connected, it would go on scheduling
    // fits for a table it no longer fills.
    if (model()) disconnect(model(), nullptr, this, nullptr);
    EditorCommitting::setModel(m);
    if (!m) return;
    auto fit = guard([this] { scheduleFit(); });
    connect(m, &QAbstractItemModel::modelReset, this, fit);
    connect(m, &QAbstractItemModel::rowsInserted, this, fit);
    connect(m, &QAbstractItemModel::rowsRemoved, this, fit);
    connect(m, &QAbstractItemModel::dataChanged, this, fit);
}

void AlignerTableView::fitVisibleRows() {
    if (!model()) return;
    const int rows = model()->rowCount();
    const int bottom = viewport()->height();
    if (rows == 0) return;
    // Rows not yet measured stand at the height of a one-line row (the header's section with
    // its padding), so scroll positions worked out before measuring stay close to the truth.
    const int oneLine = verticalHeader()->sectionSizeHint(0);
    if (oneLine > 0 && oneLine != verticalHeader()->defaultSectionSize()) verticalHeader()->setDefaultSectionSize(oneLine);
    int row = rowAt(0);
    if (row < 0) return;
    // The position is read afresh on each pass, because a row that grows pushes the next ones down
    // and may move them past the bottom edge.
    for (; row < rows && rowViewportPosition(row) < bottom; ++row) resizeRowToContents(row);
}

void AlignerTableView::resizeEvent(QResizeEvent* event) {
    QTableView::resizeEvent(event);
    scheduleFit();
}

void AlignerTableView::scrollContentsBy(int dx, int dy) {
    QTableView::scrollContentsBy(dx, dy);
    if (dy != 0) scheduleFit();
}

}  // namespace tess
