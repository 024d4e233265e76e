#include "table/highlighter.h"

#include "table/core/highlight_spans.h"

namespace tess {

Highlighter::Highlighter(QTextDocument* parent, const QString& theme_) : QSyntaxHighlighter(parent), theme(theme_) {
    tag_format.setForeground(QColor(QStringLiteral("#00947B")));
    highlighter_format.setForeground(termColour(theme));
}

QColor Highlighter::termColour(const QString& theme) {
    return QColor(theme == u"light" ? QStringLiteral("#8A6D00") : QStringLiteral("#FFD700"));
}

void Highlighter::setTheme(const QString& theme_) {
    if (theme_ == theme) return;
    theme = theme_;
    highlighter_format.setForeground(termColour(theme));
    rehighlight();
}

void Highlighter::highlightBlock(const QString& text) {
    for (const table::HighlightSpan& s : table::highlightSpans(text))
        setFormat(int(s.start), int(s.length), s.kind == table::HighlightSpan::Tag ? tag_format : highlighter_format);
}

}  // namespace tess
