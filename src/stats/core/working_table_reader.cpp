#include "stats/core/working_table_reader.h"

#include <limits>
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

void WorkingTableReader::close() {
    m_chunk = {};
    m_conn.close();
}

bool WorkingTableReader::isBusy(const Error& e) { return e.code == SQLITE_BUSY || e.code == SQLITE_LOCKED; }

bool WorkingTableReader::isAbandoned(const Error& e) { return e.code == kChanged || e.code == kCancelled; }

Result<qint64> WorkingTableReader::dataVersion() {
    if (auto s = ensureOpen(); !s) return s.error();
    auto rows = m_conn.query(QStringLiteral("PRAGMA data_version"));
    if (!rows) return rows.error();
    if (rows->isEmpty() || rows->first().isEmpty()) return Error{QStringLiteral("no data version"), SQLITE_ERROR};
    const auto* version = std::get_if<qint64>(&rows->first().first());
    if (!version) return Error{QStringLiteral("no data version"), SQLITE_ERROR};
    return *version;
}

Result<qint64> WorkingTableReader::sizeHint() {
    if (auto s = ensureOpen(); !s) return s.error();
    auto rows = m_conn.query(QStringLiteral("SELECT max(rowid) FROM data"));
    if (!rows) return rows.error();
    if (rows->isEmpty() || rows->first().isEmpty()) return qint64(0);
    const auto* most = std::get_if<qint64>(&rows->first().first());
    return most ? *most : qint64(0);
}

Status WorkingTableReader::readChunks(FiguresCounter& counter) {
    if (!m_chunk.columnCount()) {
        auto prepared = m_conn.prepare(
            QStringLiteral("SELECT rowid, source, target FROM data WHERE rowid > ? ORDER BY rowid LIMIT ?"));
        if (!prepared) return prepared.error();
        m_chunk = std::move(prepared).value();
    }
    qint64 after = std::numeric_limits<qint64>::min();
    for (;;) {
        if (m_cancelled) return Error{QStringLiteral("cancelled"), kCancelled};
        if (auto s = m_chunk.reset(); !s) return s;
        if (auto s = m_chunk.bindAll({after, qint64(m_chunkRows)}); !s) return s;
        int rows = 0;
        for (;;) {
            auto more = m_chunk.step();
            if (!more) return more.error();
            if (!*more) break;
            ++rows;
            after = std::get<qint64>(m_chunk.column(0));
            const sql::Value source = m_chunk.column(1);
            const sql::Value target = m_chunk.column(2);
            const auto* s = std::get_if<QString>(&source);
            const auto* t = std::get_if<QString>(&target);
            counter.addRow(sql::isNull(source) ? std::nullopt : std::optional(s ? *s : sql::toText(source)),
                           sql::isNull(target) ? std::nullopt : std::optional(t ? *t : sql::toText(target)));
        }
        // The statement ran to its end, so its read lock is gone until the next chunk.
        if (rows < m_chunkRows) return m_chunk.reset();
    }
}

Result<TableFigures> WorkingTableReader::count(FiguresCounter& counter) {
    m_cancelled = false;
    auto before = dataVersion();
    if (!before) return before.error();
    counter.begin();
    const Status read = readChunks(counter);
    const TableFigures figures = counter.finish();
    (void)m_chunk.reset();  // ends the read even after a failed step
    if (!read) return read.error();
    auto after = dataVersion();
    if (!after) return after.error();
    if (*after != *before) return Error{QStringLiteral("the table changed while it was counted"), kChanged};
    return figures;
}

}  // namespace tess::stats
