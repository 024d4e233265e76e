#include "viewers/core/pdf_conversion.h"

#include "importers/core/pdf_reader.h"
#include "platform/atomic_file.h"
#include "platform/docx_package_writer.h"

#include <algorithm>
#include <cmath>

namespace tess::viewers {

Result<QStringList> convertPdfText(const QString& pdf_path) {
    // The import's reader opens the document once and takes every page's text in one pass;
    // its NoText error is no failure here, so the page texts are taken before that check.
    auto pages = importers::extractPdfPageTexts(pdf_path);
    if (!pages) return pages.error();
    return importers::segmentsFromPageTexts(*pages);
}

QByteArray pdfTextTxtBytes(const QStringList& entries) {
    // The program's text exports end lines the way its Windows users' editors expect.
    QString text;
    for (const QString& entry : entries) {
        text += entry;
        text += QLatin1String("\r\n");
    }
    return text.toUtf8();
}

Status savePdfTextAsTxt(const QString& path, const QStringList& entries) {
    return writeFileAtomically(path, pdfTextTxtBytes(entries));
}

Status savePdfTextAsDocx(const QString& path, const QStringList& entries) {
    QList<docx::Paragraph> paragraphs;
    paragraphs.reserve(entries.size());
    for (const QString& entry : entries) {
        docx::Paragraph paragraph;
        if (!entry.isEmpty()) paragraph.runs.append(docx::Run{entry, std::nullopt});
        paragraphs.append(paragraph);
    }
    return docx::savePackage(path, paragraphs, docx::CoreProperties{});
}

double steppedZoom(double current, double delta) {
    if (!std::isfinite(current)) current = 1.0;
    const double next = current + delta;
    if (!std::isfinite(next)) return 1.0;
    return std::clamp(next, kMinZoom, kMaxZoom);
}

}  // namespace tess::viewers
