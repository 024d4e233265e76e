/*
 * Reads a Word document's main part into paragraphs of runs, and those into segments in which
 * formatted text stands between numbered tags. DocxHandler::open and openBytes both lead through
 * openPackage to parseDocumentBody, which walks the XML with a BodyReader; read_file then builds
 * the segments and files each run's properties under its tag number. All the reading helpers share
 * one forward-only stream, so a helper that succeeds must leave it on the end element of what it
 * was given. NamespaceScope is pushed and popped in step with that walk.
 */
#include "importers/core/docx_reader.h"

#include "importers/core/import_error.h"
#include "platform/docx_package.h"
#include "platform/xml_guard.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <variant>
#include <vector>
#include <QXmlStreamReader>
#include <memory>

namespace tess::importers {

namespace {

const QString kW = QStringLiteral("http://schemas.openxmlformats.org/wordprocessingml/2006/main");

// Compares the namespace address and not the prefix, so a part that binds another prefix to the
// same namespace is read alike.
bool isW(const QXmlStreamReader& xml, QStringView name) {
    return xml.namespaceUri() == kW && xml.name() == name;
}

// --- stand-alone serialisation of one element subtree (the run properties) ---

QString escapeText(QStringView s) {
    QString out;
    out.reserve(s.size());
    for (QChar c : s) {
        switch (c.unicode()) {
        case u'&': out += QLatin1String("&amp;"); break;
        case u'<': out += QLatin1String("&lt;"); break;
        case u'>': out += QLatin1String("&gt;"); break;
        // An XML parser turns a raw carriage return into a line feed, so it has to be written as a
        // reference to survive being parsed again.
        case u'\r': out += QLatin1String("&#13;"); break;
        default: out += c;
        }
    }
    return out;
}

// Escapes more than escapeText does: the quote would end the value, and a parser replaces raw tabs
// and line breaks in attributes with spaces. A value of a, tab, b is written with the tab as a
// character reference.
QString escapeAttribute(QStringView s) {
    QString out;
    out.reserve(s.size());
    for (QChar c : s) {
        switch (c.unicode()) {
        case u'&': out += QLatin1String("&amp;"); break;
        case u'<': out += QLatin1String("&lt;"); break;
        case u'>': out += QLatin1String("&gt;"); break;
        case u'"': out += QLatin1String("&quot;"); break;
        case u'\n': out += QLatin1String("&#10;"); break;
        case u'\r': out += QLatin1String("&#13;"); break;
        case u'\t': out += QLatin1String("&#9;"); break;
        default: out += c;
        }
    }
    return out;
}

// Holds one element's subtree in memory. Which prefixes must be declared on its root is known only
// after the whole subtree has been seen, so reading and writing are separate steps.
class ElementCapture {
public:
    // Names keep their prefixes as written. Namespace declarations stand apart from the
    // attributes, so that the root's can be replaced before writing.
    struct Node {
        QString qualifiedName;
        QList<QXmlStreamNamespaceDeclaration> namespaces;
        QList<QPair<QString, QString>> attributes;
        // Content in document order: a child element or a text.
        std::vector<std::variant<std::unique_ptr<Node>, QString>> content;
    };

    // Nesting deeper than this is no run formatting but an attempt to exhaust the stack.
    static constexpr int kMaxDepth = 64;

    // Reads the current element's subtree; the reader ends on its end element. Sets *tooDeep and
    // skips what lies below kMaxDepth.
    static std::unique_ptr<Node> read(QXmlStreamReader& xml, bool* tooDeep, int depth = 0) {
        // The name, declarations and attributes are copied before the first readNext, which moves
        // the reader on from the start element.
        auto node = start(xml);
        while (!xml.atEnd()) {
            const auto token = xml.readNext();
            if (token == QXmlStreamReader::StartElement) {
                // The root has depth 0, so levels 0 to 63 are kept and an element at level 64 is
                // skipped whole. The loop then goes on with its next sibling.
                if (depth + 1 >= kMaxDepth) {
                    *tooDeep = true;
                    xml.skipCurrentElement();
                    continue;
                }
                node->content.emplace_back(read(xml, tooDeep, depth + 1));
            } else if (token == QXmlStreamReader::Characters) {
                appendText(*node, xml.text());
            } else if (token == QXmlStreamReader::EntityReference) {
                appendText(*node, xml.text());
            } else if (token == QXmlStreamReader::EndElement) {
                // Nested elements have consumed their own end by now, so this end belongs to the
                // current node. On a read error atEnd ends the loop instead, and the error stays
                // in the reader for parseDocumentBody to find.
                break;
            }
        }
        return node;
    }

