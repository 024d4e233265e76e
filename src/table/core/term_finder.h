#pragma once
// Finding the texts in which a term's pattern (termPattern) occurs without running every term's
// pattern over every text: an index of the texts' words narrows each term down to the few texts
// that can hold it, and only those are searched with the term's own pattern, so the answer is the
// pattern's answer.
//
// Why the narrowing loses nothing: a match of the pattern lies between two formatting tags, and
// each word of the term (a run of letters, digits and "_") meets a whole word of the text, equal
// to it once case is set aside, with the next word of the term meeting the text's next word.
// Characters whose case partners include both word and non-word characters (the Greek
// ypogegrammeni and iota) end a word on both sides, so they never split a word differently in
// the text and in the term. A term without a word is searched in every text.

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QRegularExpression>

#include <optional>

#include <vector>

namespace tess {

class TermFinder {
public:
    explicit TermFinder(const QStringList& texts);

    // Whether the term's pattern matches in some text (outside formatting tags). The pattern, when
    // one had to be built, is left in `built`: a copy shares its compiled form.
    bool occurs(const QString& term, std::optional<QRegularExpression>* built = nullptr) const;
    // The indices of the texts that may hold the term, ascending: every text in which its
    // pattern matches is among them.
    QList<qsizetype> candidates(const QString& term) const;

private:
    // The texts that can hold the term, ascending; all of them for a term without a word.
    template <typename Visit>
    void forEachCandidate(const QString& term, Visit&& visit) const;
    bool holdsPhrase(qsizetype text, const std::vector<int>& words) const;

    QStringList m_texts;
    QHash<QString, int> m_wordIds;                 // case-folded word -> id
    std::vector<std::vector<int>> m_textWords;     // per text: its word ids in order
    std::vector<std::vector<qsizetype>> m_postings;  // per word id: the texts holding it, ascending
};

// Case-blind key of one code point: equal for any two characters that a case-insensitive
// pattern lets match each other (exposed for tests).
char32_t caseKey(char32_t c);
// Whether the character counts as a letter, digit or "_" for the term words above (exposed for
// tests).
bool isTermWordChar(char32_t c);

}  // namespace tess
