#pragma once
// The target column as a PDF document: one paragraph of flowed text per segment, each followed by
// a fixed gap, on US Letter pages. The pages are laid out in memory with Qt first; a second stage
// copies them into a new document that carries exactly the wanted information entries, and only
// then is the destination replaced.
//
// Laying out needs the graphical application object (fonts); without one the export fails.

#include "export/core/export_text.h"

#include <QStringList>

namespace tess::exporter {

// Geometry in points (1/72 inch).
inline constexpr double PDF_PAGE_WIDTH = 612;
inline constexpr double PDF_PAGE_HEIGHT = 792;
inline constexpr double PDF_MARGIN_LEFT = 36;
inline constexpr double PDF_MARGIN_RIGHT = 36;
inline constexpr double PDF_MARGIN_TOP = 72;
inline constexpr double PDF_MARGIN_BOTTOM = 72;
inline constexpr double PDF_FONT_SIZE = 10;
inline constexpr double PDF_LEADING = 15;      // from one baseline to the next
inline constexpr double PDF_PARAGRAPH_GAP = 10;  // the spacer after every paragraph

inline const QString PDF_CREATOR = QStringLiteral("Tessaroven");
inline const QString PDF_PRODUCER = QStringLiteral("qpdf");

struct PdfInfo {
    QString title;
    QString author;
    QString subject;
};

// What one of the three prompts yields: the text exactly as typed when confirmed, the empty text
// when cancelled or closed.
QString pdfPromptAnswer(bool accepted, const QString& typed);

// Formatting tags removed first, then term marks unwrapped; the text is printed literally.
QString cleanPdfText(const QString& target);

// Stage one: the cleaned texts laid out on pages. Latin text is set in a face with Helvetica's
// metrics (Liberation Sans); characters it lacks come from DejaVu Sans or another installed
// face. A character that no installed face can draw fails the layout, naming it, rather than
// printing as an empty box.
Result<QByteArray> layoutPdfPages(const QStringList& cleanedTexts);

// Stage two: a new document holding every page of `laidOut` in order, with an information
// dictionary of exactly /Title, /Author, /Subject, /Creator and /Producer.
Result<QByteArray> finishPdf(const QByteArray& laidOut, const PdfInfo& info);

// Both stages over the rows' targets as they stand in the table.
Result<QByteArray> pdfBytes(const QList<ExportRow>& rows, const PdfInfo& info);

// pdfBytes, then the file at `fileName` replaced whole (a failure leaves it as it was), then
// "PDF file saved: <path>" logged. An empty path writes nothing, as for every export.
Status savePdf(const QString& fileName, const QList<ExportRow>& rows, const PdfInfo& info);

}  // namespace tess::exporter
