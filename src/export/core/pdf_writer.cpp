/*
 * Turns the target texts of the rows into PDF bytes and saves them. pdfDocument cleans the texts,
 * has layoutPdfPages set them on pages and passes the result to finishPdf, which copies the pages
 * into a fresh document with its own information entries. The list of characters no font can draw
 * comes out of the layout and travels beside the bytes up to savePdf, which returns it in the form
 * unprintableNote takes. Failures come back as Error values; finishPdf converts the exceptions
 * thrown by qpdf.
 */
#include "export/core/pdf_writer.h"

#include "export/core/document_text.h"
#include "platform/xml_writer.h"

// Only the shared-pointer interfaces of qpdf are used here.
#define POINTERHOLDER_TRANSITION 4
#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <exception>
#include <memory>

namespace tess::exporter {

namespace {

std::string utf8(const QString& s) {
    const QByteArray b = s.toUtf8();
    return std::string(b.constData(), size_t(b.size()));
}

}  // namespace

QString pdfPromptAnswer(bool accepted, const QString& typed) { return accepted ? typed : QString(); }

QString cleanPdfText(const QString& target) { return unwrapTermMarks(removeFormattingTags(target)); }

Result<QByteArray> finishPdf(const QByteArray& laidOut, const PdfInfo& info) {
    // An entry that cannot be encoded ends the call here, before qpdf parses anything, because
    // utf8() has no way to report one.
    for (const QString* s : {&info.title, &info.author, &info.subject})
        if (auto r = toUtf8Strict(*s); !r) return r.error();
    try {
        QPDF source;
        source.setSuppressWarnings(true);
        // qpdf reads from this memory without copying it, so laidOut must stay alive and unchanged
        // until the writer is done.
        source.processMemoryFile("layout", laidOut.constData(), size_t(laidOut.size()));
        QPDF target;
        target.setSuppressWarnings(true);
        target.emptyPDF();
        QPDFPageDocumentHelper targetPages(target);
        // The false makes addPage append, which keeps the page order. Only pages are carried over,
        // so the information dictionary of the layout stays behind.
        for (QPDFPageObjectHelper& page : QPDFPageDocumentHelper(source).getAllPages())
            targetPages.addPage(page, false);

        QPDFObjectHandle dictionary = QPDFObjectHandle::newDictionary();
        dictionary.replaceKey("/Title", QPDFObjectHandle::newUnicodeString(utf8(info.title)));
        dictionary.replaceKey("/Author", QPDFObjectHandle::newUnicodeString(utf8(info.author)));
        dictionary.replaceKey("/Subject", QPDFObjectHandle::newUnicodeString(utf8(info.subject)));
        dictionary.replaceKey("/Creator", QPDFObjectHandle::newUnicodeString(utf8(PDF_CREATOR)));
        dictionary.replaceKey("/Producer", QPDFObjectHandle::newUnicodeString(utf8(PDF_PRODUCER)));
        target.getTrailer().replaceKey("/Info", target.makeIndirectObject(dictionary));

        // The source must live until the copied pages' streams are written.
        QPDFWriter writer(target);
        // Memory output has to be chosen before write(), and the buffer can be fetched only after
        // it.
        writer.setOutputMemory();
        // The copied pages may rely on features of the version the layout declares, so the result
        // must not declare a lower one.
        writer.setMinimumPDFVersion(source.getPDFVersion());
        writer.write();
        const std::shared_ptr<Buffer> out = writer.getBufferSharedPointer();
        // This copies the bytes, since the buffer is released when the block ends.
        return QByteArray(reinterpret_cast<const char*>(out->getBuffer()), qsizetype(out->getSize()));
    } catch (const std::exception& e) {
        return Error{QString::fromUtf8(e.what())};
    }
}

Result<PdfLayout> pdfDocument(const QList<ExportRow>& rows, const PdfInfo& info) {
    QStringList cleaned;
    cleaned.reserve(rows.size());
    for (const ExportRow& r : rows) cleaned.append(cleanPdfText(r.target));
    auto laidOut = layoutPdfPages(cleaned);
    if (!laidOut) return laidOut.error();
    auto finished = finishPdf(laidOut->bytes, info);
    if (!finished) return finished.error();
    return PdfLayout{std::move(finished).value(), laidOut->unprintable};
}

Result<QByteArray> pdfBytes(const QList<ExportRow>& rows, const PdfInfo& info) {
    auto document = pdfDocument(rows, info);
    if (!document) return document.error();
    return std::move(document->bytes);
}

Result<QList<char32_t>> savePdf(const QString& fileName, const QList<ExportRow>& rows, const PdfInfo& info) {
    QList<char32_t> unprintable;
    // The callback can return only the bytes, so the character list leaves through the captured
    // variable, which is read after the save has succeeded.
    const Status saved = saveExportFile(fileName, QStringLiteral("PDF file saved: "), [&]() -> Result<QByteArray> {
        auto document = pdfDocument(rows, info);
        if (!document) return document.error();
        unprintable = document->unprintable;
        return std::move(document->bytes);
    });
    if (!saved) return saved.error();
    return unprintable;
}

QString unprintableNote(const QList<char32_t>& unprintable) {
    if (unprintable.isEmpty()) return {};
    constexpr qsizetype kNamed = 20;
    QStringList names;
    for (qsizetype i = 0; i < unprintable.size() && i < kNamed; ++i) names << xml::codePointName(unprintable[i]);
    // With 23 characters the loop names the first 20 and this adds "and 3 more"; with exactly 20
    // nothing is added.
    if (unprintable.size() > kNamed) names << QStringLiteral("and %1 more").arg(unprintable.size() - kNamed);
    return QStringLiteral("\n\nNo installed font can print these characters; they show as boxes: ") +
           names.join(QStringLiteral(", ")) + QLatin1Char('.');
}

}  // namespace tess::exporter
