/*
 * Runs the SQL behind the segment table and the term pair table and hands results back as values
 * or errors. Functions given a connection work on it directly, while those given a path open a
 * connection, do their work and close it before returning. Bulk writes go through a set of
 * statements prepared once and rerun for each row, and reads of a big table can go chunk by chunk,
 * resuming after the last rowid seen. Multi-step replacements run inside one transaction. The only
 * state kept between calls is the name of the current termbase writer, a process-wide string
 * without a lock.
 */
#include "app/core/working_store.h"

#include <limits>

namespace tess::store {

namespace {

// No id column is declared: the statements below rely on SQLite's implicit rowid to number the
// rows.
const QString kCreateData = QStringLiteral("CREATE TABLE IF NOT EXISTS data (source TEXT, target TEXT)");
// Has no IF NOT EXISTS, so it fails on an existing table; replaceTermbase drops the old one first.
const QString kCreateTermbase = QStringLiteral("CREATE TABLE termbase (id INTEGER PRIMARY KEY, source TEXT, target TEXT)");

// Reads a single number from the first cell. An absent or non-integer cell counts as 0, while a
// failed query stays an error, so callers can tell "none" from "unknown".
Result<qint64> countOf(sql::Connection& conn, const QString& query) {
    auto rows = conn.query(query);
    if (!rows) return rows.error();
    if (rows->isEmpty() || rows->first().isEmpty()) return qint64(0);
    const auto* n = std::get_if<qint64>(&rows->first().first());
    return n ? *n : qint64(0);
}

// T has to be named by the caller, since it appears only in the return type. The result is
// complete before the connection closes, so fn must return data it has already read, not a
// statement or anything else tied to the connection.
template <typename T, typename Fn>
Result<T> withConnection(const QString& dbPath, Fn&& fn) {
    auto opened = sql::Connection::open(dbPath);
    if (!opened) return opened.error();
    Result<T> result = fn(*opened);
    opened->close();
    return result;
}

bool textOrNull(const sql::Value& v) { return sql::isNull(v) || std::holds_alternative<QString>(v); }

// False means either "no such table" or "the lookup failed"; only `status` tells them apart, and
// it is left untouched on success. The schema is spliced into the text because SQL cannot bind an
// identifier, so pass fixed names only.
bool tableExists(sql::Connection& conn, const QString& schema, const QString& name, Status& status) {
    auto rows = conn.query(QStringLiteral("SELECT name FROM %1.sqlite_master WHERE type='table' AND name=?").arg(schema),
                           {name});
    if (!rows) {
        status = rows.error();
        return false;
    }
    return !rows->isEmpty();
}

}  // namespace

Status createWorkingTable(sql::Connection& conn) { return conn.execute(kCreateData); }

Result<QList<sql::Row>> readRows(sql::Connection& conn) {
    return conn.query(QStringLiteral("SELECT source, target FROM data"));
}

Result<QList<sql::Row>> readRows(const QString& dbPath) {
    return withConnection<QList<sql::Row>>(dbPath, [](sql::Connection& c) { return readRows(c); });
}

// A NULL source becomes an empty entry instead of being dropped, so list positions stay in step
// with the rows.
Result<QStringList> readSources(sql::Connection& conn) {
    auto rows = conn.query(QStringLiteral("SELECT source FROM data"));
    if (!rows) return rows.error();
    QStringList out;
    out.reserve(rows->size());
    for (const sql::Row& r : *rows) out.append(sql::toText(r.value(0)));
    return out;
}

Result<QStringList> readSources(const QString& dbPath) {
    return withConnection<QStringList>(dbPath, [](sql::Connection& c) { return readSources(c); });
}

Result<QList<sql::Row>> readNumberedSources(sql::Connection& conn) {
    return conn.query(QStringLiteral("SELECT rowid, source FROM data"));
}

Result<qint64> rowCount(sql::Connection& conn) { return countOf(conn, QStringLiteral("SELECT COUNT(*) FROM data")); }

Result<qint64> sourceCount(sql::Connection& conn) {
    return countOf(conn, QStringLiteral("SELECT COUNT(source) FROM data WHERE source IS NOT NULL"));
}

Result<qint64> targetCount(sql::Connection& conn) {
    return countOf(conn, QStringLiteral("SELECT COUNT(target) FROM data WHERE target IS NOT NULL"));
}

// With targets NULL, '' and 'a', targetCount gives 2 and this gives 1.
Result<qint64> filledTargetCount(sql::Connection& conn) {
    return countOf(conn, QStringLiteral("SELECT COUNT(target) FROM data WHERE target IS NOT NULL AND target != ''"));
}

Result<bool> holdsSource(const QString& dbPath) {
    return withConnection<bool>(dbPath, [](sql::Connection& c) -> Result<bool> {
        auto n = sourceCount(c);
        if (!n) return n.error();
        return *n > 0;
    });
}

// Emptied texts count as held, because '' is not NULL. Targets are counted only when no source was
// found.
Result<bool> holdsSourceOrTarget(const QString& dbPath) {
    return withConnection<bool>(dbPath, [](sql::Connection& c) -> Result<bool> {
        auto sources = sourceCount(c);
        if (!sources) return sources.error();
        if (*sources > 0) return true;
        auto targets = targetCount(c);
        if (!targets) return targets.error();
        return *targets > 0;
    });
}

Status deleteRows(sql::Connection& conn) { return conn.execute(QStringLiteral("DELETE FROM data")); }

Status deleteRows(const QString& dbPath) {
    auto opened = sql::Connection::open(dbPath);
    if (!opened) return opened.error();
    const Status s = sql::inTransaction(*opened, [&] { return deleteRows(*opened); });
    opened->close();
    return s;
}

// Goes by rowid, not by position: with rowids 1, 2, 5 and rows = 3, only row 5 is deleted.
Status deleteRowsAfter(sql::Connection& conn, qint64 rows) {
    return conn.execute(QStringLiteral("DELETE FROM data WHERE rowid > ?"), {rows});
}

// SQLite checks table names when it prepares, so `data` must exist by now. The members are filled
// only after all four statements succeeded, so a caller gets a complete writer or an error.
Result<RowWriter> RowWriter::prepare(sql::Connection& conn) {
    RowWriter w;
    w.m_conn = &conn;
    auto insert = conn.prepare(QStringLiteral("INSERT INTO data (rowid, source, target) VALUES (?, ?, ?)"));
    if (!insert) return insert.error();
    auto append = conn.prepare(QStringLiteral("INSERT INTO data (source, target) VALUES (?, ?)"));
    if (!append) return append.error();
    auto update = conn.prepare(QStringLiteral("UPDATE data SET source = ?, target = ? WHERE rowid = ?"));
    if (!update) return update.error();
    auto updateTarget = conn.prepare(QStringLiteral("UPDATE data SET target = ? WHERE rowid = ?"));
    if (!updateTarget) return updateTarget.error();
    w.m_insert = std::move(insert).value();
    w.m_append = std::move(append).value();
    w.m_update = std::move(update).value();
    w.m_updateTarget = std::move(updateTarget).value();
    return w;
}

Status RowWriter::insert(qint64 rowid, const sql::Value& source, const sql::Value& target) {
    return m_insert.run({rowid, source, target});
}

// SQLite takes the highest rowid plus one, or 1 in an empty table, so appending right after
// deleteRows numbers the rows from 1.
Status RowWriter::append(const sql::Value& source, const sql::Value& target) { return m_append.run({source, target}); }

// The rowid is bound last here, following the placeholders, unlike in insert.
Result<bool> RowWriter::update(qint64 rowid, const sql::Value& source, const sql::Value& target) {
    if (auto s = m_update.run({source, target, rowid}); !s) return s.error();
    // Must directly follow the run, since changes() speaks of the latest write on the connection.
    // Writing identical texts still counts as a change.
    return m_conn->changes() == 1;
}

// Succeeds even when no row has this rowid; use update where that matters.
Status RowWriter::updateTarget(qint64 rowid, const sql::Value& target) { return m_updateTarget.run({target, rowid}); }

Status replaceRows(sql::Connection& conn, const QList<QPair<sql::Value, sql::Value>>& rows) {
    return sql::inTransaction(conn, [&]() -> Status {
        if (auto s = deleteRows(conn); !s) return s;
        auto writer = RowWriter::prepare(conn);
        if (!writer) return writer.error();
        for (const auto& [source, target] : rows)
            if (auto s = writer->append(source, target); !s) return s;
        return {};
    });
}

Status replaceWithEmptyRows(sql::Connection& conn, int count) {
    return sql::inTransaction(conn, [&]() -> Status {
        // Has to come before RowWriter::prepare, which fails without the table. replaceRows has no
        // such step and expects `data` to exist.
        if (auto s = createWorkingTable(conn); !s) return s;
        if (auto s = deleteRows(conn); !s) return s;
        auto writer = RowWriter::prepare(conn);
        if (!writer) return writer.error();
        // Grid row 0 is stored as rowid 1. A count of 0 or less leaves the table empty.
        for (int r = 0; r < count; ++r)
            if (auto s = writer->insert(qint64(r + 1), QString(), QString()); !s) return s;
        return {};
    });
}

Result<qint64> dataVersion(sql::Connection& conn) {
    auto rows = conn.query(QStringLiteral("PRAGMA data_version"));
    if (!rows) return rows.error();
    // An error rather than a 0 as in countOf: a made-up number would pass for a real version when
    // the caller compares two of them.
    if (rows->isEmpty() || rows->first().isEmpty()) return Error{QStringLiteral("No data version.")};
    const auto* version = std::get_if<qint64>(&rows->first().first());
    if (!version) return Error{QStringLiteral("No data version.")};
    return *version;
}

// Over an empty table max() yields one row holding NULL, which is not an integer and so becomes 0.
// Gaps make the result exceed the row count: rowids 1, 2, 5 give 5.
Result<qint64> lastRowid(sql::Connection& conn) {
    auto rows = conn.query(QStringLiteral("SELECT max(rowid) FROM data"));
    if (!rows) return rows.error();
    if (rows->isEmpty() || rows->first().isEmpty()) return qint64(0);
    const auto* last = std::get_if<qint64>(&rows->first().first());
    return last ? *last : qint64(0);
}

// Rowids are unique integers, so a count of `rows` with minimum 1 and maximum `rows` leaves no
// room for a gap. Rowids 1, 2, 4 with rows = 3 pass the count but fail on the maximum.
Result<bool> rowidsNumberGrid(sql::Connection& conn, qint64 rows) {
    // Each part alone is answered from the b-tree without a scan of the rows' texts.
    auto found = conn.query(QStringLiteral(
        "SELECT (SELECT count(*) FROM data), (SELECT min(rowid) FROM data), (SELECT max(rowid) FROM data)"));
    if (!found) return found.error();
    if (found->isEmpty() || found->first().size() != 3) return Error{QStringLiteral("No row numbers.")};
    const sql::Row& r = found->first();
    const auto* count = std::get_if<qint64>(&r[0]);
    if (!count || *count != rows) return false;
    // Must precede the reads of minimum and maximum, which are NULL for an empty table and would
    // turn the answer into false.
    if (rows == 0) return true;
    const auto* first = std::get_if<qint64>(&r[1]);
    const auto* last = std::get_if<qint64>(&r[2]);
    return first && last && *first == 1 && *last == rows;
}

// A row (NULL, 'x') becomes ('', 'x'): ifnull keeps the text that is already there.
Status fillNulls(sql::Connection& conn) {
    return conn.execute(QStringLiteral("UPDATE data SET source = ifnull(source, ''), target = ifnull(target, '') "
                                       "WHERE source IS NULL OR target IS NULL"));
}

// Pages by rowid instead of OFFSET, so a chunk starts right after the last row seen even if
// earlier rows were deleted meanwhile. With chunkRows = 2 and rowids 1, 2, 3, the first chunk ends
// at 2 and the second brings only row 3, which ends the read. chunkRows must be at least 1, or the
// short-chunk test never ends the loop.
Status readRowsInChunks(sql::Connection& conn, int chunkRows, const ChunkRowFn& row,
                        const std::function<bool()>& goOn, const Error& stopped, bool* onlyText) {
    auto prepared = conn.prepare(QStringLiteral("SELECT rowid, source, target FROM data WHERE rowid > ? ORDER BY rowid LIMIT ?"));
    if (!prepared) return prepared.error();
    sql::Statement chunk = std::move(prepared).value();
    // Starts at the lowest value so that zero and negative rowids are read as well.
    qint64 after = std::numeric_limits<qint64>::min();
    for (;;) {
        // Asked before the first chunk too, so a read can stop without having delivered a row.
        if (!goOn()) return stopped;
        if (auto s = chunk.bindAll({after, qint64(chunkRows)}); !s) return s;
        int rows = 0;
        for (;;) {
            auto more = chunk.step();
            if (!more) return more.error();
            if (!*more) break;
            ++rows;
            after = std::get<qint64>(chunk.column(0));
            const sql::Value source = chunk.column(1);
            const sql::Value target = chunk.column(2);
            // Only ever cleared, so the caller must set it to true beforehand.
            if (onlyText && !(textOrNull(source) && textOrNull(target))) *onlyText = false;
            const QString sourceText = sql::toText(source);
            const QString targetText = sql::toText(target);
            // The pointers refer to locals of this pass; the callback must copy any text it wants
            // to keep.
            row(sql::isNull(source) ? nullptr : &sourceText, sql::isNull(target) ? nullptr : &targetText);
        }
        // The chunk ran to its end, so its read lock is gone until the next one.
        (void)chunk.reset();
        // A full last chunk does not show that the table has ended: 4 rows in chunks of 2 take a
        // third, empty chunk.
        if (rows < chunkRows) return {};
    }
}

Status emptyStores(const QString& workingPath, const QString& termbasePath) {
    auto opened = sql::Connection::open(workingPath);
    if (!opened) return opened.error();
    sql::Connection conn = std::move(opened).value();
    // Attaching comes before the transaction, as SQLite refuses ATTACH inside one.
    if (auto s = conn.execute(QStringLiteral("ATTACH DATABASE ? AS tb"), {termbasePath}); !s) return s;
    Status status;
    const bool data = tableExists(conn, QStringLiteral("main"), QStringLiteral("data"), status);
    // `status` is tested first so that a later lookup does not run after a failed one and the
    // first error is kept.
    const bool backup = status && tableExists(conn, QStringLiteral("main"), QStringLiteral("backup"), status);
    const bool termbase = status && tableExists(conn, QStringLiteral("tb"), QStringLiteral("termbase"), status);
    // Without this check a failed lookup would pass for a missing table, and its rows would be
    // silently left in place.
    if (!status) return status;
    return sql::inTransaction(conn, [&]() -> Status {
        if (data)
            if (auto s = conn.execute(QStringLiteral("DELETE FROM main.data")); !s) return s;
        if (backup)
            if (auto s = conn.execute(QStringLiteral("DELETE FROM main.backup")); !s) return s;
        if (termbase)
            if (auto s = conn.execute(QStringLiteral("DELETE FROM tb.termbase")); !s) return s;
        return {};
    });
}

Status replaceTermbase(const QString& dbPath, const TermRows& pairs) {
    auto opened = sql::Connection::open(dbPath);
    if (!opened) return opened.error();
    sql::Connection& conn = *opened;
    const Status saved = sql::inTransaction(conn, [&]() -> Status {
        // Dropping instead of deleting also replaces a table that had other columns, and the ids
        // start at 1 again.
        if (auto s = conn.execute(QStringLiteral("DROP TABLE IF EXISTS termbase")); !s) return s;
        if (auto s = conn.execute(kCreateTermbase); !s) return s;
        auto insert = conn.prepare(QStringLiteral("INSERT INTO termbase (source, target) VALUES (?, ?)"));
        if (!insert) return insert.error();
        for (const auto& [source, target] : pairs)
            if (auto s = insert->run({source, target}); !s) return s;
        return {};
    });
    conn.close();
    return saved;
}

Result<TermRows> readTermbase(const QString& dbPath) {
    return withConnection<TermRows>(dbPath, [](sql::Connection& c) -> Result<TermRows> {
        auto rows = c.query(QStringLiteral("SELECT source, target FROM termbase"));
        if (!rows) return rows.error();
        TermRows out;
        out.reserve(rows->size());
        for (const sql::Row& r : *rows) out.append({sql::toText(r.value(0)), sql::toText(r.value(1))});
        return out;
    });
}

// The lookup and the delete share one transaction, so the table cannot vanish between them. True
// means that the table exists, even if it held no rows.
Result<bool> clearTermbase(const QString& dbPath) {
    auto opened = sql::Connection::open(dbPath);
    if (!opened) return opened.error();
    sql::Connection& conn = *opened;
    bool existed = false;
    const Status cleared = sql::inTransaction(conn, [&]() -> Status {
        auto rows = conn.query(
            QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' AND name='termbase'"));
        if (!rows) return rows.error();
        existed = !rows->isEmpty();
        return existed ? conn.execute(QStringLiteral("DELETE FROM termbase")) : Status{};
    });
    conn.close();
    // Checked before `existed`, which may already be true when the delete or the commit failed.
    if (!cleared) return cleared.error();
    return existed;
}

namespace {
QString& termbaseWriterName() {
    static QString name;
    return name;
}
}  // namespace

// A second claim by the same holder is refused too. `holder` must not be empty, because an empty
// name is what marks the termbase as free.
bool claimTermbaseWriter(const QString& holder) {
    if (!termbaseWriterName().isEmpty()) return false;
    termbaseWriterName() = holder;
    return true;
}

// A name other than the current holder's changes nothing, so a caller whose claim was refused can
// release without ending the other's claim.
void releaseTermbaseWriter(const QString& holder) {
    if (termbaseWriterName() == holder) termbaseWriterName().clear();
}

QString termbaseWriter() { return termbaseWriterName(); }

}  // namespace tess::store
