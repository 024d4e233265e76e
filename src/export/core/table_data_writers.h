#pragma once
// Data exports of both columns: CSV, JSON and an XLSX workbook. Every text is cleaned of
// formatting tags and term marks first (source before target).

#include "export/core/export_text.h"

namespace tess::exporter {

// Header record of the two labels lower-cased, then one record (source, target) per row, in the
// common CSV dialect: CR LF after each record, line breaks inside fields kept as they are.
Result<QByteArray> csvBytes(const HeaderLabels& labels, const QList<ExportRow>& rows);

// An array of {"source": ..., "target": ...} objects, four blanks of indentation, CR LF line
// ends and none after the closing bracket; non-ASCII text as UTF-8, control characters escaped.
// No rows give "[]".
Result<QByteArray> jsonBytes(const QList<ExportRow>& rows);

// The longest text a worksheet cell can hold, in characters (code points).
inline constexpr qsizetype kMaxCellText = 32767;

// A workbook with one worksheet "Sheet": row 1 the two labels as they are, then one row per row.
// Every text is stored as a text (also "=1+1" and "#N/A"), and a literal "_x0041_" reads back as
// itself rather than as the character it would encode; an empty text leaves its cell empty.
// A text with a character a worksheet cannot hold, or longer than kMaxCellText, fails the
// export with a message; nothing is cut or replaced.
Result<QByteArray> xlsxBytes(const HeaderLabels& labels, const QList<ExportRow>& rows);

// The file steps; they log "CSV file saved: ", "JSON file saved: " and "XLSX file saved: ".
Status saveCsv(const QString& fileName, const HeaderLabels& labels, const QList<ExportRow>& rows);
Status saveJson(const QString& fileName, const QList<ExportRow>& rows);
Status saveXlsx(const QString& fileName, const HeaderLabels& labels, const QList<ExportRow>& rows);

}  // namespace tess::exporter
