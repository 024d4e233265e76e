#pragma once
// The grammar service's edits and where they fall in the editor. The service counts characters
// as code points; the editor (QTextDocument) counts UTF-16 units, so every span is converted
// against the text that was sent before anything is coloured or replaced.

#include "platform/result.h"

#include <QList>
#include <QString>
#include <QStringView>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

namespace tess::grammar {

using Json = nlohmann::ordered_json;

// One error the service reported. Offsets are as the service sent them: code points, the
// span running from sentence_start + start (included) to sentence_start + end (excluded).
// Real edit records run to a few hundred characters and are logged whole; this bounds a record
// that a faulty service made as large as a reply, which is logged at every highlighting pass.
inline constexpr int RECORD_LOG_CHARS = 2000;

struct GrammarEdit {
    int number = 0;  // its place in the reply's list, counting from 1: how messages name it
    qint64 sentence_start = 0;
    qint64 start = 0;
    qint64 end = 0;
    QString sentence;
    QString replacement;                       // empty: no suggestion
    std::optional<QString> general_error_type;  // none: counts as "Other"
    QString text;                               // the record as received, as JSON, the key masked

    QString errorType() const { return general_error_type.value_or(QStringLiteral("Other")); }
    // The record for log lines. The service may echo the key anywhere in it and make it as large
    // as a reply: it never holds the key, and only a record longer than any real one is cut.
    QString toText() const { return text; }
};

// The reply's `edits` member as records; a missing member is an empty list. Fails when the
// member is not a list or an edit is not an object or lacks one of its position fields. A failure
// names the edit by its number and the field by its name, never their content, and apiKey is
// masked in every record's text, which is cut short.
Result<QList<GrammarEdit>> editsFromReply(const Json& reply, const QString& apiKey);

QString editsToText(const QList<GrammarEdit>& edits);

// A span in editor positions (UTF-16 units of the text that was sent).
struct EditorSpan {
    int start = 0;
    int end = 0;
    bool operator==(const EditorSpan&) const = default;
};

// Maps code-point offsets of one text to its UTF-16 positions. A lone surrogate counts as one
// code point, as it does once the text has been encoded for sending.
class CodePointIndex {
public:
    explicit CodePointIndex(QStringView text);
    qsizetype codePointCount() const { return qsizetype(m_utf16.size()) - 1; }
    // The UTF-16 position of a code-point offset; none when outside 0..codePointCount().
    std::optional<int> toEditor(qint64 codePointOffset) const;

private:
    std::vector<int> m_utf16;  // m_utf16[i]: position of code point i; last entry: the length
};

// The edit's span in the editor, or none when it does not fit the text it refers to (negative,
// reversed or past the end): such an edit is neither coloured nor applied.
std::optional<EditorSpan> editorSpan(const GrammarEdit& edit, const CodePointIndex& index);

// The suggestion menu's choice: the first edit, in the service's order, whose span overlaps the
// clicked word [wordStart, wordEnd). An empty span (an insertion) overlaps a word it touches.
struct SuggestionChoice {
    int editIndex = -1;
    EditorSpan span;
    QString replacement;  // empty: the edit offers no suggestion
};
std::optional<SuggestionChoice> chooseSuggestion(const QList<GrammarEdit>& edits, const QString& sentText,
                                                 int wordStart, int wordEnd);

}  // namespace tess::grammar
