#include "platform/gestalt_kernel.h"

#include <algorithm>
#include <array>
#include <bit>
#include <memory>

namespace tess::sim::detail {

namespace {

// Best runs shorter than this are followed a row at a time on bit rows; from this length on only
// every best-th row is looked at. Chosen by measurement on translation-memory sentences.
constexpr int kLayers = 4;
// Bit rows are built while they take at most this many words (512 KiB); longer texts with many
// distinct characters go by the position lists alone.
constexpr std::size_t kMaxMaskWords = std::size_t(1) << 16;
// What a and b hold in place of elements that cannot be part of a block: equal to nothing.
constexpr Id kUnmatchedA = 0xFFFFFFFFu, kUnmatchedB = 0xFFFFFFFEu;

// Bits [shift, shift + 64) of a bit row, `row` pointing at the word that holds bit `shift`.
inline std::uint64_t bitsAt(const std::uint64_t* row, int shift) {
    return (row[0] >> shift) | ((row[1] << 1) << (63 - shift));
}

}  // namespace

void GestaltMatcher::index(const Id* a, int n, const Id* b, int m, Id alphabet) {
    if (m_count.size() < alphabet) {
        m_count.resize(alphabet, 0);
        m_slot.resize(alphabet, 0);
    }
    // Without a branch on first appearances, which follow no pattern.
    m_distinct.resize(size_t(m) + 1);
    size_t distinct = 0;
    for (int j = 0; j < m; ++j) {
        m_distinct[distinct] = b[j];
        distinct += m_count[b[j]]++ == 0;
    }
    m_distinct.resize(distinct);
    m_popular = m >= 200;
    const int limit = m / 100 + 1;
    m_begin.assign(1, 0);
    std::int32_t total = 0;
    for (Id c : m_distinct) {
        if (m_popular && m_count[c] > limit) continue;
        m_slot[c] = std::int32_t(m_begin.size());
        m_begin.push_back(total);
        total += m_count[c];
        m_count[c] = m_begin.back();  // from here on: the fill cursor
    }
    m_begin.push_back(total);
    const size_t rows = m_begin.size() - 1;  // the empty row 0 and one per slot
    m_words = (m + 63) / 64;
    m_bits = rows * size_t(m_words) + 2 <= kMaxMaskWords;
    if (m_bits) m_masks.assign(rows * size_t(m_words) + 2, 0);  // two words for bitsAt to read past
    m_pos.resize(size_t(total));
    m_cb.resize(size_t(m));
    for (int j = 0; j < m; ++j) {
        const Id c = b[j];
        const std::int32_t s = m_slot[c];
        m_cb[size_t(j)] = s ? c : kUnmatchedB;
        if (!s) continue;
        m_pos[size_t(m_count[c]++)] = j;
        if (m_bits) m_masks[size_t(s) * size_t(m_words) + size_t(j / 64)] |= std::uint64_t(1) << (j % 64);
    }
    m_ca.resize(size_t(n));
    m_rowSlot.resize(size_t(n));
    for (int i = 0; i < n; ++i) {
        const std::int32_t s = a[i] < alphabet ? m_slot[a[i]] : 0;
        m_rowSlot[size_t(i)] = s;
        m_ca[size_t(i)] = s ? a[i] : kUnmatchedA;
    }
}

void GestaltMatcher::release() {
    for (Id c : m_distinct) {
        m_count[c] = 0;
        m_slot[c] = 0;
    }
    m_distinct.clear();
}

// Rows from alo on while the best run is shorter than kLayers. Layer k holds, for the previous
// row, the columns (from blo on) where a run of at least k + 1 equal unpopular elements ends, so a
// row costs a few shifts and ands. The first row with a run one longer than the best, and in it
// the first column, is the block difflib picks among those of that length. W words per layer;
// W = 0: as many as the range needs, in `scratch`. Returns the first row not looked at.
template <int W>
int GestaltMatcher::shortRuns(int alo, int ahi, int blo, int bhi, Block& best, std::uint64_t* scratch) const {
    const int span = bhi - blo;
    const int width = W > 0 ? W : (span + 63) / 64;
    std::uint64_t* layer = scratch;  // kLayers rows of `width` words
    std::uint64_t* x = scratch + kLayers * width;
    std::uint64_t* keep = x + width;
    std::fill(layer, layer + kLayers * width, 0);
    for (int w = 0; w < width; ++w) {
        const int bits = std::clamp(span - 64 * w, 0, 64);
        keep[w] = bits == 64 ? ~std::uint64_t(0) : (std::uint64_t(1) << bits) - 1;
    }
    const std::uint64_t* masks = m_masks.data() + blo / 64;
    const int shift = blo % 64;
    int k = best.size;
    int i = alo;
    bool cleared = true;  // every layer zero
    for (; i < ahi && k < kLayers; ++i) {
        const std::int32_t s = m_rowSlot[size_t(i)];
        if (s == 0 && m_popular) {  // every run ends here; in long texts most rows are such
            if (!cleared) std::fill(layer, layer + kLayers * width, 0);
            cleared = true;
            continue;
        }
        cleared = false;
        const std::uint64_t* row = masks + size_t(s) * size_t(m_words);
        for (int w = 0; w < width; ++w) x[w] = bitsAt(row + w, shift) & keep[w];
        for (int l = kLayers - 1; l >= 1; --l) {
            std::uint64_t* to = layer + l * width;
            const std::uint64_t* from = to - width;
            std::uint64_t carry = 0;
            for (int w = 0; w < width; ++w) {
                const std::uint64_t v = from[w];
                to[w] = x[w] & ((v << 1) | carry);
                carry = v >> 63;
            }
        }
        std::copy(x, x + width, layer);
        const std::uint64_t* longer = layer + k * width;
        for (int w = 0; w < width; ++w) {
            if (!longer[w]) continue;
            const int j = blo + 64 * w + std::countr_zero(longer[w]);
            best = {i - k, j - k, k + 1};
            ++k;  // a run two longer would have ended one row earlier, one longer
            break;
        }
    }
    return i;
}

// Rows from `from` on, every best-th one: a run at least as long as the best so far covers one of
// them. Each position of the row's element in b is followed back and forth to the ends of its run;
// of equally long runs the one starting first in a wins, and of those starting in the same row the
// first in b, which the row's positions, in order, meet first.
void GestaltMatcher::sampledRuns(int from, int alo, int ahi, int blo, int bhi, Block& best) const {
    const Id* a = m_ca.data();
    const Id* b = m_cb.data();
    const std::int32_t* pos = m_pos.data();
    for (int i = from; i < ahi; i += std::max(1, best.size)) {
        const std::int32_t s = m_rowSlot[size_t(i)];
        const std::int32_t* p = pos + m_begin[size_t(s)];
        const std::int32_t* e = pos + m_begin[size_t(s) + 1];
        if (blo > 0) p = std::lower_bound(p, e, blo);
        for (; p != e && *p < bhi; ++p) {
            int x = i, y = *p;
            while (x > alo && y > blo && a[x - 1] == b[y - 1]) {
                --x;
                --y;
            }
            int end = i + 1;
            const int limit = i + std::min(ahi - i, bhi - *p);
            while (end < limit && a[end] == b[end - i + *p]) ++end;
            const int size = end - x;
            if (size > best.size || (size == best.size && x < best.i))
                best = {x, y, size};
        }
    }
}

GestaltMatcher::Block GestaltMatcher::longest(int alo, int ahi, int blo, int bhi) {
    Block best{alo, blo, 0};
    int from = alo;
    if (m_bits) {
        const int span = bhi - blo;
        std::uint64_t scratch[(kLayers + 2) * 2];
        if (span <= 64) {
            from = shortRuns<1>(alo, ahi, blo, bhi, best, scratch);
        } else if (span <= 128) {
            from = shortRuns<2>(alo, ahi, blo, bhi, best, scratch);
        } else {
            m_layers.resize(size_t(kLayers + 2) * size_t((span + 63) / 64));
            from = shortRuns<0>(alo, ahi, blo, bhi, best, m_layers.data());
        }
    }
    if (from < ahi) sampledRuns(from, alo, ahi, blo, bhi, best);
    // Extended over equal elements on both sides, popular ones included; from the corner of the
    // range when nothing was found.
    const Id* a = m_a;
    const Id* b = m_b;
    while (best.i > alo && best.j > blo && a[best.i - 1] == b[best.j - 1]) {
        --best.i;
        --best.j;
        ++best.size;
    }
    while (best.i + best.size < ahi && best.j + best.size < bhi && a[best.i + best.size] == b[best.j + best.size])
        ++best.size;
    return best;
}

int GestaltMatcher::matches(const Id* a, int n, const Id* b, int m, Id alphabet, int minMatches) {
    if (n == 0 || m == 0) return minMatches > 0 ? -1 : 0;
    m_a = a;
    m_b = b;
    index(a, n, b, m, alphabet);
    int found = 0;
    m_stack.clear();
    m_stack.push_back({0, n, 0, m});
    // What the pending ranges can still add: never more than the shorter side of each.
    int pending = std::min(n, m);
    while (!m_stack.empty()) {
        if (minMatches > 0 && found + pending < minMatches) {
            release();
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
    release();
    return found;
}

// ---------------------------------------------------------------------------------------------
// One pair of texts

namespace {

// Dense ids 1, 2, ... for the code points of b in order of first appearance (0: not in b), from
// pages of 256 made on first use and kept for the thread's later pairs.
class CodePointIds {
public:
    Id find(char32_t c) const {
        if (c >= kPlanes) return findOther(c);
        const Page* p = m_pages[c >> 8].get();
        return p ? (*p)[c & 0xFF] : 0;
    }
    Id add(char32_t c) {
        Id* id = slot(c);
        if (*id == 0) {
            m_given.push_back(c);
            *id = Id(m_given.size());
        }
        return *id;
    }
    Id alphabet() const { return Id(m_given.size() + 1); }
    void clear() {
        for (char32_t c : m_given) *slot(c) = 0;
        m_given.clear();
        m_others.clear();
    }

private:
    static constexpr char32_t kPlanes = 0x110000;
    using Page = std::array<Id, 256>;
    Id* slot(char32_t c) {
        if (c >= kPlanes) {  // not a code point; kept apart rather than trusted as an index
            for (auto& o : m_others)
                if (o.first == c) return &o.second;
            m_others.push_back({c, 0});
            return &m_others.back().second;
        }
        std::unique_ptr<Page>& p = m_pages[c >> 8];
        if (!p) p = std::make_unique<Page>();
        return &(*p)[c & 0xFF];
    }
    Id findOther(char32_t c) const {
        for (const auto& o : m_others)
            if (o.first == c) return o.second;
        return 0;
    }
    std::array<std::unique_ptr<Page>, kPlanes / 256> m_pages;
    std::vector<std::pair<char32_t, Id>> m_others;
    std::vector<char32_t> m_given;
};

template <typename Visit>
void forEachElement(std::u32string_view text, Visit&& visit) {
    for (char32_t c : text) visit(c);
}

template <typename Visit>
void forEachElement(std::u16string_view text, Visit&& visit) {
    const size_t n = text.size();
    for (size_t i = 0; i < n; ++i) {
        char32_t c = text[i];
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < n && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        }
        visit(c);
    }
}

struct PairScratch {
    CodePointIds ids;
    std::vector<Id> a, b;
    GestaltMatcher matcher;
};

PairScratch& pairScratch() {
    thread_local PairScratch scratch;
    return scratch;
}

template <typename Text>
int countMatches(Text a, Text b, int* length) {
    PairScratch& s = pairScratch();
    s.a.clear();
    s.b.clear();
    forEachElement(b, [&](char32_t c) { s.b.push_back(s.ids.add(c)); });
    forEachElement(a, [&](char32_t c) { s.a.push_back(s.ids.find(c)); });
    const Id alphabet = s.ids.alphabet();
    s.ids.clear();
    if (length) *length = int(s.a.size() + s.b.size());
    return s.matcher.matches(s.a.data(), int(s.a.size()), s.b.data(), int(s.b.size()), alphabet);
}

}  // namespace

int gestaltMatches(std::u32string_view a, std::u32string_view b) { return countMatches(a, b, nullptr); }

int gestaltMatches(std::u16string_view a, std::u16string_view b, int* length) { return countMatches(a, b, length); }

}  // namespace tess::sim::detail
