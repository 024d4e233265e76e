#include "termbase/core/termbase_file.h"

#include "export/core/export_text.h"
#include "export/core/tmx_writer.h"
#include "importers/core/xml_input.h"
#include "platform/tbx_namespace.h"
#include "platform/pytext.h"

#include <QHash>
#include <QXmlStreamReader>
#include <optional>

namespace tess::termbase {

namespace {

const QString kXmlNamespace = QStringLiteral("http://www.w3.org/XML/1998/namespace");

struct LangSec {
    std::optional<QString> lang;
    std::optional<QString> term;  // the first term's text; set (maybe empty) once a term was found
};
using Entry = QList<LangSec>;

// One pass over the document: every conceptEntry's langSec elements, and the first two langSec
// codes of the whole document.
class Scanner {
public:
    explicit Scanner(const QByteArray& bytes) : m_reader(bytes) { importers::configureXmlReader(m_reader); }

    Status run() {
        while (!m_reader.atEnd()) {
            switch (m_reader.readNext()) {
            case QXmlStreamReader::StartElement:
                if (Status s = start(); !s) return s;
                break;
            case QXmlStreamReader::EndElement: end(); break;
            case QXmlStreamReader::Characters:
                if (m_capturing) m_text += m_reader.text();
                break;
            default: break;
            }
        }
        if (m_reader.hasError())
            return makeError(QStringLiteral("%1 (line %2, column %3)")
                                    .arg(m_reader.errorString())
                                    .arg(m_reader.lineNumber())
                                    .arg(m_reader.columnNumber()));
        return {};
    }

    QList<Entry> entries;
    QList<std::optional<QString>> firstCodes;  // at most two

private:
    bool inNs() const { return m_reader.namespaceUri() == m_ns; }

    Status start() {
        ++m_depth;
        finishCapture();
        if (m_depth == 1) {
            std::optional<QString> ns;
            for (const QXmlStreamNamespaceDeclaration& d : m_reader.namespaceDeclarations())
                if (d.prefix().isEmpty()) ns = d.namespaceUri().toString();
            if (ns != TBX_NAMESPACE) return makeError(kUnsupportedText);
            m_ns = *ns;
        }
        if (!inNs()) return {};
        const QStringView name = m_reader.name();
        if (name == u"conceptEntry") {
            entries.append(Entry{});
            m_entryDepths.append(m_depth);
        } else if (name == u"langSec") {
            std::optional<QString> lang;
            if (m_reader.attributes().hasAttribute(kXmlNamespace, QStringLiteral("lang")))
                lang = m_reader.attributes().value(kXmlNamespace, QStringLiteral("lang")).toString();
            if (firstCodes.size() < 2) firstCodes.append(lang);
            if (!m_entryDepths.isEmpty() && m_langSecDepth == 0) {
                entries.last().append(LangSec{lang, std::nullopt});
                m_langSecDepth = m_depth;
            }
        } else if (name == u"termSec") {
            if (m_langSecDepth > 0) ++m_termSecOpen;
        } else if (name == u"term") {
            // Only a term directly inside a termSec counts.
            if (m_langSecDepth > 0 && m_termSecOpen > 0 && m_parentIsTermSec.value(m_depth - 1) &&
                !entries.last().last().term) {
                m_capturing = true;
                m_text.clear();
            }
        }
        m_parentIsTermSec[m_depth] = name == u"termSec" && m_langSecDepth > 0;
        return {};
    }

    void end() {
        finishCapture();
        m_parentIsTermSec.remove(m_depth);
        if (inNs()) {
            const QStringView name = m_reader.name();
            if (name == u"termSec" && m_termSecOpen > 0 && m_langSecDepth > 0) --m_termSecOpen;
            else if (name == u"langSec" && m_depth == m_langSecDepth) {
                m_langSecDepth = 0;
                m_termSecOpen = 0;
            } else if (name == u"conceptEntry" && !m_entryDepths.isEmpty() && m_entryDepths.last() == m_depth)
                m_entryDepths.removeLast();
        }
        --m_depth;
    }

    // A term's text is what it holds before its first child element.
    void finishCapture() {
        if (!m_capturing) return;
        m_capturing = false;
        entries.last().last().term = m_text;
    }

    QXmlStreamReader m_reader;
    QString m_ns;
    int m_depth = 0;
    QList<int> m_entryDepths;
    int m_langSecDepth = 0;
    int m_termSecOpen = 0;
    QHash<int, bool> m_parentIsTermSec;
    bool m_capturing = false;
    QString m_text;
};

}  // namespace

Result<OpenedTermbase> parseTermbase(const QByteArray& document) {
    // Thousands of attributes on one element would cost the parser seconds: refused up front.
    if (Status guard = importers::checkXmlInput(document); !guard) return guard.error();
    Scanner scan(document);
    if (Status s = scan.run(); !s) return s.error();
    OpenedTermbase out;
    const bool twoCodes = scan.firstCodes.size() >= 2;
    out.sourceCode = twoCodes ? scan.firstCodes[0].value_or(QStringLiteral("Source")) : QStringLiteral("Source");
    out.targetCode = twoCodes ? scan.firstCodes[1].value_or(QStringLiteral("Target")) : QStringLiteral("Target");
    QList<exporter::TbxEntry> pairs;
    pairs.reserve(scan.entries.size());
    for (const Entry& entry : scan.entries) {
        QString source, target;
        for (const LangSec& sec : entry) {
            if (!sec.term || !sec.lang) continue;
            if (*sec.lang == out.sourceCode) source = *sec.term;
            else if (*sec.lang == out.targetCode) target = *sec.term;
        }
        if (!source.isEmpty() && !target.isEmpty()) pairs.append({0, source, target});
    }
    if (pairs.isEmpty()) return makeError(kNoTermsText);
    out.terms = mergeBySource(pairs);
    return out;
}

Result<OpenedTermbase> readTermbaseFile(const QString& path) {
    // Regular files only, within the size the exchange readers accept.
    auto bytes = importers::readXmlFile(path, QStringLiteral("TBX files"));
    if (!bytes) return makeError(bytes.errorMessage(), kReadError);
    return parseTermbase(*bytes);
}

Result<QByteArray> termbaseBytes(const QString& sourceLabel, const QString& targetLabel,
                                 const QList<exporter::TbxEntry>& entries) {
    xml::Element doc = exporter::tbxDocument(py::lower(sourceLabel), py::lower(targetLabel), entries);
    if (entries.isEmpty())
        for (xml::Element& child : doc.children)
            if (child.name == u"text") child.children.clear();
    return xml::serialize(doc, exporter::exchangeWriteOptions(exporter::kTbxDeclaration));
}

TermRows mergeBySource(const QList<exporter::TbxEntry>& entries) {
    TermRows out;
    out.reserve(entries.size());
    QHash<QString, qsizetype> index;
    index.reserve(entries.size());
    for (const exporter::TbxEntry& e : entries) {
        const auto it = index.constFind(e.source);
        if (it != index.constEnd()) {
            out[*it].second = e.target;
            continue;
        }
        index.insert(e.source, out.size());
        out.append({e.source, e.target});
    }
    return out;
}

}  // namespace tess::termbase
