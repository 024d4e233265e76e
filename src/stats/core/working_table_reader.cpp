/*
 * Runs a FiguresCounter over the table through a read-only connection that is opened on first use.
 * The methods that read return an error instead of a value when opening fails, and after close()
 * the next call opens a new connection. A count is bracketed by two readings of the data version.
 */
#include "stats/core/working_table_reader.h"

#include "app/core/working_store.h"

#include <sqlite3.h>

namespace tess::stats {

WorkingTableReader::WorkingTableReader(QString path, int chunkRows) : m_path(std::move(path)), m_chunkRows(chunkRows) {}

Status WorkingTableReader::ensureOpen() {
    if (m_conn.isOpen()) return {};
    auto opened = sql::Connection::openReadOnly(m_path, 0);
    if (!opened) return opened.error();
    m_conn = std::move(opened).value();
    return {};
}

void WorkingTableReader::close() { m_conn.close(); }

bool WorkingTableReader::isBusy(const Error& e) { return e.code == SQLITE_BUSY || e.code == SQLITE_LOCKED; }

// Both codes are negative, so they cannot clash with SQLite's own result codes.
bool WorkingTableReader::isAbandoned(const Error& e) { return e.code == kChanged || e.code == kCancelled; }

Result<qint64> WorkingTableReader::dataVersion() {
    if (auto s = ensureOpen(); !s) return s.error();
    return store::dataVersion(m_conn);
}

Result<qint64> WorkingTableReader::sizeHint() {
    if (auto s = ensureOpen(); !s) return s.error();
    return store::lastRowid(m_conn);
}

Result<TableFigures> WorkingTableReader::count(FiguresCounter& counter) {
    m_cancelled = false;
    auto before = dataVersion();
    if (!before) return before.error();
    counter.begin();
    const Status read = store::readRowsInChunks(
        m_conn, m_chunkRows,
        [&](const QString* source, const QString* target) {
            counter.addRow(source ? std::optional(*source) : std::nullopt, target ? std::optional(*target) : std::nullopt);
        },
        [&] { return !m_cancelled; }, Error{QStringLiteral("cancelled"), kCancelled});
    // Finishes the counter even after a failed or cancelled read, so its memory is still trimmed;
    // the partial figures are then dropped.
    const TableFigures figures = counter.finish();
    if (!read) return read.error();
    auto after = dataVersion();
    if (!after) return after.error();
    // With version 7 before and 8 after, the chunks may mix two states of the table.
    if (*after != *before) return Error{QStringLiteral("the table changed while it was counted"), kChanged};
    return figures;
}

}  // namespace tess::stats
