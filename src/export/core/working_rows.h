#pragma once
// The rows of the working database as the text and workbook exports read them: every row of
// `data` in rowid order (the grid's order), a NULL text read as empty text.

#include "export/core/export_text.h"
#include "platform/result.h"

#include <QList>
#include <QString>

namespace tess::exporter {

// Opens its own connection to `dbPath` and closes it before returning.
Result<QList<ExportRow>> readWorkingRows(const QString& dbPath);

}  // namespace tess::exporter
