#include "platform/similarity_kernels.h"

#include "platform/bit_lcs.h"

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tess::sim::detail {

// Vocabulary and token-set ratio

Id Vocabulary::add(const std::vector<Id>& chars) {
    m_chars.insert(m_chars.end(), chars.begin(), chars.end());
    m_offsets.push_back(std::uint32_t(m_chars.size()));
    return Id(m_offsets.size() - 2);
}

static Ratio maxRatio(Ratio x, Ratio y) { return lessThan(x, y) ? y : x; }

void TokenSetQuery::assign(const TokenSet& a, const Vocabulary& vocabulary, Id blank, Id alphabet) {
    for (Id t : m_indexed) m_isWord[t / 64] = 0;
    if (m_isWord.size() < vocabulary.size() / 64 + 1) m_isWord.resize(vocabulary.size() / 64 + 1, 0);
    m_indexed.assign(a.tokens, a.tokens + a.count);
    for (int k = 0; k < a.count; ++k) m_isWord[a.tokens[k] / 64] |= std::uint64_t(1) << (a.tokens[k] % 64);
    m_vocabulary = &vocabulary;
    m_blank = blank;
    m_a = a;
    m_pattern.assign(a.joined, a.joinedLength, alphabet);
    // Lanes hold the pattern positions of A in up to kLanes words.
    m_lanes = m_dense.assign(a.joined, a.joinedLength, alphabet) && m_dense.words() <= kLanes;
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

// fn(from, to) for each run of consecutive words of b that a lacks, [from, to) in b's joined
// text, in order; stops when fn answers false, and then answers false itself.
template <typename Fn>
bool TokenSetQuery::forEachOwnRun(const TokenSet& b, Fn&& fn) const {
    size_t shared = 0;
    for (int j = 0; j < b.count;) {
        if (shared < m_sharedB.size() && m_sharedB[shared] == j) {
            ++shared;
            ++j;
            continue;
        }
        const int last = (shared < m_sharedB.size() ? m_sharedB[shared] : b.count) - 1;
        const int to = last + 1 < b.count ? b.starts[last + 1] - 1 : b.joinedLength;
        if (!fn(b.starts[j], to)) return false;
        j = last + 1;
    }
    return true;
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
    int done = 0;
    const bool reached = forEachOwnRun(b, [&](int from, int to) {
        if (done > 0) {
            feed(blank, 1);
            ++done;
        }
        for (int k = from; k < to;) {
            // Whole runs while the minimum stays reachable whatever happens; chunks near the end.
            const bool checking = atLeast > 0 && total - done - (to - k) < atLeast;
            const int n = checking ? std::min(to - k, kCheckEvery) : to - k;
            feed(b.joined + k, n);
            k += n;
            done += n;
            if (checking && done < total && reachable(v, length, done, total) < atLeast) return false;
        }
        return true;
    });
    return reached ? zeroBits(v, length) : -1;
}

// The merge of the word ids and every answer that needs no scan: the ratio, -1, or kNeedsScan
// with `p` set up for the scan.
int TokenSetQuery::decide(const TokenSet& b, int minScore, int overlap, Pending& p) {
    const TokenSet& a = m_a;
    if (a.count == 0 || b.count == 0) return minScore > 0 ? -1 : 0;
    m_sharedA.clear();
    m_sharedB.clear();
    std::int64_t lenI = 0;
    // Both word lists ascend, so the shared words come out ascending on both sides, and a's index
    // of each is found by walking a's short list: no table as large as the vocabulary to miss in.
    int k = 0;
    for (int j = (a.signature & b.signature) ? 0 : b.count; j < b.count; ++j) {
        const Id t = b.tokens[j];
        if (!((m_isWord[t / 64] >> (t % 64)) & 1)) continue;
        lenI += (j + 1 < b.count ? b.starts[j + 1] - 1 : b.joinedLength) - b.starts[j];
        while (a.tokens[k] != t) ++k;
        m_sharedA.push_back(k);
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
    p = {s12, base, ia + ib, lb, atLeast};
    return kNeedsScan;
}

int TokenSetQuery::score(const TokenSet& b, int minScore, int overlap) {
    Pending p;
    const int decided = decide(b, minScore, overlap, p);
    if (decided != kNeedsScan) return decided;
    flipShared();
    ++m_scans;
    int common;
    switch (m_pattern.words()) {
    case 1: common = scan<1>(b, p.atLeast, int(p.lb)); break;
    case 2: common = scan<2>(b, p.atLeast, int(p.lb)); break;
    case 3: common = scan<3>(b, p.atLeast, int(p.lb)); break;
    case 4: common = scan<4>(b, p.atLeast, int(p.lb)); break;
    default: common = scan<0>(b, p.atLeast, int(p.lb)); break;
    }
    flipShared();
    if (common < 0) return -1;
    return roundHalfEven(maxRatio(p.s12, Ratio{200 * (p.base + common), p.total}));
}

namespace {

// Clears bits [from, to).
void clearBits(std::uint64_t* bits, int from, int to) {
    while (from < to) {
        const int n = std::min(64 - from % 64, to - from);
        const std::uint64_t run = n == 64 ? ~std::uint64_t(0) : ((std::uint64_t(1) << n) - 1) << (from % 64);
        bits[from / 64] &= ~run;
        from += n;
    }
}

}  // namespace

// Runs are tens of characters: too short for a call to memmove to pay, too long for one id a step
// (this file is built without the vectoriser).
inline void copyRun(const Id* from, int n, Id* to) {
    int k = 0;
#if defined(__SSE2__)
    for (; k + 4 <= n; k += 4)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + k), _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + k)));
