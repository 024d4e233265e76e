#pragma once
// Text steps of the document exports (DOCX, HTML, PDF), which clean formatting tags "<-N->" and
// term marks "˹...˺" each in their own order.

#include <QString>
#include <QStringView>
#include <optional>

namespace tess::exporter {

// Replaces every "˹...˺" pair by the text between the marks, left to right, each "˹" taking the
// nearest "˺" after it on the same line; a pair that would span a line feed, and an unpaired
// mark, stay as they are.
QString unwrapTermMarks(const QString& text);

// Deletes every formatting tag: "<-", one or more decimal digits of any script, "->".
QString removeFormattingTags(const QString& text);

// The number a tag's digits spell (any Unicode decimal digits); none when it exceeds an int,
// which no style number can.
std::optional<int> tagNumber(QStringView digits);

}  // namespace tess::exporter
