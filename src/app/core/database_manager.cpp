#include "app/core/database_manager.h"

#include "platform/atomic_file.h"

#include <QFile>
#include <QStringList>

#include <sqlite3.h>

namespace tess {

namespace {

// SQLite names only the kind of failure ("disk I/O error"), and often keeps no system error for
// it; the system's reason is what a user can act on, so a write of the size of a new database's
// first pages next to the file asks the system directly.
QString systemReason(sql::Connection& conn, const QString& db_name, const Error& error) {
    if (const int systemError = sqlite3_system_errno(conn.handle()); systemError != 0) return qt_error_string(systemError);
    const int kind = error.code & 0xff;
    if (kind != SQLITE_IOERR && kind != SQLITE_FULL) return error.message;
    if (Status s = tryWriteFile(db_name + QStringLiteral("-write-check"), 8192); !s) return s.errorMessage();
    return error.message;
}

}  // namespace

Result<DatabaseManager> DatabaseManager::open(const QString& db_name) {
    auto conn = sql::Connection::open(db_name);
    if (!conn) return conn.error();
    return DatabaseManager(db_name, std::move(conn).value());
}

Status DatabaseManager::create(const QString& db_name, const std::function<Status(sql::Connection&)>& prepare) {
    {
        // SQLite reports any file it cannot open as "unable to open database file"; opening it
        // here first, as SQLite would (created when missing, never truncated), gives the reason.
        QFile file(db_name);
        if (!file.open(QIODevice::ReadWrite)) return Error{file.errorString()};
    }
    auto conn = sql::Connection::open(db_name);
    if (!conn) return conn.error();
    if (Status s = prepare(*conn); !s) return Error{systemReason(*conn, db_name, s.error()), s.error().code};
    return {};
}

template <typename Fn>
auto DatabaseManager::withTransaction(Fn&& fn) -> decltype(fn(std::declval<sql::Connection&>())) {
    auto conn = sql::Connection::open(m_db_name);
    if (!conn) return conn.error();
    sql::Connection& c = *conn;
    if (auto s = c.begin(); !s) return s.error();
    auto result = fn(c);
    if (!result) {
        c.rollback();
        return result;
    }
    if (auto s = c.commit(); !s) {
        c.rollback();
        return s.error();
    }
    return result;
}

Status DatabaseManager::execute(const QString& query, const sql::Params& params) {
    return withTransaction([&](sql::Connection& c) { return c.execute(query, params); });
}

Result<QList<sql::Row>> DatabaseManager::fetchall(const QString& query, const sql::Params& params) {
    return withTransaction([&](sql::Connection& c) { return c.query(query, params); });
}

Result<qint64> DatabaseManager::get_row_count() {
    return withTransaction([&](sql::Connection& c) { return store::rowCount(c); });
}

Status DatabaseManager::executemany(const QString& query, const QList<sql::Params>& params_list) {
    return withTransaction([&](sql::Connection& c) -> Status {
        auto st = c.prepare(query);
        if (!st) return st.error();
        for (const auto& params : params_list)
            if (auto s = st->run(params); !s) return s;
        return {};
    });
}

Status DatabaseManager::insert(const QString& table, const QList<QPair<QString, sql::Value>>& data) {
    QStringList columns;
    QStringList marks;
    sql::Params values;
    for (const auto& [key, value] : data) {
        columns << key;
        marks << QStringLiteral("?");
        values << value;
    }
    const QString query = QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (") + columns.join(QStringLiteral(", ")) +
                          QStringLiteral(") VALUES (") + marks.join(QStringLiteral(", ")) + QStringLiteral(")");
    return execute(query, values);
}

void DatabaseManager::close() { m_conn.close(); }

}  // namespace tess
