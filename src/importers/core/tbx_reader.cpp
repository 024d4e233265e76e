/*
 * Reads a termbase in one pass over the XML and pairs its terms afterwards. The pass keeps a stack
 * of element kinds beside lists of the open entries and language sections, and files each
 * section's language and first term under its innermost entry. Pairing has to wait for the end,
 * because the second language may first appear in a late section. The file variant only loads the
 * bytes and hands them on. Failures are logged on the way out by one of two helpers that differ in
 * their prefix.
 */
#include "importers/core/tbx_reader.h"

#include "app/core/logger.h"
#include "importers/core/import_error.h"
#include "importers/core/xml_input.h"
#include "platform/xml_inline_text.h"

#include <QXmlStreamReader>

namespace tess::importers {

namespace {

const QString kRefusal = QStringLiteral("Support is provided for the latest standard TBX-Min, version 3.0 only [ISO 30042:2019].");

Error fail(const Error& error) {
    logger().error(QStringLiteral("Failed to read TBX file: ") + error.message);
    return error;
}

Error failUnexpected(const Error& error) {
    logger().error(QStringLiteral("Unexpected error: ") + error.message);
    return error;
}

struct LanguageSection {
    std::optional<QString> lang;
    std::optional<QString> term;  // the first term, when the section has one
};

struct Entry {
    QList<LanguageSection> sections;
};

// A language section being read. Entries and sections are never nested in a valid termbase; when
// a file nests them anyway, each belongs to the innermost one only, which keeps the work linear.
struct OpenSection {
    int depth = 0;
    // Indices rather than pointers, since both lists can grow while the section is open.
    std::optional<QPair<qsizetype, qsizetype>> place;  // (entry, section index), when inside an entry
    bool termTaken = false;
};

enum class Open : char { Other, Entry, Section, TermSection };

}  // namespace

Result<BilingualReadResult> readTbxData(const QByteArray& data) {
    logger().info(QStringLiteral("Reading TBX file..."));
    if (auto guard = checkXmlInput(data); !guard) return fail(guard.error());
    QXmlStreamReader xml(data);
    configureXmlReader(xml);

    std::optional<QString> defaultNamespace;
    QList<std::optional<QString>> sectionLangs;  // every language section of the file, in order
    QList<Entry> entries;
    QList<qsizetype> openEntries;
    QList<OpenSection> openSections;
    QList<Open> stack;

    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::EndElement) {
            // Each start element pushes one kind, except a term whose text is read, as that read
            // also consumes its end element. Pushing a kind for such a term would leave the stack
            // one too deep.
            const Open kind = stack.takeLast();
            if (kind == Open::Entry) openEntries.removeLast();
            if (kind == Open::Section) openSections.removeLast();
            continue;
        }
        if (token != QXmlStreamReader::StartElement) continue;
        const int depth = int(stack.size());
        if (depth == 0) {
            for (const auto& ns : xml.namespaceDeclarations())
                if (ns.prefix().isEmpty()) defaultNamespace = ns.namespaceUri().toString();
            stack.append(Open::Other);
            continue;
        }
        const bool ours = xml.namespaceUri() == TBX_NAMESPACE;
        const QStringView name = xml.name();
        if (ours && name == u"conceptEntry") {
            openEntries.append(entries.size());
            entries.append(Entry{});
            stack.append(Open::Entry);
        } else if (ours && name == u"langSec") {
            const auto lang = attributeValue(xml.attributes(), kXmlNamespace, u"lang");
            sectionLangs.append(lang);
            OpenSection open;
            open.depth = depth;
            if (!openEntries.isEmpty()) {
                const qsizetype e = openEntries.last();
                // The size before the append is the index the new section gets.
                open.place = qMakePair(e, entries[e].sections.size());
                entries[e].sections.append(LanguageSection{lang, std::nullopt});
            }
            openSections.append(open);
            stack.append(Open::Section);
        } else if (ours && name == u"termSec") {
            stack.append(Open::TermSection);
        } else if (ours && name == u"term" && stack.last() == Open::TermSection && !openSections.isEmpty() &&
                   !openSections.last().termTaken && openSections.last().depth < depth - 1) {
            // The first term of a term section that lies inside the language section.
            OpenSection& open = openSections.last();
            // Set even when the term is empty or the section lies outside an entry, so a later
            // term never takes the place of the first.
            open.termTaken = true;
            const QString text = xml::readInlineText(xml);  // ends on the term's end element
            if (open.place) entries[open.place->first].sections[open.place->second].term = text;
        } else {
            stack.append(Open::Other);
        }
    }
    if (xml.hasError()) return fail(importError(ImportErrorKind::Parse, xmlErrorText(xml)));
    // A root without a default declaration leaves the optional empty, which also compares unequal.
    // The count covers the whole file, so two sections in one entry or one in each of two entries
    // both pass.
    if (defaultNamespace != TBX_NAMESPACE || sectionLangs.size() < 2)
        return fail(importError(ImportErrorKind::Refused, kRefusal));

    const std::optional<QString> first = sectionLangs.first();
    std::optional<QString> second = sectionLangs.at(1);
    // Languages en, en, de give en and de. If no section differs, the second stays equal to the
    // first, the matching below finds a source at most, and the file ends in the refusal for
    // having no terms.
    for (qsizetype i = 1; i < sectionLangs.size(); ++i)
        if (sectionLangs[i] != first) {
            second = sectionLangs[i];
            break;
        }
    BilingualReadResult result;
    result.source_lang = first.value_or(QStringLiteral("Source"));
    result.target_lang = second.value_or(QStringLiteral("Target"));

    for (const Entry& entry : entries) {
        std::optional<QString> source;
        std::optional<QString> target;
        for (const LanguageSection& section : entry.sections) {
            // A section without a term is passed over, so it cannot displace a term found earlier
            // in the entry; a later section of the same language that has one does replace it.
            if (!section.term) continue;
            if (section.lang == result.source_lang)
                source = section.term;
            else if (section.lang == result.target_lang)
                target = section.term;
        }
        if (!source || !target || source->isEmpty() || target->isEmpty()) continue;
        logger().info(QStringLiteral("Found terms: src=") + *source + QStringLiteral(", tgt=") + *target);
        result.append(source, target);
    }
    logger().info(QStringLiteral("Total terms read: %1").arg(result.size()));
    if (result.size() == 0) return fail(importError(ImportErrorKind::Refused, QStringLiteral("No terms found in TBX file.")));
    return result;
}

Result<BilingualReadResult> readTbxFile(const QString& file_path) {
    auto data = readXmlFile(file_path, QStringLiteral("TBX files"));
    if (!data) {
        // The data variant writes this line itself but is not reached when loading fails, so it is
        // logged here to precede the error.
        logger().info(QStringLiteral("Reading TBX file..."));
        return failUnexpected(data.error());
    }
    return readTbxData(*data);
}

}  // namespace tess::importers
