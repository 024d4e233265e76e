#include "termbase/core/termbase_scan.h"

#include "export/core/tbx_writer.h"
#include "importers/core/xml_input.h"
#include "platform/tbx_namespace.h"
#include "termbase/core/termbase_file.h"

#include <QHash>
#include <QSet>
#include <QXmlStreamReader>
#include <algorithm>

namespace tess::termbase {

namespace {

// What an element is to the scan. Only an element of the TBX namespace in its place is structural:
// the root; the first text in it and the first body in that; a conceptEntry outside any other, a
// langSec in its entry's tree but outside another langSec, a termSec inside that langSec, a term
// whose parent is such a termSec. Everything inside a term is the term's inline content. Outside
// the entries, a tbxHeader is the header, a back the back matter, a refObjectSec directly in it a
// section of records and a refObject in it a record.
enum class Role { Other, Root, Text, Body, Entry, LangSec, TermSec, Term, Header, Back, RecordSec, Record };

struct Frame {
    Role role = Role::Other;
    int attributes = 0;    // of a section of records: counted only when it holds no record
    bool records = false;  // a section of records that holds one
};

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

// White space as XML lays out a document: what pretty printing puts between elements.
bool isLayout(QStringView text) {
    for (QChar c : text)
        if (c != u' ' && c != u'\t' && c != u'\n' && c != u'\r') return false;
    return true;
}

// An attribute the writer writes back on an element of this role (an entry's id is counted apart).
bool isWritten(Role role, const QXmlStreamAttribute& a) {
    const QStringView ns = a.namespaceUri();
    const QStringView name = a.name();
    switch (role) {
    case Role::Root:
        if (ns == importers::kXmlNamespace) return name == u"lang" && a.value().compare(u"en", Qt::CaseInsensitive) == 0;
        return ns.isEmpty() && ((name == u"style" && a.value() == u"dct") || (name == u"type" && a.value() == u"TBX-Min"));
    case Role::Entry: return ns.isEmpty() && name == u"id";
    case Role::LangSec: return ns == importers::kXmlNamespace && name == u"lang";
    default: return false;
    }
}

// One open element of a tbxHeader: its path below the root, while the path is one the writer
// writes (empty once it is not: what lies below is the file's own anyway), and its text.
struct HeaderElement {
    QString path;
    QString text;
};

class Scanner {
public:
    // The bytes go to the parser whole, as the exchange readers give them: fed through a device it
    // would place a wrongly encoded byte elsewhere in its description.
    explicit Scanner(const QByteArray& bytes) : m_reader(bytes) { importers::configureXmlReader(m_reader); }

