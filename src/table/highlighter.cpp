#include "table/highlighter.h"

#include "table/core/highlight_spans.h"

#include <QColor>

namespace tess {

Highlighter::Highlighter(QTextDocument* parent, const QString& theme_) : QSyntaxHighlighter(parent), theme(theme_) {
    tag_format.setForeground(QColor(QStringLiteral("#00947B")));
    highlighter_format.setForeground(QColor(QStringLiteral("#FFD700")));
}

void Highlighter::highlightBlock(const QString& text) {
    for (const table::HighlightSpan& s : table::highlightSpans(text))
        setFormat(int(s.start), int(s.length), s.kind == table::HighlightSpan::Tag ? tag_format : highlighter_format);
}

}  // namespace tess