    // Writes the node with its child elements on lines of their own, indented two spaces a level.
    // An rPr holding only an empty b gives three lines, the middle one indented by two spaces. One
    // real piece of text among the children turns layout off for everything below.
    static void write(const Node& node, int level, QString& out) {
        const bool hasElements = std::any_of(node.content.begin(), node.content.end(), [](const auto& c) {
            return std::holds_alternative<std::unique_ptr<Node>>(c);
        });
        // Blank text between child elements is layout, not content.
        QList<const std::variant<std::unique_ptr<Node>, QString>*> kept;
        bool hasText = false;
        for (const auto& c : node.content) {
            if (const QString* t = std::get_if<QString>(&c)) {
                // Blank text is dropped only beside child elements; an element whose whole content
                // is a space keeps that space.
                if (hasElements && isBlank(*t)) continue;
                hasText = true;
            }
            kept.append(&c);
        }
        out += QLatin1Char('<') + node.qualifiedName;
        for (const auto& ns : node.namespaces) {
            out += QLatin1String(" xmlns");
            if (!ns.prefix().isEmpty()) out += QLatin1Char(':') + ns.prefix().toString();
            out += QLatin1String("=\"") + escapeAttribute(ns.namespaceUri()) + QLatin1Char('"');
        }
        for (const auto& [name, value] : node.attributes)
            out += QLatin1Char(' ') + name + QLatin1String("=\"") + escapeAttribute(value) + QLatin1Char('"');
        // Nothing to write inside, so the element closes itself.
        if (kept.isEmpty()) {
            out += QLatin1String("/>");
            return;
        }
        out += QLatin1Char('>');
        if (hasText) {
            // Mixed or text content is written exactly as it stands, without layout.
            for (const auto* c : kept) {
                if (const QString* t = std::get_if<QString>(c))
                    out += escapeText(*t);
                else
                    writeInline(*std::get<std::unique_ptr<Node>>(*c), out);
            }
        } else {
            for (const auto* c : kept) {
                out += QLatin1Char('\n') + QString((level + 1) * 2, u' ');
                write(*std::get<std::unique_ptr<Node>>(*c), level + 1, out);
            }
            // The end tag goes back to the node's own indentation, level times two, while its
            // children stood one step further in.
            out += QLatin1Char('\n') + QString(level * 2, u' ');
        }
        out += QLatin1String("</") + node.qualifiedName + QLatin1Char('>');
    }

private:
    // Tests for the four white-space characters of XML alone. A no-break space therefore counts as
    // content and is kept.
    static bool isBlank(const QString& t) {
        return std::all_of(t.begin(), t.end(), [](QChar c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'; });
    }

    // Writes a subtree without adding or dropping white space. It goes by the raw content, blank
    // text included, because inside mixed content a space or line break may be part of the text.
    static void writeInline(const Node& node, QString& out) {
        out += QLatin1Char('<') + node.qualifiedName;
        for (const auto& ns : node.namespaces) {
            out += QLatin1String(" xmlns");
            if (!ns.prefix().isEmpty()) out += QLatin1Char(':') + ns.prefix().toString();
            out += QLatin1String("=\"") + escapeAttribute(ns.namespaceUri()) + QLatin1Char('"');
        }
        for (const auto& [name, value] : node.attributes)
            out += QLatin1Char(' ') + name + QLatin1String("=\"") + escapeAttribute(value) + QLatin1Char('"');
        if (node.content.empty()) {
            out += QLatin1String("/>");
            return;
        }
        out += QLatin1Char('>');
        for (const auto& c : node.content) {
            if (const QString* t = std::get_if<QString>(&c))
                out += escapeText(*t);
            else
                writeInline(*std::get<std::unique_ptr<Node>>(c), out);
        }
        out += QLatin1String("</") + node.qualifiedName + QLatin1Char('>');
    }

    static std::unique_ptr<Node> start(QXmlStreamReader& xml) {
        auto node = std::make_unique<Node>();
        node->qualifiedName = xml.qualifiedName().toString();
        const auto decls = xml.namespaceDeclarations();
        node->namespaces = QList<QXmlStreamNamespaceDeclaration>(decls.begin(), decls.end());
        for (const auto& a : xml.attributes()) {
            // A default attribute comes from a document type declaration and was not written on
            // the element, so it is left out.
            if (a.isDefault()) continue;
            node->attributes.append({a.qualifiedName().toString(), a.value().toString()});
        }
        return node;
    }

    // Joins text that the reader delivers in several tokens, for instance around an entity. Kept
    // apart, a piece that is only a space would be taken for layout next to a child element and
    // lost.
    static void appendText(Node& node, QStringView text) {
        if (!node.content.empty())
            if (QString* t = std::get_if<QString>(&node.content.back())) {
                *t += text;
                return;
            }
        node.content.emplace_back(text.toString());
    }
};

// The namespace bindings in scope while the part is read: one lookup per prefix, however many
// declarations the root carries.
class NamespaceScope {
public:
    // Must be called while the reader stands on the start element whose declarations are to apply.
    // For each prefix it notes the earlier binding, or that there was none, before overwriting it.
    void push(const QXmlStreamReader& xml) {
        QList<QPair<QString, std::optional<QString>>> undo;
        for (const auto& d : xml.namespaceDeclarations()) {
            const QString prefix = d.prefix().toString();
            const auto previous = m_bound.constFind(prefix);
            undo.append({prefix, previous == m_bound.cend() ? std::nullopt : std::optional<QString>(*previous)});
            m_bound.insert(prefix, d.namespaceUri().toString());
        }
        // Added even when the element declares nothing, so that each push has exactly one entry
        // for its pop to take.
        m_undo.append(std::move(undo));
    }

    // Restores what the matching push replaced. If an inner element rebinds a prefix from A to B,
    // the pop puts A back; a prefix that was unbound before is removed again.
    void pop() {
        const auto undo = m_undo.takeLast();
        for (auto it = undo.crbegin(); it != undo.crend(); ++it) {
            if (it->second)
                m_bound.insert(it->first, *it->second);
            else
                m_bound.remove(it->first);
        }
    }

    // No value means that the prefix is unbound, which differs from an empty one: an element can
    // explicitly set the default namespace to none.
    std::optional<QString> uri(const QString& prefix) const {
        const auto it = m_bound.constFind(prefix);
        return it == m_bound.cend() ? std::nullopt : std::optional<QString>(*it);
    }

private:
    QHash<QString, QString> m_bound;
    QList<QList<QPair<QString, std::optional<QString>>>> m_undo;
};

const QString kMarkupCompatibility = QStringLiteral("http://schemas.openxmlformats.org/markup-compatibility/2006");

// Gives "w" for "w:b" and an empty string for a plain "b", where empty stands for the default
// namespace.
QString prefixOf(QStringView qualifiedName) {
    const qsizetype colon = qualifiedName.indexOf(u':');
    return colon < 0 ? QString() : qualifiedName.left(colon).toString();
}

// Prefixes the subtree's names use, in order of first use; markup-compatibility attributes name
// prefixes in their values, which must stay bound too.
void usedPrefixes(const ElementCapture::Node& node, const NamespaceScope& scope, QStringList& out) {
    const auto use = [&out](const QString& prefix) {
        // The xml prefix is bound by the XML standard itself and needs no declaration.
        if (prefix != u"xml" && !out.contains(prefix)) out.append(prefix);
    };
    use(prefixOf(node.qualifiedName));
    for (const auto& [name, value] : node.attributes) {
        const QString prefix = prefixOf(name);
        // An attribute without a prefix is in no namespace, so unlike an element it makes no use
        // of the default one.
        if (prefix.isEmpty()) continue;
        use(prefix);
        const QStringView local = QStringView(name).mid(prefix.size() + 1);
        // These values list bare prefixes or qualified names. Adding a colon lets prefixOf read
        // both: "w14" becomes "w14:" and gives "w14", while "v:x" becomes "v:x:" and gives "v".
        if (scope.uri(prefix) == kMarkupCompatibility &&
            (local == u"Ignorable" || local == u"ProcessContent" || local == u"MustUnderstand"))
            for (const QString& token : value.split(u' ', Qt::SkipEmptyParts)) use(prefixOf(token + u':'));
    }
    for (const auto& c : node.content)
        if (const auto* child = std::get_if<std::unique_ptr<ElementCapture::Node>>(&c)) usedPrefixes(**child, scope, out);
}

// The run properties as stand-alone XML: the element's own declarations that its subtree uses,
// then a declaration of every other prefix it uses as bound in the part, so that the text parses
// on its own with the same prefixes. Declarations nothing in it uses are left out: a part may
// declare thousands, and every run would otherwise carry a copy of them all.
QString serialiseStandalone(QXmlStreamReader& xml, NamespaceScope& scope, bool* tooDeep) {
    // The push and the copy of the element's own declarations come before the read, which moves
    // the stream on to the element's end.
    scope.push(xml);
    const auto own = xml.namespaceDeclarations();
    auto node = ElementCapture::read(xml, tooDeep);
    QStringList used;
    usedPrefixes(*node, scope, used);
    // Only the root's declarations are rebuilt; inner elements keep theirs as read.
    node->namespaces.clear();
    for (const auto& d : own)
        if (used.contains(d.prefix().toString())) node->namespaces.append(d);
    for (const QString& prefix : std::as_const(used)) {
        const bool declared = std::any_of(own.begin(), own.end(), [&](const auto& d) { return d.prefix() == prefix; });
        // A prefix bound only on an inner element has no binding here, so nothing is added to the
        // root for it. An empty default namespace needs no declaration either, as that is how a
        // stand-alone text starts out.
        const auto uri = scope.uri(prefix);
        if (!declared && uri && !(prefix.isEmpty() && uri->isEmpty()))
            node->namespaces.append(QXmlStreamNamespaceDeclaration(prefix, *uri));
    }
    // The scope is needed up to here, since the lookups above must still see the element's own
    // bindings.
    scope.pop();
    QString out;
    ElementCapture::write(*node, 0, out);
    out += QLatin1Char('\n');
    return out;
}

// lxml's .text: the text before the element's first child. Ends on the element's end.
QString leadingText(QXmlStreamReader& xml) {
    QString text;
    bool childSeen = false;
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            // From here on text is ignored: "ab", a child, then "cd" gives "ab". The child is
            // skipped to its end, so the next end element seen is the caller's own.
            childSeen = true;
            xml.skipCurrentElement();
        } else if (token == QXmlStreamReader::Characters || token == QXmlStreamReader::EntityReference) {
            if (!childSeen) text += xml.text();
        } else if (token == QXmlStreamReader::EndElement) {
            break;
        }
    }
    return text;
}

// Reading state of one document part.
struct BodyReader {
    QXmlStreamReader& xml;
    NamespaceScope scope;
    // This flag and the two below record a broken limit without unwinding the walk;
    // parseDocumentBody turns them into errors.
    bool tooDeep = false;
    bool tooMuchFormatting = false;
    bool tooManyParagraphs = false;
    qsizetype maxParagraphs = kParagraphCap;
    // Equal run properties share one stored text; the distinct ones are bounded in total.
    QSet<QString> distinctProperties;
    // Counts the characters of distinct property texts only: a thousand runs sharing one
    // 80-character text add 80.
    qsizetype propertiesChars = 0;
    qsizetype maxPropertiesChars = kMaxRunPropertiesChars;

