/*
 * Converts a style map to XML bytes and back, and moves those bytes to and from disk. Writing
 * builds the element tree in styleMapBytes and hands the finished bytes to an atomic file write.
 * Reading loads the whole file, then parseStyleMap walks the children of the root with one
 * forward-only stream reader that its helper leadingText also advances, so each step depends on
 * where the previous one left the reader. A parse error anywhere discards the map collected so
 * far.
 */
#include "export/core/style_map_file.h"

#include "platform/atomic_file.h"
#include "platform/pytext.h"
#include "platform/xml_guard.h"
#include "platform/xml_writer.h"

#include <QFile>
#include <QXmlStreamReader>
#include <limits>
#include <optional>

namespace tess::exporter {

Result<QByteArray> styleMapBytes(const StyleMap& styles, StyleMapLayout layout) {
    xml::Element root(QStringLiteral("Styles"));
    root.children.reserve(size_t(styles.size()));
    for (auto it = styles.cbegin(); it != styles.cend(); ++it) {
        xml::Element& style = root.addChild(QStringLiteral("Style"), it.value());
        style.setAttribute(QStringLiteral("id"), QString::number(it.key()));
    }
    xml::WriteOptions o;
    o.asciiOnly = true;
    o.lineEnd = QStringLiteral("\n");
    o.pretty = layout == StyleMapLayout::Indented;
    o.finalLineEnd = layout == StyleMapLayout::Indented;
    return xml::serialize(root, o);
}

namespace {

// An integer written the way a lenient decimal parser takes it: blanks around it, an optional
// sign, decimal digits of any script, single underscores between digits.
std::optional<int> parseInteger(QStringView raw) {
    // Working on code points rather than UTF-16 units lets digits outside the basic plane count as
    // one character each.
    const QList<uint> s = py::strip(raw).toUcs4();
    if (s.isEmpty()) return std::nullopt;
    qsizetype i = 0;
    const bool negative = s[0] == '-';
    if (s[0] == '+' || s[0] == '-') ++i;
    qint64 value = 0;
    bool anyDigit = false;
    bool lastWasUnderscore = false;
    for (; i < s.size(); ++i) {
        const char32_t c = s[i];
        if (c == U'_') {
            // An underscore needs a digit directly before it, so "_1", "+_1" and "1__2" are
            // refused here; the check after the loop refuses a trailing one, as in "1_".
            if (!anyDigit || lastWasUnderscore) return std::nullopt;
            lastWasUnderscore = true;
            continue;
        }
        const int d = QChar::digitValue(c);
        // The category test is needed besides the digit value, because characters such as
        // superscript digits can have a value without being decimal digits.
        if (d < 0 || QChar::category(c) != QChar::Number_DecimalDigit) return std::nullopt;
        value = value * 10 + d;
        // Stopping here keeps the 64-bit value from overflowing on long input. The limit is one
        // above the largest int, 2147483648, so that "-2147483648" gets through; the range check
        // at the end refuses the same number without its minus sign.
        if (value > qint64(std::numeric_limits<int>::max()) + 1) return std::nullopt;
        anyDigit = true;
        lastWasUnderscore = false;
    }
    if (!anyDigit || lastWasUnderscore) return std::nullopt;
    if (negative) value = -value;
    if (value > std::numeric_limits<int>::max() || value < std::numeric_limits<int>::min()) return std::nullopt;
    return int(value);
}

// The element's leading text: character data up to its first child element (comments and
// processing instructions in between are skipped). Leaves the reader on the element's end.
QString leadingText(QXmlStreamReader& r) {
    // For a content of "ab<x>c</x>d" the result is "ab": once a child has been seen, later text is
    // dropped, but reading goes on to the matching end.
    QString text;
    bool childSeen = false;
    int depth = 0;
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement()) {
            childSeen = true;
            ++depth;
        } else if (r.isEndElement()) {
            // Ends of nested elements only lower the depth; an end met at depth 0 belongs to the
            // element the caller stands on.
            if (depth == 0) break;
            --depth;
        } else if (r.isCharacters() && !childSeen) {
            text += r.text();
        }
    }
    return text;
}

}  // namespace

Result<StyleMap> parseStyleMap(const QByteArray& bytes) {
    // This check looks at the raw bytes and must pass before the stream reader gets to see them.
    if (const auto guard = xml::checkAttributeCounts(bytes))
        return Error{QStringLiteral("%1 (line %2)").arg(guard->description).arg(guard->line)};
    QXmlStreamReader r(bytes);
    StyleMap styles;
    if (!r.readNextStartElement()) {
        return Error{r.hasError() ? r.errorString() : QStringLiteral("The style map file holds no element.")};
    }
    // Each pass has to leave the reader on the end of the child it handled. Otherwise this call
    // would descend into that child, or take the child's end for the end of the root.
    while (r.readNextStartElement()) {
        if (r.name() != QLatin1String("Style")) {
            r.skipCurrentElement();
            continue;
        }
        const QXmlStreamAttributes attributes = r.attributes();
        if (!attributes.hasAttribute(QStringLiteral("id")))
            return Error{QStringLiteral("A Style element of the style map has no id (line %1).").arg(r.lineNumber())};
        const QString idText = attributes.value(QStringLiteral("id")).toString();
        const std::optional<int> id = parseInteger(idText);
        if (!id)
            return Error{QStringLiteral("The style id \"%1\" is not an integer (line %2).").arg(idText).arg(r.lineNumber())};
        // If the XML breaks inside this element, the text inserted may be partial; the error check
        // after the loop then fails the whole load.
        styles.insert(*id, leadingText(r));
    }
    // Read to the end, so that anything malformed after the last Style still fails the load.
    while (!r.atEnd()) r.readNext();
    if (r.hasError())
        return Error{QStringLiteral("%1 (line %2, column %3)").arg(r.errorString()).arg(r.lineNumber()).arg(r.columnNumber())};
    return styles;
}

Status saveStylesToFile(const QString& filepath, const StyleMap& styles, StyleMapLayout layout) {
    // The bytes are complete before the file is touched, so a failed conversion leaves the old
    // file alone.
    Result<QByteArray> bytes = styleMapBytes(styles, layout);
    if (!bytes) return bytes.error();
    return writeFileAtomically(filepath, *bytes);
}

Result<StyleMap> loadStylesFromFile(const QString& filepath) {
    QFile file(filepath);
    if (!file.open(QIODevice::ReadOnly)) return Error{file.errorString()};
    const QByteArray bytes = file.readAll();
    // readAll has no error result of its own and may return only part of the data, so the file's
    // error state is checked before parsing.
    if (file.error() != QFileDevice::NoError) return Error{file.errorString()};
    return parseStyleMap(bytes);
}

}  // namespace tess::exporter
