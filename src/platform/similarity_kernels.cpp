#include "platform/similarity_kernels.h"

#include <algorithm>
#include <bit>

namespace tess::sim::detail {

// ---------------------------------------------------------------------------------------------
// Bit-vector longest common subsequence

void BitPattern::begin(int length, Id alphabet) {
    for (Id id : m_used) m_rowOf[id] = 0;
    m_used.clear();
    if (m_rowOf.size() < alphabet) m_rowOf.resize(alphabet, 0);
    m_length = length;
    m_words = (length + 63) / 64;
    m_masks.assign(size_t(m_words), 0);
    m_masks.resize(2 * size_t(m_words), ~std::uint64_t(0));
}

void BitPattern::set(Id c, int position) {
    std::uint32_t row = m_rowOf[c];
    if (row == 0) {
        row = std::uint32_t(m_masks.size());
        m_rowOf[c] = row;
        m_used.push_back(c);
        m_masks.resize(m_masks.size() + size_t(m_words), 0);
        m_masks.resize(m_masks.size() + size_t(m_words), ~std::uint64_t(0));
    }
    const std::uint64_t bit = std::uint64_t(1) << (position % 64);
    const size_t w = size_t(position / 64);
    m_masks[row + w] |= bit;
    m_masks[row + size_t(m_words) + w] &= ~bit;
}

void BitPattern::assign(const Id* pattern, int length, Id alphabet) {
    begin(length, alphabet);
    for (int i = 0; i < length; ++i) set(pattern[i], i);
}

namespace {

// The baseline instruction set has no population count; this stays inline.
inline int ones(std::uint64_t x) {
    x = x - ((x >> 1) & 0x5555555555555555ull);
    x = (x & 0x3333333333333333ull) + ((x >> 2) & 0x3333333333333333ull);
    x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0Full;
    return int((x * 0x0101010101010101ull) >> 56);
}

inline int zeroBits(const std::uint64_t* v, int length) {
    int set = 0;
    const int full = length / 64;
    for (int w = 0; w < full; ++w) set += ones(v[w]);
    if (const int rest = length % 64) set += ones(v[full] & ((std::uint64_t(1) << rest) - 1));
    return length - set;
}

// One text character, `row` its M and then its ~M. The additions carry from word to word; on
// x86-64 add/adc chains in registers do that, elsewhere the compiler's overflow checks.
template <int W>
inline void lcsStep(std::uint64_t (&v)[W], const std::uint64_t* row) {
    std::uint64_t u[W], s[W];
#pragma GCC unroll 8
    for (int w = 0; w < W; ++w) {
        u[w] = v[w] & row[w];
        s[w] = v[w];
    }
#if defined(__x86_64__) && defined(__GNUC__)
    if constexpr (W == 1) {
        asm("add %[u0], %[s0]" : [s0] "+r"(s[0]) : [u0] "r"(u[0]) : "cc");
    } else if constexpr (W == 2) {
        asm("add %[u0], %[s0]\n\tadc %[u1], %[s1]" : [s0] "+r"(s[0]), [s1] "+r"(s[1]) : [u0] "r"(u[0]), [u1] "r"(u[1]) : "cc");
    } else if constexpr (W == 3) {
        asm("add %[u0], %[s0]\n\tadc %[u1], %[s1]\n\tadc %[u2], %[s2]"
            : [s0] "+r"(s[0]), [s1] "+r"(s[1]), [s2] "+r"(s[2])
            : [u0] "r"(u[0]), [u1] "r"(u[1]), [u2] "r"(u[2])
            : "cc");
    } else {
        static_assert(W == 4, "wider patterns take lcsStepAny: registers run out");
        asm("add %[u0], %[s0]\n\tadc %[u1], %[s1]\n\tadc %[u2], %[s2]\n\tadc %[u3], %[s3]"
            : [s0] "+r"(s[0]), [s1] "+r"(s[1]), [s2] "+r"(s[2]), [s3] "+r"(s[3])
            : [u0] "r"(u[0]), [u1] "r"(u[1]), [u2] "r"(u[2]), [u3] "r"(u[3])
            : "cc");
    }
#else
    std::uint64_t carry = 0;
    for (int w = 0; w < W; ++w) {
        const bool c1 = __builtin_add_overflow(s[w], u[w], &s[w]);
        const bool c2 = __builtin_add_overflow(s[w], carry, &s[w]);
        carry = std::uint64_t(c1 | c2);
    }
#endif
#pragma GCC unroll 8
    for (int w = 0; w < W; ++w) v[w] = s[w] | (v[w] & row[W + w]);
}

// Any width: `u` and `s` are scratch of `words` entries.
inline void lcsStepAny(std::uint64_t* v, const std::uint64_t* row, int words, std::uint64_t* u, std::uint64_t* s) {
    for (int w = 0; w < words; ++w) {
        u[w] = v[w] & row[w];
        s[w] = v[w];
    }
#if defined(__x86_64__) && defined(__GNUC__)
    // s += u over all words: inc and jnz leave the carry flag alone.
    std::int64_t i = -std::int64_t(words);
    const std::uint64_t* uEnd = u + words;
    std::uint64_t* sEnd = s + words;
    std::uint64_t t;
    asm volatile(
        "clc\n"
        "1:\n\t"
        "movq (%[ue],%[i],8), %[t]\n\t"
        "adcq %[t], (%[se],%[i],8)\n\t"
        "incq %[i]\n\t"
        "jnz 1b"
        : [i] "+r"(i), [t] "=&r"(t)
        : [ue] "r"(uEnd), [se] "r"(sEnd)
        : "cc", "memory");
#else
    std::uint64_t carry = 0;
    for (int w = 0; w < words; ++w) {
        const bool c1 = __builtin_add_overflow(s[w], u[w], &s[w]);
        const bool c2 = __builtin_add_overflow(s[w], carry, &s[w]);
        carry = std::uint64_t(c1 | c2);
    }
#endif
    for (int w = 0; w < words; ++w) v[w] = s[w] | (v[w] & row[words + w]);
}

constexpr int kCheckEvery = 32;  // characters between checks whether the minimum is still reachable

// After k of m text characters, the final LCS is at most LCS(P[0..i), T[0..k)) + (m - k) with
// i = n - (m - k): the rest of the text can match at most m - k pattern positions, all after the
// split. LCS(P[0..i), T[0..k)) is the number of zero bits of V below i.
inline int reachable(const std::uint64_t* v, int n, int done, int length) {
    const int left = length - done;
    if (left >= n) return n;
    return zeroBits(v, n - left) + left;
}

template <int W>
int lcsFixed(const BitPattern& p, const Id* text, int length, int atLeast, long long& steps) {
    std::uint64_t v[W];
    for (int w = 0; w < W; ++w) v[w] = ~std::uint64_t(0);
    const std::uint64_t* masks = p.masks();
    const std::uint32_t* rows = p.rows();
    // The bound cannot fall below atLeast while atLeast or more characters are left.
    int k = 0;
    const int quiet = atLeast > 0 ? std::max(0, length - atLeast) : length;
    for (; k < quiet; ++k) lcsStep<W>(v, masks + rows[text[k]]);
    while (k < length) {
        const int stop = std::min(length, k + kCheckEvery);
        for (; k < stop; ++k) lcsStep<W>(v, masks + rows[text[k]]);
        if (k < length && reachable(v, p.length(), k, length) < atLeast) {
            steps += (long long)k * W;
            return -1;
        }
    }
    steps += (long long)length * W;
    const int common = zeroBits(v, p.length());
    return atLeast > 0 && common < atLeast ? -1 : common;
}

}  // namespace

int lcsLength(const BitPattern& p, const Id* text, int length, int atLeast, long long* steps) {
    if (p.length() == 0 || length == 0) return atLeast > 0 ? -1 : 0;
    long long ignored = 0;
    long long& counted = steps ? *steps : ignored;
    switch (p.words()) {
    case 1: return lcsFixed<1>(p, text, length, atLeast, counted);
    case 2: return lcsFixed<2>(p, text, length, atLeast, counted);
    case 3: return lcsFixed<3>(p, text, length, atLeast, counted);
    case 4: return lcsFixed<4>(p, text, length, atLeast, counted);
    default: break;
    }
    counted += (long long)length * p.words();
    std::vector<std::uint64_t> v(size_t(p.words()), ~std::uint64_t(0)), u(v.size()), s(v.size());
    const std::uint64_t* masks = p.masks();
    const std::uint32_t* rows = p.rows();
    for (int k = 0; k < length;) {
        const int stop = std::min(length, k + kCheckEvery);
        for (; k < stop; ++k) lcsStepAny(v.data(), masks + rows[text[k]], p.words(), u.data(), s.data());
        if (atLeast > 0 && k < length && reachable(v.data(), p.length(), k, length) < atLeast) return -1;
    }
    const int common = zeroBits(v.data(), p.length());
    return atLeast > 0 && common < atLeast ? -1 : common;
}

// ---------------------------------------------------------------------------------------------
// Vocabulary and token-set ratio

void Vocabulary::clear() {
    m_chars.clear();
    m_offsets.assign(1, 0);
}

Id Vocabulary::add(const std::vector<Id>& chars) {
    m_chars.insert(m_chars.end(), chars.begin(), chars.end());
    m_offsets.push_back(std::uint32_t(m_chars.size()));
    return Id(m_offsets.size() - 2);
}

int roundHalfEven(Ratio r) {
    const std::int64_t q = r.num / r.den;
    const std::int64_t twice = 2 * (r.num - q * r.den);
    if (twice < r.den) return int(q);
    if (twice > r.den) return int(q + 1);
    return int(q % 2 == 0 ? q : q + 1);
}

bool roundsBelow(Ratio r, int t) {
    // Rounding is monotone: below t exactly when r is below the half point t - 1/2, or on it
    // when that half rounds down to the even t - 1.
    const std::int64_t twice = 2 * r.num, half = (2 * std::int64_t(t) - 1) * r.den;
    return twice < half || (twice == half && (t - 1) % 2 == 0);
}

static Ratio maxRatio(Ratio x, Ratio y) { return lessThan(x, y) ? y : x; }

void TokenSetQuery::assign(const TokenSet& a, const Vocabulary& vocabulary, Id blank, Id alphabet) {
    for (Id t : m_indexed) {
        m_indexOf[t] = -1;
        m_isWord[t / 64] = 0;
    }
    if (m_indexOf.size() < vocabulary.size()) {
        m_indexOf.resize(vocabulary.size(), -1);
        m_isWord.resize(vocabulary.size() / 64 + 1, 0);
    }
    m_indexed.assign(a.tokens, a.tokens + a.count);
    for (int k = 0; k < a.count; ++k) {
        m_indexOf[a.tokens[k]] = k;
        m_isWord[a.tokens[k] / 64] |= std::uint64_t(1) << (a.tokens[k] % 64);
    }
    m_vocabulary = &vocabulary;
    m_blank = blank;
    m_a = a;
    m_pattern.assign(a.joined, a.joinedLength, alphabet);
    m_start.assign(a.starts, a.starts + a.count);
    m_letters = a.count ? a.joinedLength - (a.count - 1) : 0;
    m_v.resize(size_t(m_pattern.words()));
    m_u.resize(2 * size_t(m_pattern.words()));
    // Where each position's bits live, so that taking words out and back is two XORs a position.
    m_flip.resize(size_t(a.joinedLength));
    for (int p = 0; p < a.joinedLength; ++p)
        m_flip[size_t(p)] = {std::uint32_t(m_pattern.rows()[a.joined[p]] + std::uint32_t(p / 64)),
                             std::uint64_t(1) << (p % 64)};
}


// The words of b that a lacks, joined by blanks, against the pattern limited to the words of a
// that b lacks (with their blanks): LCS(A, B). Runs of consecutive kept words are contiguous in
// b's joined text. -1 once it cannot reach `atLeast` any more; `total` is the length of B.
template <int W>
int TokenSetQuery::scan(const TokenSet& b, int atLeast, int total) const {
    const int words = m_pattern.words();
    std::uint64_t fixed[W > 0 ? W : 1];
    std::uint64_t* v = W > 0 ? fixed : m_v.data();
    for (int w = 0; w < words; ++w) v[w] = ~std::uint64_t(0);
    const std::uint64_t* masks = m_pattern.masks();
    const std::uint32_t* rows = m_pattern.rows();
    const int length = m_pattern.length();
    auto feed = [&](const Id* text, int n) {
        m_steps += (long long)n * words;
        if constexpr (W > 0) {
            std::uint64_t r[W];
            for (int w = 0; w < W; ++w) r[w] = v[w];
            for (int k = 0; k < n; ++k) lcsStep<W>(r, masks + rows[text[k]]);
            for (int w = 0; w < W; ++w) v[w] = r[w];
        } else {
            std::uint64_t* u = m_u.data();
            std::uint64_t* sum = u + words;
            for (int k = 0; k < n; ++k) lcsStepAny(v, masks + rows[text[k]], words, u, sum);
        }
    };
    const Id blank[1] = {m_blank};
    size_t shared = 0;
    int done = 0;
    bool any = false;
    for (int j = 0; j < b.count;) {
        if (shared < m_sharedB.size() && m_sharedB[shared] == j) {
            ++shared;
            ++j;
            continue;
        }
        const int last = (shared < m_sharedB.size() ? m_sharedB[shared] : b.count) - 1;
        const int from = b.starts[j];
        const int to = last + 1 < b.count ? b.starts[last + 1] - 1 : b.joinedLength;
        if (any) {
            feed(blank, 1);
            ++done;
        }
        any = true;
        for (int k = from; k < to;) {
            // Whole runs while the minimum stays reachable whatever happens; chunks near the end.
            const bool checking = atLeast > 0 && total - done - (to - k) < atLeast;
            const int n = checking ? std::min(to - k, kCheckEvery) : to - k;
            feed(b.joined + k, n);
            k += n;
            done += n;
            if (checking && done < total && reachable(v, length, done, total) < atLeast) return -1;
        }
        j = last + 1;
    }
    return zeroBits(v, length);
}

int TokenSetQuery::score(const TokenSet& b, int minScore, int overlap) {
    const TokenSet& a = m_a;
    if (a.count == 0 || b.count == 0) return minScore > 0 ? -1 : 0;
    const Vocabulary& vocabulary = *m_vocabulary;
    m_sharedA.clear();
    m_sharedB.clear();
    std::int64_t lenI = 0;
    // Both word lists ascend, so the shared words come out ascending on both sides.
    for (int j = (a.signature & b.signature) ? 0 : b.count; j < b.count; ++j) {
        const Id t = b.tokens[j];
        if (!((m_isWord[t / 64] >> (t % 64)) & 1)) continue;
        lenI += vocabulary.length(t);
        m_sharedA.push_back(m_indexOf[t]);
        m_sharedB.push_back(j);
    }
    const std::int64_t nI = std::int64_t(m_sharedA.size());

    const std::int64_t nA = a.count - nI, nB = b.count - nI;
    if (nI > 0 && (nA == 0 || nB == 0)) return 100;
    const std::int64_t lettersB = b.joinedLength - (b.count - 1);
    const std::int64_t li = nI ? lenI + nI - 1 : 0;
    const std::int64_t la = nA ? (m_letters - lenI) + nA - 1 : 0;
    const std::int64_t lb = nB ? (lettersB - lenI) + nB - 1 : 0;
    const std::int64_t ia = nI ? li + 1 + la : la;  // |I + A|
    const std::int64_t ib = nI ? li + 1 + lb : lb;  // |I + B|
    const std::int64_t base = nI ? li + 1 : 0;      // the common prefix "I " of I+A and I+B
    const Ratio s12 = nI ? maxRatio(Ratio{200 * li, li + ia}, Ratio{200 * li, li + ib}) : Ratio{0, 1};
    // LCS(I+A, I+B) = |I| + 1 + LCS(A, B), and I+A holds the same characters as the joined words.
    std::int64_t common3 = base + std::min(la, lb);
    if (overlap >= 0) common3 = std::min<std::int64_t>(common3, overlap);
    const Ratio s3Bound{200 * common3, ia + ib};
    if (!lessThan(s12, s3Bound)) return roundHalfEven(s12);
    if (minScore > 0 && roundsBelow(s3Bound, minScore)) return -1;

    // The fewest characters LCS(A, B) must have for the score to reach minScore.
    int atLeast = 0;
    if (minScore > 0 && roundsBelow(s12, minScore)) {
        std::int64_t c = std::max<std::int64_t>(0, (std::int64_t(minScore) * (ia + ib)) / 200 - base - 1);
        while (roundsBelow(Ratio{200 * (base + c), ia + ib}, minScore)) ++c;
        atLeast = int(c);
    }

    flipShared();
    ++m_scans;
    int common;
    switch (m_pattern.words()) {
    case 1: common = scan<1>(b, atLeast, int(lb)); break;
    case 2: common = scan<2>(b, atLeast, int(lb)); break;
    case 3: common = scan<3>(b, atLeast, int(lb)); break;
    case 4: common = scan<4>(b, atLeast, int(lb)); break;
    default: common = scan<0>(b, atLeast, int(lb)); break;
    }
    flipShared();
    if (common < 0) return -1;
    return roundHalfEven(maxRatio(s12, Ratio{200 * (base + common), ia + ib}));
}

// A is a without the shared words, joined by single blanks: take out each shared word with the
// blank before it, and the blank before the first word that stays when that is not a's first.
void TokenSetQuery::flipShared() {
    std::uint64_t* masks = m_pattern.mutableMasks();
    const size_t words = size_t(m_pattern.words());
    auto apply = [&](int position) {
        const Flip& f = m_flip[size_t(position)];
        masks[f.offset] ^= f.bit;
        masks[f.offset + words] ^= f.bit;
    };
    int firstKept = 0;
    for (std::int32_t k : m_sharedA) {
        const int from = m_start[size_t(k)];
        const int to = k + 1 < m_a.count ? m_start[size_t(k) + 1] - 1 : m_a.joinedLength;
        for (int p = from; p < to; ++p) apply(p);
        if (k > 0) apply(from - 1);
        if (k == firstKept) ++firstKept;
    }
    if (firstKept > 0 && firstKept < m_a.count) apply(m_start[size_t(firstKept)] - 1);
}

}  // namespace tess::sim::detail
