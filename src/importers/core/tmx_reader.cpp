/*
 * Reads a translation memory in one pass, then collects the pairs. During the pass the two
 * language codes settle as variants are met, and each variant is recorded under its innermost open
 * unit with its language and the text of its first seg. A stack of element kinds tells what an end
 * element closes. Version, languages and pair count are checked only after the whole document has
 * parsed, so malformed XML is reported as such whatever the version. The pairing then matches each
 * unit's variants against the two codes.
 */
#include "importers/core/tmx_reader.h"

#include "app/core/logger.h"
#include "importers/core/import_error.h"
#include "importers/core/xml_input.h"
#include "platform/xml_inline_text.h"

#include <QXmlStreamReader>

namespace tess::importers {

namespace {

const QString kFailurePrefix = QStringLiteral("Failed to read TMX file: ");

struct Variant {
    std::optional<QString> lang;  // xml:lang when present and not empty, else the plain lang
    bool hasSeg = false;
    QString segText;
};

struct Unit {
    QList<Variant> variants;
};

// A variant being read, and where it was recorded. Units and variants are never nested in a
// valid memory; when a file nests them anyway, each belongs to the innermost one only, which
// keeps the work linear in the size of the file.
struct OpenVariant {
    // Positions instead of pointers, because the unit and variant lists may grow before the
    // variant is closed.
    qsizetype unit = 0;
    qsizetype index = 0;
    bool segTaken = false;
};

enum class Open : char { Other, Unit, Variant };

// Language tags name the same language whatever their letter case (en-US, en-us, EN-US).
bool sameLanguage(const std::optional<QString>& lang, const QString& code) {
    // An absent language matches no code.
    return lang && lang->compare(code, Qt::CaseInsensitive) == 0;
}

Error fail(const Error& error) {
    logger().error(kFailurePrefix + error.message);
    return error;
}

}  // namespace

Result<BilingualReadResult> readTmxData(const QByteArray& data) {
    logger().info(QStringLiteral("Reading TMX file..."));
    if (auto guard = checkXmlInput(data); !guard) return fail(guard.error());
    QXmlStreamReader xml(data);
    configureXmlReader(xml);

    std::optional<QString> version;
    std::optional<QString> sourceCode;
    std::optional<QString> targetCode;
    QList<Unit> units;
    QList<qsizetype> openUnits;
    QList<OpenVariant> openVariants;
    QList<Open> stack;

    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::EndElement) {
            // A seg whose text is taken pushes no kind, since reading it consumes its end element
            // too; every other start element pushes one, so this pops the kind belonging to the
            // element that ends.
            const Open kind = stack.takeLast();
            if (kind == Open::Unit) openUnits.removeLast();
            if (kind == Open::Variant) openVariants.removeLast();
            continue;
        }
        if (token != QXmlStreamReader::StartElement) continue;
        if (stack.isEmpty()) {
            version = attributeValue(xml.attributes(), u"", u"version");
            stack.append(Open::Other);
            continue;
        }
        const bool plain = xml.namespaceUri().isEmpty();
        const QStringView name = xml.name();
        if (plain && name == u"tu") {
            openUnits.append(units.size());
            units.append(Unit{});
            stack.append(Open::Unit);
        } else if (plain && name == u"tuv" && !openUnits.isEmpty()) {
            const auto attributes = xml.attributes();
            const auto xmlLang = attributeValue(attributes, kXmlNamespace, u"lang");
            if (xmlLang && !xmlLang->isEmpty()) {
                // With en-US, EN-us, de-DE in this order the source becomes en-US, the second
                // value changes nothing and the target becomes de-DE. Once both are set, further
                // languages are ignored here. A plain lang never sets a code.
                if (!sourceCode)
                    sourceCode = *xmlLang;
                else if (!targetCode && !sameLanguage(xmlLang, *sourceCode))
                    targetCode = *xmlLang;
            }
            Variant variant;
            variant.lang = (xmlLang && !xmlLang->isEmpty()) ? xmlLang : attributeValue(attributes, u"", u"lang");
            const qsizetype u = openUnits.last();
            // The size before the append is the index the new variant gets, so this line has to
            // come first.
            openVariants.append(OpenVariant{u, units[u].variants.size(), false});
            units[u].variants.append(std::move(variant));
            stack.append(Open::Variant);
        } else if (plain && name == u"seg" && !openVariants.isEmpty() && !openVariants.last().segTaken) {
            // The first seg of the variant, at any depth below it.
            OpenVariant& open = openVariants.last();
            // Marked whatever the text turns out to be, so an empty first seg still counts and a
            // second one is not read in its place.
            open.segTaken = true;
            Variant& variant = units[open.unit].variants[open.index];
            variant.hasSeg = true;
            variant.segText = xml::readInlineText(xml);  // ends on the seg's end element
        } else {
            stack.append(Open::Other);
        }
    }
    if (xml.hasError()) return fail(importError(ImportErrorKind::Parse, xmlErrorText(xml)));

    logger().info(QStringLiteral("Detected version: ") + version.value_or(QStringLiteral("None")));
    if (version != QStringLiteral("1.4"))
        return fail(importError(ImportErrorKind::Refused, QStringLiteral("Support is provided for version 1.4 only.")));
    if (sourceCode) logger().info(QStringLiteral("Determined source language: ") + *sourceCode);
    if (targetCode) logger().info(QStringLiteral("Determined target language: ") + *targetCode);
    // A memory whose variants all name one language has set no target and is refused here.
    if (!sourceCode || !targetCode)
        return fail(importError(ImportErrorKind::Refused, QStringLiteral("Could not determine source or target language.")));

    BilingualReadResult result;
    result.source_lang = *sourceCode;
    result.target_lang = *targetCode;
    for (const Unit& unit : units) {
        // These point into the unit's own list, which does not change during the pairing, and
        // start as null for each unit.
        const Variant* source = nullptr;
        const Variant* target = nullptr;
        for (const Variant& variant : unit.variants) {
            // The two codes differ beyond letter case, so a variant matches one of them at most.
            if (sameLanguage(variant.lang, *sourceCode))
                source = &variant;
            else if (sameLanguage(variant.lang, *targetCode))
                target = &variant;
        }
        // A later variant of a language replaces an earlier one, also when it has no seg.
        if (!source || !target || !source->hasSeg || !target->hasSeg) continue;
        // An empty seg makes its side absent but does not drop the pair, so a source whose target
        // seg is empty is still appended.
        const Segment s = source->segText.isEmpty() ? Segment() : Segment(source->segText);
        const Segment t = target->segText.isEmpty() ? Segment() : Segment(target->segText);
        logger().info(QStringLiteral("Found segments: src=") + segmentForLog(s) + QStringLiteral(", tgt=") + segmentForLog(t));
        result.append(s, t);
    }
    logger().info(QStringLiteral("Total segments read: %1").arg(result.size()));
    if (result.size() == 0)
        return fail(importError(ImportErrorKind::Refused, QStringLiteral("No segments found in TMX file.")));
    return result;
}

Result<BilingualReadResult> readTmxFile(const QString& file_path) {
    auto data = readXmlFile(file_path, QStringLiteral("TMX files"));
    if (!data) {
        // Loading failed before the data variant could write this line, so it is logged here and
        // the error still follows a start message.
        logger().info(QStringLiteral("Reading TMX file..."));
        return fail(data.error());
    }
    return readTmxData(*data);
}

}  // namespace tess::importers
