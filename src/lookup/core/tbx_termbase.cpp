#include "lookup/core/tbx_termbase.h"

#include "app/core/logger.h"
#include "platform/input_file.h"
#include "platform/pytext.h"
#include "platform/xml_guard.h"
#include "platform/xml_inline_text.h"

#include <QXmlStreamReader>

namespace tess::lookup {

namespace {

// What the reading keeps of the document: for every entry its first two language sections, and
// for every section its first term. Entries and sections may nest in a hostile file; each element
// takes part in the search of every enclosing entry or section, as a descendant search would have
// it, yet the document is walked once and no element tree is built.
struct Section {
    std::optional<QString> term;  // the first term that is a child of a termSec below the section
};

struct Entry {
    QList<qsizetype> sections;  // the first two sections below the entry
};

enum class Open : char { Other, Entry, Section, TermSection };

struct Walk {
    QList<Entry> entries;
    QList<Section> sections;
    QList<Open> stack;
    QList<qsizetype> entriesWanting;   // open entries with fewer than two sections, outermost first
    QList<qsizetype> sectionsWanting;  // open sections without a term, outermost first
    QList<qsizetype> openEntries;
    QList<qsizetype> openSections;

    // Every open entry that still wants a section takes this one; the search of each entry ends
    // at its second, so the work stays linear however deep entries nest.
    void sectionStarts(qsizetype section) {
        qsizetype kept = 0;
        for (qsizetype e : std::as_const(entriesWanting)) {
            entries[e].sections.append(section);
            if (entries[e].sections.size() < 2) entriesWanting[kept++] = e;
        }
        entriesWanting.resize(kept);
    }

    void termRead(const QString& text) {
        for (qsizetype s : std::as_const(sectionsWanting)) sections[s].term = text;
        sectionsWanting.clear();
    }

    void ends() {
        switch (stack.takeLast()) {
        case Open::Entry: {
            const qsizetype e = openEntries.takeLast();
            if (!entriesWanting.isEmpty() && entriesWanting.last() == e) entriesWanting.removeLast();
            break;
        }
        case Open::Section: {
            const qsizetype s = openSections.takeLast();
            if (!sectionsWanting.isEmpty() && sectionsWanting.last() == s) sectionsWanting.removeLast();
            break;
        }
        default: break;
        }
    }
};

QString sectionTerm(const Walk& walk, const Entry& entry, int which) {
    const std::optional<QString>& term = walk.sections[entry.sections[which]].term;
    return term ? py::strip(*term) : QString();
}

}  // namespace

int entryProgress(qsizetype index, qsizetype total) {
    return int(double(index + 1) / double(total) * 100);
}

Result<TermMap> parseTermbase(const QByteArray& document, const ProgressCallback& progress) {
    if (const auto guard = xml::checkAttributeCounts(document))
        return Error{QStringLiteral("%1 (line %2)").arg(guard->description).arg(guard->line)};
    QXmlStreamReader reader(document);
    QString defaultNamespace;
    Walk walk;
    while (!reader.atEnd()) {
        const auto token = reader.readNext();
        if (token == QXmlStreamReader::EndElement) {
            walk.ends();
            continue;
        }
        if (token != QXmlStreamReader::StartElement) continue;
        if (walk.stack.isEmpty()) {
            for (const QXmlStreamNamespaceDeclaration& d : reader.namespaceDeclarations())
                if (d.prefix().isEmpty()) defaultNamespace = d.namespaceUri().toString();
            walk.stack.append(Open::Other);  // the root takes no part in the searches below it
            continue;
        }
        const bool tbx = reader.namespaceUri() == TBX_NAMESPACE;
        const QStringView name = reader.name();
        if (tbx && name == u"term" && walk.stack.last() == Open::TermSection) {
            walk.termRead(xml::readInlineText(reader));  // stops on the term's end element
        } else if (tbx && name == u"conceptEntry") {
            walk.openEntries.append(walk.entries.size());
            walk.entriesWanting.append(walk.entries.size());
            walk.entries.append(Entry{});
            walk.stack.append(Open::Entry);
        } else if (tbx && name == u"langSec") {
            const qsizetype s = walk.sections.size();
            walk.sections.append(Section{});
            walk.sectionStarts(s);
            walk.openSections.append(s);
            walk.sectionsWanting.append(s);
            walk.stack.append(Open::Section);
        } else {
            walk.stack.append(tbx && name == u"termSec" ? Open::TermSection : Open::Other);
        }
    }
    if (reader.hasError()) {
        return Error{QStringLiteral("%1 (line %2, column %3)")
                         .arg(reader.errorString())
                         .arg(reader.lineNumber())
                         .arg(reader.columnNumber())};
    }
    if (defaultNamespace != TBX_NAMESPACE) return Error{TBX_UNSUPPORTED_TEXT};

    TermMap terms;
    LoggerHandle& log = logger();
    const qsizetype total = walk.entries.size();
    for (qsizetype i = 0; i < total; ++i) {
        const Entry& entry = walk.entries[i];
        if (entry.sections.size() >= 2) {
            const QString source = sectionTerm(walk, entry, 0);
            const QString target = sectionTerm(walk, entry, 1);
            if (!source.isEmpty() && !target.isEmpty()) {
                terms.insert(source, target);
                log.info(QStringLiteral("Extracted term: ") + source + QStringLiteral(" -> ") + target);
            }
        }
        if (progress) progress(entryProgress(i, total));
    }
    if (terms.isEmpty()) return Error{TBX_NO_TERMS_TEXT};
    return terms;
}

Result<TermMap> readTermbase(const QString& path, const ProgressCallback& progress) {
    auto bytes = input::readRegularFile(path, TBX_FILE_SIZE_LIMIT, QStringLiteral("TBX files"));
    if (!bytes) return Error{bytes.errorMessage()};
    return parseTermbase(*bytes, progress);
}

}  // namespace tess::lookup
