#include "export/core/pdf_writer.h"

#include "export/core/document_text.h"
#include "platform/xml_writer.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTextLayout>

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

// Device units per inch while laying out: ten to the point, so that the font size in pixels is
// whole (Qt rounds it) and the text keeps its exact width.
constexpr int kResolution = 720;

// Line feeds (and CR LF, and a lone CR) become line separators, which the layout breaks at;
// other control characters have nothing to print and are left out.
QString printableText(const QString& text) {
    QString out;
    out.reserve(text.size());
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c == u'\r') {
            if (i + 1 < n && text[i + 1] == u'\n') ++i;
            out += QChar::LineSeparator;
        } else if (c == u'\n') {
            out += QChar::LineSeparator;
        } else if (c == u'\t' || c.category() != QChar::Other_Control) {
            out += c;
        }
    }
    return out;
}

QString quoted(const QString& text) {
    constexpr qsizetype kShown = 40;
    QString shown = text.left(kShown);
    shown.replace(QChar::LineSeparator, QLatin1Char(' '));
    if (text.size() > kShown) shown += QStringLiteral("...");
    return shown;
}

bool hasMissingGlyph(const QList<QGlyphRun>& runs) {
    for (const QGlyphRun& run : runs)
        if (run.glyphIndexes().contains(0)) return true;
    return false;
}

// The first character of the line that came out as the missing-glyph box.
std::optional<char32_t> missingCharacter(const QTextLayout& layout, const QTextLine& line) {
    if (!hasMissingGlyph(line.glyphRuns())) return std::nullopt;
    const QString& text = layout.text();
    const int end = line.textStart() + line.textLength();
    for (int i = line.textStart(); i < end; ++i) {
        int length = 1;
        char32_t c = text[i].unicode();
        if (text[i].isHighSurrogate() && i + 1 < end && text[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text[i], text[i + 1]);
            length = 2;
        }
        if (hasMissingGlyph(layout.glyphRuns(i, length))) return c;
        i += length - 1;
    }
    return std::nullopt;
}

QFont bodyFont() {
    QFont font;
    // Liberation Sans has Helvetica's metrics; DejaVu Sans covers many more scripts. Both come
    // with the application's dependencies; the platform's own fallback follows them.
    font.setFamilies({QStringLiteral("Liberation Sans"), QStringLiteral("Helvetica"), QStringLiteral("Arial"),
                      QStringLiteral("DejaVu Sans")});
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(PDF_FONT_SIZE);
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setKerning(false);
    return font;
}

std::string utf8(const QString& s) {
    const QByteArray b = s.toUtf8();
    return std::string(b.constData(), size_t(b.size()));
}

}  // namespace

QString pdfPromptAnswer(bool accepted, const QString& typed) { return accepted ? typed : QString(); }

QString cleanPdfText(const QString& target) { return unwrapTermMarks(removeFormattingTags(target)); }

Result<QByteArray> layoutPdfPages(const QStringList& cleanedTexts) {
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return Error{QStringLiteral("PDF pages cannot be laid out without the graphical application.")};
    for (const QString& t : cleanedTexts)
        if (auto s = toUtf8Strict(t); !s) return s.error();

    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setResolution(kResolution);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0),
                                     QPageLayout::Point));
    QPainter painter;
    if (!painter.begin(&writer)) return Error{QStringLiteral("The PDF pages could not be started.")};

    const double unit = kResolution / 72.0;
    const double areaHeight = PDF_PAGE_HEIGHT - PDF_MARGIN_TOP - PDF_MARGIN_BOTTOM;
    const double areaWidth = PDF_PAGE_WIDTH - PDF_MARGIN_LEFT - PDF_MARGIN_RIGHT;
    const QFont font = bodyFont();
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setTabStopDistance(36 * unit);

    double used = 0;  // points of the current page's text area filled so far
    for (const QString& cleaned : cleanedTexts) {
        const QString text = printableText(cleaned);
        if (!text.isEmpty()) {
            QTextLayout layout(text, font, &writer);
            layout.setTextOption(option);
            layout.setCacheEnabled(true);
            layout.beginLayout();
            for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine())
                line.setLineWidth(areaWidth * unit);
            layout.endLayout();
            for (int i = 0; i < layout.lineCount(); ++i) {
                QTextLine line = layout.lineAt(i);
                if (const auto bad = missingCharacter(layout, line)) {
                    painter.end();
                    return Error{QStringLiteral("The text \"%1\" holds the character %2, which none of the installed "
                                                "fonts can print.")
                                     .arg(quoted(text), xml::codePointName(*bad))};
                }
                if (used + PDF_LEADING > areaHeight) {
                    if (!writer.newPage()) {
                        painter.end();
                        return Error{QStringLiteral("A new PDF page could not be started.")};
                    }
                    used = 0;
                }
                // The first baseline sits one font size below the top of the paragraph, every
                // further one a leading lower.
                const double baseline = PDF_MARGIN_TOP + used + PDF_FONT_SIZE;
                line.setPosition(QPointF(PDF_MARGIN_LEFT * unit, baseline * unit - line.ascent()));
                line.draw(&painter, QPointF(0, 0));
                used += PDF_LEADING;
            }
        }
        // A gap that does not fit ends the page and is not carried over to the next one.
        used = used + PDF_PARAGRAPH_GAP > areaHeight ? areaHeight : used + PDF_PARAGRAPH_GAP;
    }
    if (!painter.end()) return Error{QStringLiteral("The PDF pages could not be finished.")};
    buffer.close();
    return bytes;
}

Result<QByteArray> finishPdf(const QByteArray& laidOut, const PdfInfo& info) {
    for (const QString* s : {&info.title, &info.author, &info.subject})
        if (auto r = toUtf8Strict(*s); !r) return r.error();
    try {
        QPDF source;
        source.setSuppressWarnings(true);
        source.processMemoryFile("layout", laidOut.constData(), size_t(laidOut.size()));
        QPDF target;
        target.setSuppressWarnings(true);
        target.emptyPDF();
        QPDFPageDocumentHelper targetPages(target);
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
        writer.setOutputMemory();
        writer.setMinimumPDFVersion(source.getPDFVersion());
        writer.write();
        const std::shared_ptr<Buffer> out = writer.getBufferSharedPointer();
        return QByteArray(reinterpret_cast<const char*>(out->getBuffer()), qsizetype(out->getSize()));
    } catch (const std::exception& e) {
        return Error{QString::fromUtf8(e.what())};
    }
}

Result<QByteArray> pdfBytes(const QList<ExportRow>& rows, const PdfInfo& info) {
    QStringList cleaned;
    cleaned.reserve(rows.size());
    for (const ExportRow& r : rows) cleaned.append(cleanPdfText(r.target));
    auto laidOut = layoutPdfPages(cleaned);
    if (!laidOut) return laidOut.error();
    return finishPdf(*laidOut, info);
}

Status savePdf(const QString& fileName, const QList<ExportRow>& rows, const PdfInfo& info) {
    return saveExportFile(fileName, QStringLiteral("PDF file saved: "), [&] { return pdfBytes(rows, info); });
}

}  // namespace tess::exporter
