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
// - TooManyLines: a text, tab-delimited or CSV file over kLineCap, or a DOCX document over
//   kParagraphCap; the message is the whole box.
// - Unexpected: the reader itself failed (it threw); the message names the file.

#include "platform/result.h"

#include <QByteArray>
#include <QString>
#include <QStringView>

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
    TooManyLines,
    Unexpected,
};

inline Error importError(ImportErrorKind kind, const QString& message) { return Error{message, int(kind)}; }
inline ImportErrorKind importErrorKind(const Error& error) { return ImportErrorKind(error.code); }

// Size caps of the readers. Each is far above any real document of its kind and keeps the
// memory a hostile file can claim (the bytes, the decoded text and the parsed segments) bounded.
constexpr qint64 kTextFileSizeLimit = 128LL * 1024 * 1024;      // TXT, tab-delimited, CSV
constexpr qint64 kExchangeFileSizeLimit = 512LL * 1024 * 1024;  // TMX, XLIFF, TBX
constexpr qint64 kDocxFileSizeLimit = 256LL * 1024 * 1024;
constexpr qint64 kPdfFileSizeLimit = 512LL * 1024 * 1024;

// Text, tab-delimited and CSV files are opened up to this many lines (records, for CSV), counted
// before any row is built: within the size cap a file of short lines would otherwise claim
// gigabytes on its way to the grid. Every line counts, empty ones included.
constexpr qsizetype kLineCap = 1000000;

// A TooManyLines error: "'<path>' has more than 1,000,000 lines or records; text, CSV and
// tab-delimited files are opened up to 1,000,000."
Error tooManyLinesError(const QString& path);

// DOCX documents are opened up to this many body paragraphs (one row each), counted while the
// document part is read: a few kilobytes of compressed empty paragraphs would otherwise become
// millions of rows.
constexpr qsizetype kParagraphCap = 1000000;

// A TooManyLines error for a DOCX document: "'<path>' has more than 1,000,000 paragraphs; DOCX
// files are opened up to 1,000,000."
Error tooManyParagraphsError(const QString& path);

// An Unexpected error: the reader of the file at `path` failed with `what` (an exception's text):
// "<what>: '<path>'".
Error readerFailure(const QString& path, const QString& what);

// Whether the text holds more than `cap` lines as a reader splits it, counted without building a
// line: a line ends at every character isLineEnd accepts, CR LF being one end, and text after the
// last end is one more line (so a final line end adds none, and an empty line is a line).
bool overLineCap(QStringView text, bool (*isLineEnd)(char16_t c), qsizetype cap = kLineCap);

// The whole file, or FileMissing / FileUnreadable with the reason. Only regular files are read (a
// folder, FIFO or device, also behind a link, is FileUnreadable), and a file above maxBytes is
// FileUnreadable with a message naming the cap for `kind` ("Text files").
Result<QByteArray> readInputFile(const QString& path, qint64 maxBytes, const QString& kind);

// The whole file (read as readInputFile does, up to kTextFileSizeLimit) as strictly decoded UTF-8
// with a leading byte order mark dropped; bytes that are not UTF-8 give a Content error naming
// the first bad byte.
Result<QString> readUtf8File(const QString& path);

}  // namespace tess::importers
