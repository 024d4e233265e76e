/*
 * Reads and creates project databases through SQLite and measures how much of each one is
 * translated. Each read opens a short-lived connection that cannot create a file, prepares one
 * statement at a time and steps it until it is done or fails; an SQLite failure goes back to the
 * caller as an Error with SQLite's message and code. Progress lookups first stamp the file, and
 * the rows are counted again only when that stamp differs from the cached one.
 */
#include "projects/core/project_database.h"

#include "export/core/document_text.h"
#include "platform/sqlite.h"

#include <QFile>
#include <QFileInfo>
#include <filesystem>
#include <sqlite3.h>

namespace tess::projects {

namespace {

const QString kSelectRows = QStringLiteral("SELECT id, source, target FROM data ORDER BY id");
const QString kHasTable = QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' AND name='data';");

// Access without creating anything (read-only unless told): the listing must not leave files behind.
class ExistingDb {
public:
    // The statement goes before its connection. The handle is closed even after a failed open,
    // since SQLite usually hands one back then too.
    ~ExistingDb() {
        if (m_st) sqlite3_finalize(m_st);
        if (m_db) sqlite3_close_v2(m_db);
    }
    // On failure the handle stays in m_db, because fail() reads the message from it.
    Status open(const QString& path, int flags = SQLITE_OPEN_READONLY) {
        const QByteArray name = QFile::encodeName(path);
        if (sqlite3_open_v2(name.constData(), &m_db, flags, nullptr) != SQLITE_OK) return fail();
        sqlite3_busy_timeout(m_db, sql::kBusyTimeoutMs);
        return {};
    }
    // Replaces the previous statement, so its current row is gone: read the columns needed before
    // preparing again.
    Status prepare(const QString& sqlText) {
        if (m_st) sqlite3_finalize(m_st);
        m_st = nullptr;
        const QByteArray utf8 = sqlText.toUtf8();
        if (sqlite3_prepare_v2(m_db, utf8.constData(), -1, &m_st, nullptr) != SQLITE_OK) return fail();
        return {};
    }
    // 1: a row, 0: done, -1: error
    int step() {
        const int rc = sqlite3_step(m_st);
        return rc == SQLITE_ROW ? 1 : rc == SQLITE_DONE ? 0 : -1;
    }
    // The pointer is fetched first and the byte count after it, both in UTF-16, so halving the
    // bytes gives the number of char16_t units. NULL becomes a null QString.
    QString text(int column) const {
        const auto* p = reinterpret_cast<const char16_t*>(sqlite3_column_text16(m_st, column));
        if (!p) return QString();
        return QString::fromUtf16(p, sqlite3_column_bytes16(m_st, column) / 2);
    }
    qint64 integer(int column) const { return sqlite3_column_int64(m_st, column); }
    // Describes the latest failure on this connection, so call it before any other SQLite call.
    // The handle is null only when SQLite could not allocate one.
    Error fail() const {
        return Error{m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QStringLiteral("out of memory"),
                     m_db ? sqlite3_errcode(m_db) : SQLITE_NOMEM};
    }

private:
    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_st = nullptr;
};

Result<bool> hasDataTable(ExistingDb& db) {
    if (auto s = db.prepare(kHasTable); !s) return s.error();
    const int rc = db.step();
    if (rc < 0) return db.fail();
    return rc == 1;
}

}  // namespace

QString storedText(const QString& cellText) {
    if (!cellText.contains(QChar(0x02F9))) return cellText;
    return exporter::unwrapTermMarks(cellText);
}

Status createDatabase(const QString& dbPath) {
    auto conn = sql::Connection::open(dbPath);
    if (!conn) return conn.error();
    return conn->exec(CREATE_DATA_TABLE);
}

Result<bool> recoverInterruptedSave(const QString& dbPath) {
    if (!QFileInfo::exists(dbPath + QStringLiteral("-journal")) || !QFileInfo(dbPath).isFile()) return false;
    // Without CREATE: a journal beside a vanished database must not bring an empty one to life.
    ExistingDb db;
    if (auto s = db.open(dbPath, SQLITE_OPEN_READWRITE); !s) return s.error();
    // The first read of the schema takes the shared lock, which is when SQLite rolls a hot
    // journal back.
    if (auto s = db.prepare(QStringLiteral("SELECT count(*) FROM sqlite_master")); !s) return s.error();
    if (db.step() < 0) return db.fail();
    return true;
}

Result<ProjectRows> readProjectRows(const QString& dbPath) {
    if (!QFileInfo(dbPath).isFile())
        return Error{QStringLiteral("The project database '%1' does not exist.").arg(dbPath)};
    ExistingDb db;
    if (auto s = db.open(dbPath); !s) return s.error();
    if (auto s = db.prepare(kSelectRows); !s) return s.error();
    ProjectRows rows;
    for (;;) {
        const int rc = db.step();
        if (rc < 0) return db.fail();
        if (rc == 0) break;
        rows.ids << db.integer(0);
        rows.sources << db.text(1);
        rows.targets << db.text(2);
    }
    return rows;
}

// With 2 of 3 rows completed, 200 / 3 gives 66. The product is widened to 64 bits because
// completed * 100 would overflow an int above about 21 million rows.
int percentOf(const ProgressCounts& c) {
    if (c.total <= 0) return 0;
    return int(qMin<qint64>(100, qint64(c.completed) * 100 / c.total));
}

// An empty table yields counts of 0 and 0, which is distinct from no value.
Result<std::optional<ProgressCounts>> countProgress(const QString& dbPath, const ContentTest& isContent) {
    if (!QFileInfo(dbPath).isFile()) return std::optional<ProgressCounts>();
    ExistingDb db;
    if (auto s = db.open(dbPath); !s) return s.error();
    auto has = hasDataTable(db);
    if (!has) return has.error();
    if (!*has) return std::optional<ProgressCounts>();
    if (auto s = db.prepare(QStringLiteral("SELECT source, target FROM data")); !s) return s.error();
    ProgressCounts c;
    for (;;) {
        const int rc = db.step();
        if (rc < 0) return db.fail();
        if (rc == 0) break;
        // A row without source content is left out of both counts, even if its target has text, so
        // completed cannot exceed total.
        if (!isContent(db.text(0))) continue;
        ++c.total;
        if (isContent(db.text(1))) ++c.completed;
    }
    return std::optional<ProgressCounts>(c);
}

FileStamp stampOf(const QString& path) {
    namespace fs = std::filesystem;
    FileStamp st;
    std::error_code ec;
    const fs::path p(path.toStdString());
    const auto status = fs::symlink_status(p, ec);
    // symlink_status does not follow links, so a symbolic link, like a folder or a missing file,
    // gets the default stamp with exists false.
    if (ec || !fs::is_regular_file(status)) return st;
    st.exists = true;
    st.size = qint64(fs::file_size(p, ec));
    st.modifiedNs = qint64(std::chrono::duration_cast<std::chrono::nanoseconds>(
                               fs::last_write_time(p, ec).time_since_epoch())
                               .count());
    QFile f(path);
    // The change counter is the four bytes at offset 24 of the SQLite header, high byte first: 00
    // 00 01 02 reads as 258. A file too short to hold them keeps 0.
    if (f.open(QIODevice::ReadOnly) && f.seek(24)) {
        const QByteArray b = f.read(4);
        if (b.size() == 4)
            st.changeCounter = (quint32(quint8(b[0])) << 24) | (quint32(quint8(b[1])) << 16) |
                               (quint32(quint8(b[2])) << 8) | quint32(quint8(b[3]));
    }
    return st;
}

// The stamp is taken before counting. If the file changes in between, the entry carries the older
// stamp and the next call measures again.
Result<std::optional<ProgressCounts>> ProgressCache::progressOf(const QString& dbPath) {
    const FileStamp stamp = stampOf(dbPath);
    if (!stamp.exists) {
        m_entries.remove(dbPath);
        return std::optional<ProgressCounts>();
    }
    auto it = m_entries.constFind(dbPath);
    // A cached "no value" counts as a hit too, so a file without the table is not reopened while
    // unchanged.
    if (it != m_entries.constEnd() && it->stamp == stamp) return it->counts;
    ++m_measurements;
    auto measured = countProgress(dbPath, m_isContent);
    if (!measured) {
        // Errors are not cached, so the next call tries again.
        m_entries.remove(dbPath);
        return measured;
    }
    m_entries.insert(dbPath, Entry{stamp, *measured});
    return measured;
}

// Stamps the file as it is now, so call it after the write has been committed; a later commit
// changes the stamp and forces a new count.
void ProgressCache::remember(const QString& dbPath, const ProgressCounts& counts) {
    m_entries.insert(dbPath, Entry{stampOf(dbPath), counts});
}

}  // namespace tess::projects