#endif
    for (; k < n; ++k) to[k] = from[k];
}

int TokenSetQuery::start(const TokenSet& b, int minScore, int overlap, TokenLane& lane) {
    if (!m_lanes) return score(b, minScore, overlap);  // too wide for the lanes
    Pending p;
    const int decided = decide(b, minScore, overlap, p);
    if (decided != kNeedsScan) return decided;
    ++m_scans;
    lane.s12 = p.s12;
    lane.base = p.base;
    lane.total = p.total;
    lane.minScore = minScore;
    lane.atLeast = p.atLeast;
    // A: a's words without the shared ones, as flipShared() takes them out of the pattern.
    const int length = m_a.joinedLength;
    for (int w = 0; w < kLanes; ++w) {
        const int bits = std::clamp(length - 64 * w, 0, 64);
        lane.allow[w] = bits == 64 ? ~std::uint64_t(0) : (std::uint64_t(1) << bits) - 1;
    }
    int firstKept = 0;
    for (std::int32_t k : m_sharedA) {
        const int from = m_start[size_t(k)];
        const int to = k + 1 < m_a.count ? m_start[size_t(k) + 1] - 1 : length;
        clearBits(lane.allow, k > 0 ? from - 1 : from, to);
        if (k == firstKept) ++firstKept;
    }
    if (firstKept > 0 && firstKept < m_a.count) clearBits(lane.allow, m_start[size_t(firstKept)] - 1, m_start[size_t(firstKept)]);
    // B: b's own words joined by blanks; runs of consecutive own words are contiguous in b.
    if (lane.text.size() < size_t(b.joinedLength)) lane.text.resize(size_t(b.joinedLength));
    Id* out = lane.text.data();
    forEachOwnRun(b, [&](int from, int to) {
        if (out != lane.text.data()) *out++ = m_blank;
        copyRun(b.joined + from, to - from, out);
        out += to - from;
        return true;
    });
    lane.length = int(out - lane.text.data());
    return kNeedsScan;
}

namespace {

// The lanes' texts, lengths and minimums as LaneTexts takes them, padded from `pattern`.
template <int L>
LaneTexts<L> laneTexts(TokenLane* const* lanes, int count, const DensePattern& pattern) {
    const Id* texts[L];
    int lengths[L], atLeast[L];
    for (int l = 0; l < count; ++l) {
        texts[l] = lanes[l]->text.data();
        lengths[l] = lanes[l]->length;
        atLeast[l] = lanes[l]->atLeast;
    }
    LaneTexts<L> out(texts, lengths, atLeast, count);
    out.pad(pattern.padding(out.longest));
    return out;
}

// Each lane's subsequence, or -1 where it cannot reach its minimum.
template <int W, int L, typename Bits>
void settle(const LaneTexts<L>& texts, TokenLane* const* lanes, int k, int n, Bits&& bitsOf, long long& steps) {
    int common[L];
    texts.template finish<W>(k, n, bitsOf, common, steps);
    for (int l = 0; l < texts.count; ++l) lanes[l]->common = common[l];
}

}  // namespace

