/*
 * Copies columns 0 and 1 of each stored row into an ExportRow as source and target, and returns a
 * read error unchanged.
 */
#include "export/core/working_rows.h"

#include "app/core/working_store.h"

namespace tess::exporter {

Result<QList<ExportRow>> readWorkingRows(const QString& dbPath) {
    auto rows = store::readRows(dbPath);
    if (!rows) return rows.error();
    QList<ExportRow> out;
    out.reserve(rows->size());
    for (const sql::Row& r : *rows) out.append(ExportRow{sql::toText(r.value(0)), sql::toText(r.value(1))});
    return out;
}

}  // namespace tess::exporter
