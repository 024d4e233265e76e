/*
 * Builds a DOCX package in memory from paragraphs of runs and a set of core properties, and can
 * save it to a path. savePackage() calls buildPackage(), which serialises the paragraphs with
 * documentXml(), checks and serialises the properties, and passes these parts with some fixed ones
 * to zipParts(). parseRunProperties() stands apart from that path: it turns stored run-properties
 * XML into an element tree that uses the prefixes documentXml() declares. The part names, the
 * content types and the relationship targets repeat each other and must be changed together.
 */
#include "platform/docx_package_writer.h"

#include "platform/atomic_file.h"
#include "platform/pytext.h"
#include "platform/xml_guard.h"

#include <QSet>
#include <QXmlStreamReader>
#include <ctime>
#include <zip.h>

namespace tess::docx {

namespace {

const QString kMcNs = QStringLiteral("http://schemas.openxmlformats.org/markup-compatibility/2006");
const QString kXmlNs = QStringLiteral("http://www.w3.org/XML/1998/namespace");
const QString kDeclaration = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>");

// The child elements a run-properties element may hold (ECMA-376, CT_RPr).
const QSet<QString>& runPropertyNames() {
    // Built once, on the first call. parseRunProperties() refuses the whole fragment when a direct
    // w: child of the root is not listed here.
    static const QSet<QString> names = {
        QStringLiteral("rStyle"),     QStringLiteral("rFonts"),    QStringLiteral("b"),
        QStringLiteral("bCs"),        QStringLiteral("i"),         QStringLiteral("iCs"),
        QStringLiteral("caps"),       QStringLiteral("smallCaps"), QStringLiteral("strike"),
        QStringLiteral("dstrike"),    QStringLiteral("outline"),   QStringLiteral("shadow"),
        QStringLiteral("emboss"),     QStringLiteral("imprint"),   QStringLiteral("noProof"),
        QStringLiteral("snapToGrid"), QStringLiteral("vanish"),    QStringLiteral("webHidden"),
        QStringLiteral("color"),      QStringLiteral("spacing"),   QStringLiteral("w"),
        QStringLiteral("kern"),       QStringLiteral("position"),  QStringLiteral("sz"),
        QStringLiteral("szCs"),       QStringLiteral("highlight"), QStringLiteral("u"),
        QStringLiteral("effect"),     QStringLiteral("bdr"),       QStringLiteral("shd"),
        QStringLiteral("fitText"),    QStringLiteral("vertAlign"), QStringLiteral("rtl"),
        QStringLiteral("cs"),         QStringLiteral("em"),        QStringLiteral("lang"),
        QStringLiteral("eastAsianLayout"), QStringLiteral("specVanish"), QStringLiteral("oMath"),
        QStringLiteral("rPrChange"),
    };
    return names;
}

// The prefix the written document binds to a namespace; empty for a namespace it does not carry.
QString documentPrefix(QStringView ns) {
    // Each prefix returned here must be declared on the root in documentXml(), or the written
    // document would use an unbound prefix.
    if (ns == W_NS) return QStringLiteral("w");
    if (ns == W14_NS) return QStringLiteral("w14");
    if (ns == W15_NS) return QStringLiteral("w15");
    return {};
}

// One open element on the stack of parseRunProperties().
struct Frame {
    xml::Element element;
    // False when this element or one of its ancestors is in a namespace without a document prefix.
    // It is still tracked, to keep the stack balanced, but never reaches the tree.
    bool kept;
};

// Text before the first child belongs to the element, later text to the tail of the last child: in
// <a>x<b/>y</a>, "x" is the text of a and "y" the tail of b. It appends because the reader may
// deliver one stretch of text in several pieces.
void addText(Frame& frame, QStringView text) {
    xml::Element& e = frame.element;
    if (e.children.empty()) e.text = e.text.value_or(QString()) + text.toString();
    else e.children.back().tail += text.toString();
}

// Tests only the four characters XML counts as white space, so a no-break space is content. An
// empty view counts as blank.
bool isBlankText(QStringView text) {
    for (QChar c : text)
        if (c != u' ' && c != u'\t' && c != u'\n' && c != u'\r') return false;
    return true;
}

bool needsPreserve(const QString& text) {
    if (text.isEmpty()) return false;
    // Converted to code points so that a surrogate pair at either end is judged as one character.
    // Only the ends matter: " a" needs the attribute, "a b" does not.
    const QList<uint> ucs = text.toUcs4();
    return py::isSpace(ucs.front()) || py::isSpace(ucs.back());
}

// Flushes the collected text into one w:t and clears it for the next stretch. Empty text adds
// nothing, so adjacent tabs leave no empty w:t between them.
void appendTextElement(xml::Element& run, QString& pending) {
    if (pending.isEmpty()) return;
    xml::Element& t = run.addChild(QStringLiteral("w:t"), pending);
    if (needsPreserve(pending)) t.setAttribute(QStringLiteral("xml:space"), QStringLiteral("preserve"));
    pending.clear();
}

// Splits the text at control characters, which WordprocessingML expresses as elements: "a\tb"
// becomes w:t "a", w:tab, w:t "b". Each "\n" and each "\r" gives its own w:br.
xml::Element runElement(const Run& run) {
    xml::Element r(QStringLiteral("w:r"));
    // The schema wants w:rPr as the first child of w:r, so it goes in before any text.
    if (run.properties) r.append(*run.properties);
    QString pending;
    for (QChar c : run.text) {
        if (c == u'\t') {
            appendTextElement(r, pending);
            r.addChild(QStringLiteral("w:tab"));
        } else if (c == u'\n' || c == u'\r') {
            appendTextElement(r, pending);
            r.addChild(QStringLiteral("w:br"));
        } else {
            pending += c;
        }
    }
    appendTextElement(r, pending);
    return r;
}

// Asks the serialiser for the layout that fixedPart() puts together by hand: the declaration,
// CRLF, then the body without indentation or a final line end.
xml::WriteOptions partOptions() {
    xml::WriteOptions o;
    o.declaration = kDeclaration;
    o.pretty = false;
    o.lineEnd = QStringLiteral("\r\n");
    o.finalLineEnd = false;
    return o;
}

// The body is copied as it stands, without escaping or checking, so it must already be well-formed
// UTF-8 XML.
QByteArray fixedPart(const char* body) {
    return kDeclaration.toUtf8() + QByteArrayLiteral("\r\n") + QByteArray(body);
}

// The two .rels parts are covered by the Default for their extension. The other parts need an
// Override, since the "xml" Default would make them plain application/xml; a part added in
// buildPackage() needs its type here too.
QByteArray contentTypesXml() {
    return fixedPart(
        "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
        "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
        "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
        "<Override PartName=\"/word/document.xml\" "
        "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>"
        "<Override PartName=\"/word/styles.xml\" "
        "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.styles+xml\"/>"
        "<Override PartName=\"/docProps/core.xml\" "
        "ContentType=\"application/vnd.openxmlformats-package.core-properties+xml\"/>"
        "</Types>");
}

// Targets are relative to the package root. The officeDocument entry is the one
// Package::mainDocumentPartName() follows.
QByteArray packageRelationshipsXml() {
    return fixedPart(
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" "
        "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
        "Target=\"word/document.xml\"/>"
        "<Relationship Id=\"rId2\" "
        "Type=\"http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties\" "
        "Target=\"docProps/core.xml\"/>"
        "</Relationships>");
}

// The target is relative to the folder of word/document.xml, so "styles.xml" means
// word/styles.xml.
QByteArray documentRelationshipsXml() {
    return fixedPart(
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" "
        "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" "
        "Target=\"styles.xml\"/>"
        "</Relationships>");
}

// A blank document's defaults: Calibri 11 pt, Normal paragraphs with a little space after.
QByteArray stylesXml() {
    // Font sizes are in half-points, so 22 is 11 pt. Spacing after is in twentieths of a point, so
    // 200 is 10 pt; automatic line spacing is in 240ths of a line, so 276 is 1.15 lines.
    return fixedPart(
        "<w:styles xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
        "<w:docDefaults><w:rPrDefault><w:rPr>"
        "<w:rFonts w:ascii=\"Calibri\" w:eastAsia=\"Calibri\" w:hAnsi=\"Calibri\" w:cs=\"Times New Roman\"/>"
        "<w:sz w:val=\"22\"/><w:szCs w:val=\"22\"/><w:lang w:val=\"en-US\" w:eastAsia=\"en-US\" w:bidi=\"ar-SA\"/>"
        "</w:rPr></w:rPrDefault>"
        "<w:pPrDefault><w:pPr><w:spacing w:after=\"200\" w:line=\"276\" w:lineRule=\"auto\"/></w:pPr></w:pPrDefault>"
        "</w:docDefaults>"
        "<w:style w:type=\"paragraph\" w:default=\"1\" w:styleId=\"Normal\"><w:name w:val=\"Normal\"/><w:qFormat/></w:style>"
        "<w:style w:type=\"character\" w:default=\"1\" w:styleId=\"DefaultParagraphFont\">"
        "<w:name w:val=\"Default Paragraph Font\"/><w:uiPriority w:val=\"1\"/><w:semiHidden/><w:unhideWhenUsed/>"
        "</w:style>"
        "</w:styles>");
}

// Converts to UTC first, because the appended "Z" claims UTC: 10:30 at UTC+2 is written as
// 08:30:00Z. Fractions of a second are dropped.
QString w3cdtf(const QDateTime& t) {
    return t.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) + QLatin1Char('Z');
}

struct PropertyText {
    const char* name;  // how the user knows the property
    // Points into the CoreProperties being checked and must not outlive it.
    const std::optional<QString>* value;
};

QString zipMessage(zip_error_t* error) { return QString::fromUtf8(zip_error_strerror(error)); }

// Writes the parts into a ZIP archive in memory. Every entry carries the same fixed time, so
// equal parts give equal bytes.
Result<QByteArray> zipParts(const QList<QPair<QString, QByteArray>>& parts) {
    zip_error_t error;
    zip_error_init(&error);
    // No data and size 0 give an empty source that libzip can write the archive into.
    zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
    if (!buffer) {
        const QString message = zipMessage(&error);
        zip_error_fini(&error);
        return Error{message};
    }
    zip_t* archive = zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
    if (!archive) {
        const QString message = zipMessage(&error);
        zip_error_fini(&error);
        // A failed open does not take over the source, so it is released here.
        zip_source_free(buffer);
        return Error{message};
    }
    zip_error_fini(&error);
    // Closing or discarding the archive drops the archive's own reference. This extra one is ours,
    // and each return below has to release it.
    zip_source_keep(buffer);  // survives zip_close, which writes into it

    std::tm dosEpoch{};
    // tm_year counts from 1900, so 80 is 1980, the first year a ZIP entry's DOS time can hold. The
    // month stays 0, which is January.
    dosEpoch.tm_year = 80;
    dosEpoch.tm_mday = 1;
    dosEpoch.tm_isdst = -1;
    // mktime() reads the fields as local time, and DOS times are local as well, so the stored
    // stamp does not shift with the machine's time zone.
    const time_t fixedTime = std::mktime(&dosEpoch);

    // For use while the archive is still open: discards it, then releases our reference to the
    // buffer. Callers build the message first, while the archive that holds the error text still
    // exists.
    const auto fail = [&](const QString& message) -> Error {
        zip_discard(archive);
        zip_source_free(buffer);
        return Error{message};
    };
    for (const auto& [name, bytes] : parts) {
        // The source points at the bytes without copying them, and they are read only in
        // zip_close(), so parts must stay unchanged until then.
        zip_source_t* part = zip_source_buffer(archive, bytes.constData(), zip_uint64_t(bytes.size()), 0);
        if (!part) return fail(QString::fromUtf8(zip_strerror(archive)));
        const zip_int64_t index = zip_file_add(archive, name.toUtf8().constData(), part, ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            // The archive takes over the source only when zip_file_add() succeeds.
            zip_source_free(part);
            return fail(QString::fromUtf8(zip_strerror(archive)));
        }
        if (zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_DEFLATE, 0) != 0 ||
            zip_file_set_mtime(archive, zip_uint64_t(index), fixedTime, 0) != 0)
            return fail(QString::fromUtf8(zip_strerror(archive)));
    }
    // Compression and writing happen here, so errors in the data can first show up at this point.
    // A failed close leaves the archive open, and fail() can still discard it; after a successful
    // one the handle is gone.
    if (zip_close(archive) != 0) return fail(QString::fromUtf8(zip_strerror(archive)));

