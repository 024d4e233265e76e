/*
 * Wraps SQLite connections and statements as owning, move-only objects and turns result codes into
 * Result, Status and Error values. SQL normally passes through prepare(), which yields a Statement
 * whose values are bound by position before step() advances it and row() copies the current row
 * out. Connection::exec() instead hands a whole script to sqlite3_exec. A closed connection
 * answers exec() and prepare() with SQLITE_MISUSE. The switches on a Value go by the position of
 * its alternatives, so that order is shared by toText(), isNull() and bind().
 */
#include "platform/sqlite.h"

#include <sqlite3.h>

namespace tess::sql {

QString toText(const Value& v) {
    switch (v.index()) {
    case 0: return QString();
    case 1: return QString::number(std::get<qint64>(v));
    // Seventeen significant digits let a double be read back unchanged; 0.1 comes out as
    // 0.10000000000000001.
    case 2: return QString::number(std::get<double>(v), 'g', 17);
    case 3: return std::get<QString>(v);
    default: return QString::fromUtf8(std::get<QByteArray>(v));
    }
}

bool isNull(const Value& v) { return v.index() == 0; }

// sqlite3_errmsg describes the latest call on the connection, so this must run before another call
// replaces that text. With no connection, only the general text for rc is available.
static Error errorOf(sqlite3* db, int rc, const QString& prefix = {}) {
    QString msg = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc));
    if (db && sqlite3_errcode(db) == SQLITE_OK)  // e.g. misuse detected by us, not SQLite
        msg = QString::fromUtf8(sqlite3_errstr(rc));
    return Error{prefix + msg, rc};
}

Connection::~Connection() { close(); }

// The source is emptied so that its destructor does not close the handle a second time.
Connection::Connection(Connection&& other) noexcept : m_db(other.m_db) { other.m_db = nullptr; }

Connection& Connection::operator=(Connection&& other) noexcept {
    if (this != &other) {
        close();
        m_db = other.m_db;
        other.m_db = nullptr;
    }
    return *this;
}

namespace {

Result<sqlite3*> openWithFlags(const QString& path, int flags, int busyTimeoutMs) {
    sqlite3* db = nullptr;
    const QByteArray p = path.toUtf8();
    const int rc = sqlite3_open_v2(p.constData(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        // SQLite usually hands back a handle even when opening fails. Its message has to be copied
        // before the close, and the close is still needed to free it.
        Error e = errorOf(db, rc);
        sqlite3_close_v2(db);
        return e;
    }
    // Callers see primary codes only, so SQLITE_BUSY_SNAPSHOT (517) arrives as plain SQLITE_BUSY
    // (5) and a simple comparison is enough.
    sqlite3_extended_result_codes(db, 0);
    sqlite3_busy_timeout(db, busyTimeoutMs);
    return db;
}

}  // namespace

Result<Connection> Connection::open(const QString& path, int busyTimeoutMs) {
    auto db = openWithFlags(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, busyTimeoutMs);
    if (!db) return db.error();
    return Connection(*db);
}

Result<Connection> Connection::openReadOnly(const QString& path, int busyTimeoutMs) {
    auto db = openWithFlags(path, SQLITE_OPEN_READONLY, busyTimeoutMs);
    if (!db) return db.error();
    return Connection(*db);
}

void Connection::close() {
    if (m_db) {
        // With statements still unfinalized, sqlite3_close_v2 defers the real close until the last
        // of them is finalized, where sqlite3_close would refuse with SQLITE_BUSY.
        sqlite3_close_v2(m_db);
        m_db = nullptr;
    }
}

Status Connection::exec(const QString& sql) {
    if (!m_db) return Error{QStringLiteral("Cannot operate on a closed database."), SQLITE_MISUSE};
    char* err = nullptr;
    // Statements run in order and stop at the first failure. Outside a transaction, those that
    // already succeeded stay in effect.
    const int rc = sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &err);
    if (rc != SQLITE_OK) {
        QString msg = err ? QString::fromUtf8(err) : QString::fromUtf8(sqlite3_errstr(rc));
        // SQLite allocated this text, so it must be released with sqlite3_free, which accepts
        // null.
        sqlite3_free(err);
        return Error{msg, rc};
    }
    return {};
}

Result<Statement> Connection::prepare(const QString& sql) {
    if (!m_db) return Error{QStringLiteral("Cannot operate on a closed database."), SQLITE_MISUSE};
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt* st = nullptr;
    const char* tail = nullptr;
    const int rc = sqlite3_prepare_v2(m_db, text.constData(), int(text.size()), &st, &tail);
    if (rc != SQLITE_OK) return errorOf(m_db, rc);
    // SQLite reports success with a null statement when the text holds only blanks or comments.
    if (!st) return Error{QStringLiteral("empty statement"), SQLITE_MISUSE};
    // Only blanks may follow the one statement.
    for (const char* t = tail; t && *t; ++t) {
        // "SELECT 1; " passes, while "SELECT 1; SELECT 2" is refused, as is a comment after the
        // semicolon.
        if (!(*t == ' ' || *t == '\t' || *t == '\n' || *t == '\r' || *t == ';')) {
            // No Statement owns the handle yet, so it is finalized by hand.
            sqlite3_finalize(st);
            return Error{QStringLiteral("You can only execute one statement at a time."), SQLITE_MISUSE};
        }
    }
    return Statement(st, m_db);
}

Status Connection::execute(const QString& sql, const Params& params) {
    auto st = prepare(sql);
    if (!st) return st.error();
    return st->run(params);
}

