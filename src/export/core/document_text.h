#pragma once
// Text steps shared by the document exports (DOCX, HTML, PDF): formatting tags "<-N->", term
// marks "˹...˺", and the reading of the target column from the working database.

#include "platform/result.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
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

// UTF-8 of the text, or an error when it holds half of a surrogate pair, which UTF-8 cannot
// store (Qt would write a replacement character without a word).
Result<QByteArray> utf8OrError(const QString& text);

// "SELECT target FROM data" over a connection of its own, closed again before returning: every
// row in stored order, a NULL target as the empty text.
Result<QStringList> readWorkingTargets(const QString& dbPath);

}  // namespace tess::exporter
