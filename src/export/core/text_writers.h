#pragma once
// Plain-text exports: the target column alone as a text document, and both columns as
// tab-delimited lines under a header line of the two language codes. UTF-8 without BOM, every
// line ended by CR LF.

#include "export/core/export_text.h"

namespace tess::exporter {

// One cleaned target a line. A line break inside a target is a line break of the document: a
// line feed and a CR LF both become CR LF (a CR LF is never doubled into CR CR LF); a lone
// carriage return is kept as it is.
Result<QByteArray> txtBytes(const QList<ExportRow>& rows);

// The text as one field of a tab-delimited line: each tab and each line break (CR LF, LF or CR)
// becomes one blank, so the text can neither open another field nor another record.
QString oneLineField(const QString& text);

// Header line "<source label>\t<target label>" (labels unchanged), then one line per row with the
// cleaned source and target. A tab or a line break inside a text would cut the line into more
// fields or more records when the file is read back, so each tab and each line break (CR LF, LF
// or CR) inside a label or text is written as one blank.
Result<QByteArray> tabDelimitedBytes(const HeaderLabels& labels, const QList<ExportRow>& rows);

// The file steps; they log "TXT file saved: " and "Tab-Delimited Text file saved: ".
Status saveTxt(const QString& fileName, const QList<ExportRow>& rows);
Status saveTabDelimited(const QString& fileName, const HeaderLabels& labels, const QList<ExportRow>& rows);

}  // namespace tess::exporter
