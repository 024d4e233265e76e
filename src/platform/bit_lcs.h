#pragma once
// The step of the bit-parallel longest-common-subsequence recurrence and its helpers, shared by
// the kernels of both similarity scores. Internal to src/platform.

#include <cstdint>

#if defined(__x86_64__) && defined(__GNUC__)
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

// One text character, `row` its M and then its ~M.
template <int W>
inline void lcsStep(std::uint64_t (&v)[W], const std::uint64_t* row) {
    std::uint64_t u[W], s[W];
#pragma GCC unroll 8
    for (int w = 0; w < W; ++w) {
        u[w] = v[w] & row[w];
        s[w] = v[w];
    }
    addWithCarry<W>(s, u);
    // v & ~M is v ^ u: u holds exactly the bits of v that M has. One load less per word than
    // reading the ~M row.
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

}  // namespace tess::sim::detail
