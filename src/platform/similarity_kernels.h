#pragma once
// Working parts of the similarity scores over dense integer alphabets (ids 0..alphabet-1), shared
// by the one-pair functions and the many-pair search. Each object keeps its scratch memory between
// calls, so one object per thread makes scoring allocation-free once warm.

#include <cstdint>
#include <utility>
#include <vector>

namespace tess::sim::detail {

using Id = std::uint32_t;

// Longest common subsequence length by the bit-vector recurrence V' = (V + (V & M)) | (V & ~M),
// the pattern along the bits and the text scanned element by element.
class LcsPattern {
public:
    void assign(const Id* pattern, int length, Id alphabet);
    int length() const { return m_length; }
    int lcs(const Id* text, int length) const;

private:
    template <int W>
    int run(const Id* text, int length) const;
    int runAny(const Id* text, int length) const;
    int zeros(const std::uint64_t* v) const;

    int m_length = 0;
    int m_words = 0;
    std::vector<std::int32_t> m_slot;  // per id: row of m_masks, -1 when absent from the pattern
    std::vector<Id> m_used;
    std::vector<std::uint64_t> m_masks;
    mutable std::vector<std::uint64_t> m_v;
};

// The matching-block count M of the gestalt ratio.
class GestaltMatcher {
public:
    // M, or -1 when the search stopped early because M could no longer reach minMatches
    // (minMatches <= 0 never stops early). Ids must be below `alphabet`.
    int matches(const Id* a, int n, const Id* b, int m, Id alphabet, int minMatches = 0);

private:
    struct Block {
        int i, j, size;
    };
    Block longest(int alo, int ahi, int blo, int bhi);
    void release(int m);

    const Id* m_a = nullptr;
    const Id* m_b = nullptr;
    std::vector<std::int32_t> m_count;  // per id, occurrences in b while b is set up
    std::vector<std::int32_t> m_slot;   // per id, its position list, -1 when absent or popular
    std::vector<Id> m_distinct;
    std::vector<std::int32_t> m_begin;  // per slot, into m_pos
    std::vector<std::int32_t> m_pos;
    std::vector<std::int32_t> m_lenA, m_lenB;  // run lengths ending at j, previous and current i
    std::vector<std::int32_t> m_touchedA, m_touchedB;
    struct Range {
        int alo, ahi, blo, bhi;
    };
    std::vector<Range> m_stack;
};

// Word data of one normalised text for the token-set ratio.
struct TokenSet {
    const Id* tokens = nullptr;  // distinct word ids, ascending (ids follow code-point order)
    int count = 0;
    int joinedLength = 0;        // length of the words joined by single blanks
};

// The words, as ids of a normalised-character alphabet.
class Vocabulary {
public:
    void clear();
    Id add(const std::vector<Id>& chars);  // appends; ids are given in call order
    const Id* chars(Id token) const { return m_chars.data() + m_offsets[token]; }
    int length(Id token) const { return int(m_offsets[token + 1] - m_offsets[token]); }
    Id size() const { return Id(m_offsets.size() - 1); }

private:
    std::vector<Id> m_chars;
    std::vector<std::uint32_t> m_offsets{0};
};

class TokenSetScorer {
public:
    // The token-set ratio, or -1 when it is certain to stay below minScore (minScore <= 0: exact).
    int score(const TokenSet& a, const TokenSet& b, const Vocabulary& vocabulary, Id blank, Id alphabet,
              int minScore = 0);

private:
    std::vector<Id> m_onlyA, m_onlyB;  // the words of one side only, joined by blanks
    LcsPattern m_pattern;
};

// Exact rational helpers: value = num / den with den > 0.
struct Ratio {
    std::int64_t num = 0;
    std::int64_t den = 1;
};
inline bool lessThan(Ratio x, Ratio y) { return x.num * y.den < y.num * x.den; }
int roundHalfEven(Ratio r);

}  // namespace tess::sim::detail
