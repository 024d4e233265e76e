#include "platform/xml_inline_text.h"

namespace tess::xml {

bool isNativeCodeElement(QStringView n) {
    return n == u"bpt" || n == u"ept" || n == u"ph" || n == u"it" || n == u"ut";
}

QString readInlineText(QXmlStreamReader& reader) {
    QString text;
    // Depth of native-code elements we are inside. A sub element inside one is a separate flow (the
    // text of an attribute of the code, such as a link title), not part of the sentence, so it stays
    // skipped with its code.
    int codeDepth = 0;
    QList<int> savedDepth;
    int depth = 0;
    while (!reader.atEnd()) {
        const auto token = reader.readNext();
        if (token == QXmlStreamReader::StartElement) {
            ++depth;
            const QStringView name = reader.name();
            savedDepth.append(codeDepth);
            if (isNativeCodeElement(name)) {
                ++codeDepth;
            } else if (name == u"cp" && codeDepth == 0) {
                bool ok = false;
                const uint cp = reader.attributes().value(QStringLiteral("hex")).toUInt(&ok, 16);
                if (ok && cp <= 0x10FFFF) {
                    const char32_t c = cp;
                    text += QString::fromUcs4(&c, 1);
                }
            }
        } else if (token == QXmlStreamReader::EndElement) {
            if (depth == 0) break;  // the element we started on
            --depth;
            codeDepth = savedDepth.takeLast();
        } else if (token == QXmlStreamReader::Characters || token == QXmlStreamReader::EntityReference) {
            if (codeDepth == 0) text += reader.text();
        }
    }
    return text;
}

}  // namespace tess::xml
