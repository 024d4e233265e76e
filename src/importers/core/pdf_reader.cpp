#include "importers/core/pdf_reader.h"

#include "importers/core/import_error.h"
#include "platform/pytext.h"

#include <poppler/cpp/poppler-document.h>
#include <poppler/cpp/poppler-global.h>
#include <poppler/cpp/poppler-page.h>

#include <memory>
#include <mutex>

namespace tess::importers {

namespace {

void ignorePopplerMessage(const std::string&, void*) {}

// The library reports damaged objects on standard error; the reader reports failures itself.
void quietPoppler() {
    static std::once_flag once;
    std::call_once(once, [] { poppler::set_debug_error_function(ignorePopplerMessage, nullptr); });
}

QString fromUstring(const poppler::ustring& text) {
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(text.data()), qsizetype(text.size()));
}

char32_t firstCodePoint(QStringView s) {
    if (s.isEmpty()) return 0;
    if (s.size() > 1 && s[0].isHighSurrogate() && s[1].isLowSurrogate())
        return QChar::surrogateToUcs4(s[0], s[1]);
    return s[0].unicode();
}

bool endsSentence(const QString& paragraph) {
    if (paragraph.isEmpty()) return false;
    const QChar last = paragraph.back();
    return last == u'.' || last == u'!' || last == u'?';
}

}  // namespace

bool isUppercaseLetter(char32_t c) {
    if (QChar::category(c) == QChar::Letter_Uppercase) return true;
    // Other_Uppercase: symbols that count as capitals without being letters.
    return (c >= 0x2160 && c <= 0x216F) || (c >= 0x24B6 && c <= 0x24CF) || (c >= 0x1F130 && c <= 0x1F149) ||
           (c >= 0x1F150 && c <= 0x1F169) || (c >= 0x1F170 && c <= 0x1F189);
}

QStringList splitPdfLines(QStringView pageText) {
    QStringList lines;
    for (QStringView line : pageText.split(u'\n')) lines.append(line.toString());
    return lines;
}

QStringList rebuildParagraphs(const QStringList& lines) {
    QStringList paragraphs;
    QString paragraph;
    const auto flush = [&] {
        paragraphs.append(py::strip(paragraph));
        paragraph.clear();
    };
    for (const QString& line : lines) {
        if (py::isBlank(line)) {
            if (!paragraph.isEmpty()) flush();
        } else if (!paragraph.isEmpty() && !endsSentence(paragraph) && !isUppercaseLetter(firstCodePoint(line))) {
            paragraph += u' ' + py::strip(line);
        } else {
            if (!paragraph.isEmpty()) flush();
            paragraph = py::strip(line);
        }
    }
    if (!paragraph.isEmpty()) flush();
    return paragraphs;
}

QStringList segmentsFromPageTexts(const QStringList& pageTexts) {
    QStringList segments;
    for (const QString& page : pageTexts)
        for (const QString& paragraph : rebuildParagraphs(splitPdfLines(page))) {
            segments.append(paragraph);
            segments.append(QString());
        }
    return segments;
}

QString normalisePageText(QString text) {
    if (text.endsWith(u'\f')) text.chop(1);
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QChar(0xFFFE), QLatin1String("-\n"));
    return text;
}

// The text is taken with poppler rather than Qt Pdf: Qt Pdf builds a new text page for every
// page it is asked about and releases it at once, and the allocator of its PDF engine then hands
// the pages back to the system (about 1,700 madvise calls and the page faults after them for a
// 12,000-character page), which made a 221-page document take half a minute. Poppler reads the
// same document in about the time of pdftotext. Qt Pdf still shows documents.
Result<QStringList> extractPdfPageTexts(const QString& pdf_path) {
    const auto bytes = readInputFile(pdf_path, kPdfFileSizeLimit, QStringLiteral("PDF files"));
    if (!bytes) return bytes.error();
    quietPoppler();
    // The document reads from the bytes, which outlive it.
    const std::unique_ptr<poppler::document> document(
        poppler::document::load_from_raw_data(bytes->constData(), int(bytes->size())));
    if (!document)
        return importError(ImportErrorKind::Content, QStringLiteral("The file is not a PDF document or is damaged"));
    if (document->is_locked())
        return importError(ImportErrorKind::Content, QStringLiteral("The document is protected by a password"));
    QStringList pages;
    const int count = document->pages();
    pages.reserve(count);
    for (int index = 0; index < count; ++index) {
        const std::unique_ptr<poppler::page> page(document->create_page(index));
        if (!page) return importError(ImportErrorKind::Content, QStringLiteral("Page %1 could not be read").arg(index + 1));
        // Raw order: the text in the order the document draws it, as pdftotext -raw gives it.
        pages.append(normalisePageText(fromUstring(page->text(poppler::rectf(), poppler::page::raw_order_layout))));
    }
    return pages;
}

Result<QStringList> convertPdfToTable(const QString& pdf_path) {
    auto pages = extractPdfPageTexts(pdf_path);
    if (!pages) return pages.error();
    QStringList segments = segmentsFromPageTexts(*pages);
    if (segments.isEmpty())
        return importError(ImportErrorKind::NoText,
                           QStringLiteral("The document contains no extractable text (it may be scanned images)"));
    return segments;
}

}  // namespace tess::importers
