#include "platform/similarity_kernels.h"

#include "platform/bit_lcs.h"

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
// GestaltMatcher

GestaltMatcher::Block GestaltMatcher::longest(int alo, int ahi, int blo, int bhi) {
    const Id* a = m_a;
    const Id* b = m_b;
    int besti = alo, bestj = blo, bestsize = 0;
    std::int32_t* prev = m_lenA.data();
    std::int32_t* cur = m_lenB.data();
    std::vector<std::int32_t>* prevTouched = &m_touchedA;
    std::vector<std::int32_t>* curTouched = &m_touchedB;
    const std::int32_t* pos = m_pos.data();
    // prev[j + 1] / cur[j + 1]: length of the run of equal elements ending at a[i-1]/a[i] and b[j],
    // built only through elements that have a position list (popular ones have none).
    for (int i = alo; i < ahi; ++i) {
        const std::int32_t s = m_slot[a[i]];
        if (s >= 0) {
            const std::int32_t* p = pos + m_begin[size_t(s)];
            const std::int32_t* e = pos + m_begin[size_t(s) + 1];
            if (blo > 0) p = std::lower_bound(p, e, blo);
            for (; p != e; ++p) {
                const int j = *p;
                if (j >= bhi) break;
                const int k = prev[j] + 1;
                cur[j + 1] = k;
                curTouched->push_back(j + 1);
                if (k > bestsize) {
                    besti = i - k + 1;
                    bestj = j - k + 1;
                    bestsize = k;
                }
            }
        }
        for (std::int32_t t : *prevTouched) prev[t] = 0;
        prevTouched->clear();
        std::swap(prev, cur);
        std::swap(prevTouched, curTouched);
    }
    for (std::int32_t t : *prevTouched) prev[t] = 0;
    prevTouched->clear();
    // Extend over equal elements on both sides, popular ones included.
    while (besti > alo && bestj > blo && a[besti - 1] == b[bestj - 1]) {
        --besti;
        --bestj;
        ++bestsize;
    }
    while (besti + bestsize < ahi && bestj + bestsize < bhi && a[besti + bestsize] == b[bestj + bestsize])
        ++bestsize;
    return {besti, bestj, bestsize};
}

void GestaltMatcher::release(int) {
    for (Id c : m_distinct) {
        m_count[c] = 0;
        m_slot[c] = -1;
    }
    m_distinct.clear();
}

int GestaltMatcher::matches(const Id* a, int n, const Id* b, int m, Id alphabet, int minMatches) {
    if (n == 0 || m == 0) return minMatches > 0 ? -1 : 0;
    if (m_count.size() < alphabet) {
        m_count.resize(alphabet, 0);
        m_slot.resize(alphabet, -1);
    }
    m_a = a;
    m_b = b;
    for (int j = 0; j < m; ++j) {
        if (m_count[b[j]]++ == 0) m_distinct.push_back(b[j]);
    }
    const bool popularRule = m >= 200;
    const int limit = m / 100 + 1;
    m_begin.clear();
    std::int32_t total = 0;
    for (Id c : m_distinct) {
        if (popularRule && m_count[c] > limit) continue;
        m_slot[c] = std::int32_t(m_begin.size());
        m_begin.push_back(total);
        total += m_count[c];
        m_count[c] = m_begin.back();  // from here on: the fill cursor
    }
    m_begin.push_back(total);
    m_pos.resize(size_t(total));
    for (int j = 0; j < m; ++j) {
        const Id c = b[j];
        if (m_slot[c] >= 0) m_pos[size_t(m_count[c]++)] = j;
    }
    if (m_lenA.size() < size_t(m) + 1) {
        m_lenA.assign(size_t(m) + 1, 0);
        m_lenB.assign(size_t(m) + 1, 0);
    }

    int found = 0;
    m_stack.clear();
    m_stack.push_back({0, n, 0, m});
    // What the pending ranges can still add: never more than the shorter side of each.
    int pending = std::min(n, m);
    while (!m_stack.empty()) {
        if (minMatches > 0 && found + pending < minMatches) {
            release(m);
            return -1;
        }
        const Range r = m_stack.back();
        m_stack.pop_back();
        pending -= std::min(r.ahi - r.alo, r.bhi - r.blo);
        const Block x = longest(r.alo, r.ahi, r.blo, r.bhi);
        if (x.size == 0) continue;
        found += x.size;
        if (r.alo < x.i && r.blo < x.j) {
            m_stack.push_back({r.alo, x.i, r.blo, x.j});
            pending += std::min(x.i - r.alo, x.j - r.blo);
        }
        if (x.i + x.size < r.ahi && x.j + x.size < r.bhi) {
            m_stack.push_back({x.i + x.size, r.ahi, x.j + x.size, r.bhi});
            pending += std::min(r.ahi - x.i - x.size, r.bhi - x.j - x.size);
        }
    }
    release(m);
    return found;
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

}  // namespace tess::sim::detail
