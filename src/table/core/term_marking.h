#pragma once
// Marking termbase terms in source text with "˹" and "˺".
//
// A term matches as a whole word (Unicode word boundaries, so a term that begins or ends with a
// non-word character needs a word character on that side), ignoring case character by character;
// each blank in a term matches a run of one or more white-space characters, anything else only
// itself. Terms never match inside a formatting tag "<-N->": the text between tags is searched
// piece by piece.

#include <QHash>
#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

namespace tess {

// The search pattern of one term.
QRegularExpression termPattern(const QString& term);

// Whether the pattern matches anywhere outside formatting tags.
bool containsTerm(const QRegularExpression& pattern, QStringView text);

// Marks many texts with one list of terms: terms with more words first (a stable order, so terms
// of equal word count keep the list's order), each applied to the text already marked by the
// earlier ones; then one level of nesting is flattened once: "˹a ˹b˺ c˺" becomes "˹a b c˺".
// Empty or blank terms are ignored.
class TermMarker {
public:
    // `compiled`: patterns already built for some of the terms (termPattern), taken instead of
    // building them again.
    explicit TermMarker(const QStringList& terms, const QHash<QString, QRegularExpression>& compiled = {});
    QString mark(const QString& text) const;
    // mark() of every text, the same texts, found without searching each text for every term:
    // a term whose pattern matches nowhere in a text cannot match once other terms' marks are
    // in it (a mark is neither a word character nor white space and lies where the unmarked text
    // has a word boundary), so each text is marked with the terms found in it alone.
    QStringList markAll(const QStringList& texts) const;

private:
    // The steps of mark() with the patterns at `used` (ascending) alone.
    QString markWith(const QString& text, const QList<qsizetype>& used) const;

    QStringList m_terms;  // in marking order
    QList<QRegularExpression> m_patterns;
};

// TermMarker(terms).markAll() over a grid column read as texts, nullopt for a cell without an item.
QList<std::optional<QString>> markColumn(const QStringList& terms, const QList<std::optional<QString>>& column,
                                         const QHash<QString, QRegularExpression>& compiled = {});

// One text with the terms marked.
QString highlight_terms(const QString& text, const QStringList& terms);

}  // namespace tess
