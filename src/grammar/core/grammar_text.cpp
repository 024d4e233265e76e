/*
 * Keeps the language table that name lookups search, and cuts text by code points while walking
 * its UTF-16 units.
 */
#include "grammar/core/grammar_text.h"

namespace tess::grammar {

// The list is built on the first call and lives until the program ends, so callers may keep the
// reference. GrammarChecker takes its initial language from the first entry, so reordering the
// table changes that default.
const QList<QPair<QString, QString>>& grammar_check_language_map() {
    static const QList<QPair<QString, QString>> map = {
        {QStringLiteral("us-variety"), QStringLiteral("English (US)")},
        {QStringLiteral("gb-variety"), QStringLiteral("English (UK)")},
        {QStringLiteral("au-variety"), QStringLiteral("English (AU)")},
        {QStringLiteral("ca-variety"), QStringLiteral("English (CA)")},
        {QStringLiteral("de"), QStringLiteral("Deutsch")},
        {QStringLiteral("el"), QStringLiteral("Ελληνικά")},
        {QStringLiteral("es"), QStringLiteral("Español")},
        {QStringLiteral("fr"), QStringLiteral("Français")},
        {QStringLiteral("it"), QStringLiteral("Italiano")},
        {QStringLiteral("jp"), QStringLiteral("日本語")},
        {QStringLiteral("ko"), QStringLiteral("한국어")},
        {QStringLiteral("nl"), QStringLiteral("Nederlands")},
        {QStringLiteral("pl"), QStringLiteral("Polski")},
        {QStringLiteral("pt"), QStringLiteral("Português")},
        {QStringLiteral("sv"), QStringLiteral("Svenska")},
        {QStringLiteral("tl"), QStringLiteral("Tagalog")},
        {QStringLiteral("zh"), QStringLiteral("中文")},
    };
    return map;
}

std::optional<QString> languageCodeFor(const QString& name) {
    for (const auto& [code, display] : grammar_check_language_map())
        if (display == name) return code;
    return std::nullopt;
}

std::optional<QString> cutToLimit(const QString& text, qsizetype limit) {
    if (text.size() <= limit) return std::nullopt;  // never more code points than UTF-16 units
    qsizetype units = 0;
    qsizetype count = 0;
    while (units < text.size()) {
        // With limit 2, "a", a surrogate pair and "b" reach this test at count 2 with units at 3,
        // so the result is the first three units and the pair stays whole.
        if (count == limit) return text.left(units);
        const bool pair = text[units].isHighSurrogate() && units + 1 < text.size() && text[units + 1].isLowSurrogate();
        units += pair ? 2 : 1;
        ++count;
    }
    // Reached when surrogate pairs alone push the size past the limit: three pairs are six units
    // but fit a limit of 3.
    return std::nullopt;
}

}  // namespace tess::grammar
