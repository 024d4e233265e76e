#pragma once
// Working parts of the similarity scores over dense integer alphabets (ids 0..alphabet-1), shared
// by the one-pair functions and the many-pair search. Each object keeps its scratch memory between
// calls, so one object per thread makes scoring allocation-free once warm.

#include "platform/gestalt_kernel.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace tess::sim::detail {

using Id = std::uint32_t;

// The bit masks of a pattern for the longest-common-subsequence recurrence
// V' = (V + (V & M)) | (V & ~M): per character id, the positions where it occurs (M; a step takes
// V & ~M as V ^ (V & M)). Row 0 matches nothing and belongs to every character the pattern lacks,
// so a scan needs no branch.
class BitPattern {
public:
    void begin(int length, Id alphabet);  // forgets the previous pattern
    void set(Id c, int position);
    void assign(const Id* pattern, int length, Id alphabet);
    int length() const { return m_length; }
    int words() const { return m_words; }
    const std::uint32_t* rows() const { return m_rowOf.data(); }
    const std::uint64_t* masks() const { return m_masks.data(); }
    std::uint64_t* mutableMasks() { return m_masks.data(); }

private:
    int m_length = 0;
    int m_words = 0;
    std::vector<std::uint32_t> m_rowOf;  // per id: offset of its row in m_masks
    std::vector<Id> m_used;
    std::vector<std::uint64_t> m_masks;
};

// LCS of a pattern and a text, or -1 once it is certain to stay below `atLeast` (> 0). `steps`,
// when given, is increased by the 64-bit word steps done (a measure of work for benchmarks).
int lcsLength(const BitPattern& pattern, const Id* text, int length, int atLeast = 0, long long* steps = nullptr);

// lcsLength of one pattern against up to kLcsLanes texts side by side, whose steps interleave
// instead of waiting on each other: common[l] is the LCS with texts[l], or -1 once it is certain
// to stay below atLeast[l] (> 0).
constexpr int kLcsLanes = 4;
void lcsLengths(const BitPattern& pattern, const Id* const* texts, const int* lengths, const int* atLeast, int count,
                int* common, long long* steps);

// The M rows of a pattern by character id, words() 64-bit words each, and one empty row past the
// alphabet: a step reads its row straight from the text's character, without a table of row
// offsets between. Built only where the table stays small (assign answers false otherwise).
class DensePattern {
public:
    static constexpr int kMaxWords = 8;
    static constexpr size_t kMaxRowWords = size_t(1) << 16;  // the table's size in 64-bit words
    bool assign(const Id* pattern, int length, Id alphabet);
    bool built() const { return m_words > 0; }
    int length() const { return m_length; }
    int words() const { return m_words; }
    const std::uint64_t* rows() const { return m_rows.data(); }
    Id nothing() const { return m_nothing; }  // the id of the empty row
    // At least `length` ids whose row is the empty one: a lane past the end of its text reads
    // these, which leaves it as it is.
    const Id* padding(int length) const;

private:
    int m_length = 0;
    int m_words = 0;  // 0: not built
    Id m_nothing = 0;
    std::vector<std::uint64_t> m_rows;
    std::vector<Id> m_used;  // the ids whose rows are set
    mutable std::vector<Id> m_padding;
};

// lcsLengths over a built dense pattern, for any number of texts. `wide`: lanes in vector
// registers, which needs AVX2 (see hasAvx2()).
void lcsLengths(const DensePattern& pattern, const Id* const* texts, const int* lengths, const int* atLeast, int count,
                int* common, long long* steps, bool wide);

// Exact rational helpers: value = num / den with den > 0.
struct Ratio {
    std::int64_t num = 0;
    std::int64_t den = 1;
};

// Word data of one normalised text for the token-set ratio.
struct TokenSet {
    const Id* tokens = nullptr;  // distinct word ids, ascending (ids follow code-point order)
    int count = 0;
    int joinedLength = 0;        // length of the words joined by single blanks
    const Id* joined = nullptr;  // that joined text, as character ids
    const std::int32_t* starts = nullptr;  // per word: its first position in `joined`
    std::uint64_t signature = ~std::uint64_t(0);  // one bit per word (hashed); sets sharing a
                                                  // word share a bit
};