    QByteArray out;
    if (zip_source_open(buffer) != 0) {
        const QString message = zipMessage(zip_source_error(buffer));
        // The archive is already closed, so only the buffer is left to release and fail() must not
        // be used.
        zip_source_free(buffer);
        return Error{message};
    }
    char chunk[64 * 1024];
    for (;;) {
        const zip_int64_t got = zip_source_read(buffer, chunk, sizeof chunk);
        if (got < 0) {
            const QString message = zipMessage(zip_source_error(buffer));
            zip_source_close(buffer);
            zip_source_free(buffer);
            return Error{message};
        }
        if (got == 0) break;
        out.append(chunk, qsizetype(got));
    }
    zip_source_close(buffer);
    zip_source_free(buffer);
    return out;
}

}  // namespace

// Keeps a stack of open elements and attaches each one to its parent when it ends. Refused input
// gives nullopt, never a partial tree; content in namespaces the document does not declare is
// dropped instead of refused.
std::optional<xml::Element> parseRunProperties(const QString& stored) {
    // Runs before the reader parses anything; a returned value means the text is refused.
    if (xml::checkAttributeCounts(stored)) return std::nullopt;
    QXmlStreamReader reader(stored);
    std::vector<Frame> stack;
    std::optional<xml::Element> root;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::DTD:
        // Predefined entities such as &amp; arrive as ordinary characters, so they are not caught
        // here.
        case QXmlStreamReader::EntityReference:
            return std::nullopt;
        case QXmlStreamReader::StartElement: {
            const QStringView ns = reader.namespaceUri();
            const QStringView local = reader.name();
            // The root must be rPr in the W_NS namespace, whatever prefix the input uses. At stack
            // size 1 the element is a direct child of the root, the only level whose names are
            // checked.
            if (stack.empty()) {
                if (ns != W_NS || local != u"rPr") return std::nullopt;
            } else if (stack.size() == 1 && ns == W_NS && !runPropertyNames().contains(local.toString())) {
                return std::nullopt;
            }
            const QString prefix = documentPrefix(ns);
            // The name is rebuilt with the document's prefix: with x bound to W_NS, x:b becomes
            // w:b. An element without a known prefix gets an unusable name, but kept is false, so
            // it is never attached.
            Frame frame{xml::Element(prefix + QLatin1Char(':') + local.toString()), !prefix.isEmpty() && (stack.empty() || stack.back().kept)};
            for (const QXmlStreamAttribute& a : reader.attributes()) {
                const QStringView attrNs = a.namespaceUri();
                QString name;
                // An attribute without a prefix has no namespace and keeps its bare name. Those in
                // a namespace the document does not declare are skipped.
                if (attrNs.isEmpty()) name = a.name().toString();
                else if (attrNs == kXmlNs) name = QStringLiteral("xml:") + a.name().toString();
                else if (const QString p = documentPrefix(attrNs); !p.isEmpty()) name = p + QLatin1Char(':') + a.name().toString();
                else continue;
                frame.element.setAttribute(name, a.value().toString());
            }
            stack.push_back(std::move(frame));
            break;
        }
        case QXmlStreamReader::EndElement: {
            Frame done = std::move(stack.back());
            stack.pop_back();
            // Attaching at the end tag, not the start tag, makes the last child in addText() the
            // sibling just closed, so following text lands in its tail.
            if (stack.empty()) root = std::move(done.element);
            else if (done.kept) stack.back().element.append(std::move(done.element));
            break;
        }
        case QXmlStreamReader::Characters:
            // Blank text, such as indentation between the properties, is left out, as is text
            // inside dropped elements.
            if (!stack.empty() && stack.back().kept && !isBlankText(reader.text())) addText(stack.back(), reader.text());
            break;
        default:
            break;
        }
    }
    // Input that breaks off midway ends the loop with a reader error, so a half-read tree is not
    // returned.
    if (reader.hasError() || !root) return std::nullopt;
    return root;
}

