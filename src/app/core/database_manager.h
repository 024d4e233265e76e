#pragma once
// Access object for one SQLite file. Every operation opens its own connection, runs as one
// transaction, commits, and closes again, so calls work from any thread and no connection
// outlives a call. Failures come back as the database's message; a failed call leaves nothing
// of its own changes behind.

#include "app/core/working_store.h"
#include "platform/result.h"
#include "platform/sqlite.h"

#include <QList>
#include <QPair>
#include <QString>
#include <functional>

namespace tess {

class DatabaseManager {
public:
    // Opens `conn` at once: a missing file is created (its folder must exist).
    static Result<DatabaseManager> open(const QString& db_name);
    // Creates `db_name` when missing and runs `prepare` on it (say, a table definition): proof
    // that a database can be made there before anything relies on it. A failure carries the
    // system's own reason where it gave one ("Read-only file system", "Is a directory", "No space
    // left on device"), else the database's message.
    static Status create(const QString& db_name, const std::function<Status(sql::Connection&)>& prepare);

    DatabaseManager(DatabaseManager&&) noexcept = default;
    DatabaseManager& operator=(DatabaseManager&&) noexcept = default;

    const QString& db_name() const { return m_db_name; }

    Status execute(const QString& query, const sql::Params& params = {});
    Result<QList<sql::Row>> fetchall(const QString& query, const sql::Params& params = {});
    Result<qint64> get_row_count();  // rows of table `data`
    Status executemany(const QString& query, const QList<sql::Params>& params_list);
    // "INSERT INTO <table> (<keys>) VALUES (?, ...)": table and keys are identifiers fixed by
    // the calling code, never user text; only the values are bound.
    Status insert(const QString& table, const QList<QPair<QString, sql::Value>>& data);
    void close();

private:
    explicit DatabaseManager(QString name, sql::Connection conn)
        : m_db_name(std::move(name)), m_conn(std::move(conn)) {}

    template <typename Fn>
    auto withTransaction(Fn&& fn) -> decltype(fn(std::declval<sql::Connection&>()));

    QString m_db_name;
    sql::Connection m_conn;  // the constructor's connection; only close() uses it
};

}  // namespace tess
