/*
 * Colours the errors of a checked text in a QTextDocument. set_errors has colouredSpans place each
 * edit in the text and look up its format in the ErrorFormatMap, then starts a rehighlight. Qt
 * answers by calling highlightBlock block by block, which applies the spans that spanWithinBlock
 * finds inside that block. The two steps are linked by m_spans.
 */
#include "grammar/core/grammar_colours.h"

#include "app/core/logger.h"

#include <QTextDocument>

namespace tess::grammar {

QTextCharFormat create_format(const QColor& color) {
    QTextCharFormat format;
    format.setForeground(color);
    return format;
}

ErrorFormatMap get_error_format_map() {
    ErrorFormatMap map;
    const QPair<const char*, const char*> colours[] = {
        {"Grammar", "#00947B"}, {"Spelling", "#DE5246"}, {"Punctuation", "#FFA500"},
        {"Fluency/Style", "#00947B"}, {"Other", "#00947B"}};
    for (const auto& [type, colour] : colours)
        map.entries.append({QString::fromLatin1(type), create_format(QColor(QString::fromLatin1(colour)))});
    return map;
}

QTextCharFormat ErrorFormatMap::formatFor(const QString& type) const {
    for (const auto& [key, format] : entries)
        if (key == type) return format;
    return QTextCharFormat();
}

// The default map starts "{Grammar: #00947B, Spelling: #DE5246"; QColor::name gives lower-case hex
// digits, hence toUpper.
QString ErrorFormatMap::toText() const {
    QStringList parts;
    for (const auto& [key, format] : entries)
        parts.append(key + QStringLiteral(": ") + format.foreground().color().name(QColor::HexRgb).toUpper());
    return QLatin1Char('{') + parts.join(QStringLiteral(", ")) + QLatin1Char('}');
}

QList<ColouredSpan> colouredSpans(const QList<GrammarEdit>& edits, const QString& sentText, const ErrorFormatMap& map) {
    QList<ColouredSpan> out;
    // Built once for the whole text and shared by all edits.
    const CodePointIndex index(sentText);
    for (const auto& edit : edits) {
        const auto span = editorSpan(edit, index);
        if (!span) {
            // Named by its number only: the record is the service's text and may be of any size.
            logger().warning(QStringLiteral("Edit outside the checked text, not coloured: edit %1").arg(edit.number));
            continue;
        }
        out.append({*span, map.formatFor(edit.errorType()), edit.toText()});
    }
    return out;
}

// For a block at 10 with length 6, a span from 12 to 15 gives start 2 and length 3. A span ending
// at 16 still fits; one ending at 17 gives nothing.
std::optional<QPair<int, int>> spanWithinBlock(const EditorSpan& span, int blockPosition, int blockLength) {
    if (span.start < blockPosition || span.end > blockPosition + blockLength) return std::nullopt;
    return QPair<int, int>{span.start - blockPosition, span.end - span.start};
}

GrammarHighlighter::GrammarHighlighter(QTextDocument* document, ErrorFormatMap map)
    : QSyntaxHighlighter(document), error_format_map(std::move(map)) {
    // Reads the member, because the map parameter has already been moved from.
    logger().info(QStringLiteral("GrammarHighlighter initialized with document ") +
                  QStringLiteral("0x%1").arg(quintptr(document), 0, 16) + QStringLiteral(" and error_format_map ") +
                  error_format_map.toText());
}

void GrammarHighlighter::set_errors(const QList<GrammarEdit>& newErrors, const QString& sentText) {
    errors = newErrors;
    // Has to precede rehighlight, since highlightBlock reads m_spans and not errors.
    m_spans = colouredSpans(errors, sentText, error_format_map);
    rehighlight();
}

void GrammarHighlighter::highlightBlock(const QString& text) {
    logger().info(QStringLiteral("Highlighting block: ") + text);
    const QTextBlock block = currentBlock();
    for (const auto& coloured : m_spans) {
        const auto local = spanWithinBlock(coloured.span, block.position(), block.length());
        if (!local) continue;
        // Where spans overlap, the later one in the list replaces the earlier format.
        setFormat(local->first, local->second, coloured.format);
        logger().error(QStringLiteral("Error highlighted: ") + coloured.editText);
    }
    logger().info(QStringLiteral("Finished highlighting block: ") + text);
}

}  // namespace tess::grammar
