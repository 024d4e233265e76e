#pragma once
// Error colouring: the error-type colour map, the spans an edit list colours, and the
// highlighter that colours them block by block.

#include "grammar/core/grammar_edit.h"

#include <QColor>
#include <QList>
#include <QPair>
#include <QSyntaxHighlighter>
#include <QTextCharFormat>

class QTextDocument;

namespace tess::grammar {

// Error type -> text colour, in the order "Grammar", "Spelling", "Punctuation", "Fluency/Style",
// "Other". Only the foreground of each format is set.
class ErrorFormatMap {
public:
    QList<QPair<QString, QTextCharFormat>> entries;
    // The type's format; a type the map does not hold gets an empty format (no colour).
    QTextCharFormat formatFor(const QString& type) const;
    QString toText() const;
};

QTextCharFormat create_format(const QColor& color);
ErrorFormatMap get_error_format_map();  // new formats at every call

// One edit placed in the editor with its format; edits that do not fit the text are left out.
struct ColouredSpan {
    EditorSpan span;
    QTextCharFormat format;
    QString editText;  // for the log line
};
QList<ColouredSpan> colouredSpans(const QList<GrammarEdit>& edits, const QString& sentText, const ErrorFormatMap& map);

// The highlighter's rule: a span is coloured in a block only when it lies wholly inside it
// (the block's length counts its closing separator). Start and length relative to the block.
std::optional<QPair<int, int>> spanWithinBlock(const EditorSpan& span, int blockPosition, int blockLength);

class GrammarHighlighter : public QSyntaxHighlighter {
    Q_OBJECT
public:
    GrammarHighlighter(QTextDocument* document, ErrorFormatMap error_format_map);

    // Replaces the edits and colours every block again. `sentText` is the text the edits refer to.
    void set_errors(const QList<GrammarEdit>& errors, const QString& sentText);

    const ErrorFormatMap error_format_map;
    QList<GrammarEdit> errors;

protected:
    void highlightBlock(const QString& text) override;

private:
    QList<ColouredSpan> m_spans;
};

}  // namespace tess::grammar
