/*
 * Reads a TMX document into a flat list of source and target texts. One pass over the XML collects
 * the translation units with their variants, using a stack of open elements to tell which unit or
 * variant a nested element belongs to. Only after the whole document has parsed is the header
 * judged and a source and target variant picked for each unit. Failures to read or parse carry a
 * different code from the refusal of a document that parses but lacks the expected version, header
 * or units.
 */
#include "lookup/core/tmx_memory.h"

#include "app/core/logger.h"
#include "platform/input_file.h"
#include "platform/xml_guard.h"
#include "platform/xml_inline_text.h"

#include <QXmlStreamReader>

namespace tess::lookup {

namespace {

// The XML standard binds the xml prefix to this namespace without a declaration, so xml:lang has
// to be looked up under it.
const QString kXmlNamespace = QStringLiteral("http://www.w3.org/XML/1998/namespace");

struct Variant {
    QString lang;  // null when the tuv has no language attribute
    // Separates a tuv without a seg, which fails the whole file if that variant is chosen, from
    // one with an empty seg, which merely skips the unit.
    bool hasSeg = false;
    QString text;
};

struct RawUnit {
    QString srclang;  // the unit's own srclang attribute
    QList<Variant> variants;
};

// Names match only without a namespace: a TMX whose elements live in a namespace is not ours.
bool isElement(const QXmlStreamReader& r, QLatin1StringView name) {
    return r.namespaceUri().isEmpty() && r.name() == name;
}

QString languageOf(const QXmlStreamAttributes& attributes) {
    const QStringView xmlLang = attributes.value(kXmlNamespace, QStringLiteral("lang"));
    // An empty xml:lang counts as missing here, so the plain lang attribute gets its turn.
    if (!xmlLang.isEmpty()) return xmlLang.toString();
    if (attributes.hasAttribute(QString(), QStringLiteral("lang")))
        return attributes.value(QString(), QStringLiteral("lang")).toString();
    return QString();
}

Error failure(const QString& message) { return Error{message, TMX_FAILED}; }

// Index of the source variant and of the target variant.
std::pair<qsizetype, qsizetype> chooseVariants(const RawUnit& unit, const QString& headerSrclang) {
    // The unit's own language wins over the header's. With "en" and variants de, en, fr the result
    // is {1, 0}: the first en is the source and the first variant in another language the target,
    // even though it stands earlier. Codes are compared whole, so "en" does not match "en-US".
    const QString srclang = unit.srclang.isEmpty() ? headerSrclang : unit.srclang;
    if (!srclang.isEmpty() && srclang.compare(QLatin1String("*all*"), Qt::CaseInsensitive) != 0) {
        qsizetype source = -1;
        for (qsizetype k = 0; k < unit.variants.size() && source < 0; ++k)
            if (unit.variants[k].lang.compare(srclang, Qt::CaseInsensitive) == 0) source = k;
        if (source >= 0) {
            for (qsizetype k = 0; k < unit.variants.size(); ++k) {
                if (k != source && unit.variants[k].lang.compare(srclang, Qt::CaseInsensitive) != 0)
                    return {source, k};
            }
        }
    }
    // Reached when no source language is named, when it is *all*, or when the variants do not
    // offer both that language and another. The caller must make sure that two variants exist.
    return {0, 1};
}

}  // namespace

Result<TranslationMemory> parseTranslationMemory(const QByteArray& document) {
    if (const auto guard = xml::checkAttributeCounts(document))
        return failure(QStringLiteral("%1 (line %2)").arg(guard->description).arg(guard->line));
    QXmlStreamReader reader(document);
    enum class Frame { Other, Unit, Variant };
    struct Open {
        Frame kind;
        qsizetype unit;  // index into `units` for Unit and Variant frames
    };
    QList<Open> stack;
    QList<RawUnit> units;
    bool rootSeen = false;
    bool versionOk = false;
    bool headerFound = false;
    QString headerSrclang;

    while (!reader.atEnd()) {
        const auto token = reader.readNext();
        if (token == QXmlStreamReader::StartElement) {
            if (!rootSeen) {
                rootSeen = true;
                const QXmlStreamAttributes a = reader.attributes();
                versionOk = a.hasAttribute(QString(), QStringLiteral("version")) &&
                            a.value(QString(), QStringLiteral("version")) == u"1.4";
                // The root's frame stays on the stack until the root ends, which is why
                // stack.last() below can rely on finding a parent.
                stack.append({Frame::Other, -1});
                continue;
            }
            const Open parent = stack.last();
            if (isElement(reader, QLatin1String("header"))) {
                // The first header decides, even if it has no srclang; later ones are ignored.
                if (!headerFound) headerSrclang = reader.attributes().value(QString(), QStringLiteral("srclang")).toString();
                headerFound = true;
                stack.append({Frame::Other, -1});
            } else if (isElement(reader, QLatin1String("tu"))) {
                RawUnit unit;
                unit.srclang = reader.attributes().value(QString(), QStringLiteral("srclang")).toString();
                units.append(unit);
                // The frame keeps an index and not a pointer, because `units` may reallocate as it
                // grows.
                stack.append({Frame::Unit, units.size() - 1});
            } else if (parent.kind == Frame::Unit && isElement(reader, QLatin1String("tuv"))) {
                Variant v;
                v.lang = languageOf(reader.attributes());
                units[parent.unit].variants.append(v);
                stack.append({Frame::Variant, parent.unit});
            } else if (parent.kind == Frame::Variant && isElement(reader, QLatin1String("seg")) &&
                       !units[parent.unit].variants.last().hasSeg) {
                Variant& v = units[parent.unit].variants.last();
                v.hasSeg = true;
                // No frame is pushed for the seg, since its end element is consumed here and will
                // not reach the branch that pops the stack.
                v.text = xml::readInlineText(reader);  // stops on the seg's end element
            } else {
                stack.append({Frame::Other, -1});
            }
        } else if (token == QXmlStreamReader::EndElement) {
            if (!stack.isEmpty()) stack.removeLast();
        }
    }
    // Checked before the refusal, so a document that breaks off midway is reported as a parse
    // error and the units gathered so far are dropped.
    if (reader.hasError()) {
        return failure(QStringLiteral("%1 (line %2, column %3)")
                           .arg(reader.errorString())
                           .arg(reader.lineNumber())
                           .arg(reader.columnNumber()));
    }
    if (!rootSeen) return failure(QStringLiteral("The file holds no XML element"));
    if (!headerFound || !versionOk || units.isEmpty()) return Error{TMX_REFUSAL_TEXT, TMX_REFUSED};

    TranslationMemory memory;
    memory.units.reserve(units.size());
    for (qsizetype u = 0; u < units.size(); ++u) {
        const RawUnit& raw = units[u];
        // TMX allows a unit with a single variant (a source awaiting translation): nothing to match.
        if (raw.variants.size() < 2) {
            ++memory.singleVariantUnits;
            continue;
        }
        // Units with fewer than two variants are gone by now, so the fallback to variants 0 and 1
        // stays in range.
        const auto [s, t] = chooseVariants(raw, headerSrclang);
        const Variant& source = raw.variants[s];
        const Variant& target = raw.variants[t];
        // The number shown counts every tu from 1 in document order, including those skipped, so
        // it can be found in the file.
        if (!source.hasSeg || !target.hasSeg)
            return failure(QStringLiteral("A tuv element of translation unit %1 has no seg element").arg(u + 1));
        // The text is tested untrimmed, so a seg holding nothing but blanks passes here.
        if (source.text.isEmpty() || target.text.isEmpty()) {
            ++memory.skippedUnits;
            continue;
        }
        memory.units.append({source.text, target.text, source.lang, target.lang});
    }
    if (memory.singleVariantUnits > 0)
        logger().warning(QStringLiteral("Skipped %1 translation units with fewer than two tuv elements")
                             .arg(memory.singleVariantUnits));
    return memory;
}

Result<TranslationMemory> readTranslationMemory(const QString& path) {
    auto bytes = input::readRegularFile(path, TMX_FILE_SIZE_LIMIT, QStringLiteral("TMX files"));
    if (!bytes) return failure(bytes.errorMessage());
    return parseTranslationMemory(*bytes);
}

}  // namespace tess::lookup