    Status run() {
        while (!m_reader.atEnd()) {
            const QXmlStreamReader::TokenType token = m_reader.readNext();
            if (token != QXmlStreamReader::Characters) flushText();
            switch (token) {
            case QXmlStreamReader::StartElement:
                if (Status s = start(); !s) return s;
                break;
            case QXmlStreamReader::EndElement: end(); break;
            case QXmlStreamReader::Characters: characters(); break;
            // The XML declaration is StartDocument, not one of these.
            case QXmlStreamReader::Comment:
            case QXmlStreamReader::ProcessingInstruction:
            case QXmlStreamReader::EntityReference: lost(1); break;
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

    TermbaseScan out;

private:
    // Something saving drops, counted where it stands: an entry's detail, part of the header or of
    // a record (said as a whole), or a detail of the file.
    void lost(int n) {
        if (n <= 0) return;
        if (m_inEntry) out.details += n;
        else if (!m_header.isEmpty()) out.header = true;
        else if (m_recordDepth == 0) out.fileDetails += n;
    }

    void characters() {
        if (m_inTerm) addTermText(m_reader.text());
        if (!m_header.isEmpty()) {
            if (!m_header.last().path.isEmpty()) m_header.last().text += m_reader.text();
        } else if (!m_inTerm && !isLayout(m_reader.text())) {
            m_textPending = true;  // one run of text, however the parser splits it
        }
    }

    void addTermText(QStringView text) {
        m_termHasText = m_termHasText || !text.isEmpty();
        if (!m_keepTermText) return;
        // Most terms are one run of text: a string of its exact size, not one grown for more.
        if (m_text.isNull()) m_text = text.toString();
        else m_text += text;
    }

    void flushText() {
        if (m_textPending) lost(1);
        m_textPending = false;
    }

    Status start() {
        if (m_frames.isEmpty()) {
            std::optional<QString> ns;
            for (const QXmlStreamNamespaceDeclaration& d : m_reader.namespaceDeclarations())
                if (d.prefix().isEmpty()) ns = d.namespaceUri().toString();
            if (ns != TBX_NAMESPACE) return makeError(kUnsupportedText);
        }
        const Role role = m_frames.isEmpty() ? Role::Root : m_inTerm ? Role::Other : roleOfStart();
        Frame frame{role};
        if (role == Role::Header || !m_header.isEmpty()) openHeaderElement();
        else frame.attributes = countStart(role);
        if (role == Role::Record) ++m_recordDepth;
        m_frames.append(frame);
        return {};
    }

    // Counts what saving drops of the element just started; returns the attributes of a section of
    // records, which count only when it turns out to hold none.
    int countStart(Role role) {
        int attributes = 0;
        const QXmlStreamAttributes all = m_reader.attributes();  // const: iterating must not detach the reader's own
        for (const QXmlStreamAttribute& a : all)
            if (!a.isDefault() && !isWritten(role, a)) ++attributes;
        switch (role) {
        case Role::Root:
            lost((m_reader.namespaceUri() == TBX_NAMESPACE && m_reader.name() == u"tbx" ? 0 : 1) + attributes);
            return 0;
        case Role::Other: lost(1 + attributes); return 0;
        case Role::Record: return 0;  // the record is counted whole
        case Role::RecordSec: return attributes;
        default: lost(attributes); return 0;
        }
    }

    void openHeaderElement() {
        QString path;
        if (m_header.isEmpty() || !m_header.last().path.isEmpty())
            path = (m_header.isEmpty() ? QString() : m_header.last().path + u'/') + m_reader.name().toString();
        // Another namespace, any attribute or a second element of one place is nothing the writer writes.
        if (!writtenHeader().contains(path) || m_reader.namespaceUri() != TBX_NAMESPACE || !m_reader.attributes().isEmpty() ||
            m_headerPaths.contains(path)) {
            out.header = true;
            path.clear();
        }
        if (!path.isEmpty()) m_headerPaths.insert(path);
        m_header.append({path, {}});
    }

    void closeHeaderElement() {
        const HeaderElement e = m_header.takeLast();
        // White space around a text, such as pretty printing adds, is not content.
        if (!e.path.isEmpty() && e.text.trimmed() != writtenHeader().value(e.path)) out.header = true;
    }

    Role parentRole() const { return m_frames.isEmpty() ? Role::Other : m_frames.last().role; }

    Role roleOfStart() {
        if (m_reader.namespaceUri() != TBX_NAMESPACE) return Role::Other;
        const QStringView name = m_reader.name();
        if (name == u"langSec") {
            const std::optional<QStringView> lang = langOfStart();
            if (out.firstCodes.size() < 2) out.firstCodes.append(lang ? std::optional(lang->toString()) : std::nullopt);
            if (!m_inEntry || m_inLangSec) return Role::Other;
            out.langSecs.append(ScannedLangSec{{}, lang ? codeIndex(*lang) : -1, 0, 0});
            m_inLangSec = true;
            return Role::LangSec;
        }
        if (name == u"conceptEntry" && !m_inEntry) {
            out.entryStarts.append(out.langSecs.size());
            m_inEntry = true;
            const std::optional<QString> id = importers::attributeValue(m_reader.attributes(), {}, u"id");
            if (id && !isWrittenId(*id)) ++out.conceptIds;
            return Role::Entry;
        }
        if (m_inEntry) {
            if (name == u"termSec" && m_inLangSec) return Role::TermSec;
            if (name == u"term" && parentRole() == Role::TermSec) {
                m_inTerm = true;
                m_termHasText = false;
                m_keepTermText = out.langSecs.last().terms == 0;  // only the first term gives a row
                m_text.clear();
                return Role::Term;
            }
            return Role::Other;
        }
        return roleOutsideEntries(name);
    }

    // The code of the langSec just started, valid until the next token.
    std::optional<QStringView> langOfStart() const {
        const QXmlStreamAttributes all = m_reader.attributes();  // const: iterating must not detach the reader's own
        for (const QXmlStreamAttribute& a : all)
            if (a.namespaceUri() == importers::kXmlNamespace && a.name() == u"lang") return a.value();
        return std::nullopt;
    }

    // Files repeat a few codes in every entry: the first ones met are looked for in turn, any
    // others by hashing.
    int codeIndex(QStringView code) {
        const qsizetype few = std::min(out.codes.size(), kFewCodes);
        for (qsizetype i = 0; i < few; ++i)
            if (out.codes[i] == code) return int(i);
        if (out.codes.size() <= kFewCodes) return addCode(code.toString());
        const QString key = code.toString();
        const auto it = m_moreCodes.constFind(key);
        return it != m_moreCodes.constEnd() ? *it : addCode(key);
    }

    int addCode(const QString& code) {
        const int index = int(out.codes.size());
        out.codes.append(code);
        if (index >= kFewCodes) m_moreCodes.insert(code, index);
        return index;
    }

    void endTerm() {
        ScannedLangSec& sec = out.langSecs.last();
        if (sec.terms == 0) sec.firstTerm = m_text;
        ++sec.terms;
        if (m_termHasText) ++sec.textTerms;
        m_inTerm = false;
        m_keepTermText = false;
    }

    Role roleOutsideEntries(QStringView name) {
        if (m_recordDepth > 0) return Role::Other;
        if (m_inBack) {
            if (name == u"refObject") {
                ++out.backRecords;
                if (m_recordSection >= 0) m_frames[m_recordSection].records = true;
                return Role::Record;
            }
            if (name == u"refObjectSec" && parentRole() == Role::Back) {
                m_recordSection = int(m_frames.size());
                return Role::RecordSec;
            }
            return Role::Other;
        }
        // A header inside back is part of the back matter; a back inside the header is part of it.
        if (name == u"tbxHeader" && m_header.isEmpty()) {
            if (m_headerSeen) out.header = true;  // saving writes one
            m_headerSeen = true;
            return Role::Header;
        }
        if (name == u"back" && m_header.isEmpty()) {
            m_inBack = true;
            return Role::Back;
        }
        // Saving writes one text with one body: a second of either is the file's own.
        if (name == u"text" && parentRole() == Role::Root && !m_textSeen) {
            m_textSeen = true;
            return Role::Text;
        }
        if (name == u"body" && parentRole() == Role::Text && !m_bodySeen) {
            m_bodySeen = true;
            return Role::Body;
        }
        return Role::Other;
    }

    void end() {
        if (m_frames.isEmpty()) return;
        if (!m_header.isEmpty()) closeHeaderElement();  // every element opened in a header is one of its own
        const Frame frame = m_frames.takeLast();
        switch (frame.role) {
        case Role::Term:
            endTerm();
            break;
        case Role::LangSec: m_inLangSec = false; break;
        case Role::Entry: m_inEntry = false; break;
        case Role::Back: m_inBack = false; break;
        case Role::Record: --m_recordDepth; break;
        case Role::RecordSec:
            m_recordSection = -1;
            if (!frame.records) lost(frame.attributes);
            break;
        default: break;
        }
    }

    static constexpr qsizetype kFewCodes = 16;

    QXmlStreamReader m_reader;
    QList<Frame> m_frames;  // one per open element
    bool m_inEntry = false;
    bool m_inLangSec = false;
    bool m_inTerm = false;
    bool m_termHasText = false;   // the open term holds some text
    bool m_keepTermText = false;  // the open term is its langSec's first: its text is kept
    bool m_inBack = false;
    bool m_headerSeen = false;
    bool m_textSeen = false;
    bool m_bodySeen = false;
    bool m_textPending = false;  // a run of text that is not only layout, not yet counted
    int m_recordDepth = 0;
    int m_recordSection = -1;  // index in m_frames of the open section of records
    QString m_text;          // the text of the open term, when kept
    QHash<QString, int> m_moreCodes;  // the index in out.codes of each code after the first kFewCodes
    QList<HeaderElement> m_header;  // the open elements of a tbxHeader, outermost first
    QSet<QString> m_headerPaths;    // the writer's places that the file's header has filled
};

}  // namespace

Result<TermbaseScan> scanTermbase(const QByteArray& document) {
    Scanner scan(document);
    if (Status s = scan.run(); !s) return s.error();
    return std::move(scan.out);
}

}  // namespace tess::termbase
