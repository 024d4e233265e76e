#include "table/core/term_finder.h"

#include "table/core/term_marking.h"

#include <QChar>
#include <QSet>

#include <algorithm>
#include <optional>

namespace tess {

namespace {

// No character above the first two planes has a case partner (checked by the tests).
constexpr char32_t kLastCasedPlaneEnd = 0x1FFFF;

// The case classes: every character joined with its lower, upper, title and folded forms, and
// those with theirs, each class keyed by its smallest member. This is at least as coarse as the
// pattern engine's case-insensitive matching, which draws on the same case data.
struct CaseClasses {
    std::vector<char32_t> bmp;         // key of every BMP character
    QHash<char32_t, char32_t> astral;  // key of every astral character that is not its own
    QSet<char32_t> mixed;              // members of classes with word and non-word characters

    CaseClasses() {
        QHash<char32_t, char32_t> parent;
        const auto find = [&parent](char32_t c) {
            char32_t root = c;
            for (auto it = parent.constFind(root); it != parent.constEnd() && *it != root; it = parent.constFind(root))
                root = *it;
            for (char32_t at = c; at != root;) {
                const char32_t next = parent.value(at, root);
                parent.insert(at, root);
                at = next;
            }
            return root;
        };
        for (char32_t c = 0; c <= kLastCasedPlaneEnd; ++c) {
            if (c >= 0xD800 && c <= 0xDFFF) continue;
            for (const char32_t m : {QChar::toLower(c), QChar::toUpper(c), QChar::toTitleCase(c), QChar::toCaseFolded(c)}) {
                if (m == c) continue;
                const char32_t a = find(c), b = find(m);
                if (a != b) parent.insert(std::max(a, b), std::min(a, b));
            }
        }
        bmp.resize(0x10000);
        for (char32_t c = 0; c < 0x10000; ++c) bmp[c] = c;
        QHash<char32_t, QList<char32_t>> members;
        const QList<char32_t> joined = parent.keys();
        for (const char32_t c : joined) members[find(c)].append(c);
        for (auto it = members.constBegin(); it != members.constEnd(); ++it) {
            QList<char32_t> all = it.value();
            if (!all.contains(it.key())) all.append(it.key());
            bool words = false, others = false;
            for (const char32_t c : all) {
                (isTermWordChar(c) ? words : others) = true;
                if (c < 0x10000) bmp[c] = it.key();
                else astral.insert(c, it.key());
            }
            if (words && others)
                for (const char32_t c : all) mixed.insert(c);
        }
    }
};

const CaseClasses& caseClasses() {
    static const CaseClasses classes;
    return classes;
}

// Whether a character ends a term word: anything but a letter, digit or "_", and the characters
// of mixed case classes.
bool endsWord(const CaseClasses& cc, char32_t c) { return !isTermWordChar(c) || cc.mixed.contains(c); }

// Calls word(key) for every word of `text`, left to right, with the word's case-blind key.
template <typename Word>
void forEachWord(QStringView text, Word&& word) {
    const CaseClasses& cc = caseClasses();
    QString key;
    const auto flush = [&] {
        if (key.isEmpty()) return;
        word(key);
        key.clear();
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t c = text[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text[i].unicode(), text[i + 1].unicode());
            ++i;
        }
        if (QChar::isSurrogate(c) || endsWord(cc, c)) {
            flush();
            continue;
        }
        const char32_t k = c < 0x10000 ? cc.bmp[c] : cc.astral.value(c, c);
        if (QChar::requiresSurrogates(k)) {
            key += QChar(QChar::highSurrogate(k));
            key += QChar(QChar::lowSurrogate(k));
        } else {
            key += QChar(char16_t(k));
        }
    }
    flush();
}

}  // namespace

bool isTermWordChar(char32_t c) {
    // Letters, numbers and "_": the pattern engine's Unicode word characters, or fewer of them
    // (a newer engine adds marks and connectors), never more.
    return c == U'_' || QChar::isLetterOrNumber(c);
}

char32_t caseKey(char32_t c) {
    const CaseClasses& cc = caseClasses();
    if (c < 0x10000) return cc.bmp[c];
    return cc.astral.value(c, c);
}

TermFinder::TermFinder(const QStringList& texts) : m_texts(texts) {
    m_textWords.resize(size_t(texts.size()));
    for (qsizetype t = 0; t < texts.size(); ++t) {
        std::vector<int>& words = m_textWords[size_t(t)];
        forEachWord(texts[t], [&](const QString& key) {
            auto it = m_wordIds.constFind(key);
            if (it == m_wordIds.constEnd()) {
                it = m_wordIds.insert(key, int(m_postings.size()));
                m_postings.emplace_back();
            }
            std::vector<qsizetype>& posting = m_postings[size_t(*it)];
            if (posting.empty() || posting.back() != t) posting.push_back(t);
            words.push_back(*it);
        });
    }
}

bool TermFinder::holdsPhrase(qsizetype text, const std::vector<int>& words) const {
    const std::vector<int>& in = m_textWords[size_t(text)];
    if (in.size() < words.size()) return false;
    for (size_t at = 0; at + words.size() <= in.size(); ++at)
        if (std::equal(words.begin(), words.end(), in.begin() + qsizetype(at))) return true;
    return false;
}

template <typename Visit>
void TermFinder::forEachCandidate(const QString& term, Visit&& visit) const {
    std::vector<int> words;
    bool unknown = false;
    forEachWord(term, [&](const QString& key) {
        const auto it = m_wordIds.constFind(key);
        if (it == m_wordIds.constEnd()) unknown = true;
        else words.push_back(*it);
    });
    if (unknown) return;
    if (words.empty()) {
        for (qsizetype t = 0; t < m_texts.size(); ++t)
            if (!visit(t)) return;
        return;
    }
    // The rarest word's texts, then the whole run of words in order in each.
    const int rarest = *std::min_element(words.begin(), words.end(), [this](int a, int b) {
        return m_postings[size_t(a)].size() < m_postings[size_t(b)].size();
    });
    for (const qsizetype t : m_postings[size_t(rarest)])
        if (holdsPhrase(t, words) && !visit(t)) return;
}

bool TermFinder::occurs(const QString& term, std::optional<QRegularExpression>* built) const {
    bool found = false;
    std::optional<QRegularExpression> own;
    std::optional<QRegularExpression>& pattern = built ? *built : own;
    forEachCandidate(term, [&](qsizetype t) {
        if (!pattern) pattern = termPattern(term);
        found = containsTerm(*pattern, m_texts[t]);
        return !found;
    });
    return found;
}

QList<qsizetype> TermFinder::candidates(const QString& term) const {
    QList<qsizetype> out;
    forEachCandidate(term, [&](qsizetype t) {
        out.append(t);
        return true;
    });
    return out;
}

}  // namespace tess
