#pragma once
// The PDF reader page's text export: the text of every page of a PDF, rebuilt into paragraphs by
// the PDF import's rule, written as plain text or as a Word document, and the page's zoom steps.
//
// Conversion result: for each page in order, each paragraph followed by one empty entry, e.g.
//   "Title", "", "This is a line that continues.", "", ...
// TXT layout (UTF-8, no byte order mark), one entry a line, every line ended by CR LF:
//   Title\r\n\r\nThis is a line that continues.\r\n\r\n
// DOCX: one body paragraph per entry (an empty entry an empty paragraph), no formatting, no
// document properties.

#include "platform/result.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace tess::viewers {

// The conversion result of the file at `pdf_path`, read anew. A PDF whose pages give no text is
// an empty list, not a failure; a missing, unreadable, damaged or password-protected file is an
// error whose message says why.
Result<QStringList> convertPdfText(const QString& pdf_path);

QByteArray pdfTextTxtBytes(const QStringList& entries);

// Each replaces the file at `path` whole, or leaves it as it was and says why.
Status savePdfTextAsTxt(const QString& path, const QStringList& entries);
Status savePdfTextAsDocx(const QString& path, const QStringList& entries);

// Zoom: each step adds or takes kZoomStep from the view's factor. Below kMinZoom a page shrinks to
// a few pixels (and at zero or less the view has nothing to draw); above kMaxZoom one page needs
// an image of hundreds of megabytes. A step past either bound stops at the bound.
constexpr double kZoomStep = 0.1;
constexpr double kMinZoom = 0.1;
constexpr double kMaxZoom = 5.0;

// The factor after one step of `delta` from `current`, within [kMinZoom, kMaxZoom]. A factor that
// is not a finite number starts again from 1.0.
double steppedZoom(double current, double delta);

}  // namespace tess::viewers
