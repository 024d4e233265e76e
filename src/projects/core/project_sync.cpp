// The writer that keeps a loaded project's database equal to the grid (declared with the
// database helpers in project_database.h).

#include "projects/core/project_database.h"

#include "platform/sqlite.h"

#include <QFileInfo>

namespace tess::projects {

ProjectSync::ProjectSync(QString dbPath, ContentTest isContent)
    : m_dbPath(std::move(dbPath)), m_isContent(std::move(isContent)) {}

// Takes the rows just loaded as the state of the database: their ids by grid row, a flag per text
// that tells whether it has content, and the stamp of the file. Sources and targets must be at
// least as long as the ids.
void ProjectSync::adopt(const ProjectRows& rows) {
    m_ids = rows.ids;
    const int n = int(rows.ids.size());
    m_sourceHas.fill(0, n);
    m_targetHas.fill(0, n);
    for (int r = 0; r < n; ++r) setFlags(r, rows.sources[r], rows.targets[r]);
    recount();
    m_stamp = stampOf(m_dbPath);
    m_trusted = m_stamp.exists;
    m_all = false;
    m_dirty.clear();
}

void ProjectSync::markRows(int first, int last) {
    if (m_all) return;
    // The limit is the larger of 64 and a quarter of the rows: with 1000 rows a call may mark 250
    // singly, and 251 switch to a full write; with 100 rows the limit is 64. A negative or
    // reversed range also marks everything, so that no edit is lost.
    if (first < 0 || last < first || last - first + 1 > qMax(64, int(m_ids.size()) / 4)) {
        markAll();
        return;
    }
    for (int r = first; r <= last; ++r) m_dirty.insert(r);
}

void ProjectSync::markAll() {
    m_all = true;
    m_dirty.clear();
}

void ProjectSync::setFlags(int row, const QString& source, const QString& target) {
    m_sourceHas[row] = m_isContent(source) ? 1 : 0;
    m_targetHas[row] = m_isContent(target) ? 1 : 0;
}

// A row without source content counts for neither number. Source flags 1, 0, 1 with target flags
// 1, 1, 0 give a total of 2 and 1 completed.
void ProjectSync::recount() {
    ProgressCounts c;
    for (qsizetype r = 0; r < m_sourceHas.size(); ++r) {
        if (!m_sourceHas[r]) continue;
        ++c.total;
        if (m_targetHas[r]) ++c.completed;
    }
    m_counts = c;
}

Status ProjectSync::write(const GridRows& grid) {
    // Nothing edited and nobody else wrote the file: the database already equals the grid.
    if (!pending() && m_trusted && stampOf(m_dbPath) == m_stamp) return {};
    // The marks stay set on this return, so the edits are still pending at the next call.
    if (!QFileInfo(m_dbPath).isFile())
        return Error{QStringLiteral("The project database '%1' does not exist.").arg(m_dbPath)};
    // Row updates need ids and grid to line up and the file to be as this object left it. With
    // nothing pending, the check above has found a changed file or no trust in it, and a full
    // write puts the grid's content back.
    const bool full = m_all || !pending() || !m_trusted || grid.rowCount() != m_ids.size() || stampOf(m_dbPath) != m_stamp;
    Status s = full ? writeAll(grid) : writeDirty(grid);
    if (!s) {
        // Whatever the database holds now, the next write starts from scratch.
        m_trusted = false;
        m_all = true;
        return s;
    }
    // This write changed the file itself; with the old stamp the next call would take that for
    // someone else's change.
    m_stamp = stampOf(m_dbPath);
    m_trusted = true;
    m_all = false;
    m_dirty.clear();
    recount();
    return s;
}

Status ProjectSync::writeAll(const GridRows& grid) {
    auto conn = sql::Connection::open(m_dbPath);
    if (!conn) return conn.error();
    const int rows = grid.rowCount();
    // Collected aside and moved into the members after the transaction has succeeded, so a failure
    // leaves flags and ids as they were.
    QVector<char> sourceHas(rows), targetHas(rows);
    Status s = sql::inTransaction(*conn, [&]() -> Status {
        if (auto d = conn->execute(QStringLiteral("DELETE FROM data")); !d) return d;
        auto st = conn->prepare(QStringLiteral("INSERT INTO data (id, source, target) VALUES (?, ?, ?)"));
        if (!st) return st.error();
        for (int r = 0; r < rows; ++r) {
            const QString source = storedText(grid.text(r, 0));
            const QString target = storedText(grid.text(r, 1));
            if (auto w = st->run({qint64(r + 1), source, target}); !w) return w;
            sourceHas[r] = m_isContent(source) ? 1 : 0;
            targetHas[r] = m_isContent(target) ? 1 : 0;
        }
        return {};
    });
    if (!s) return s;
    m_ids.resize(rows);
    for (int r = 0; r < rows; ++r) m_ids[r] = r + 1;
    m_sourceHas = std::move(sourceHas);
    m_targetHas = std::move(targetHas);
    ++m_fullWrites;
    return {};
}

Status ProjectSync::writeDirty(const GridRows& grid) {
    auto conn = sql::Connection::open(m_dbPath);
    if (!conn) return conn.error();
    QList<std::tuple<int, QString, QString>> written;
    bool mismatch = false;
    Status s = sql::inTransaction(*conn, [&]() -> Status {
        auto st = conn->prepare(QStringLiteral("UPDATE data SET source = ?, target = ? WHERE id = ?"));
        if (!st) return st.error();
        for (int r : std::as_const(m_dirty)) {
            const QString source = storedText(grid.text(r, 0));
            const QString target = storedText(grid.text(r, 1));
            if (auto w = st->run({source, target, m_ids[r]}); !w) return w;
            // SQLite counts a matched row even when its values stay the same, so 0 means that the
            // id is gone.
            if (conn->changes() != 1) {
                mismatch = true;
                return Error{QStringLiteral("row %1 is missing").arg(r + 1)};
            }
            written.append({r, source, target});
        }
        return {};
    });
    // Closed first, because writeAll() opens a connection of its own to the same file.
    conn->close();
    if (mismatch) return writeAll(grid);  // the database was not what we thought: rolled back
    if (!s) return s;
    // The flags follow the database, so they change after the transaction has succeeded; write()
    // then recounts from them.
    for (const auto& [r, source, target] : written) setFlags(r, source, target);
    ++m_rowWrites;
    return {};
}

}  // namespace tess::projects