template <int W, int L>
void TokenSetQuery::scanFixed(TokenLane* const* lanes, int count) {
    LaneTexts<L> texts = laneTexts<L>(lanes, count, m_dense);
    std::uint64_t allow[L][W];
    std::uint64_t v[L][W];
    for (int l = 0; l < L; ++l) {
        for (int w = 0; w < W; ++w) {
            allow[l][w] = l < count ? lanes[l]->allow[w] : 0;
            v[l][w] = ~std::uint64_t(0);
        }
    }
    auto bitsOf = [&](int l, std::uint64_t (&words)[W]) { std::copy_n(v[l], W, words); };
    const std::uint64_t* rows = m_dense.rows();
    const int n = m_pattern.length();
    int k = 0;
    while (k < texts.longest) {
        for (const int stop = texts.stretchEnd(k); k < stop; ++k) {
#pragma GCC unroll 4
            for (int l = 0; l < L; ++l) lcsStepAllowed<W>(v[l], rows + size_t(texts.text[l][k]) * W, allow[l]);
        }
        if (!texts.template goOn<W>(k, n, bitsOf)) break;
    }
    settle<W>(texts, lanes, k, n, bitsOf, m_steps);
}

#if defined(__x86_64__) && defined(__GNUC__)
// scanFixed with eight lanes in two groups of four, in vector registers.
template <int W>
__attribute__((target("avx2"))) void TokenSetQuery::scanWide(TokenLane* const* lanes, int count) {
    constexpr int L = kWideLanes;
    LaneTexts<L> texts = laneTexts<L>(lanes, count, m_dense);
    alignas(32) std::uint64_t bits[W][L];  // allowed positions first, then the lanes' words
    for (int l = 0; l < L; ++l)
        for (int w = 0; w < W; ++w) bits[w][l] = l < count ? lanes[l]->allow[w] : 0;
    __m256i v[2][W], allow[2][W];
    for (int g = 0; g < 2; ++g)
        for (int w = 0; w < W; ++w) {
            v[g][w] = _mm256_set1_epi64x(-1);
            allow[g][w] = _mm256_load_si256(reinterpret_cast<const __m256i*>(bits[w] + 4 * g));
        }
    wideStore<W, 2>(v, bits);
    auto bitsOf = [&](int l, std::uint64_t (&words)[W]) {
        for (int w = 0; w < W; ++w) words[w] = bits[w][l];
    };
    const std::uint64_t* rows = m_dense.rows();
    const int n = m_pattern.length();
    int k = 0;
    while (k < texts.longest) {
        for (const int stop = texts.stretchEnd(k); k < stop; ++k) {
#pragma GCC unroll 2
            for (int g = 0; g < 2; ++g) {
                __m256i m[W];
                wideRows<W>(rows, texts.text + 4 * g, k, m);
                for (int w = 0; w < W; ++w) m[w] = _mm256_and_si256(m[w], allow[g][w]);
                wideStep<W>(v[g], m);
            }
        }
        wideStore<W, 2>(v, bits);
        if (!texts.template goOn<W>(k, n, bitsOf)) break;
    }
    settle<W>(texts, lanes, k, n, bitsOf, m_steps);
}
#endif

void TokenSetQuery::scanLanes(TokenLane* const* lanes, int count, bool wide) {
    if (count <= 0) return;
#if defined(__x86_64__) && defined(__GNUC__)
    if (wide) {
        switch (m_pattern.words()) {
        case 1: return scanWide<1>(lanes, count);
        case 2: return scanWide<2>(lanes, count);
        case 3: return scanWide<3>(lanes, count);
        default: return scanWide<4>(lanes, count);
        }
    }
#endif
    auto run = [&]<int W>() {
        if (count == 1) scanFixed<W, 1>(lanes, count);
        else if (count == 2) scanFixed<W, 2>(lanes, count);
        else scanFixed<W, kLanes>(lanes, count);
    };
    switch (m_pattern.words()) {
    case 1: run.template operator()<1>(); break;
    case 2: run.template operator()<2>(); break;
    case 3: run.template operator()<3>(); break;
    default: run.template operator()<4>(); break;
    }
}

int TokenSetQuery::finish(const TokenLane& lane) {
    if (lane.common < 0) return -1;
    const int ratio = roundHalfEven(maxRatio(lane.s12, Ratio{200 * (lane.base + lane.common), lane.total}));
    return lane.minScore > 0 && ratio < lane.minScore ? -1 : ratio;
}

// A is a without the shared words, joined by single blanks: take out each shared word with the
// blank before it, and the blank before the first word that stays when that is not a's first.
void TokenSetQuery::flipShared() {
    std::uint64_t* masks = m_pattern.mutableMasks();
    auto apply = [&](int position) {
        const Flip& f = m_flip[size_t(position)];
        masks[f.offset] ^= f.bit;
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