// Stops at the first text that is too long, in the order listed. Unset properties are skipped, a
// length of exactly the limit passes, and the dates are not checked.
Status checkCoreProperties(const CoreProperties& core) {
    const PropertyText texts[] = {
        {"author", &core.creator},     {"title", &core.title},
        {"subject", &core.subject},    {"keywords", &core.keywords},
        {"comments", &core.description}, {"last modified by", &core.lastModifiedBy},
        {"revision", &core.revision},
    };
    for (const PropertyText& p : texts) {
        if (!p.value->has_value()) continue;
        const qsizetype length = py::length(**p.value);
        if (length > kCorePropertyMaxLength)
            return Error{QStringLiteral("The document property \"%1\" holds %2 characters; at most %3 are allowed.")
                             .arg(QLatin1String(p.name))
                             .arg(length)
                             .arg(kCorePropertyMaxLength)};
    }
    return {};
}

Result<QByteArray> documentXml(const QList<Paragraph>& paragraphs) {
    xml::Element document(QStringLiteral("w:document"));
    document.setAttribute(QStringLiteral("xmlns:mc"), kMcNs);
    document.setAttribute(QStringLiteral("xmlns:w"), W_NS);
    document.setAttribute(QStringLiteral("xmlns:w14"), W14_NS);
    document.setAttribute(QStringLiteral("xmlns:w15"), W15_NS);
    // Lets an application that does not know these two namespaces skip their markup. The prefixes
    // listed must be declared on this element.
    document.setAttribute(QStringLiteral("mc:Ignorable"), QStringLiteral("w14 w15"));
    xml::Element& body = document.addChild(QStringLiteral("w:body"));
    // Room for the paragraphs plus the w:sectPr that closes the body.
    body.children.reserve(size_t(paragraphs.size()) + 1);
    for (const Paragraph& p : paragraphs) {
        xml::Element& para = body.addChild(QStringLiteral("w:p"));
        for (const Run& run : p.runs) para.append(runElement(run));
    }
    // US Letter, one-inch margins top and bottom, an inch and a quarter at the sides.
    xml::Element& section = body.addChild(QStringLiteral("w:sectPr"));
    // Page measures are in twentieths of a point, 1440 to the inch: 12240 by 15840 is 8.5 by 11
    // inches, and a margin of 1800 is 1.25 inches. As a child of w:body, w:sectPr has to come
    // last.
    section.addChild(QStringLiteral("w:pgSz")).setAttribute(QStringLiteral("w:w"), QStringLiteral("12240")).setAttribute(QStringLiteral("w:h"), QStringLiteral("15840"));
    xml::Element& margins = section.addChild(QStringLiteral("w:pgMar"));
    margins.setAttribute(QStringLiteral("w:top"), QStringLiteral("1440"))
        .setAttribute(QStringLiteral("w:right"), QStringLiteral("1800"))
        .setAttribute(QStringLiteral("w:bottom"), QStringLiteral("1440"))
        .setAttribute(QStringLiteral("w:left"), QStringLiteral("1800"))
        .setAttribute(QStringLiteral("w:header"), QStringLiteral("720"))
        .setAttribute(QStringLiteral("w:footer"), QStringLiteral("720"))
        .setAttribute(QStringLiteral("w:gutter"), QStringLiteral("0"));
    section.addChild(QStringLiteral("w:cols")).setAttribute(QStringLiteral("w:space"), QStringLiteral("720"));
    return xml::serialize(document, partOptions());
}

