#include "termbase/core/termbase_file.h"

#include "export/core/export_text.h"
#include "export/core/tmx_writer.h"
#include "importers/core/xml_input.h"
#include "platform/pytext.h"
#include "platform/tbx_namespace.h"
#include "termbase/core/term_rows.h"

#include <QHash>
#include <QSet>
#include <QXmlStreamReader>
#include <optional>

namespace tess::termbase {

namespace {

struct LangSec {
    std::optional<QString> lang;
    QStringList terms;  // every term directly in one of its termSec elements, in order
};
using Entry = QList<LangSec>;

// What an element is to the scan. Only an element of the TBX namespace in its place is structural:
// a conceptEntry outside any other, a langSec directly in its entry's tree but outside another
// langSec, a termSec inside that langSec, a term whose parent is such a termSec. Everything inside a
// term is the term's inline content. Outside the entries, a tbxHeader and a back element are the
// parts of the file that saving writes anew or drops.
enum class Role { Other, Entry, LangSec, TermSec, Term, Header, Back };

// The header the writer itself puts into every file: each element's path below the root with its
// text (empty for the containers). Taken from the writer, so the two cannot drift apart.
const QHash<QString, QString>& writtenHeader() {
    static const QHash<QString, QString> table = [] {
        QHash<QString, QString> out;
        const auto walk = [&out](const auto& self, const xml::Element& e, const QString& path) -> void {
            out.insert(path, e.text.value_or(QString()));
            for (const xml::Element& child : e.children) self(self, child, path + u'/' + child.name);
        };
        const xml::Element document = exporter::tbxDocument(QString(), QString(), {});
        for (const xml::Element& child : document.children)
            if (child.name == u"tbxHeader") walk(walk, child, child.name);
        return out;
    }();
    return table;
}

// "T" and digits, as the writer numbers its entries.
bool isWrittenId(QStringView id) {
    if (id.size() < 2 || id.front() != u'T') return false;
    for (QChar c : id.sliced(1))
        if (c < u'0' || c > u'9') return false;
    return true;
}

// One open element of a tbxHeader: its path below the root, while the path is one the writer
// writes (empty once it is not: what lies below is the file's own anyway), and its text.
struct HeaderElement {
    QString path;
    QString text;
};

// One pass over the document: every conceptEntry's langSec elements with their terms, the first
// two langSec codes of the whole document, the count of the entries' other elements, and what of
// the header, the back matter and the entry ids saving would not write back.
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
                if (m_inTerm) m_text += m_reader.text();
                if (!m_header.isEmpty() && !m_header.last().path.isEmpty()) m_header.last().text += m_reader.text();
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
    int details = 0;
    bool headerContent = false;  // a tbxHeader holds more than, or other than, the writer's own
    int backRecords = 0;
    int conceptIds = 0;          // entry ids the writer would not give back

private:
    Status start() {
        if (m_roles.isEmpty()) {
            std::optional<QString> ns;
            for (const QXmlStreamNamespaceDeclaration& d : m_reader.namespaceDeclarations())
                if (d.prefix().isEmpty()) ns = d.namespaceUri().toString();
            if (ns != TBX_NAMESPACE) return makeError(kUnsupportedText);
        }
        if (!m_roles.isEmpty() && m_roles.last() == Role::Back) ++backRecords;  // a record of its own
        const Role role = m_inTerm ? Role::Other : roleOfStart();
        if (role == Role::Other && m_inEntry) ++details;
        if (role == Role::Header || !m_header.isEmpty()) openHeaderElement();
        m_roles.append(role);
        return {};
    }

    void openHeaderElement() {
        QString path;
        if (m_header.isEmpty() || !m_header.last().path.isEmpty())
            path = (m_header.isEmpty() ? QString() : m_header.last().path + u'/') + m_reader.name().toString();
        // Another namespace or any attribute is nothing the writer writes.
        if (!writtenHeader().contains(path) || m_reader.namespaceUri() != TBX_NAMESPACE || !m_reader.attributes().isEmpty()) {
            headerContent = true;
            path.clear();
        }
        m_header.append({path, {}});
    }

    void closeHeaderElement() {
        const HeaderElement e = m_header.takeLast();
        // White space around a text, such as pretty printing adds, is not content.
        if (!e.path.isEmpty() && e.text.trimmed() != writtenHeader().value(e.path)) headerContent = true;
    }

    Role roleOfStart() {
        if (m_reader.namespaceUri() != TBX_NAMESPACE) return Role::Other;
        const QStringView name = m_reader.name();
        if (name == u"langSec") {
            const std::optional<QString> lang =
                importers::attributeValue(m_reader.attributes(), importers::kXmlNamespace, u"lang");
            if (firstCodes.size() < 2) firstCodes.append(lang);
            if (!m_inEntry || m_inLangSec) return Role::Other;
            entries.last().append(LangSec{lang, {}});
            m_inLangSec = true;
            return Role::LangSec;
        }
        if (name == u"conceptEntry" && !m_inEntry) {
            entries.append(Entry{});
            m_inEntry = true;
            const std::optional<QString> id = importers::attributeValue(m_reader.attributes(), {}, u"id");
            if (id && !isWrittenId(*id)) ++conceptIds;
            return Role::Entry;
        }
        // A header inside back is one of its records; a back inside the header is part of it.
        if (!m_inEntry && name == u"tbxHeader" && m_header.isEmpty() && !m_inBack) return Role::Header;
        if (!m_inEntry && name == u"back" && !m_inBack && m_header.isEmpty()) {
            m_inBack = true;
            return Role::Back;
        }
        if (name == u"termSec" && m_inLangSec) return Role::TermSec;
        if (name == u"term" && !m_roles.isEmpty() && m_roles.last() == Role::TermSec) {
            m_inTerm = true;
            m_text.clear();
            return Role::Term;
        }
        return Role::Other;
    }

