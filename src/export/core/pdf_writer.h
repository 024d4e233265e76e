#pragma once
// The target column as a PDF document: one paragraph of flowed text per segment, each followed by
// a fixed gap, on US Letter pages. The pages are laid out in memory with Qt first; a second stage
// copies them into a new document that carries exactly the wanted information entries, and only
// then is the destination replaced.
//
// The text layer of the pages gives back the printed text, in every script, when a viewer copies
// or searches it.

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

struct PdfLayout {
    QByteArray bytes;
    // Characters that no installed face can draw, each once, in the order met: they print as the
    // missing-glyph box.
    QList<char32_t> unprintable;
};

// Stage one: the cleaned texts laid out on pages. Latin text is set in a face with Helvetica's
// metrics (Liberation Sans); characters it lacks come from DejaVu Sans or another installed
// outline face. Only text that is not Unicode (a lone surrogate half) fails the layout.
Result<PdfLayout> layoutPdfPages(const QStringList& cleanedTexts);

// Stage two: a new document holding every page of `laidOut` in order, with an information
// dictionary of exactly /Title, /Author, /Subject, /Creator and /Producer.
Result<QByteArray> finishPdf(const QByteArray& laidOut, const PdfInfo& info);

// Both stages over the rows' targets as they stand in the table: the finished document, with the
// characters that print as boxes.
Result<PdfLayout> pdfDocument(const QList<ExportRow>& rows, const PdfInfo& info);
Result<QByteArray> pdfBytes(const QList<ExportRow>& rows, const PdfInfo& info);

// pdfDocument, then the file at `fileName` replaced whole (a failure leaves it as it was), then
// "PDF file saved: <path>" logged. An empty path writes nothing, as for every export. The value
// is the list of characters printed as boxes.
Result<QList<char32_t>> savePdf(const QString& fileName, const QList<ExportRow>& rows, const PdfInfo& info);

// What the outcome box adds after a saved export: nothing when every character printed, else a
// paragraph naming the characters that show as boxes.
QString unprintableNote(const QList<char32_t>& unprintable);

}  // namespace tess::exporter
