#pragma once
// A cheap look at raw XML bytes before they reach QXmlStreamReader, which handles the attributes
// of one element in quadratic time: 100,000 attributes on one tag cost it about 19 seconds. No
// format we read needs more than a handful per element, so a tag with more than
// kMaxAttributesPerElement is refused as malformed before the parser sees it.
//
// The scan follows the markup only as far as it must to count: comments, CDATA sections,
// processing instructions and the document type declaration are stepped over, and quoted
// attribute values are skipped whole. It reads UTF-8 and other ASCII-compatible encodings byte by
// byte, and UTF-16 or UTF-32 (told by the byte order mark or the first characters) unit by unit.

#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <optional>

namespace tess::xml {

constexpr int kMaxAttributesPerElement = 4096;

struct GuardFailure {
    qint64 line = 1;     // of the offending tag's "<", from 1
    QString description; // "An element carries more than 4096 attributes"
};

// nullopt when no start tag carries more than maxAttributes attributes.
std::optional<GuardFailure> checkAttributeCounts(QByteArrayView bytes, int maxAttributes = kMaxAttributesPerElement);
// The same for XML held as text.
std::optional<GuardFailure> checkAttributeCounts(QStringView text, int maxAttributes = kMaxAttributesPerElement);

}  // namespace tess::xml
