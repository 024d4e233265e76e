#pragma once
// Keeps the working database's table `data` equal to the translation grid.
//
// After every change of the grid, `data` holds the grid's rows in grid order with the rowids 1 to
// R, a cell without an item stored as the empty text. How that state is reached is the mirror's
// business: when the store is known to hold exactly what the mirror wrote last (no other
// connection has committed since, nothing else wrote on this connection, the row count agrees), a
// change of a few rows writes those rows alone; anything else (rows moved, a foreign write, a
// failed write) falls back to one full rewrite. Bulk work suspends the mirror and ends with one
// rewrite. Every write is one transaction that is committed or rolled back before the call returns.

#include "platform/result.h"
#include "platform/sqlite.h"

#include <QString>
#include <functional>

namespace tess::table {

// What the mirror reads of the grid.
struct GridSource {
    std::function<int()> rowCount;
    // Text of column 0 (source) or 1 (target) of a row; the empty text for a cell without an item.
    std::function<QString(int row, int column)> text;
};

class GridMirror {
public:
    GridMirror(sql::Connection* conn, GridSource source);

    // Grid events. Each returns the outcome of the write it caused (none while suspended).
    Status rowsChanged(int first, int last);   // item data of these rows changed
    Status rowsInserted(int first, int last);  // rows now at first..last are new
    Status rowsRemoved(int first, int last);   // rows that were at first..last are gone
    Status structureChanged();                 // rows moved, columns changed, model reset
    // A change that cannot have touched the texts (alignment, flags of the similarity column):
    // nothing to write unless the store is no longer known to match.
    Status nonTextChanged();

    // The full rewrite: DELETE, one INSERT per grid row, one commit.
    Status rewrite();

    // While a suspension lives, changes are only noted; ending the last one rewrites once when
    // anything changed. Suspensions nest.
    class Suspension {
    public:
        Suspension(Suspension&& other) noexcept : m_mirror(other.m_mirror) { other.m_mirror = nullptr; }
        Suspension(const Suspension&) = delete;
        Suspension& operator=(const Suspension&) = delete;
        Suspension& operator=(Suspension&&) = delete;
        ~Suspension() { (void)finish(); }
        // Ends the suspension now and returns the outcome of the closing rewrite.
        Status finish();

    private:
        friend class GridMirror;
        explicit Suspension(GridMirror* m) : m_mirror(m) {}
        GridMirror* m_mirror;
    };
    [[nodiscard]] Suspension suspend();
    bool suspended() const { return m_suspensions > 0; }

    // The store as a reader is about to see it; see adopt().
    struct Snapshot {
        qint64 dataVersion = -1;
        qint64 totalChanges = -1;
    };
    Snapshot snapshot();
    // For a rebuild of the grid from the store while suspended: the caller took `before`, then
    // read every row of `data` in rowid order, all of them text or NULL, and put them into the
    // grid unchanged as its rows 0..R-1. When nothing has written the store since `before` and
    // its rowids are 1..R, the store already holds the grid, but for a NULL where the grid has
    // an empty cell (`nulls` says whether the read met one): those become empty texts and what
    // the suspension noted is dropped, so that rows just read are not written back whole.
    // Otherwise, or when that write fails (rolled back, not reported), the closing rewrite
    // stays due.
    Status adopt(const Snapshot& before, bool nulls);

    // Forget what is known about the store: the next change rewrites everything.
    void invalidate() { m_trusted = false; }

    // Called after every failed write (already rolled back), with the database's message.
    std::function<void(const Error&)> onFailure;
    // Called after every successful write.
    std::function<void()> onWritten;

    // Counters, for tests and benchmarks.
    int fullRewrites() const { return m_fullRewrites; }
    int rowWrites() const { return m_rowWrites; }
    int adoptions() const { return m_adoptions; }

private:
    enum class Plan { Nothing, Rows, Append, TruncateTail, Full };
    Status apply(Plan plan, int first, int last);
    Status writeAll();
    Status writeRows(int first, int last);
    Status appendRows(int first, int last);
    Status truncateAfter(int rows);
    bool storeUntouched();
    void remember();
    Status done(Status s);

    sql::Connection* m_conn;
    GridSource m_source;
    int m_suspensions = 0;
    bool m_dirty = false;

    // What the store held after the mirror's last successful write.
    bool m_trusted = false;
    int m_rows = 0;
    qint64 m_totalChanges = -1;
    qint64 m_dataVersion = -1;

    int m_fullRewrites = 0;
    int m_rowWrites = 0;
    int m_adoptions = 0;
};

}  // namespace tess::table
