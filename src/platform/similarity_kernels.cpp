#include "platform/similarity_kernels.h"

#include "platform/bit_lcs.h"

#include <algorithm>
#include <bit>
#include <limits>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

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
}

void BitPattern::set(Id c, int position) {
    std::uint32_t row = m_rowOf[c];
    if (row == 0) {
        row = std::uint32_t(m_masks.size());
        m_rowOf[c] = row;
        m_used.push_back(c);
        m_masks.resize(m_masks.size() + size_t(m_words), 0);
    }
    m_masks[row + size_t(position / 64)] |= std::uint64_t(1) << (position % 64);
}

void BitPattern::assign(const Id* pattern, int length, Id alphabet) {
    begin(length, alphabet);
    for (int i = 0; i < length; ++i) set(pattern[i], i);
}

namespace {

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

// The lanes run together up to the shortest text, then each finishes alone.
template <int W>
void lcsLanes(const BitPattern& p, const Id* const* texts, const int* lengths, const int* atLeast, int count,
              int* common, long long& steps) {
    constexpr int L = kLcsLanes;
    std::uint64_t v[L][W];
    const Id* text[L];
    int shortest = lengths[0];
    for (int l = 0; l < L; ++l) {
        const int from = std::min(l, count - 1);
        text[l] = texts[from];
        shortest = std::min(shortest, lengths[from]);
        for (int w = 0; w < W; ++w) v[l][w] = ~std::uint64_t(0);
    }
    const std::uint64_t* masks = p.masks();
    const std::uint32_t* rows = p.rows();
    const int n = p.length();
    bool live[L];
    for (int l = 0; l < count; ++l) live[l] = true;
    int k = 0;
    int alive = count;
    while (k < shortest && alive > 0) {
        const int stop = std::min(shortest, k + kCheckEvery);
        for (; k < stop; ++k) {
#pragma GCC unroll 4
            for (int l = 0; l < L; ++l) lcsStep<W>(v[l], masks + rows[text[l][k]]);
        }
        for (int l = 0; l < count; ++l) {
            if (live[l] && k < lengths[l] && reachable(v[l], n, k, lengths[l]) < atLeast[l]) {
                live[l] = false;
                --alive;
            }
        }
    }
    steps += (long long)k * W * count;
    for (int l = 0; l < count; ++l) {
        int j = k;
        if (live[l]) {
            const int length = lengths[l];
            while (j < length) {
                const int stop = std::min(length, j + kCheckEvery);
                for (; j < stop; ++j) lcsStep<W>(v[l], masks + rows[text[l][j]]);
                if (j < length && reachable(v[l], n, j, length) < atLeast[l]) break;
            }
            steps += (long long)(j - k) * W;
        }
        const int found = live[l] && j >= lengths[l] ? zeroBits(v[l], n) : -1;
        common[l] = found < atLeast[l] ? -1 : found;
    }
}

}  // namespace

void lcsLengths(const BitPattern& p, const Id* const* texts, const int* lengths, const int* atLeast, int count,
                int* common, long long* steps) {
    if (count <= 0) return;
    long long ignored = 0;
    long long& counted = steps ? *steps : ignored;
    bool empty = p.length() == 0;
    for (int l = 0; l < count; ++l) empty = empty || lengths[l] == 0;
    if (!empty) {
        switch (p.words()) {
        case 1: return lcsLanes<1>(p, texts, lengths, atLeast, count, common, counted);
        case 2: return lcsLanes<2>(p, texts, lengths, atLeast, count, common, counted);
        case 3: return lcsLanes<3>(p, texts, lengths, atLeast, count, common, counted);
        case 4: return lcsLanes<4>(p, texts, lengths, atLeast, count, common, counted);
        default: break;
        }
    }
    for (int l = 0; l < count; ++l) common[l] = lcsLength(p, texts[l], lengths[l], atLeast[l], steps);
}

bool DensePattern::assign(const Id* pattern, int length, Id alphabet) {
    // Only the rows of the previous pattern are cleared: the table stays as large as it grew.
    for (Id c : m_used) std::fill_n(m_rows.begin() + std::ptrdiff_t(size_t(c) * size_t(m_words)), m_words, 0);
    m_used.clear();
    m_length = length;
    m_words = 0;
    const int words = (length + 63) / 64;
    if (length == 0 || words > kMaxWords || (size_t(alphabet) + 1) * size_t(words) > kMaxRowWords) return false;
    m_words = words;
    m_nothing = alphabet;
    // Slack past the last (empty) row: the wide lanes read rows four words at a time, and a row
    // whose words end inside the four is read on by up to three words.
    const size_t size = (size_t(alphabet) + 1) * size_t(words) + 4;
    if (m_rows.size() < size) m_rows.resize(size, 0);
    for (int i = 0; i < length; ++i) {
        m_rows[size_t(pattern[i]) * size_t(words) + size_t(i / 64)] |= std::uint64_t(1) << (i % 64);
        m_used.push_back(pattern[i]);
    }
    std::fill(m_padding.begin(), m_padding.end(), m_nothing);
    return true;
}

