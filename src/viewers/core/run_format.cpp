/*
 * Turns the XML of a w:rPr element into bold, italic and underline flags, and those flags into a
 * Qt character format. Reading is a single pass over the tokens that returns an error for input it
 * does not accept; the conversion cannot fail.
 */
#include "viewers/core/run_format.h"

#include "platform/docx_package_writer.h"
#include "platform/xml_guard.h"

#include <QFont>
#include <QXmlStreamReader>

namespace tess::viewers {

namespace {

// Any value not listed here counts as on: "single" switches an underline on, and "none" switches
// it off only where `noneIsOff` is set, so w:val="none" on w:b still means bold.
bool isOffValue(QStringView value, bool noneIsOff) {
    return value.compare(u"0") == 0 || value.compare(u"false", Qt::CaseInsensitive) == 0 ||
           value.compare(u"off", Qt::CaseInsensitive) == 0 ||
           (noneIsOff && value.compare(u"none", Qt::CaseInsensitive) == 0);
}

// On unless w:val switches it off; an element without w:val is on.
bool switchedOn(const QXmlStreamReader& reader, bool noneIsOff) {
    const QXmlStreamAttributes attributes = reader.attributes();
    if (!attributes.hasAttribute(docx::W_NS, QStringLiteral("val"))) return true;
    return !isOffValue(attributes.value(docx::W_NS, QStringLiteral("val")), noneIsOff);
}

Error malformed(const QXmlStreamReader& reader) {
    return makeError(QStringLiteral("Run properties are not well-formed: %1").arg(reader.errorString()));
}

}  // namespace

Result<RunFormat> readRunFormat(const QString& xml) {
    if (const auto refused = tess::xml::checkAttributeCounts(xml)) return makeError(refused->description);
    QXmlStreamReader reader(xml);
    RunFormat format;
    int depth = 0;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::DTD:
        case QXmlStreamReader::EntityReference:
            return makeError(QStringLiteral("Run properties may not carry a document type or entities"));
        case QXmlStreamReader::StartElement:
            ++depth;
            if (depth == 1 && (reader.namespaceUri() != docx::W_NS || reader.name() != u"rPr"))
                return makeError(QStringLiteral("Run properties must be a w:rPr element"));
            // Only direct children of the root count, so a w:b nested deeper, as in the old
            // properties inside a w:rPrChange, does not alter the result. When an element is
            // repeated, the last one wins.
            if (depth == 2 && reader.namespaceUri() == docx::W_NS) {
                const QStringView name = reader.name();
                if (name == u"b") format.bold = switchedOn(reader, false);
                else if (name == u"i") format.italic = switchedOn(reader, false);
                else if (name == u"u") format.underline = switchedOn(reader, true);
            }
            break;
        case QXmlStreamReader::EndElement:
            --depth;
            break;
        default:
            break;
        }
    }
    // A parse error also ends the loop, so flags gathered before it are discarded here rather than
    // returned as a partial format.
    if (reader.hasError()) return malformed(reader);
    return format;
}

// Sets only what is on: a flag that is off leaves its property absent, so merging the result into
// another format does not clear bold there.
QTextCharFormat charFormat(const RunFormat& format) {
    QTextCharFormat out;
    if (format.bold) out.setFontWeight(QFont::Bold);
    if (format.italic) out.setFontItalic(true);
    if (format.underline) out.setFontUnderline(true);
    return out;
}

}  // namespace tess::viewers
