#pragma once
// The texts the openers show when an import ends early, so that every failure a reader returns
// reaches the translator in the words of the reader that failed.

#include "importers/core/import_dispatch.h"
#include "platform/result.h"

#include <QString>

namespace tess::importers {

enum class Reader { Txt, Docx, Pdf, TabDelimited, Csv, Tmx, Xliff, Tbx };

// The reader that serves a format, and so whose words a failure of that format takes.
Reader readerFor(SourceFormat format);
Reader readerFor(BilingualFormat format);

// "Unsupported file extension: " and the extension as it stands in the name (nothing after the
// blank when the name has none).
QString unsupportedExtensionText(const QString& path);

// The text of the critical "Error" box for a failure returned by a reader:
// - content errors and damaged packages: "Error processing the file: <message>. The file might be
//   corrupted or in an unsupported format.", as are missing or unreadable TXT and DOCX files;
// - PDF: "An error occurred while converting the file: <message>", a PDF without text included;
// - the other readers prefix their own words: "Failed to read Tab-Delimited Text file: ",
//   "Failed to read CSV file: ", "Failed to read TMX file: ", "Failed to read XLIFF file: ",
//   "Failed to read TBX file: ", and for a TBX file that cannot be opened at all
//   "An unexpected error occurred: ".
// A file over the line cap is the exception: its message is the whole text, whatever the reader.
QString failureText(Reader reader, const Error& error);

// Whether the reader has already written the failure to the log itself (the exchange-format
// readers, and the tab-delimited and CSV readers for a file they could not read), so that the
// opener logs each failure once.
bool failureLoggedByReader(Reader reader, const Error& error);

// Shown once after a CSV read that dropped empty records.
inline const QString kCsvFormattingWarning = QStringLiteral(
    "There were some formatting issues detected in the CSV file. Blank lines or improperly formatted rows were removed.");

}  // namespace tess::importers
