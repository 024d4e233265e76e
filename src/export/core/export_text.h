#pragma once
// What every table export shares: the rows it is given, the cleaning of each text, strict UTF-8
// encoding, and the step that puts the finished bytes on disk.

#include "platform/result.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>

namespace tess::exporter {

// One row of the table as a writer sees it. A cell without an item, or a NULL in the working
// database, arrives as empty text: the writers never see a "missing" text.
struct ExportRow {
    QString source;
    QString target;
    bool operator==(const ExportRow&) const = default;
};

// The texts of the grid's two column headers, as shown (the language codes).
struct HeaderLabels {
    QString source;
    QString target;
};

// A table with no row that the format can hold: XLIFF and TBX have no valid empty document, so
// the export says so instead of writing a file.
inline constexpr int kNothingToExportCode = 1001;
inline const QString kNothingToExport =
    QStringLiteral("There is nothing to export: no row has both a source and a target text.");

// Deletes every formatting tag "<-N->" and then unwraps every term mark pair "˹...˺" (a pair
// never spans a line feed). Nothing is trimmed. Tags go first, so "<-˹1˺->" becomes "<-1->".
QString cleanExportText(const QString& text);

// UTF-8 of the whole text, or an error naming a lone surrogate half, which UTF-8 cannot hold
// (Qt would silently write a replacement character instead).
Result<QByteArray> toUtf8Strict(const QString& text);

// The last component of a path as the user sees it: after the last "/" or "\", or after a drive
// prefix such as "C:" when there is no separator.
QString fileNameOnly(const QString& path);

// The file step of every export: an empty path writes nothing and logs nothing; otherwise the
// bytes are built first (a failure there leaves the disk untouched), then replace the file at
// `path` whole or not at all, and only then "<logPrefix><path>" is logged at INFO.
Status saveExportFile(const QString& path, const QString& logPrefix,
                      const std::function<Result<QByteArray>()>& build);

}  // namespace tess::exporter
