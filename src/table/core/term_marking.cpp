/*
 * Marks terms by turning each into a regular expression and applying these one after another, each
 * to the text its predecessors have already marked. Every search walks the text through
 * splitAtTags(), so formatting tags are copied over untouched and never searched. mark() tries all
 * patterns on one text, while markAll() first asks a TermFinder which texts may hold a term and
 * passes markWith() just those pattern indices. Both end in the same flattening pass, and
 * markColumn() adds the handling of cells without an item.
 */
#include "table/core/term_marking.h"

#include "platform/pytext.h"
#include "table/core/table_text.h"
#include "table/core/term_finder.h"

#include <algorithm>
#include <numeric>

namespace tess {

namespace {

// Python's white-space set, the shared predicate's, as a character class.
const QString kWhiteSpaceRun = QStringLiteral(
    "[\\t\\n\\x{0B}\\f\\r\\x{1C}-\\x{1F} \\x{85}\\x{A0}\\x{1680}\\x{2000}-\\x{200A}\\x{2028}\\x{2029}"
    "\\x{202F}\\x{205F}\\x{3000}]+");

// No group may contain a mark, so a match is an outer pair with exactly one pair inside: "˹a ˹b˺
// c˺" matches, "˹a ˹b˺ ˹c˺ d˺" does not.
const QRegularExpression& flattenPattern() {
    static const QRegularExpression re(QStringLiteral("\u02F9([^\u02F9\u02FA]*)\u02F9([^\u02F9\u02FA]*)\u02FA([^\u02F9\u02FA]*)\u02FA"),
                                       QRegularExpression::UseUnicodePropertiesOption);
    return re;
}

// Calls piece(view) for every stretch between formatting tags and tag(view) for every tag.
template <typename Piece, typename Tag>
void splitAtTags(QStringView text, Piece&& piece, Tag&& tag) {
    // Most texts hold no tag: spare them the tag pattern.
    if (!text.contains(u"<-")) {
        piece(text);
        return;
    }
    // `at` is the end of the last tag. "a<-1->b" gives piece "a", the tag, then piece "b";
    // adjoining tags give an empty piece between them.
    qsizetype at = 0;
    for (const table::TextSpan& t : table::formattingTags(text)) {
        piece(text.mid(at, t.start - at));
        tag(text.mid(t.start, t.length));
        at = t.end();
    }
    piece(text.mid(at));
}

}  // namespace

// Everything but ASCII letters, digits and the underscore is written as a code point escape, so no
// character of a term can act as regex syntax: "a+b" becomes \ba\x{2b}b\b. Going through UCS-4
// keeps a character outside the basic plane as one escape instead of two surrogates.
QRegularExpression termPattern(const QString& term) {
    QString body;
    for (const char32_t c : term.toUcs4()) {
        if (c == U' ') body += kWhiteSpaceRun;
        else if ((c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z') || (c >= U'0' && c <= U'9') || c == U'_')
            body += QChar(char16_t(c));
        else body += QStringLiteral("\\x{%1}").arg(uint(c), 0, 16);
    }
    // Without the Unicode option \b would know ASCII word characters alone, and a term ending in
    // "é" would find no boundary before a blank.
    return QRegularExpression(QStringLiteral("\\b") + body + QStringLiteral("\\b"),
                              QRegularExpression::UseUnicodePropertiesOption |
                                  QRegularExpression::CaseInsensitiveOption);
}

bool containsTerm(const QRegularExpression& pattern, QStringView text) {
    bool found = false;
    splitAtTags(
        text, [&](QStringView piece) { found = found || (!piece.isEmpty() && pattern.match(piece).hasMatch()); },
        [](QStringView) {});
    return found;
}

// m_terms and m_patterns are filled in step and must stay parallel: markAll() picks an index by
// term and markWith() uses it for the pattern. With "oil" and "oil filter", the longer goes first
// and gives "˹oil filter˺"; "oil" then makes it "˹˹oil˺ filter˺", which the flattening turns back
// into "˹oil filter˺".
TermMarker::TermMarker(const QStringList& terms, const QHash<QString, QRegularExpression>& compiled) {
    QList<std::pair<qsizetype, QString>> ordered;
    for (const QString& t : terms)
        if (!py::isBlank(t)) ordered.append({py::split(t).size(), t});
    std::stable_sort(ordered.begin(), ordered.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    for (const auto& [words, term] : ordered) {
        m_terms.append(term);
        const auto it = compiled.constFind(term);
        m_patterns.append(it != compiled.constEnd() ? *it : termPattern(term));
    }
}

QString TermMarker::mark(const QString& text) const {
    QList<qsizetype> all(m_patterns.size());
    std::iota(all.begin(), all.end(), qsizetype(0));
    return markWith(text, all);
}

QStringList TermMarker::markAll(const QStringList& texts) const {
    if (m_patterns.isEmpty()) return texts;
    QList<QList<qsizetype>> used(texts.size());
    const TermFinder finder(texts);
    // Terms are the outer loop, so each text's list comes out ascending, which is the marking
    // order markWith() needs.
    for (qsizetype i = 0; i < m_terms.size(); ++i) {
        // A term holding a mark may match the marks that earlier terms put in: it is tried everywhere.
        if (m_terms[i].contains(QChar(table::kTermBegin)) || m_terms[i].contains(QChar(table::kTermEnd))) {
            for (QList<qsizetype>& u : used) u.append(i);
            continue;
        }
        // A text that may hold the term's words is marked with it: the pattern decides there.
        for (const qsizetype t : finder.candidates(m_terms[i])) used[t].append(i);
    }
    QStringList out;
    out.reserve(texts.size());
    // A text without candidates goes through markWith() too, because the flattening also applies
    // to marks it already held.
    for (qsizetype t = 0; t < texts.size(); ++t) out.append(markWith(texts[t], used[t]));
    return out;
}

QString TermMarker::markWith(const QString& text, const QList<qsizetype>& used) const {
    if (m_patterns.isEmpty() || text.isEmpty()) return text;
    QString current = text;
    for (const qsizetype u : used) {
        const QRegularExpression& pattern = m_patterns[u];
        QString next;
        next.reserve(current.size() + 8);
        splitAtTags(
            current,
            [&](QStringView piece) {
                // Offsets count from the start of the piece, not of the text; `at` is the end of
                // the previous match, so unmatched stretches are copied as they are.
                qsizetype at = 0;
                auto it = pattern.globalMatch(piece);
                while (it.hasNext()) {
                    const QRegularExpressionMatch m = it.next();
                    next += piece.mid(at, m.capturedStart() - at);
                    next += QChar(table::kTermBegin);
                    next += m.capturedView();
                    next += QChar(table::kTermEnd);
                    at = m.capturedEnd();
                }
                next += piece.mid(at);
            },
            [&](QStringView tag) { next += tag; });
        // The pieces are views into `current`, so it may be replaced only after the walk over it
        // has ended.
        current = next;
    }
    return current.replace(flattenPattern(), QStringLiteral("\u02F9\\1\\2\\3\u02FA"));
}

QList<std::optional<QString>> markColumn(const QStringList& terms, const QList<std::optional<QString>>& column,
                                         const QHash<QString, QRegularExpression>& compiled) {
    QStringList texts;
    for (const std::optional<QString>& cell : column)
        if (cell) texts.append(*cell);
    const QStringList marked = TermMarker(terms, compiled).markAll(texts);
    QList<std::optional<QString>> out;
    out.reserve(column.size());
    // `next` counts only cells with a text: for "a", nullopt, "b" the marker gets two texts, and
    // the output takes marked[0], nullopt, marked[1].
    qsizetype next = 0;
    for (const std::optional<QString>& cell : column) out.append(cell ? std::optional(marked[next++]) : std::nullopt);
    return out;
}

QString highlight_terms(const QString& text, const QStringList& terms) { return TermMarker(terms).mark(text); }

}  // namespace tess