// One bit of a word signature.
inline std::uint64_t signatureBit(Id word) {
    return std::uint64_t(1) << ((std::uint64_t(word) * 0x9E3779B97F4A7C15ull) >> 58);
}

// The words, as ids of a normalised-character alphabet.
class Vocabulary {
public:
    Id add(const std::vector<Id>& chars);  // appends; ids are given in call order
    const Id* chars(Id token) const { return m_chars.data() + m_offsets[token]; }
    int length(Id token) const { return int(m_offsets[token + 1] - m_offsets[token]); }
    Id size() const { return Id(m_offsets.size() - 1); }

private:
    std::vector<Id> m_chars;
    std::vector<std::uint32_t> m_offsets{0};
};

// A pair of the token-set ratio waiting for its scan, so that several second texts are scanned
// against the same pattern in one pass (their steps interleave instead of waiting on each other).
struct TokenLane {
    Ratio s12;                   // the best of sim(I, I+A) and sim(I, I+B)
    std::int64_t base = 0;       // |I| + 1, or 0 without shared words
    std::int64_t total = 0;      // |I+A| + |I+B|
    int minScore = 0;
    int atLeast = 0;             // the LCS(A, B) that minScore needs; 0: the scan must finish
    std::uint64_t allow[4] = {};  // the pattern positions that belong to A
    std::vector<Id> text;        // B: the second text's own words, joined by blanks, as character
                                 // ids (room for at least `length`)
    int length = 0;              // the length of B
    int common = 0;              // LCS(A, B), once scanned; -1: certain to stay below atLeast
};

// The token-set ratio of one fixed first text against many second texts. The first text's words,
// joined by blanks, are the bit pattern once; for each second text the words they share are
// masked out of it (an element that can match nothing does not change a longest common
// subsequence), so a pair costs one merge of the word ids and one scan of the other side's words.
class TokenSetQuery {
public:
    static constexpr int kNeedsScan = -2;
    static constexpr int kLanes = 4;

    void assign(const TokenSet& a, const Vocabulary& vocabulary, Id blank, Id alphabet);
    // The token-set ratio, or -1 when it is certain to stay below minScore (minScore <= 0: exact).
    // `overlap`, when given, bounds the characters the two joined word lists have in common.
    int score(const TokenSet& b, int minScore = 0, int overlap = -1);
    // As score(), but a pair that needs the scan is set up in `lane` and answered kNeedsScan; then
    // scanLanes() over up to kLanes such lanes (kWideLanes when `wide`, which needs AVX2: see
    // hasAvx2()), and finish() gives each one's score() answer.
    static constexpr int kWideLanes = 8;
    int start(const TokenSet& b, int minScore, int overlap, TokenLane& lane);
    void scanLanes(TokenLane* const* lanes, int count, bool wide = false);
    static int finish(const TokenLane& lane);
    long long scans() const { return m_scans; }
    long long steps() const { return m_steps; }

private:
    struct Pending {
        Ratio s12;
        std::int64_t base, total, lb;
        int atLeast;
    };
    int decide(const TokenSet& b, int minScore, int overlap, Pending& p);
    template <int W>
    int scan(const TokenSet& b, int atLeast, int total) const;
    template <typename Fn>
    bool forEachOwnRun(const TokenSet& b, Fn&& fn) const;
    template <int W, int L>
    void scanFixed(TokenLane* const* lanes, int count);
    template <int W>
    void scanWide(TokenLane* const* lanes, int count);

