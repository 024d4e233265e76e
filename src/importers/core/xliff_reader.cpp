/*
 * Reads the segments of a bilingual XLIFF document in one pass and keeps those with both a source
 * and a target. Counters of open files and units decide whether a unit or segment element is
 * taken, and a stack of element kinds undoes the right counter or state at each end element. A
 * pair is added when its segment closes, since only then are both children known. The root's
 * version is judged after the parse, so malformed XML is reported first.
 */
#include "importers/core/xliff_reader.h"

#include "app/core/logger.h"
#include "importers/core/import_error.h"
#include "importers/core/xml_input.h"
#include "platform/xml_inline_text.h"

#include <QXmlStreamReader>

namespace tess::importers {

namespace {

const QString kFailurePrefix = QStringLiteral("Failed to read XLIFF file: ");

Error fail(const Error& error) {
    logger().error(kFailurePrefix + error.message);
    return error;
}

// A unit outside a file or a segment outside a unit is stacked as Other, so its end does not lower
// a counter it never raised.
enum class Open : char { Other, File, Unit, Segment };

struct SegmentState {
    // The root is at depth 0, so a segment under file and unit is at 3 and its direct children are
    // at 4. A source or target deeper down is not taken.
    int depth = 0;  // depth of the segment element
    std::optional<QString> source;
    std::optional<QString> target;
};

}  // namespace

Result<BilingualReadResult> readXliffData(const QByteArray& data) {
    logger().info(QStringLiteral("Reading XLIFF file..."));
    if (auto guard = checkXmlInput(data); !guard) return fail(guard.error());
    QXmlStreamReader xml(data);
    configureXmlReader(xml);

    std::optional<QString> version;
    std::optional<QString> srcLang;
    std::optional<QString> trgLang;
    QList<QPair<QString, QString>> pairs;
    QList<Open> stack;
    int openFiles = 0;
    int openUnits = 0;  // units inside a file
    QList<SegmentState> segments;

    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::EndElement) {
            switch (stack.takeLast()) {
            case Open::File: --openFiles; break;
            case Open::Unit: --openUnits; break;
            case Open::Segment: {
                SegmentState s = segments.takeLast();
                // A segment lacking either child gives no pair, while one with an empty child
                // does, because the empty text is present.
                if (s.source && s.target) pairs.append({*s.source, *s.target});
                break;
            }
            case Open::Other: break;
            }
            continue;
        }
        if (token != QXmlStreamReader::StartElement) continue;
        const int depth = int(stack.size());
        if (depth == 0) {
            const auto attributes = xml.attributes();
            // Unprefixed attributes have no namespace, hence the empty one in these lookups.
            version = attributeValue(attributes, u"", u"version");
            srcLang = attributeValue(attributes, u"", u"srcLang");
            trgLang = attributeValue(attributes, u"", u"trgLang");
            stack.append(Open::Other);
            continue;
        }
        const bool ours = xml.namespaceUri() == kXliff2Namespace;
        const QStringView name = xml.name();
        if (ours && name == u"file") {
            ++openFiles;
            stack.append(Open::File);
        } else if (ours && name == u"unit" && openFiles > 0) {
            ++openUnits;
            stack.append(Open::Unit);
        } else if (ours && name == u"segment" && openUnits > 0) {
            segments.append(SegmentState{depth, std::nullopt, std::nullopt});
            stack.append(Open::Segment);
        } else if (ours && (name == u"source" || name == u"target") && !segments.isEmpty() &&
                   segments.last().depth == depth - 1) {
            // The first source and the first target child of the segment.
            SegmentState& s = segments.last();
            // The slot is chosen before the text is read, because name is a view of the reader's
            // current element and the reading moves on from it.
            std::optional<QString>& slot = (name == u"source") ? s.source : s.target;
            const QString text = xml::readInlineText(xml);  // ends on the element's end
            // A second source or target is read as well, which carries the reader past its end,
            // but its text is dropped.
            if (!slot) slot = text;
        } else {
            stack.append(Open::Other);
        }
    }
    if (xml.hasError()) return fail(importError(ImportErrorKind::Parse, xmlErrorText(xml)));
    if (version != QStringLiteral("2.0"))
        return fail(importError(ImportErrorKind::Refused,
                                QStringLiteral("Support is provided for the latest version 2.0 only [ISO 21720:2024].")));

    BilingualReadResult result;
    result.source_lang = srcLang.value_or(QStringLiteral("Source"));
    result.target_lang = trgLang.value_or(QStringLiteral("Target"));
    logger().info(QStringLiteral("Source language: ") + result.source_lang + QStringLiteral(", Target language: ") +
                  result.target_lang);
    for (const auto& [source, target] : pairs) {
        logger().info(QStringLiteral("Found segments: source=") + source + QStringLiteral(", target=") + target);
        result.append(source, target);
    }
    // Without a complete segment the result is empty and is still returned as a success.
    logger().info(QStringLiteral("Total segments read: %1").arg(result.size()));
    return result;
}

Result<BilingualReadResult> readXliffFile(const QString& file_path) {
    auto data = readXmlFile(file_path, QStringLiteral("XLIFF files"));
    if (!data) {
        // Logged here because a failed load does not reach the data variant, which otherwise
        // writes this line.
        logger().info(QStringLiteral("Reading XLIFF file..."));
        return fail(data.error());
    }
    return readXliffData(*data);
}

}  // namespace tess::importers
