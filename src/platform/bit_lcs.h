#pragma once
// The step of the bit-parallel longest-common-subsequence recurrence and its helpers, shared by
// the kernels of both similarity scores. Internal to src/platform.

#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <limits>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#include <x86intrin.h>
#endif

namespace tess::sim::detail {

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

// s += u over `words` words, the portable way.
inline void addWithCarryLoop(std::uint64_t* s, const std::uint64_t* u, int words) {
    std::uint64_t carry = 0;
    for (int w = 0; w < words; ++w) {
        const bool c1 = __builtin_add_overflow(s[w], u[w], &s[w]);
        const bool c2 = __builtin_add_overflow(s[w], carry, &s[w]);
        carry = std::uint64_t(c1 | c2);
    }
}

// s += u over W words. On x86-64 add/adc chains in registers carry from word to word, elsewhere
// the compiler's overflow checks.
template <int W>
inline void addWithCarry(std::uint64_t (&s)[W], const std::uint64_t (&u)[W]) {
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
    } else if constexpr (W == 4) {
        asm("add %[u0], %[s0]\n\tadc %[u1], %[s1]\n\tadc %[u2], %[s2]\n\tadc %[u3], %[s3]"
            : [s0] "+r"(s[0]), [s1] "+r"(s[1]), [s2] "+r"(s[2]), [s3] "+r"(s[3])
            : [u0] "r"(u[0]), [u1] "r"(u[1]), [u2] "r"(u[2]), [u3] "r"(u[3])
            : "cc");
    } else {
        // Wider: registers run out for the asm's operands; the intrinsic still becomes add/adc.
        unsigned char carry = 0;
#pragma GCC unroll 8
        for (int w = 0; w < W; ++w) {
            unsigned long long sum;
            carry = _addcarry_u64(carry, s[w], u[w], &sum);
            s[w] = sum;
        }
    }
#else
    addWithCarryLoop(s, u, W);
#endif
}

// One text character, `row` its M.
template <int W>
inline void lcsStep(std::uint64_t (&v)[W], const std::uint64_t* row) {
    std::uint64_t u[W], s[W];
#pragma GCC unroll 8
    for (int w = 0; w < W; ++w) {
        u[w] = v[w] & row[w];
        s[w] = v[w];
    }
    addWithCarry<W>(s, u);
    // v & ~M is v ^ u: u holds exactly the bits of v that M has.
#pragma GCC unroll 8
    for (int w = 0; w < W; ++w) v[w] = s[w] | (v[w] ^ u[w]);
}

