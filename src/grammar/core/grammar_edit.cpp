/*
 * Turns the service's reply into edit records and finds where they fall in the text that was sent.
 * editsFromReply stops at the first malformed edit, so its caller gets the whole list or an error.
 * The stored offsets are clamped but not yet checked against a text: a CodePointIndex built from
 * the sent text converts them, and editorSpan refuses those that don't fit. chooseSuggestion goes
 * through both steps to find the edit for a clicked word.
 */
#include "grammar/core/grammar_edit.h"

#include "platform/json_guard.h"
#include "platform/service_text.h"

#include <algorithm>

namespace tess::grammar {

namespace {

Result<qint64> integerField(const Json& edit, int number, const char* name) {
    auto it = edit.find(name);
    if (it == edit.end() || !it->is_number_integer())
        return Error{QStringLiteral("Edit %1 has no whole-number '%2' field.").arg(number).arg(QLatin1String(name))};
    // Anything beyond this lies past every text the page can hold; clamping keeps the sums of
    // two offsets from overflowing into a valid-looking position.
    constexpr qint64 kFar = qint64(1) << 40;
    // Unsigned values are tested first because reading them as qint64 can wrap: 2^64 - 1 would
    // become -1, a small offset that could still land inside the text once sentence_start is
    // added.
    if (it->is_number_unsigned() && it->get<quint64>() > quint64(kFar)) return kFar;
    return std::clamp(it->get<qint64>(), -kFar, kFar);
}

// Missing and null both give none. A value that is not a string is kept as its JSON text instead
// of failing the reply.
std::optional<QString> textField(const Json& edit, const char* name) {
    auto it = edit.find(name);
    if (it == edit.end() || it->is_null()) return std::nullopt;
    if (it->is_string()) return QString::fromStdString(it->get<std::string>());
    return json::compactText(*it);
}

}  // namespace

Result<QList<GrammarEdit>> editsFromReply(const Json& reply, const QString& apiKey) {
    QList<GrammarEdit> out;
    if (!reply.is_object()) return Error{QStringLiteral("The reply is not a JSON object.")};
    auto list = reply.find("edits");
    if (list == reply.end() || list->is_null()) return out;
    if (!list->is_array()) return Error{QStringLiteral("The reply's 'edits' member is not a list.")};
    int number = 0;
    for (const Json& item : *list) {
        ++number;
        if (!item.is_object()) return Error{QStringLiteral("Edit %1 is not a JSON object.").arg(number)};
        GrammarEdit edit;
        edit.number = number;
        auto sentenceStart = integerField(item, number, "sentence_start");
        auto start = integerField(item, number, "start");
        auto end = integerField(item, number, "end");
        // The fields are tested in this order, so an edit lacking several of them is reported by
        // the first.
        for (const auto* r : {&sentenceStart, &start, &end})
            if (!r->ok()) return r->error();
        edit.sentence_start = *sentenceStart;
        edit.start = *start;
        edit.end = *end;
        edit.sentence = textField(item, "sentence").value_or(QString());
        edit.replacement = textField(item, "replacement").value_or(QString());
        edit.general_error_type = textField(item, "general_error_type");
        edit.text = shortServiceText(json::compactText(item), apiKey, RECORD_LOG_CHARS);
        out.append(std::move(edit));
    }
    return out;
}

QString editsToText(const QList<GrammarEdit>& edits) {
    QStringList parts;
    for (const auto& e : edits) parts.append(e.toText());
    return QLatin1Char('[') + parts.join(QStringLiteral(", ")) + QLatin1Char(']');
}

// For "a", a surrogate pair and "b" the entries are 0, 1, 3 and 4. The extra last entry lets an
// exclusive end offset that equals the code-point count convert to the end of the text.
CodePointIndex::CodePointIndex(QStringView text) {
    m_utf16.reserve(size_t(text.size()) + 1);
    qsizetype i = 0;
    while (i < text.size()) {
        m_utf16.push_back(int(i));
        const bool pair = text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate();
        i += pair ? 2 : 1;
    }
    m_utf16.push_back(int(text.size()));
}

std::optional<int> CodePointIndex::toEditor(qint64 offset) const {
    if (offset < 0 || offset >= qint64(m_utf16.size())) return std::nullopt;
    return m_utf16[size_t(offset)];
}

std::optional<EditorSpan> editorSpan(const GrammarEdit& edit, const CodePointIndex& index) {
    // Sums in 64 bits: a hostile reply cannot overflow them into a valid-looking position.
    const auto start = index.toEditor(edit.sentence_start + edit.start);
    const auto end = index.toEditor(edit.sentence_start + edit.end);
    if (!start || !end || *end < *start) return std::nullopt;
    return EditorSpan{*start, *end};
}

std::optional<SuggestionChoice> chooseSuggestion(const QList<GrammarEdit>& edits, const QString& sentText,
                                                 int wordStart, int wordEnd) {
    const CodePointIndex index(sentText);
    for (int i = 0; i < edits.size(); ++i) {
        const auto span = editorSpan(edits[i], index);
        if (!span) continue;
        // With the word at 4 to 8, a span from 8 to 10 does not overlap, since 8 < 8 is false,
        // while an insertion at 8 does.
        const bool overlaps = span->start == span->end ? (span->start >= wordStart && span->start <= wordEnd)
                                                       : (span->start < wordEnd && span->end > wordStart);
        if (overlaps) return SuggestionChoice{i, *span, edits[i].replacement};
    }
    return std::nullopt;
}

}  // namespace tess::grammar
