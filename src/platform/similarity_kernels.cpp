#include "platform/similarity_kernels.h"

#include <algorithm>
#include <bit>

namespace tess::sim::detail {

// ---------------------------------------------------------------------------------------------
// LcsPattern

void LcsPattern::assign(const Id* pattern, int length, Id alphabet) {
    for (Id id : m_used) m_slot[id] = -1;
    m_used.clear();
    if (m_slot.size() < alphabet) m_slot.resize(alphabet, -1);
    m_length = length;
    m_words = (length + 63) / 64;
    m_masks.clear();
    for (int i = 0; i < length; ++i) {
        const Id c = pattern[i];
        std::int32_t s = m_slot[c];
        if (s < 0) {
            s = std::int32_t(m_used.size());
            m_slot[c] = s;
            m_used.push_back(c);
            m_masks.resize(m_masks.size() + size_t(m_words), 0);
        }
        m_masks[size_t(s) * size_t(m_words) + size_t(i / 64)] |= std::uint64_t(1) << (i % 64);
    }
    if (m_v.size() < size_t(m_words)) m_v.resize(size_t(m_words));
}

int LcsPattern::zeros(const std::uint64_t* v) const {
    int ones = 0;
    const int full = m_length / 64;
    for (int w = 0; w < full; ++w) ones += std::popcount(v[w]);
    if (const int rest = m_length % 64) ones += std::popcount(v[full] & ((std::uint64_t(1) << rest) - 1));
    return m_length - ones;
}

// Bits of V beyond the pattern never see a mask bit: a carry into them leaves them set, so the
// count of zeros below m_length is the LCS.
template <int W>
int LcsPattern::run(const Id* text, int length) const {
    std::uint64_t v[W];
    for (int w = 0; w < W; ++w) v[w] = ~std::uint64_t(0);
    const std::int32_t* slot = m_slot.data();
    const size_t nslots = m_slot.size();
    const std::uint64_t* masks = m_masks.data();
    for (int k = 0; k < length; ++k) {
        const Id c = text[k];
        if (c >= nslots) continue;
        const std::int32_t s = slot[c];
        if (s < 0) continue;
        const std::uint64_t* mask = masks + size_t(s) * W;
        unsigned __int128 carry = 0;
        for (int w = 0; w < W; ++w) {
            const std::uint64_t x = v[w];
            const std::uint64_t u = x & mask[w];
            const unsigned __int128 sum = (unsigned __int128)x + u + carry;
            v[w] = std::uint64_t(sum) | (x & ~mask[w]);
            carry = sum >> 64;
        }
    }
    return zeros(v);
}

int LcsPattern::runAny(const Id* text, int length) const {
    const int words = m_words;
    std::uint64_t* v = m_v.data();
    std::fill(v, v + words, ~std::uint64_t(0));
    const std::int32_t* slot = m_slot.data();
    const size_t nslots = m_slot.size();
    const std::uint64_t* masks = m_masks.data();
    for (int k = 0; k < length; ++k) {
        const Id c = text[k];
        if (c >= nslots) continue;
        const std::int32_t s = slot[c];
        if (s < 0) continue;
        const std::uint64_t* mask = masks + size_t(s) * size_t(words);
        unsigned __int128 carry = 0;
        for (int w = 0; w < words; ++w) {
            const std::uint64_t x = v[w];
            const std::uint64_t u = x & mask[w];
            const unsigned __int128 sum = (unsigned __int128)x + u + carry;
            v[w] = std::uint64_t(sum) | (x & ~mask[w]);
            carry = sum >> 64;
        }
    }
    return zeros(v);
}

int LcsPattern::lcs(const Id* text, int length) const {
    if (m_length == 0 || length == 0) return 0;
    switch (m_words) {
    case 1: return run<1>(text, length);
    case 2: return run<2>(text, length);
    case 3: return run<3>(text, length);
    case 4: return run<4>(text, length);
    default: return runAny(text, length);
    }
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

static Ratio maxRatio(Ratio x, Ratio y) { return lessThan(x, y) ? y : x; }

int TokenSetScorer::score(const TokenSet& a, const TokenSet& b, const Vocabulary& vocabulary, Id blank,
                          Id alphabet, int minScore) {
    if (a.count == 0 || b.count == 0) return minScore > 0 ? -1 : 0;
    std::int64_t nI = 0, nA = 0, nB = 0, lenI = 0, lenA = 0, lenB = 0;
    {
        int i = 0, j = 0;
        while (i < a.count && j < b.count) {
            const Id x = a.tokens[i], y = b.tokens[j];
            if (x == y) {
                ++nI;
                lenI += vocabulary.length(x);
                ++i;
                ++j;
            } else if (x < y) {
                ++nA;
                lenA += vocabulary.length(x);
                ++i;
            } else {
                ++nB;
                lenB += vocabulary.length(y);
                ++j;
            }
        }
        for (; i < a.count; ++i, ++nA) lenA += vocabulary.length(a.tokens[i]);
        for (; j < b.count; ++j, ++nB) lenB += vocabulary.length(b.tokens[j]);
    }
    if (nI > 0 && (nA == 0 || nB == 0)) return 100;
    const std::int64_t li = nI ? lenI + nI - 1 : 0;
    const std::int64_t la = nA ? lenA + nA - 1 : 0;
    const std::int64_t lb = nB ? lenB + nB - 1 : 0;
    const std::int64_t ia = nI ? li + 1 + la : la;  // |I + A|
    const std::int64_t ib = nI ? li + 1 + lb : lb;  // |I + B|
    const std::int64_t base = nI ? li + 1 : 0;      // the common prefix "I " of I+A and I+B
    const Ratio s12 = nI ? maxRatio(Ratio{200 * li, li + ia}, Ratio{200 * li, li + ib}) : Ratio{0, 1};
    const Ratio s3Bound{200 * (base + std::min(la, lb)), ia + ib};
    if (!lessThan(s12, s3Bound)) return roundHalfEven(s12);
    if (minScore > 0 && roundHalfEven(s3Bound) < minScore) return -1;

    auto join = [&](const TokenSet& side, const TokenSet& other, std::vector<Id>& out) {
        out.clear();
        int j = 0;
        for (int i = 0; i < side.count; ++i) {
            const Id t = side.tokens[i];
            while (j < other.count && other.tokens[j] < t) ++j;
            if (j < other.count && other.tokens[j] == t) continue;
            if (!out.empty()) out.push_back(blank);
            const Id* c = vocabulary.chars(t);
            out.insert(out.end(), c, c + vocabulary.length(t));
        }
    };
    join(a, b, m_onlyA);
    join(b, a, m_onlyB);
    const bool aShorter = m_onlyA.size() <= m_onlyB.size();
    const std::vector<Id>& p = aShorter ? m_onlyA : m_onlyB;
    const std::vector<Id>& t = aShorter ? m_onlyB : m_onlyA;
    m_pattern.assign(p.data(), int(p.size()), alphabet);
    const int common = m_pattern.lcs(t.data(), int(t.size()));
    return roundHalfEven(maxRatio(s12, Ratio{200 * (base + common), ia + ib}));
}

}  // namespace tess::sim::detail
