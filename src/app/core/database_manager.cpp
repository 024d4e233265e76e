#include "app/core/database_manager.h"

#include <QStringList>

namespace tess {

Result<DatabaseManager> DatabaseManager::open(const QString& db_name) {
    auto conn = sql::Connection::open(db_name);
    if (!conn) return conn.error();
    return DatabaseManager(db_name, std::move(conn).value());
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
