#pragma once
// PDF source documents: the text lines of each page, rebuilt into paragraphs.

#include "platform/result.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace tess::importers {

// The text of every page, in page order, with the page's lines separated by "\n".
// A missing file gives FileMissing; a folder, FIFO or device, or a file above kPdfFileSizeLimit
// FileUnreadable; anything the PDF library refuses (not a PDF, damaged, encrypted) a Content
// error with its reason.
Result<QStringList> extractPdfPageTexts(const QString& pdf_path);

// A page's extracted text in the form the paragraph rule expects: lines separated by "\n" alone,
// no page-end form feed, and the U+FFFE that Qt Pdf (pdfium) puts in place of a hyphen ending a
// line, with that line break dropped, turned back into "-" and the line break. U+FFFE is no
// character XML can carry, so left alone it would also break every exchange-file export.
QString normalisePageText(QString text);

// A page's text split at "\n" and only there; a carriage return stays part of its line.
QStringList splitPdfLines(QStringView pageText);

// True for a character with the Unicode Uppercase property (capital letters, and the few capital
// symbols such as circled or Roman-numeral capitals); title-case letters are not upper case.
bool isUppercaseLetter(char32_t c);

// The paragraph rebuilding rule for one page's lines, shared with the PDF reader page:
// - a blank line (nothing but white space) ends the paragraph being built;
// - a line continues the paragraph (joined with one blank, trimmed) when the paragraph does not
//   end with ".", "!" or "?" and the line's very first character is not upper case;
// - any other line starts a new paragraph.
// Returns the paragraphs, trimmed, in order.
QStringList rebuildParagraphs(const QStringList& lines);

// The segment list of a source import: for each page in order, each rebuilt paragraph followed by
// one empty text. A document that gives no text at all is a NoText error rather than an empty
// list, so that the opener can say why nothing was imported.
Result<QStringList> convertPdfToTable(const QString& pdf_path);

// The same rule over page texts already extracted.
QStringList segmentsFromPageTexts(const QStringList& pageTexts);

}  // namespace tess::importers