Result<QByteArray> corePropertiesXml(const CoreProperties& core) {
    xml::Element root(QStringLiteral("cp:coreProperties"));
    root.setAttribute(QStringLiteral("xmlns:cp"), QStringLiteral("http://schemas.openxmlformats.org/package/2006/metadata/core-properties"));
    root.setAttribute(QStringLiteral("xmlns:dc"), QStringLiteral("http://purl.org/dc/elements/1.1/"));
    root.setAttribute(QStringLiteral("xmlns:dcterms"), QStringLiteral("http://purl.org/dc/terms/"));
    root.setAttribute(QStringLiteral("xmlns:dcmitype"), QStringLiteral("http://purl.org/dc/dcmitype/"));
    root.setAttribute(QStringLiteral("xmlns:xsi"), QStringLiteral("http://www.w3.org/2001/XMLSchema-instance"));
    // An unset value writes no element, while a set but empty one writes an element without text.
    // The prefix in name must be one of those declared above.
    const auto text = [&](const char* name, const std::optional<QString>& value) {
        if (!value) return;
        xml::Element& e = root.addChild(QLatin1String(name));
        if (!value->isEmpty()) e.text = *value;
    };
    text("dc:title", core.title);
    text("dc:subject", core.subject);
    text("dc:creator", core.creator);
    text("cp:keywords", core.keywords);
    text("dc:description", core.description);
    text("cp:lastModifiedBy", core.lastModifiedBy);
    text("cp:revision", core.revision);
    const auto date = [&](const char* name, const std::optional<QDateTime>& value) {
        // An invalid date is treated like an unset one, so no malformed timestamp is written.
        if (!value || !value->isValid()) return;
        root.addChild(QLatin1String(name), w3cdtf(*value))
            .setAttribute(QStringLiteral("xsi:type"), QStringLiteral("dcterms:W3CDTF"));
    };
    date("dcterms:created", core.created);
    date("dcterms:modified", core.modified);
    return xml::serialize(root, partOptions());
}

