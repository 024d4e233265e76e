#pragma once
// Text steps of the document exports (DOCX, HTML, PDF), which clean formatting tags "<-N->" and
// term marks "˹...˺" each in their own order.

#include "table/core/table_text.h"

#include <QString>
#include <QStringView>
#include <optional>

namespace tess::exporter {

// The grid's own rules (table/core/table_text.h), one implementation for table, export and lookup:
// unwrapTermMarks replaces every "˹...˺" pair by the text between the marks, left to right, each
// "˹" taking the nearest "˺" after it on the same line (a pair that would span a line feed, and an
// unpaired mark, stay as they are); removeFormattingTags deletes every "<-", one or more decimal
// digits of any script, "->".
using table::removeFormattingTags;
using table::unwrapTermMarks;

// The number a tag's digits spell (any Unicode decimal digits); none when it exceeds an int,
// which no style number can.
std::optional<int> tagNumber(QStringView digits);

}  // namespace tess::exporter
