#pragma once
// The grid's vertical header. Rows are as high as their contents, but a long document must not
// be measured whole after every change (Qt's ResizeToContents measures every row on every
// layout). Once `followContents` is on, this header measures a row only when its text changed
// or the column widths did: rows about to be shown at once, the rest a slice at a time while
// the event loop is idle. A row sized from outside (table creation's fixed rows) keeps its size
// until `followContents` is called again. Row labels are measured once per text as well.

#include <QElapsedTimer>
#include <QHash>
#include <QHeaderView>
#include <QList>
#include <QTimer>
#include <vector>

class QTableView;

namespace tess {

class RowHeader : public QHeaderView {
    Q_OBJECT
public:
    explicit RowHeader(QWidget* parent = nullptr);

    void setModel(QAbstractItemModel* model) override;

    // Rows follow their contents from now on; every row is measured afresh.
    void followContents();
    bool followsContents() const { return m_follow; }
    // Measures every row still waiting, at once (tests, and callers that need final heights).
    void measureAll();
    // Rows not measured since their last change.
    int rowsWaiting() const;

    // How many labels were measured rather than taken from the cache (for tests and benchmarks).
    int labelsMeasured() const { return m_measured; }
    // How many rows were measured (for tests and benchmarks).
    qint64 rowsMeasured() const { return m_rowsMeasured; }

protected:
    QSize sectionSizeFromContents(int logicalIndex) const override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum RowState : unsigned char { Stale = 0, Measured = 1, Pinned = 2 };

    void forget() { m_sizes.clear(); }
    QTableView* view() const;
    void watchModel(QAbstractItemModel* model);
    void markStale(int first, int last);
    void markAllStale();
    void measureRow(int row);
    void measureVisible();
    void measureSlice();
    void scheduleIdle();
    void onSectionResized(int logicalIndex, int oldSize, int newSize);
    void onColumnResized(int logicalIndex, int oldSize, int newSize);

    mutable QHash<QString, QSize> m_sizes;
    QList<QMetaObject::Connection> m_modelConnections;
    mutable int m_measured = 0;

    bool m_follow = false;
    bool m_resizing = false;        // our own resizeSection calls, told apart from outside ones
    std::vector<unsigned char> m_state;  // per row
    int m_idleCursor = 0;
    QTimer m_idle;
    qint64 m_rowsMeasured = 0;
    QMetaObject::Connection m_columnConnection;
};

// Makes the rows of `view` follow their contents: through a RowHeader when the view has one,
// else through Qt's own ResizeToContents.
void rowsFollowContents(QTableView* view);

}  // namespace tess
