/*
 * Turns each row's target into one block of an HTML page. The text is cleaned, classified as
 * empty, heading or paragraph, and only then escaped; the assembled page goes through line-end
 * conversion and strict encoding as a whole before saveExportFile writes it.
 */
#include "export/core/html_writer.h"

#include "export/core/document_text.h"
#include "platform/pytext.h"

namespace tess::exporter {

namespace {

bool hasCasedCharacter(const QString& text) {
    // Walks code points rather than UTF-16 units, so a letter outside the BMP is tested whole.
    for (char32_t c : text.toUcs4())
        if (py::isCased(c)) return true;
    return false;
}

// Every line feed, and every CR LF as one, becomes CR LF; a lone carriage return stays.
QString withCrLf(const QString& text) {
    QString out;
    out.reserve(text.size() + text.size() / 16);
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c == u'\r' && i + 1 < n && text[i + 1] == u'\n') {
            out += QLatin1String("\r\n");
            ++i;
        } else if (c == u'\n') {
            out += QLatin1String("\r\n");
        } else {
            out += c;
        }
    }
    return out;
}

QString escapeHtml(QString text) {
    // The ampersand must go first; if it came last, "<" would become "&lt;" and then "&amp;lt;".
    text.replace(QLatin1Char('&'), QLatin1String("&amp;"));
    text.replace(QLatin1Char('<'), QLatin1String("&lt;"));
    text.replace(QLatin1Char('>'), QLatin1String("&gt;"));
    return text;
}

}  // namespace

QString cleanHtmlText(const QString& target) { return removeFormattingTags(unwrapTermMarks(target)); }

HtmlBlock htmlBlockOf(const QString& cleaned) {
    if (py::isBlank(cleaned)) return HtmlBlock::Empty;
    // toUpper can change the length: "STRAßE" becomes "STRASSE", so the two differ and the text
    // stays a paragraph.
    if (cleaned == cleaned.toUpper() && hasCasedCharacter(cleaned)) return HtmlBlock::Heading;
    return HtmlBlock::Paragraph;
}

Result<QByteArray> htmlBytes(const QList<ExportRow>& rows) {
    QString page = QStringLiteral(
        "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0//EN\" \"http://www.w3.org/TR/REC-html40/strict.dtd\">\n"
        "<html><head><meta charset=\"utf-8\"><title>Title</title></head><body>\n");
    for (const ExportRow& row : rows) {
        const QString cleaned = cleanHtmlText(row.target);
        // Classified before escaping: the lower-case letters of "&amp;" would keep "A & B" from
        // being a heading.
        switch (htmlBlockOf(cleaned)) {
        case HtmlBlock::Empty:
            // The white space of a blank target is dropped here, but its row still gets a line.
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
    return toUtf8Strict(withCrLf(page));
}

Status saveHtml(const QString& fileName, const QList<ExportRow>& rows) {
    return saveExportFile(fileName, QStringLiteral("HTML file saved: "), [&] { return htmlBytes(rows); });
}

}  // namespace tess::exporter
