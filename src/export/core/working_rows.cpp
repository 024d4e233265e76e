#include "export/core/working_rows.h"

#include "platform/sqlite.h"

namespace tess::exporter {

Result<QList<ExportRow>> readWorkingRows(const QString& dbPath) {
    auto conn = sql::Connection::open(dbPath);
    if (!conn) return conn.error();
    auto rows = conn->query(QStringLiteral("SELECT source, target FROM data"));
    if (!rows) return rows.error();
    QList<ExportRow> out;
    out.reserve(rows->size());
    for (const sql::Row& r : *rows) out.append(ExportRow{sql::toText(r.value(0)), sql::toText(r.value(1))});
    return out;
}

}  // namespace tess::exporter
