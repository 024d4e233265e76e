#include "lookup/core/termbase_store.h"

#include "app/core/logger.h"
#include "platform/sqlite.h"

namespace tess::lookup {

Status saveTermbase(const TermMap& terms, const QString& databasePath) {
    auto opened = sql::Connection::open(databasePath);
    if (!opened) return opened.error();
    sql::Connection& conn = *opened;
    const Status saved = sql::inTransaction(conn, [&]() -> Status {
        if (auto s = conn.execute(QStringLiteral("DROP TABLE IF EXISTS termbase")); !s) return s;
        if (auto s = conn.execute(
                QStringLiteral("CREATE TABLE termbase (id INTEGER PRIMARY KEY, source TEXT, target TEXT)"));
            !s)
            return s;
        auto insert = conn.prepare(QStringLiteral("INSERT INTO termbase (source, target) VALUES (?, ?)"));
        if (!insert) return insert.error();
        for (const TermPair& p : terms.pairs())
            if (auto s = insert->run({p.source, p.target}); !s) return s;
        return {};
    });
    conn.close();
    if (!saved) return saved;
    logger().info(QStringLiteral("Database `databases/tb.db` updated with imported termbase data"));
    return {};
}

Result<TermMap> loadTermbase(const QString& databasePath) {
    auto opened = sql::Connection::open(databasePath);
    if (!opened) return opened.error();
    auto rows = opened->query(QStringLiteral("SELECT source, target FROM termbase"));
    opened->close();
    if (!rows) return rows.error();
    TermMap terms;
    for (const sql::Row& r : *rows) terms.insert(sql::toText(r.value(0)), sql::toText(r.value(1)));
    return terms;
}

}  // namespace tess::lookup
