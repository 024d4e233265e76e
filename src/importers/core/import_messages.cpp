/*
 * Turns a failed import into the text for the user and tells whether the reader has already logged
 * it. A format is first mapped to a Reader by readerFor; failureText and failureLoggedByReader
 * then decide from that Reader and the ImportErrorKind held in the error's code. No state is kept,
 * so the two can be called in either order.
 */
#include "importers/core/import_messages.h"

#include "importers/core/import_dispatch.h"
#include "importers/core/import_error.h"

namespace tess::importers {

Reader readerFor(SourceFormat format) {
    switch (format) {
    case SourceFormat::Txt: return Reader::Txt;
    case SourceFormat::Docx: return Reader::Docx;
    case SourceFormat::Pdf: return Reader::Pdf;
    }
    // Reached only by a value outside the enum; with no default case, compilers can warn when a
    // new format is left out.
    return Reader::Txt;
}

Reader readerFor(BilingualFormat format) {
    switch (format) {
    case BilingualFormat::TabDelimited: return Reader::TabDelimited;
    case BilingualFormat::Csv: return Reader::Csv;
    case BilingualFormat::Tbx: return Reader::Tbx;
    case BilingualFormat::Tmx: return Reader::Tmx;
    case BilingualFormat::Xliff: return Reader::Xliff;
    }
    return Reader::Tmx;
}

QString unsupportedExtensionText(const QString& path) {
    return QStringLiteral("Unsupported file extension: ") + fileExtension(path);
}

namespace {

QString processingText(const QString& message) {
    return QStringLiteral("Error processing the file: ") + message +
           QStringLiteral(". The file might be corrupted or in an unsupported format.");
}

}  // namespace

QString failureText(Reader reader, const Error& error) {
    const ImportErrorKind kind = importErrorKind(error);
    // Order matters here: this message is already a whole sentence, and the PDF test comes before
    // the Content test so that a password-protected PDF's Content error keeps the PDF wording.
    if (kind == ImportErrorKind::TooManyLines) return error.message;
    if (reader == Reader::Pdf) return QStringLiteral("An error occurred while converting the file: ") + error.message;
    if (kind == ImportErrorKind::Content || kind == ImportErrorKind::BrokenPackage) return processingText(error.message);
    switch (reader) {
    case Reader::Txt:
    case Reader::Docx: return processingText(error.message);
    // Already answered above; the case stays so that the switch names every Reader.
    case Reader::Pdf: break;
    case Reader::TabDelimited: return QStringLiteral("Failed to read Tab-Delimited Text file: ") + error.message;
    case Reader::Csv: return QStringLiteral("Failed to read CSV file: ") + error.message;
    case Reader::Tmx: return QStringLiteral("Failed to read TMX file: ") + error.message;
    case Reader::Xliff: return QStringLiteral("Failed to read XLIFF file: ") + error.message;
    case Reader::Tbx:
        if (kind == ImportErrorKind::FileMissing || kind == ImportErrorKind::FileUnreadable)
            return QStringLiteral("An unexpected error occurred: ") + error.message;
        return QStringLiteral("Failed to read TBX file: ") + error.message;
    }
    return error.message;
}

bool failureLoggedByReader(Reader reader, const Error& error) {
    const ImportErrorKind kind = importErrorKind(error);
    if (kind == ImportErrorKind::Unexpected) return false;  // the reader never got to say it
    switch (reader) {
    case Reader::Txt:
    case Reader::Docx:
    case Reader::Pdf: return false;
    case Reader::TabDelimited:
    // Other failures give false: a Content error from a CSV file, say, is left for the opener to
    // log.
    case Reader::Csv: return kind == ImportErrorKind::FileMissing || kind == ImportErrorKind::FileUnreadable;
    case Reader::Tmx:
    case Reader::Xliff:
    case Reader::Tbx: return true;
    }
    return false;
}

}  // namespace tess::importers
