#pragma once
// Thin RAII layer over the SQLite C API. Every failure comes back as tess::Error carrying
// SQLite's own message text; nothing here logs or throws.

#include "platform/result.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <variant>

struct sqlite3;
struct sqlite3_stmt;

namespace tess::sql {

// NULL, 64-bit integer, double, text, blob - as SQLite stores them.
using Value = std::variant<std::nullptr_t, qint64, double, QString, QByteArray>;
using Row = QList<Value>;
using Params = QList<Value>;

QString toText(const Value& v);  // NULL -> empty text; numbers in decimal
bool isNull(const Value& v);

constexpr int kBusyTimeoutMs = 5000;

class Statement;

class Connection {
public:
    Connection() = default;
    ~Connection();
    Connection(Connection&& other) noexcept;
    Connection& operator=(Connection&& other) noexcept;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Opens (creating if missing, provided the folder exists) a plain file path, never a URI.
    static Result<Connection> open(const QString& path, int busyTimeoutMs = kBusyTimeoutMs);
    // Opens an existing file for reading only: a missing file is an error, never created. With
    // a busy time-out of 0 a locked database answers SQLITE_BUSY at once instead of waiting.
    static Result<Connection> openReadOnly(const QString& path, int busyTimeoutMs = 0);

    bool isOpen() const { return m_db != nullptr; }
    void close();

    Status exec(const QString& sql);                                   // may hold several statements
    Status execute(const QString& sql, const Params& params = {});    // exactly one statement
    Result<QList<Row>> query(const QString& sql, const Params& params = {});
    Result<Statement> prepare(const QString& sql);

    Status begin() { return exec(QStringLiteral("BEGIN")); }
    Status beginImmediate() { return exec(QStringLiteral("BEGIN IMMEDIATE")); }
    Status commit() { return exec(QStringLiteral("COMMIT")); }
    void rollback();  // quiet: safe to call when no transaction is open
    bool inTransaction() const;

    qint64 lastInsertRowId() const;
    int changes() const;
    Error lastError(const QString& prefix = {}) const;
    sqlite3* handle() const { return m_db; }

private:
    explicit Connection(sqlite3* db) : m_db(db) {}
    sqlite3* m_db = nullptr;
};

class Statement {
public:
    Statement() = default;
    ~Statement();
    Statement(Statement&& other) noexcept;
    Statement& operator=(Statement&& other) noexcept;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Status bindAll(const Params& params);  // also checks the placeholder count
    Status bind(int index1, const Value& v);
    // true: a row is ready; false: done.
    Result<bool> step();
    Status reset();
    Status run(const Params& params);  // reset, bind, step to completion
    int columnCount() const;
    Value column(int i) const;
    QString columnText(int i) const;
    Row row() const;

private:
    friend class Connection;
    Statement(sqlite3_stmt* st, sqlite3* db) : m_st(st), m_db(db) {}
    sqlite3_stmt* m_st = nullptr;
    sqlite3* m_db = nullptr;
};

// Runs fn inside BEGIN ... COMMIT; any failure (fn's or the commit's) rolls back at once. So
// does an exception out of fn (memory running out, say) before it goes on: a transaction left
// open would keep its lock and every other connection's write would end as "database is locked".
template <typename Fn>
Status inTransaction(Connection& c, Fn&& fn) {
    if (auto s = c.begin(); !s) return s;
    Status result;
    try {
        result = fn();
    } catch (...) {
        c.rollback();
        throw;
    }
    if (!result) {
        c.rollback();
        return result;
    }
    if (auto s = c.commit(); !s) {
        c.rollback();
        return s;
    }
    return {};
}

}  // namespace tess::sql