    const Vocabulary* m_vocabulary = nullptr;
    Id m_blank = 0;
    TokenSet m_a;
    int m_letters = 0;                  // characters of the words of a, blanks not counted
    std::vector<std::int32_t> m_start;  // per word of a: its first position in the joined text
    BitPattern m_pattern;
    // The pattern's rows by character id for the lanes. Every query of every worker keeps such a
    // table; where it would grow too large (a memory of many scripts), or the pattern is wider
    // than a lane, pairs are scanned one at a time instead.
    DensePattern m_dense;
    bool m_lanes = false;
    // Takes the shared words out of the pattern (a position that matches nothing cannot add to a
    // common subsequence), or, called again, puts them back: the same bit flips.
    void flipShared();
    struct Flip {
        std::uint32_t offset;  // of the position's word in its character's M row
        std::uint64_t bit;
    };
    std::vector<Flip> m_flip;            // per position of a's joined words
    mutable std::vector<std::uint64_t> m_u;  // scratch of the widest patterns
    std::vector<std::uint64_t> m_isWord;  // per word id, one bit: a word of a
    mutable std::vector<std::uint64_t> m_v;
    std::vector<Id> m_indexed;            // the ids set in m_isWord
    std::vector<std::int32_t> m_sharedA, m_sharedB;  // indexes of the shared words, ascending
    long long m_scans = 0;
    mutable long long m_steps = 0;
};

// The cheap bounds of the translation-memory pass.

// The sequence percentage of `matches` matching characters out of `total`, as the lookup works
// it out.
inline double sequencePercent(int matches, int total) {
    return total == 0 ? 100.0 : 2.0 * double(matches) / double(total) * 100;
}

// A rounded token-set ratio can be no larger than this, given an upper bound `overlap` on the
// characters the joined word lists share and whether the word sets may share a word at all.
// `sharedBound` bounds the length of the shared words joined by blanks.
inline int tokenRatioBound(int overlap, int l1, int l2, bool mayShare, int sharedBound) {
    double best = 200.0 * overlap / double(l1 + l2);
    if (mayShare) {
        // Shared words I are followed by a blank and at least one word of their own on each side.
        const int shared = std::min({overlap - 1, l1 - 2, l2 - 2, sharedBound});
        if (shared >= 1) best = std::max(best, 200.0 * shared / double(shared + std::min(l1, l2)));
    }
    // Truncation is the floor here (best >= 0), and cheaper: without SSE4.1 floor() takes a
    // dozen instructions, which every pair of the pass would pay.
    return std::min(100, int(best + 0.5 + 1e-9));
}

// One query against a block of candidates, one array per number.
struct CheapBlock {
    static constexpr int kSize = 256;
    enum Kind : std::int32_t {
        kNoWords,     // a text without words: token-set ratio 0
        kMayContain,  // one word set may contain the other: 100
        kNoneShared,  // no word in common: the ratio of the joined words alone
        kMayShare,    // ... or with words in common
    };
    int count = 0;
    alignas(32) std::uint32_t candidate[kSize];
    alignas(32) std::int32_t total[kSize];       // both lengths
    alignas(32) std::int32_t matchBound[kSize];  // on the matching characters of the gestalt ratio
    alignas(32) std::int32_t overlap[kSize];     // on the characters the joined word lists share
    alignas(32) std::int32_t joined[kSize];      // the candidate's joined words' length
    alignas(32) std::int32_t kind[kSize];
    alignas(32) std::int32_t shared[kSize];      // kMayShare: bound on the shared words joined
    // Out: bounds on the token-set ratio and on the sequence percentage.
    alignas(32) std::int32_t fuzz[kSize];
    alignas(32) double sequence[kSize];
};

// fuzz[i] = the kind's ratio or tokenRatioBound(overlap[i], l1, joined[i], kind == kMayShare, shared[i]),
// sequence[i] = sequencePercent(matchBound[i], total[i]), for every pair of the block. `wide`
// (only where hasAvx2()) takes four pairs at a time, with results equal to the last bit.
void cheapRatios(int l1, CheapBlock& block, bool wide);

// Whether this processor runs the `wide` paths, which are built for AVX2.
bool hasAvx2();

inline bool lessThan(Ratio x, Ratio y) { return x.num * y.den < y.num * x.den; }
int roundHalfEven(Ratio r);
// roundHalfEven(r) < t, without a division.
bool roundsBelow(Ratio r, int t);

}  // namespace tess::sim::detail