    void end() {
        if (m_roles.isEmpty()) return;
        if (!m_header.isEmpty()) closeHeaderElement();  // every element opened in a header is one of its own
        switch (m_roles.takeLast()) {
        case Role::Term:
            entries.last().last().terms.append(m_text);
            m_inTerm = false;
            break;
        case Role::LangSec: m_inLangSec = false; break;
        case Role::Entry: m_inEntry = false; break;
        case Role::Back: m_inBack = false; break;
        default: break;
        }
    }

    QXmlStreamReader m_reader;
    QList<Role> m_roles;  // one per open element
    bool m_inEntry = false;
    bool m_inLangSec = false;
    bool m_inTerm = false;
    bool m_inBack = false;
    QString m_text;
    QList<HeaderElement> m_header;  // the open elements of a tbxHeader, outermost first
};

bool hasText(const Entry& entry) {
    for (const LangSec& sec : entry)
        for (const QString& term : sec.terms)
            if (!term.isEmpty()) return true;
    return false;
}

// The pair of an entry by the two codes: a later matching langSec replaces an earlier one.
std::optional<exporter::TbxEntry> pairOf(const Entry& entry, const QString& sourceCode, const QString& targetCode) {
    QString source, target;
    for (const LangSec& sec : entry) {
        if (sec.terms.isEmpty() || !sec.lang) continue;
        if (*sec.lang == sourceCode) source = sec.terms.first();
        else if (*sec.lang == targetCode) target = sec.terms.first();
    }
    if (source.isEmpty() || target.isEmpty()) return std::nullopt;
    return exporter::TbxEntry{0, source, target};
}

LeftOut countLeftOut(const Scanner& scan, const OpenedTermbase& out) {
    LeftOut left;
    left.details = scan.details;
    left.header = scan.headerContent;
    left.backRecords = scan.backRecords;
    left.conceptIds = scan.conceptIds;
    int entriesWithText = 0, terms = 0;
    QSet<QString> seen;
    for (const Entry& entry : scan.entries) {
        if (hasText(entry)) ++entriesWithText;
        for (const LangSec& sec : entry) {
            bool secHasText = false;
            for (const QString& term : sec.terms)
                if (!term.isEmpty()) ++terms, secHasText = true;
            if (!secHasText || !sec.lang || *sec.lang == out.sourceCode || *sec.lang == out.targetCode) continue;
            if (!seen.contains(*sec.lang)) {
                seen.insert(*sec.lang);
                left.languages.append(*sec.lang);
            }
        }
    }
    left.concepts = entriesWithText - int(out.terms.size());
    left.terms = terms - 2 * int(out.terms.size());
    return left;
}

QString counted(qsizetype n, const char* one, const char* many) {
    return QStringLiteral("%1 %2").arg(n).arg(QLatin1String(n == 1 ? one : many));
}

}  // namespace

QString leftOutText(const LeftOut& left) {
    QStringList parts;
    if (left.concepts > 0) parts.append(counted(left.concepts, "concept", "concepts"));
    if (!left.languages.isEmpty())
        parts.append(counted(left.languages.size(), "language", "languages") + QStringLiteral(" (") +
                     left.languages.join(QStringLiteral(", ")) + u')');
    if (left.terms > 0) parts.append(counted(left.terms, "term", "terms"));
    if (left.details > 0)
        parts.append(counted(left.details, "other detail", "other details") +
                     QStringLiteral(" (such as notes, part of speech or formatting)"));
    if (left.header) parts.append(QStringLiteral("the file's header"));
    if (left.backRecords > 0) parts.append(counted(left.backRecords, "back-matter record", "back-matter records"));
    if (left.conceptIds > 0) parts.append(counted(left.conceptIds, "concept id", "concept ids"));
    if (parts.size() < 2) return parts.value(0);
    const QString last = parts.takeLast();
    return parts.join(QStringLiteral(", ")) + QStringLiteral(" and ") + last;
}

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
    bool anyTerm = false, anyText = false;
    for (const Entry& entry : scan.entries) {
        for (const LangSec& sec : entry) anyTerm = anyTerm || !sec.terms.isEmpty();
        anyText = anyText || hasText(entry);
        if (auto pair = pairOf(entry, out.sourceCode, out.targetCode)) pairs.append(*pair);
    }
    // A file whose every term is empty is an empty termbase, such as "New" writes.
    if (pairs.isEmpty() && (anyText || !anyTerm)) return makeError(kNoTermsText);
    // Codes equal but for case would name both columns alike and save a file that cannot open.
    if (Status codes = checkCodesDiffer(out.sourceCode, out.targetCode); !codes) return codes.error();
    out.terms = mergeBySource(pairs);
    out.leftOut = countLeftOut(scan, out);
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
    if (Status codes = checkCodes(sourceLabel, targetLabel); !codes) return codes.error();
    const QList<exporter::TbxEntry> written = entries.isEmpty() ? QList<exporter::TbxEntry>{{0, {}, {}}} : entries;
    return xml::serialize(exporter::tbxDocument(py::lower(sourceLabel), py::lower(targetLabel), written),
                          exporter::exchangeWriteOptions(exporter::kTbxDeclaration));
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
