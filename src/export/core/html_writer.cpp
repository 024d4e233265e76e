#include "export/core/html_writer.h"

#include "app/core/logger.h"
#include "export/core/document_text.h"
#include "platform/atomic_file.h"
#include "platform/pytext.h"

namespace tess::exporter {

namespace {

bool isCased(char32_t c) {
    switch (QChar::category(c)) {
    case QChar::Letter_Uppercase:
    case QChar::Letter_Lowercase:
    case QChar::Letter_Titlecase:
        return true;
    default:
        // Circled letters, Roman numerals and the like have case without being letters.
        return QChar::toUpper(c) != c || QChar::toLower(c) != c;
    }
}

bool hasCasedCharacter(const QString& text) {
    for (char32_t c : text.toUcs4())
        if (isCased(c)) return true;
    return false;
}

QString escapeHtml(QString text) {
    text.replace(QLatin1Char('&'), QLatin1String("&amp;"));
    text.replace(QLatin1Char('<'), QLatin1String("&lt;"));
    text.replace(QLatin1Char('>'), QLatin1String("&gt;"));
    return text;
}

}  // namespace

QString cleanHtmlText(const QString& target) { return removeFormattingTags(unwrapTermMarks(target)); }

HtmlBlock htmlBlockOf(const QString& cleaned) {
    if (py::isBlank(cleaned)) return HtmlBlock::Empty;
    if (cleaned == cleaned.toUpper() && hasCasedCharacter(cleaned)) return HtmlBlock::Heading;
    return HtmlBlock::Paragraph;
}

Result<QByteArray> htmlBytes(const QStringList& targets) {
    QString page = QStringLiteral(
        "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0//EN\" \"http://www.w3.org/TR/REC-html40/strict.dtd\">\n"
        "<html><head><meta charset=\"utf-8\"><title>Title</title></head><body>\n");
    for (const QString& target : targets) {
        const QString cleaned = cleanHtmlText(target);
        switch (htmlBlockOf(cleaned)) {
        case HtmlBlock::Empty:
            page += QLatin1String("<p></p>");
            break;
        case HtmlBlock::Heading:
            page += QLatin1String("<h1>") + escapeHtml(cleaned) + QLatin1String("</h1>");
            break;
        case HtmlBlock::Paragraph:
            page += QLatin1String("<p>") + escapeHtml(cleaned) + QLatin1String("</p>");
            break;
        }
        page += QLatin1Char('\n');
    }
    page += QLatin1String("</body></html>");
    page.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return utf8OrError(page);
}

Status saveHtml(const QString& fileName, const QStringList& targets) {
    if (fileName.isEmpty()) return {};
    auto bytes = htmlBytes(targets);
    if (!bytes) return bytes.error();
    if (auto s = writeFileAtomically(fileName, *bytes); !s) return s;
    logger().info(QStringLiteral("HTML file saved: ") + fileName);
    return {};
}

}  // namespace tess::exporter