    QString storedProperties() {
        QString text = serialiseStandalone(xml, scope, &tooDeep);
        const auto known = distinctProperties.constFind(text);
        // Returns the stored copy, whose characters QString shares, so repeated formatting costs
        // no further text.
        if (known != distinctProperties.cend()) return *known;
        propertiesChars += text.size();
        // The empty result is a placeholder, since parseDocumentBody gives up the whole document
        // once the flag is set.
        if (propertiesChars > maxPropertiesChars) {
            tooMuchFormatting = true;
            return QString();
        }
        distinctProperties.insert(text);
        return text;
    }

    // Collects one run's text and its properties. Expects the reader on the run's start element
    // and leaves it on the end element.
    DocxRun readRun() {
        DocxRun run;
        scope.push(xml);
        while (xml.readNextStartElement()) {
            // Elements of other namespaces are passed over together with whatever they contain.
            if (xml.namespaceUri() != kW) {
                xml.skipCurrentElement();
                continue;
            }
            const QStringView name = xml.name();
            if (name == u"t") {
                run.text += leadingText(xml);
                // leadingText has already read to the end of this element, as storedProperties
                // does below. Falling through to the skip at the bottom would swallow the rest of
                // the run.
                continue;
            }
            // Only the first rPr counts; a further one falls through and is skipped.
            if (name == u"rPr" && !run.hasProperties) {
                run.hasProperties = true;
                run.properties = storedProperties();
                continue;
            }
            if (name == u"tab" || name == u"ptab") {
                run.text += u'\t';
            } else if (name == u"br") {
                const QStringView type = xml.attributes().value(kW, QStringLiteral("type"));
                // A break without a type, or of type textWrapping, is a line break in the text.
                // Other types, such as a page break, add nothing.
                if (type.isEmpty() || type == u"textWrapping") run.text += u'\n';
            } else if (name == u"cr") {
                run.text += u'\n';
            } else if (name == u"noBreakHyphen") {
                run.text += u'-';
            }
            // Moves past the child's end, so that the loop's next call finds its sibling and not
            // something inside it.
            xml.skipCurrentElement();
        }
        scope.pop();
        return run;
    }

