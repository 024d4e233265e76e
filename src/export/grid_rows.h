#pragma once
// Reads the translation grid into the plain rows the export writers take. A cell without an item
// reads as empty text, so a half-built row never stops an export.

#include "export/core/export_text.h"

class QTableWidget;

namespace tess::exporter {

// Columns 0 (source) and 1 (target) of every row, in row order; the row count is read once.
QList<ExportRow> gridRows(const QTableWidget& table);

// The texts of the horizontal header items of columns 0 and 1 (empty text where there is none).
HeaderLabels gridHeaderLabels(const QTableWidget& table);

}  // namespace tess::exporter