const Id* DensePattern::padding(int length) const {
    if (m_padding.size() < size_t(length)) m_padding.resize(size_t(length), m_nothing);
    return m_padding.data();
}

namespace {

// Up to L texts against a dense pattern, each step of every lane interleaved with the others.
template <int W, int L>
void denseLanes(const DensePattern& p, const Id* const* texts, const int* lengths, const int* atLeast, int count,
                int* common, long long& steps) {
    static_assert(L <= kLcsLanes);
    LaneTexts<L> lanes(texts, lengths, atLeast, count);
    lanes.pad(p.padding(lanes.longest));
    std::uint64_t v[L][W];
    for (int l = 0; l < L; ++l)
        for (int w = 0; w < W; ++w) v[l][w] = ~std::uint64_t(0);
    auto bitsOf = [&](int l, std::uint64_t (&words)[W]) { std::copy_n(v[l], W, words); };
    const std::uint64_t* rows = p.rows();
    const int n = p.length();
    int k = 0;
    while (k < lanes.longest) {
        for (const int stop = lanes.stretchEnd(k); k < stop; ++k) {
#pragma GCC unroll 4
            for (int l = 0; l < L; ++l) lcsStep<W>(v[l], rows + size_t(lanes.text[l][k]) * W);
        }
        if (!lanes.template goOn<W>(k, n, bitsOf)) break;
    }
    lanes.template finish<W>(k, n, bitsOf, common, steps);
}

#if defined(__x86_64__) && defined(__GNUC__)
// denseLanes with G groups of four lanes, each group's words in vector registers: a step of four
// lanes costs about what one lane's step costs in general registers. Two groups hide each other's
// latency; patterns of more than four words take one, or the sixteen registers run out.
template <int W, int G = (W <= 4 ? 2 : 1)>
__attribute__((target("avx2"))) void wideLanes(const DensePattern& p, const Id* const* texts, const int* lengths,
                                               const int* atLeast, int count, int* common, long long& steps) {
    constexpr int L = 4 * G;
    LaneTexts<L> lanes(texts, lengths, atLeast, count);
    lanes.pad(p.padding(lanes.longest));
    __m256i v[G][W];
    for (int g = 0; g < G; ++g)
        for (int w = 0; w < W; ++w) v[g][w] = _mm256_set1_epi64x(-1);
    // The lanes' words in general memory after each stretch, for the checks: lane l's word w at
    // bits[w][l]. As v starts, for texts that are all empty.
    alignas(32) std::uint64_t bits[W][L];
    std::fill_n(&bits[0][0], W * L, ~std::uint64_t(0));
    auto bitsOf = [&](int l, std::uint64_t (&words)[W]) {
        for (int w = 0; w < W; ++w) words[w] = bits[w][l];
    };
    const std::uint64_t* rows = p.rows();
    const int n = p.length();
    int k = 0;
    while (k < lanes.longest) {
        for (const int stop = lanes.stretchEnd(k); k < stop; ++k) {
#pragma GCC unroll 2
            for (int g = 0; g < G; ++g) {
                __m256i m[W];
                wideRows<W>(rows, lanes.text + 4 * g, k, m);
                wideStep<W>(v[g], m);
            }
        }
        wideStore<W, G>(v, bits);
        if (!lanes.template goOn<W>(k, n, bitsOf)) break;
    }
    lanes.template finish<W>(k, n, bitsOf, common, steps);
}
#endif

}  // namespace

void lcsLengths(const DensePattern& p, const Id* const* texts, const int* lengths, const int* atLeast, int count,
                int* common, long long* steps, bool wide) {
    long long ignored = 0;
    long long& counted = steps ? *steps : ignored;
    using Run = void (*)(const DensePattern&, const Id* const*, const int*, const int*, int, int*, long long&);
    // In general registers, as many lanes as keep every lane's words there: spilling them costs
    // more than the lanes gain.
    static constexpr Run kNarrow[DensePattern::kMaxWords] = {
        denseLanes<1, 4>, denseLanes<2, 4>, denseLanes<3, 2>, denseLanes<4, 2>,
        denseLanes<5, 2>, denseLanes<6, 2>, denseLanes<7, 2>, denseLanes<8, 2>};
    Run run = kNarrow[p.words() - 1];
    int lanes = p.words() <= 2 ? 4 : 2;
#if defined(__x86_64__) && defined(__GNUC__)
    static constexpr Run kWide[DensePattern::kMaxWords] = {wideLanes<1>, wideLanes<2>, wideLanes<3>, wideLanes<4>,
                                                           wideLanes<5>, wideLanes<6>, wideLanes<7>, wideLanes<8>};
    if (wide) {
        run = kWide[p.words() - 1];
        lanes = p.words() <= 4 ? 8 : 4;
    }
#endif
    for (int first = 0; first < count; first += lanes)
        run(p, texts + first, lengths + first, atLeast + first, std::min(lanes, count - first), common + first, counted);
}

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
// Cheap bounds

