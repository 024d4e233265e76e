/*
 * Each grid event picks a plan, and apply() carries it out in one transaction, either on the rows
 * concerned or by replacing the whole table. The narrow plans need m_trusted and the two change
 * counters that remember() recorded after the last commit; storeUntouched() compares them and any
 * difference turns the plan into Full. While a suspension lives, events only set m_dirty, and
 * ending the last one runs the full plan unless adopt() has cleared the flag. For a reload,
 * snapshot() comes before the rows are read and adopt() after they are in the grid.
 */
#include "table/core/grid_mirror.h"

#include "app/core/working_store.h"

#include <sqlite3.h>

namespace tess::table {

GridMirror::GridMirror(sql::Connection* conn, GridSource source) : m_conn(conn), m_source(std::move(source)) {}

// Taking m_mirror away first makes a second call, or the destructor after an explicit finish, do
// nothing, so each suspension lowers the count once. With two nested, the first to end takes it
// from 2 to 1 and writes nothing.
Status GridMirror::Suspension::finish() {
    GridMirror* m = m_mirror;
    m_mirror = nullptr;
    if (!m || --m->m_suspensions > 0 || !m->m_dirty) return {};
    m->m_dirty = false;
    return m->apply(Plan::Full, 0, -1);
}

GridMirror::Suspension GridMirror::suspend() {
    ++m_suspensions;
    return Suspension(this);
}

Status GridMirror::rowsChanged(int first, int last) {
    if (suspended()) {
        m_dirty = true;
        return {};
    }
    const int rows = m_source.rowCount();
    // A change of item data leaves the row count alone, so a count other than m_rows means rows
    // came or went unmirrored and the rowids no longer fit.
    if (!m_trusted || rows != m_rows || first < 0 || last >= rows || first > last) return apply(Plan::Full, 0, -1);
    // Past a quarter of the table one statement per row stops paying for itself.
    if (last - first + 1 > qMax(8, rows / 4)) return apply(Plan::Full, 0, -1);
    // With 100 rows the limit is 25: 25 changed rows are written singly, 26 rewrite the table.
    // With 20 rows the floor of 8 applies.
    return apply(Plan::Rows, first, last);
}

Status GridMirror::rowsInserted(int first, int last) {
    if (suspended()) {
        m_dirty = true;
        return {};
    }
    const int rows = m_source.rowCount();
    // Only rows added at the end leave the existing rowids right; an insert further up shifts
    // every row below it. With m_rows 10, rows 10 to 12 qualify when the grid now counts 13.
    if (m_trusted && first == m_rows && last >= first && rows == m_rows + (last - first + 1))
        return apply(Plan::Append, first, last);
    return apply(Plan::Full, 0, -1);
}

Status GridMirror::rowsRemoved(int first, int last) {
    if (suspended()) {
        m_dirty = true;
        return {};
    }
    const int rows = m_source.rowCount();
    // The mirrored case of an append: of 10 rows, removing 7 to 9 leaves 7, which equals first,
    // and no remaining row changes its rowid.
    if (m_trusted && last == m_rows - 1 && first <= last && rows == first) return apply(Plan::TruncateTail, first, last);
    return apply(Plan::Full, 0, -1);
}

Status GridMirror::structureChanged() {
    if (suspended()) {
        m_dirty = true;
        return {};
    }
    return apply(Plan::Full, 0, -1);
}

Status GridMirror::nonTextChanged() {
    if (suspended()) {
        m_dirty = true;
        return {};
    }
    if (m_trusted && m_source.rowCount() == m_rows) return apply(Plan::Nothing, 0, -1);
    return apply(Plan::Full, 0, -1);
}

Status GridMirror::rewrite() {
    if (suspended()) {
        m_dirty = true;
        return {};
    }
    return apply(Plan::Full, 0, -1);
}

GridMirror::Snapshot GridMirror::snapshot() {
    if (!m_conn || !m_conn->isOpen()) return {};
    const Result<qint64> version = store::dataVersion(*m_conn);
    if (!version) return {};
    // Both counters are needed: total changes covers writes on this connection, the data version
    // commits by others. The early returns leave -1, which adopt() refuses.
    return {*version, sqlite3_total_changes64(m_conn->handle())};
}

Status GridMirror::adopt(const Snapshot& before, bool nulls) {
    if (!suspended() || !m_dirty || before.dataVersion < 0 || !m_conn || !m_conn->isOpen()) return {};
    // IMMEDIATE: no other connection can commit between the checks and our commit. Whatever
    // fails here leaves the rewrite due, which reports its own failure.
    if (!m_conn->beginImmediate()) return {};
    const auto abandon = [this] {
        m_conn->rollback();
        return Status{};
    };
    if (sqlite3_total_changes64(m_conn->handle()) != before.totalChanges) return abandon();
    const Result<qint64> version = store::dataVersion(*m_conn);
    if (!version || *version != before.dataVersion) return abandon();
    // Later row writes address grid row r as rowid r + 1, so a table with gaps in its rowids can't
    // be adopted even if its texts agree.
    const Result<bool> numbered = store::rowidsNumberGrid(*m_conn, m_source.rowCount());
    if (!numbered || !*numbered) return abandon();
    Status s = nulls ? store::fillNulls(*m_conn) : Status{};
    if (s) s = m_conn->commit();
    if (!s) {
        // Rolled back: the closing rewrite puts the grid in place, and reports if it fails too.
        m_conn->rollback();
        m_trusted = false;
        return s;
    }
    m_dirty = false;
    ++m_adoptions;
    // Must follow the commit: filling NULLs may itself have raised the change counter, and the
    // value from `before` would then make the next event rewrite everything.
    remember();
    return done(s);
}

bool GridMirror::storeUntouched() {
    if (!m_trusted) return false;
    if (sqlite3_total_changes64(m_conn->handle()) != m_totalChanges) return false;
    const Result<qint64> version = store::dataVersion(*m_conn);
    return version && *version == m_dataVersion;
}

// Trust is dropped first and restored last, so if the data version can't be read, the next event
// falls back to a full rewrite.
void GridMirror::remember() {
    m_trusted = false;
    const Result<qint64> version = store::dataVersion(*m_conn);
    if (!version) return;
    m_dataVersion = *version;
    m_totalChanges = sqlite3_total_changes64(m_conn->handle());
    m_rows = m_source.rowCount();
    m_trusted = true;
}

Status GridMirror::apply(Plan plan, int first, int last) {
    if (!m_conn || !m_conn->isOpen()) {
        // Nothing to mirror into (the run is ending); whatever comes next starts from scratch.
        m_trusted = false;
        return {};
    }
    // A store that still matches costs no transaction and no onWritten call.
    if (plan == Plan::Nothing) {
        if (storeUntouched()) return {};
        plan = Plan::Full;
    }
    // IMMEDIATE: no other connection can commit between the check below and our commit.
    if (auto s = m_conn->beginImmediate(); !s) return done(s);
    // The check has to run inside the transaction, since another connection could commit between
    // an earlier check and the lock. Full skips it because it replaces whatever is there.
    if (plan != Plan::Full && !storeUntouched()) plan = Plan::Full;
    Status s;
    switch (plan) {
    case Plan::Rows: s = writeRows(first, last); break;
    case Plan::Append: s = appendRows(first, last); break;
    // The zero-based index of the first removed row is also the number of rows kept: removing from
    // index 7 keeps rowids 1 to 7.
    case Plan::TruncateTail: s = truncateAfter(first); break;
    default: s = writeAll(); break;
    }
    if (s) s = m_conn->commit();
    if (!s) {
        m_conn->rollback();
        m_trusted = false;
        return done(s);
    }
    if (plan == Plan::Full) ++m_fullRewrites;
    else ++m_rowWrites;
    remember();
    return done(s);
}

Status GridMirror::done(Status s) {
    if (!s) {
        if (onFailure) onFailure(s.error());
    } else if (onWritten) {
        onWritten();
    }
    return s;
}

// Opens no transaction of its own: the one begun in apply() lets a failure halfway through the
// inserts bring the deleted rows back.
Status GridMirror::writeAll() {
    if (auto s = store::deleteRows(*m_conn); !s) return s;
    auto writer = store::RowWriter::prepare(*m_conn);
    if (!writer) return writer.error();
    const int rows = m_source.rowCount();
    for (int r = 0; r < rows; ++r) {
        // Explicit rowids keep 1..R in grid order.
        if (auto s = writer->insert(qint64(r + 1), m_source.text(r, 0), m_source.text(r, 1)); !s) return s;
    }
    return {};
}

Status GridMirror::writeRows(int first, int last) {
    auto writer = store::RowWriter::prepare(*m_conn);
    if (!writer) return writer.error();
    for (int r = first; r <= last; ++r) {
        const Result<bool> found = writer->update(qint64(r + 1), m_source.text(r, 0), m_source.text(r, 1));
        if (!found) return found.error();
        // Still in the same transaction, so rows updated before the missing one was met are simply
        // deleted and written again.
        if (!*found) return writeAll();  // the store was not what we thought
    }
    return {};
}

Status GridMirror::appendRows(int first, int last) {
    auto writer = store::RowWriter::prepare(*m_conn);
    if (!writer) return writer.error();
    for (int r = first; r <= last; ++r)
        if (auto s = writer->insert(qint64(r + 1), m_source.text(r, 0), m_source.text(r, 1)); !s) return s;
    return {};
}

Status GridMirror::truncateAfter(int rows) {
    return store::deleteRowsAfter(*m_conn, rows);
}

}  // namespace tess::table