// The same step with the pattern positions outside `allow` matching nothing: such a position
// cannot add to a common subsequence, as if it were not in the pattern. Since u is a subset of v,
// v & ~M over the allowed positions (and v elsewhere) is v ^ u.
template <int W>
inline void lcsStepAllowed(std::uint64_t (&v)[W], const std::uint64_t* row, const std::uint64_t (&allow)[W]) {
    std::uint64_t u[W], s[W];
#pragma GCC unroll 8
    for (int w = 0; w < W; ++w) {
        u[w] = v[w] & row[w] & allow[w];
        s[w] = v[w];
    }
    addWithCarry<W>(s, u);
#pragma GCC unroll 8
    for (int w = 0; w < W; ++w) v[w] = s[w] | (v[w] ^ u[w]);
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
    addWithCarryLoop(s, u, words);
#endif
    for (int w = 0; w < words; ++w) v[w] = s[w] | (v[w] ^ u[w]);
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

// Which text each of L lanes reads, and where the stretches between checks end: a lane past its
// text reads the padding, so all run to the longest; the batch stops when no lane can reach its
// minimum any more. Shared by all the lanes of both scores, in general and in vector registers;
// pad() must come before the first stretch.
template <int L>
struct LaneTexts {
    const std::uint32_t* text[L];
    int length[L];
    int atLeast[L];
    int count;
    int longest = 0;
    bool mayStop = true;  // every lane has a minimum to miss
    const std::uint32_t* padding = nullptr;

    LaneTexts(const std::uint32_t* const* texts, const int* lengths, const int* least, int n) : count(n) {
        for (int l = 0; l < L; ++l) {
            text[l] = l < count ? texts[l] : nullptr;
            length[l] = l < count ? lengths[l] : 0;
            atLeast[l] = l < count ? least[l] : 0;
            longest = std::max(longest, length[l]);
            if (l < count) mayStop = mayStop && atLeast[l] > 0;
        }
    }
    // At least `longest` ids of the empty row, which leave a lane as it is.
    void pad(const std::uint32_t* ids) {
        padding = ids;
        for (int l = 0; l < L; ++l)
            if (length[l] == 0) text[l] = padding;
    }
    // The end of the stretch from k: the next check, or a lane whose text ends sooner.
    int stretchEnd(int k) const {
        int stop = mayStop ? std::min(longest, k + kCheckEvery) : longest;
        for (int l = 0; l < count; ++l)
            if (length[l] > k) stop = std::min(stop, length[l]);
        return stop;
    }
    // After the stretch that ended at k: lanes whose text ended go over to the padding, and the
    // answer is false once no lane can reach its minimum. bitsOf(l, words) gives lane l's words.
    template <int W, typename Bits>
    bool goOn(int k, int n, Bits&& bitsOf) {
        for (int l = 0; l < count; ++l)
            if (length[l] == k) text[l] = padding;
        if (k >= longest || !mayStop) return true;
        for (int l = 0; l < count; ++l) {
            // Before the rest of its text is shorter than its minimum, a lane is in reach.
            const int done = std::min(k, length[l]);
            if (length[l] - done >= atLeast[l]) return true;
            std::uint64_t words[W];
            bitsOf(l, words);
            if (reachable(words, n, done, length[l]) >= atLeast[l]) return true;
        }
        return false;
    }
    template <int W, typename Bits>
    void finish(int k, int n, Bits&& bitsOf, int* common, long long& steps) const {
        for (int l = 0; l < count; ++l) {
            steps += (long long)std::min(k, length[l]) * W;
            std::uint64_t words[W];
            bitsOf(l, words);
            const int found = k >= longest ? zeroBits(words, n) : -1;
            common[l] = found < atLeast[l] ? -1 : found;
        }
    }
};

#if defined(__x86_64__) && defined(__GNUC__)
// Four lanes in the 64-bit elements of AVX2 registers, for functions built for AVX2 (callers check
// the processor first).
#define TESS_WIDE __attribute__((target("avx2"), always_inline)) inline

// Four lanes' M rows for one step, word w of lane l in element l of m[w].
template <int W>
TESS_WIDE void wideRows(const std::uint64_t* rows, const std::uint32_t* const* text, int k, __m256i (&m)[W]) {
    const std::uint64_t* r0 = rows + std::size_t(text[0][k]) * W;
    const std::uint64_t* r1 = rows + std::size_t(text[1][k]) * W;
    const std::uint64_t* r2 = rows + std::size_t(text[2][k]) * W;
    const std::uint64_t* r3 = rows + std::size_t(text[3][k]) * W;
    if constexpr (W == 1) {
        m[0] = _mm256_set_epi64x(std::int64_t(*r3), std::int64_t(*r2), std::int64_t(*r1), std::int64_t(*r0));
    } else if constexpr (W == 2) {
        const __m128i x0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r0));
        const __m128i x1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r1));
        const __m128i x2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r2));
        const __m128i x3 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r3));
        const __m256i a = _mm256_inserti128_si256(_mm256_castsi128_si256(x0), x2, 1);
        const __m256i b = _mm256_inserti128_si256(_mm256_castsi128_si256(x1), x3, 1);
        m[0] = _mm256_unpacklo_epi64(a, b);
        m[1] = _mm256_unpackhi_epi64(a, b);
    } else {
        // Four words of each row at a time; a row whose words end inside the four is read on into
        // the next row (or the table's slack), and those words are not used.
#pragma GCC unroll 2
        for (int from = 0; from < W; from += 4) {
            const __m256i x0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(r0 + from));
            const __m256i x1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(r1 + from));
            const __m256i x2 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(r2 + from));
            const __m256i x3 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(r3 + from));
            const __m256i t0 = _mm256_unpacklo_epi64(x0, x1), t1 = _mm256_unpackhi_epi64(x0, x1);
            const __m256i t2 = _mm256_unpacklo_epi64(x2, x3), t3 = _mm256_unpackhi_epi64(x2, x3);
            m[from] = _mm256_permute2x128_si256(t0, t2, 0x20);
            if (from + 1 < W) m[from + 1] = _mm256_permute2x128_si256(t1, t3, 0x20);
            if (from + 2 < W) m[from + 2] = _mm256_permute2x128_si256(t0, t2, 0x31);
            if (from + 3 < W) m[from + 3] = _mm256_permute2x128_si256(t1, t3, 0x31);
        }
    }
}

// lcsStep for four lanes at once. 64-bit lanes have no carry out, so it is found by comparing:
// a sum overflowed when it is below what was added (unsigned, hence the flipped sign bits), and
// adding the incoming carry overflows only a sum of all ones.
template <int W>
TESS_WIDE void wideStep(__m256i (&v)[W], const __m256i (&m)[W]) {
    const __m256i sign = _mm256_set1_epi64x(std::numeric_limits<std::int64_t>::min());
    __m256i carry = _mm256_setzero_si256();
#pragma GCC unroll 4
    for (int w = 0; w < W; ++w) {
        const __m256i u = _mm256_and_si256(v[w], m[w]);
        const __m256i t = _mm256_add_epi64(v[w], u);
        __m256i sum = t;
        if (w > 0) sum = _mm256_sub_epi64(t, carry);  // carry is 0 or all ones
        if (w + 1 < W) {
            const __m256i over = _mm256_cmpgt_epi64(_mm256_xor_si256(u, sign), _mm256_xor_si256(t, sign));
            carry = w == 0 ? over
                           : _mm256_or_si256(over, _mm256_and_si256(carry, _mm256_cmpeq_epi64(t, _mm256_set1_epi64x(-1))));
        }
        v[w] = _mm256_or_si256(sum, _mm256_xor_si256(v[w], u));
    }
}

// The lanes' words into general memory: lane 4g + i's word w at bits[w][4g + i].
template <int W, int G>
TESS_WIDE void wideStore(const __m256i (&v)[G][W], std::uint64_t (&bits)[W][4 * G]) {
    for (int w = 0; w < W; ++w)
        for (int g = 0; g < G; ++g) _mm256_store_si256(reinterpret_cast<__m256i*>(bits[w] + 4 * g), v[g][w]);
}

#undef TESS_WIDE
#endif

}  // namespace tess::sim::detail
