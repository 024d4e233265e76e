#include "importers/core/pdf_reader.h"

#include "importers/core/import_error.h"
#include "platform/pytext.h"

#include <QFileInfo>
#include <QPdfDocument>
#include <QPdfSelection>

namespace tess::importers {

namespace {

QString pdfErrorText(QPdfDocument::Error error) {
    switch (error) {
    case QPdfDocument::Error::FileNotFound: return QStringLiteral("File not found");
    case QPdfDocument::Error::InvalidFileFormat: return QStringLiteral("The file is not a PDF document or is damaged");
    case QPdfDocument::Error::IncorrectPassword: return QStringLiteral("The document is protected by a password");
    case QPdfDocument::Error::UnsupportedSecurityScheme:
        return QStringLiteral("The document uses an unsupported security scheme");
    case QPdfDocument::Error::DataNotYetAvailable: return QStringLiteral("The document data is not available");
    default: return QStringLiteral("The document could not be read");
    }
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

Result<QStringList> extractPdfPageTexts(const QString& pdf_path) {
    const QFileInfo info(pdf_path);
    if (!info.exists())
        return importError(ImportErrorKind::FileMissing, QStringLiteral("No such file or directory: '%1'").arg(pdf_path));
    if (info.isDir())
        return importError(ImportErrorKind::FileUnreadable, QStringLiteral("Is a directory: '%1'").arg(pdf_path));
    QPdfDocument document;
    const QPdfDocument::Error error = document.load(pdf_path);
    if (error != QPdfDocument::Error::None) {
        const auto kind = error == QPdfDocument::Error::FileNotFound ? ImportErrorKind::FileMissing : ImportErrorKind::Content;
        return importError(kind, pdfErrorText(error));
    }
    QStringList pages;
    for (int page = 0; page < document.pageCount(); ++page) {
        // The library ends lines with CR LF; the rule wants them separated by LF alone.
        QString text = document.getAllText(page).text();
        text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        pages.append(text);
    }
    document.close();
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