// fuzz and sequence of the block, one pair at a time.
static void cheapRatiosScalar(int l1, CheapBlock& c, int from) {
    for (int i = from; i < c.count; ++i) {
        c.sequence[i] = sequencePercent(c.matchBound[i], c.total[i]);
        const int kind = c.kind[i];
        c.fuzz[i] = kind == CheapBlock::kNoWords      ? 0
                    : kind == CheapBlock::kMayContain ? 100
                                                      : tokenRatioBound(c.overlap[i], l1, c.joined[i], kind == CheapBlock::kMayShare, c.shared[i]);
    }
}

#if defined(__x86_64__) && defined(__GNUC__)
// The same, four pairs at a time, with the same operations in the same order on each: the results
// are equal to the last bit.
__attribute__((target("avx2"))) static void cheapRatiosAvx2(int l1, CheapBlock& c) {
    const __m256d two = _mm256_set1_pd(2.0), hundred = _mm256_set1_pd(100.0), twoHundred = _mm256_set1_pd(200.0);
    const __m256d half = _mm256_set1_pd(0.5), nudge = _mm256_set1_pd(1e-9), zero = _mm256_setzero_pd();
    const __m128i first = _mm_set1_epi32(l1), one = _mm_set1_epi32(1), twoI = _mm_set1_epi32(2);
    const __m128i hundredI = _mm_set1_epi32(100);
    int i = 0;
    for (; i + 4 <= c.count; i += 4) {
        auto load = [&](const std::int32_t* a) { return _mm_load_si128(reinterpret_cast<const __m128i*>(a + i)); };
        const __m128i total = load(c.total), matches = load(c.matchBound), overlap = load(c.overlap);
        const __m128i second = load(c.joined), kind = load(c.kind), sharedBound = load(c.shared);
        // sequencePercent: 2.0 * matches / total * 100, and 100 for two empty texts.
        const __m256d totalD = _mm256_cvtepi32_pd(total);
        __m256d sequence = _mm256_mul_pd(_mm256_div_pd(_mm256_mul_pd(two, _mm256_cvtepi32_pd(matches)), totalD), hundred);
        sequence = _mm256_blendv_pd(sequence, hundred, _mm256_cmp_pd(totalD, zero, _CMP_EQ_OQ));
        _mm256_store_pd(c.sequence + i, sequence);
        // tokenRatioBound. Lanes that do not use a value may divide by zero; blends drop them.
        __m256d best = _mm256_div_pd(_mm256_mul_pd(twoHundred, _mm256_cvtepi32_pd(overlap)),
                                     _mm256_cvtepi32_pd(_mm_add_epi32(first, second)));
        const __m128i shared = _mm_min_epi32(_mm_min_epi32(_mm_sub_epi32(overlap, one), _mm_sub_epi32(first, twoI)),
                                             _mm_min_epi32(_mm_sub_epi32(second, twoI), sharedBound));
        const __m256d withShared = _mm256_div_pd(_mm256_mul_pd(twoHundred, _mm256_cvtepi32_pd(shared)),
                                                 _mm256_cvtepi32_pd(_mm_add_epi32(shared, _mm_min_epi32(first, second))));
        const __m128i useShared = _mm_and_si128(_mm_cmpeq_epi32(kind, _mm_set1_epi32(CheapBlock::kMayShare)),
                                                _mm_cmpgt_epi32(shared, _mm_setzero_si128()));
        // std::max(best, withShared) takes withShared only when best < withShared.
        const __m256d larger = _mm256_blendv_pd(best, withShared, _mm256_cmp_pd(best, withShared, _CMP_LT_OQ));
        best = _mm256_blendv_pd(best, larger, _mm256_castsi256_pd(_mm256_cvtepi32_epi64(useShared)));
        __m128i fuzz = _mm_min_epi32(_mm256_cvttpd_epi32(_mm256_add_pd(_mm256_add_pd(best, half), nudge)), hundredI);
        fuzz = _mm_blendv_epi8(fuzz, hundredI, _mm_cmpeq_epi32(kind, _mm_set1_epi32(CheapBlock::kMayContain)));
        fuzz = _mm_blendv_epi8(fuzz, _mm_setzero_si128(), _mm_cmpeq_epi32(kind, _mm_set1_epi32(CheapBlock::kNoWords)));
        _mm_store_si128(reinterpret_cast<__m128i*>(c.fuzz + i), fuzz);
    }
    cheapRatiosScalar(l1, c, i);
}

bool hasAvx2() {
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}
#else
bool hasAvx2() { return false; }
#endif

void cheapRatios(int l1, CheapBlock& c, bool wide) {
#if defined(__x86_64__) && defined(__GNUC__)
    if (wide) return cheapRatiosAvx2(l1, c);
#endif
    cheapRatiosScalar(l1, c, 0);
}

// ---------------------------------------------------------------------------------------------
// Rounding of exact ratios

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

}  // namespace tess::sim::detail
