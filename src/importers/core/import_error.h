#pragma once
// How the readers of document import report failure: a tess::Error whose code is an
// ImportErrorKind and whose message is the text to show after the caller's own prefix.
//
// What the openers make of each kind:
// - Content and BrokenPackage: the file is not what its extension says (not UTF-8, not a Word
//   package, a damaged package): "Error processing the file: " + message + ". The file might be
//   corrupted or in an unsupported format."
// - Parse and Refused from an exchange-format reader: that reader's own box, "Failed to read TMX
//   file: " (XLIFF, TBX) + message.
// - FileMissing and FileUnreadable: the file is gone, a folder, locked or not readable; every
//   reader reports them instead of ending the import silently.
// - NoText: a PDF whose pages give no text at all.
// - Database: storing the segments failed; nothing was stored.

#include "platform/result.h"

#include <QByteArray>
#include <QString>

namespace tess::importers {

enum class ImportErrorKind {
    FileMissing = 1,
    FileUnreadable,
    Content,
    Parse,
    Refused,
    BrokenPackage,
    NoText,
    Database,
};

inline Error importError(ImportErrorKind kind, const QString& message) { return Error{message, int(kind)}; }
inline ImportErrorKind importErrorKind(const Error& error) { return ImportErrorKind(error.code); }

// The whole file, or FileMissing / FileUnreadable with the reason.
Result<QByteArray> readInputFile(const QString& path);

// The whole file as strictly decoded UTF-8 with a leading byte order mark dropped; bytes that are
// not UTF-8 give a Content error naming the first bad byte.
Result<QString> readUtf8File(const QString& path);

}  // namespace tess::importers