Result<QByteArray> buildPackage(const QList<Paragraph>& paragraphs, const CoreProperties& core) {
    auto document = documentXml(paragraphs);
    if (!document) return document.error();
    return buildPackage(*document, core);
}

// Takes the document part as finished bytes and stores them unchecked. The core properties are
// checked before any of the package is put together.
Result<QByteArray> buildPackage(const QByteArray& documentPart, const CoreProperties& core) {
    if (auto s = checkCoreProperties(core); !s) return s.error();
    auto properties = corePropertiesXml(core);
    if (!properties) return properties.error();
    // The names are archive paths without a leading slash. They must agree with the Overrides in
    // contentTypesXml() and the targets in both relationship parts, or a reader will not find the
    // part.
    return zipParts({
        {QStringLiteral("[Content_Types].xml"), contentTypesXml()},
        {QStringLiteral("_rels/.rels"), packageRelationshipsXml()},
        {QStringLiteral("word/document.xml"), documentPart},
        {QStringLiteral("word/_rels/document.xml.rels"), documentRelationshipsXml()},
        {QStringLiteral("word/styles.xml"), stylesXml()},
        {QStringLiteral("docProps/core.xml"), *properties},
    });
}

// The whole package is built in memory first, so a failed build returns before the path is
// touched.
Status savePackage(const QString& path, const QList<Paragraph>& paragraphs, const CoreProperties& core) {
    auto bytes = buildPackage(paragraphs, core);
    if (!bytes) return bytes.error();
    return writeFileAtomically(path, *bytes);
}

}  // namespace tess::docx