    // The runs of a paragraph, and those of its hyperlinks, which are part of its text.
    void readRuns(DocxParagraph& paragraph, int depth = 0) {
        scope.push(xml);
        while (xml.readNextStartElement()) {
            // Anything that is neither a run nor a hyperlink is skipped with its text. Hyperlinks
            // are followed up to 64 deep, which bounds the recursion.
            if (isW(xml, u"r"))
                paragraph.append(readRun());
            else if (isW(xml, u"hyperlink") && depth < ElementCapture::kMaxDepth)
                readRuns(paragraph, depth + 1);
            else
                xml.skipCurrentElement();
        }
        scope.pop();
    }

    // Takes the paragraphs that stand directly in the body. Those inside a table go with the
    // table, which is skipped as a whole; empty paragraphs are kept.
    void readBody(QList<DocxParagraph>& paragraphs) {
        scope.push(xml);
        while (xml.readNextStartElement()) {
            if (isW(xml, u"p")) {
                // Tested before the paragraph is read: with a limit of 3, three paragraphs pass
                // and the start of a fourth stops the walk.
                if (paragraphs.size() >= maxParagraphs) {
                    tooManyParagraphs = true;
                    // Leaves the reader in the middle of the body, which works because
                    // parseDocumentBody returns on this flag without reading on.
                    break;
                }
                DocxParagraph paragraph;
                readRuns(paragraph);
                paragraphs.append(std::move(paragraph));
            } else {
                xml.skipCurrentElement();
            }
        }
        scope.pop();
    }
};

Error brokenPart(const QXmlStreamReader& xml) {
    return importError(ImportErrorKind::BrokenPackage,
                       QStringLiteral("The document part is not well-formed: %1 (line %2, column %3)")
                           .arg(xml.errorString())
                           .arg(xml.lineNumber())
                           .arg(xml.columnNumber()));
}

// Translates package errors into import errors. The first two keep their kind, a file that is no
// package gets a message of its own, and the rest count as a broken package.
Error fromPackageError(const Error& e) {
    using docx::PackageError;
    switch (docx::packageErrorOf(e)) {
    case PackageError::FileMissing: return importError(ImportErrorKind::FileMissing, e.message);
    case PackageError::FileUnreadable: return importError(ImportErrorKind::FileUnreadable, e.message);
    case PackageError::NotAPackage:
        return importError(ImportErrorKind::Content, QStringLiteral("The selected file is not a valid .docx file."));
    default: return importError(ImportErrorKind::BrokenPackage, e.message);
    }
}

// The common path of open and openBytes. The caller's styles and counter are handed on to the new
// handler, so tag numbers continue from the given value instead of starting over.
Result<DocxHandler> openPackage(Result<docx::Package> package, const QString& file_path, StyleMap styles,
                                int style_counter) {
    if (!package) return fromPackageError(package.error());
    auto main = package->mainDocumentPartName();
    if (!main) return fromPackageError(main.error());
    auto xml = package->readPart(*main);
    if (!xml) return fromPackageError(xml.error());
    auto body = parseDocumentBody(*xml);
    if (!body) {
        // The parser knows no file name, so its limit error is replaced by one that is given the
        // path.
        if (importErrorKind(body.error()) == ImportErrorKind::TooManyLines) return tooManyParagraphsError(file_path);
        return body.error();
    }
    DocxHandler handler;
    handler.file_path = file_path;
    handler.styles = std::move(styles);
    handler.style_counter = style_counter;
    handler.doc = std::move(body).value();
    return handler;
}

}  // namespace

// Parses the main part into paragraphs. A paragraph count over the limit is reported at once; the
// other findings wait until the reading has ended.
Result<QList<DocxParagraph>> parseDocumentBody(const QByteArray& documentXml, qsizetype maxPropertiesChars,
                                               qsizetype maxParagraphs) {
    // Done on the raw bytes, before the stream reader sees any of them.
    if (const auto guard = xml::checkAttributeCounts(documentXml))
        return importError(ImportErrorKind::BrokenPackage, QStringLiteral("The document part is not well-formed: %1 (line %2)")
                                                               .arg(guard->description)
                                                               .arg(guard->line));
    QXmlStreamReader xml(documentXml);
    // The reader holds this stream by reference, so reading through either name moves both. Its
    // other members start at their defaults, and the two limits are then set from the arguments.
    BodyReader reader{xml};
    reader.maxPropertiesChars = maxPropertiesChars;
    reader.maxParagraphs = maxParagraphs;
    if (!xml.readNextStartElement()) {
        if (xml.hasError()) return brokenPart(xml);
        return importError(ImportErrorKind::BrokenPackage, QStringLiteral("The document part is empty."));
    }
    if (!isW(xml, u"document"))
        return importError(ImportErrorKind::BrokenPackage,
                           QStringLiteral("The document part holds no WordprocessingML document."));
    // Prefixes declared on the root must be in scope for the run properties further down, which
    // take their missing declarations from there.
    reader.scope.push(xml);
    QList<DocxParagraph> paragraphs;
    bool bodySeen = false;
    while (xml.readNextStartElement() && !reader.tooMuchFormatting) {
        // Only the first body is read; a second one and any other child of the root are skipped.
        if (bodySeen || !isW(xml, u"body")) {
            xml.skipCurrentElement();
            continue;
        }
        bodySeen = true;
        reader.readBody(paragraphs);
        if (reader.tooManyParagraphs)
            return importError(ImportErrorKind::TooManyLines,
                               QStringLiteral("The document has more than %1 paragraphs.").arg(maxParagraphs));
    }
    if (reader.tooMuchFormatting)
        return importError(ImportErrorKind::BrokenPackage,
                           QStringLiteral("The document's run formatting exceeds %1 characters.").arg(maxPropertiesChars));
    // Whatever follows the root must still be well-formed.
    while (!xml.atEnd() && !xml.hasError()) xml.readNext();
    // Comes before the two tests below, because malformed XML ends the walk early and could
    // otherwise be reported as a document without a body.
    if (xml.hasError()) return brokenPart(xml);
    if (reader.tooDeep)
        return importError(ImportErrorKind::BrokenPackage, QStringLiteral("The document part nests run properties too deeply."));
    if (!bodySeen)
        return importError(ImportErrorKind::BrokenPackage, QStringLiteral("The document part has no body."));
    return paragraphs;
}

Result<DocxHandler> DocxHandler::open(const QString& file_path, StyleMap styles, int style_counter) {
    auto bytes = readInputFile(file_path, kDocxFileSizeLimit, QStringLiteral("Word documents"));
    if (!bytes) return bytes.error();
    return openPackage(docx::Package::openBytes(*bytes), file_path, std::move(styles), style_counter);
}

// Works as open does, but on bytes already in memory, so the handler's file_path stays empty.
Result<DocxHandler> DocxHandler::openBytes(const QByteArray& docx, StyleMap styles, int style_counter) {
    return openPackage(docx::Package::openBytes(docx), QString(), std::move(styles), style_counter);
}

// Gives one segment for each paragraph, empty ones included, so a segment's index is also its
// paragraph's index in doc. Each call counts style_counter on and adds new entries to styles.
QStringList DocxHandler::read_file() {
    QStringList segments;
    segments.reserve(doc.size());
    for (const DocxParagraph& paragraph : doc) {
        QString text;
        for (const DocxRun& run : paragraph) {
            // A run without properties goes in as plain text and uses up no number.
            if (!run.hasProperties) {
                text += run.text;
                continue;
            }
            // Raised before use. With the counter at 4, a plain "a" followed by a formatted "b"
            // becomes "a", tag 5, "b", tag 5, and styles holds the properties of "b" under 5.
            ++style_counter;
            const QString tag = formattingTag(style_counter);
            text += tag + run.text + tag;
            styles.insert(style_counter, run.properties);
        }
        segments.append(text);
    }
    return segments;
}

}  // namespace tess::importers