// Collects the full result in memory. A failure partway returns the error alone and drops the rows
// already read.
Result<QList<Row>> Connection::query(const QString& sql, const Params& params) {
    auto st = prepare(sql);
    if (!st) return st.error();
    if (auto b = st->bindAll(params); !b) return b.error();
    QList<Row> rows;
    for (;;) {
        auto more = st->step();
        if (!more) return more.error();
        if (!*more) break;
        rows.append(st->row());
    }
    return rows;
}

void Connection::rollback() {
    // Autocommit is off exactly while a transaction is open. SQLite may already have rolled back
    // by itself after some errors, and a second ROLLBACK would then fail.
    if (m_db && !sqlite3_get_autocommit(m_db)) sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
}

bool Connection::inTransaction() const { return m_db && !sqlite3_get_autocommit(m_db); }

qint64 Connection::lastInsertRowId() const { return m_db ? sqlite3_last_insert_rowid(m_db) : 0; }

int Connection::changes() const { return m_db ? sqlite3_changes(m_db) : 0; }

Error Connection::lastError(const QString& prefix) const {
    return errorOf(m_db, m_db ? sqlite3_errcode(m_db) : SQLITE_MISUSE, prefix);
}

Statement::~Statement() {
    if (m_st) sqlite3_finalize(m_st);
}

Statement::Statement(Statement&& other) noexcept : m_st(other.m_st), m_db(other.m_db) {
    other.m_st = nullptr;
    other.m_db = nullptr;
}

Statement& Statement::operator=(Statement&& other) noexcept {
    if (this != &other) {
        if (m_st) sqlite3_finalize(m_st);
        m_st = other.m_st;
        m_db = other.m_db;
        other.m_st = nullptr;
        other.m_db = nullptr;
    }
    return *this;
}

// Positions start at 1, as in SQLite.
Status Statement::bind(int index1, const Value& v) {
    int rc = SQLITE_OK;
    switch (v.index()) {
    case 0: rc = sqlite3_bind_null(m_st, index1); break;
    case 1: rc = sqlite3_bind_int64(m_st, index1, std::get<qint64>(v)); break;
    case 2: rc = sqlite3_bind_double(m_st, index1, std::get<double>(v)); break;
    case 3: {
        // An empty QString must be stored as '' and never as NULL.
        const QByteArray u = std::get<QString>(v).toUtf8();
        // SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because u is gone before
        // the statement is stepped.
        rc = sqlite3_bind_text(m_st, index1, u.constData() ? u.constData() : "", int(u.size()), SQLITE_TRANSIENT);
        break;
    }
    default: {
        const QByteArray& b = std::get<QByteArray>(v);
        rc = sqlite3_bind_blob(m_st, index1, b.constData(), int(b.size()), SQLITE_TRANSIENT);
        break;
    }
    }
    if (rc != SQLITE_OK) return errorOf(m_db, rc);
    return {};
}

Status Statement::bindAll(const Params& params) {
    const int expected = sqlite3_bind_parameter_count(m_st);
    // SQLite treats an unbound placeholder as NULL, so without this check a missing value would go
    // unnoticed.
    if (expected != params.size()) {
        return Error{QStringLiteral("Incorrect number of bindings supplied. The current statement uses %1, and there are %2 supplied.")
                         .arg(expected)
                         .arg(params.size()),
                     SQLITE_RANGE};
    }
    for (int i = 0; i < params.size(); ++i)
        if (auto s = bind(i + 1, params[i]); !s) return s;
    return {};
}

Result<bool> Statement::step() {
    const int rc = sqlite3_step(m_st);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    // The error is taken before the reset, which ends the failed run so that the statement can be
    // bound and stepped again.
    Error e = errorOf(m_db, rc);
    sqlite3_reset(m_st);
    return e;
}

Status Statement::reset() {
    // The return code is ignored because it only repeats the failure of the last step.
    sqlite3_reset(m_st);
    sqlite3_clear_bindings(m_st);
    return {};
}

Status Statement::run(const Params& params) {
    // SQLite refuses to bind to a statement that has been stepped and not reset. Old bindings need
    // no clearing, since bindAll() overwrites each one.
    sqlite3_reset(m_st);
    if (auto b = bindAll(params); !b) return b;
    for (;;) {
        auto more = step();
        if (!more) return more.error();
        if (!*more) return {};
    }
}

int Statement::columnCount() const { return sqlite3_column_count(m_st); }

Value Statement::column(int i) const {
    // The type is asked for before any value is fetched, because a converting fetch can make the
    // reported type undefined.
    switch (sqlite3_column_type(m_st, i)) {
    case SQLITE_NULL: return nullptr;
    case SQLITE_INTEGER: return qint64(sqlite3_column_int64(m_st, i));
    case SQLITE_FLOAT: return sqlite3_column_double(m_st, i);
    case SQLITE_BLOB: {
        // An empty blob comes back as a null pointer with length 0, which still gives a QByteArray
        // and so stays distinct from NULL.
        const void* p = sqlite3_column_blob(m_st, i);
        return QByteArray(static_cast<const char*>(p), sqlite3_column_bytes(m_st, i));
    }
    default: {
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(m_st, i));
        return QString::fromUtf8(p, sqlite3_column_bytes(m_st, i));
    }
    }
}

// SQLite converts the value to text here, so an integer 5 reads as "5". NULL gives a null QString.
QString Statement::columnText(int i) const {
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(m_st, i));
    return p ? QString::fromUtf8(p, sqlite3_column_bytes(m_st, i)) : QString();
}

Row Statement::row() const {
    Row r;
    const int n = columnCount();
    r.reserve(n);
    for (int i = 0; i < n; ++i) r.append(column(i));
    return r;
}

}  // namespace tess::sql
