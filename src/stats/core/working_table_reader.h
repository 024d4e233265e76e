#pragma once
// The statistics' read-only access to the working table `data`. It never creates the database
// file and never waits on a lock: a busy database answers at once and the caller tries again
// later. Reading goes in short chunks in rowid order, so that a writer waits at most for one
// chunk; a count during which another connection committed is refused as changed, so every
// figure that comes out belongs to one state of the table.

#include "platform/result.h"
#include "platform/sqlite.h"
#include "stats/core/table_figures.h"

#include <QString>
#include <atomic>

namespace tess::stats {

class WorkingTableReader {
public:
    // Error codes besides SQLite's own.
    static constexpr int kChanged = -1;    // another connection committed during the count
    static constexpr int kCancelled = -2;  // cancel() was called

    explicit WorkingTableReader(QString path, int chunkRows = 4096);

    // Moves whenever another connection commits; this reader never writes, so it sees them all.
    Result<qint64> dataVersion();
    // The highest rowid: about the number of rows, found without reading them.
    Result<qint64> sizeHint();
    Result<TableFigures> count(FiguresCounter& counter);

    void close();
    // May be called from any thread: the running count stops after its current chunk.
    void cancel() { m_cancelled = true; }

    static bool isBusy(const Error& e);  // locked or busy: try again at the next tick
    static bool isAbandoned(const Error& e);  // changed or cancelled: no fault, count again

private:
    Status ensureOpen();

    QString m_path;
    int m_chunkRows;
    sql::Connection m_conn;
    std::atomic<bool> m_cancelled = false;
};

}  // namespace tess::stats
