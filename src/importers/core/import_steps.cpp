#include "importers/core/import_steps.h"

#include "app/core/database_manager.h"
#include "platform/pytext.h"

namespace tess::importers {

bool isValidLanguageCode(QStringView code) {
    const qsizetype n = py::length(code);
    return n >= 1 && n <= 6;
}

namespace {

Result<qint64> countOf(DatabaseManager& db, const QString& query) {
    auto rows = db.fetchall(query);
    if (!rows) return rows.error();
    if (rows->isEmpty() || rows->first().isEmpty()) return qint64(0);
    const auto& v = rows->first().first();
    return std::holds_alternative<qint64>(v) ? std::get<qint64>(v) : qint64(0);
}

}  // namespace

Result<bool> tableHasSource(const QString& dbPath) {
    auto db = DatabaseManager::open(dbPath);
    if (!db) return db.error();
    auto n = countOf(*db, QStringLiteral("SELECT COUNT(source) FROM data WHERE source IS NOT NULL"));
    if (!n) return n.error();
    return *n > 0;
}

Result<bool> tableHasSourceOrTarget(const QString& dbPath) {
    auto db = DatabaseManager::open(dbPath);
    if (!db) return db.error();
    auto sources = countOf(*db, QStringLiteral("SELECT COUNT(source) FROM data WHERE source IS NOT NULL"));
    if (!sources) return sources.error();
    if (*sources > 0) return true;
    auto targets = countOf(*db, QStringLiteral("SELECT COUNT(target) FROM data WHERE target IS NOT NULL"));
    if (!targets) return targets.error();
    return *targets > 0;
}

Status clearTable(const QString& dbPath) {
    auto db = DatabaseManager::open(dbPath);
    if (!db) return db.error();
    return db->execute(QStringLiteral("DELETE FROM data"));
}

}  // namespace tess::importers
