#pragma once
// The matching characters M of the gestalt ratio 2*M/T, counted the way Python's
// difflib.SequenceMatcher(None, a, b) counts them: the longest block of equal elements (ties: the
// earliest in a, then in b), then the same left and right of it. When b has 200 or more elements,
// one that occurs in b more than 1 + len(b)/100 times is "popular": no block is found through it,
// but the block found is extended over equal neighbours of any kind. A block search that finds
// nothing still extends an empty block from the start of its range, as difflib's does.
//
// The block search finds the longest run of equal, unpopular elements without difflib's scan of
// every row. While the best run is short, bit rows of b's positions carry "a run of k ends here"
// for k up to a few at once; once it is longer, only every best-th row of a can hold part of a
// longer or equally long run, and only those rows are looked at, each hit extended both ways.

#include <cstdint>
#include <string_view>
#include <vector>

namespace tess::sim::detail {

using Id = std::uint32_t;

class GestaltMatcher {
public:
    // M, or -1 when the search stopped early because M could no longer reach minMatches
    // (minMatches <= 0 never stops early). Ids must be below `alphabet`.
    int matches(const Id* a, int n, const Id* b, int m, Id alphabet, int minMatches = 0);

private:
    struct Block {
        int i, j, size;
    };
    void index(const Id* a, int n, const Id* b, int m, Id alphabet);
    void release();
    Block longest(int alo, int ahi, int blo, int bhi);
    template <int W>
    int shortRuns(int alo, int ahi, int blo, int bhi, Block& best, std::uint64_t* scratch) const;
    void sampledRuns(int from, int alo, int ahi, int blo, int bhi, Block& best) const;

    const Id* m_a = nullptr;
    const Id* m_b = nullptr;
    std::vector<std::int32_t> m_count;  // per id: occurrences in b, then the fill cursor
    std::vector<std::int32_t> m_slot;   // per id: 1 + its slot, 0 when absent from b or popular
    std::vector<Id> m_distinct;
    std::vector<std::int32_t> m_begin;  // per slot (0: none, empty): its positions in m_pos
    std::vector<std::int32_t> m_pos;
    std::vector<std::int32_t> m_rowSlot;  // per element of a: m_slot of it
    std::vector<Id> m_ca, m_cb;  // a and b with elements that cannot start a block made unequal
    bool m_popular = false;      // whether the popular-element rule applies (b is long enough)
    bool m_bits = false;         // whether m_masks is built (not for very long texts)
    int m_words = 0;             // words per bit row
    std::vector<std::uint64_t> m_masks;   // per slot: bit row of its positions in b, row 0 empty
    std::vector<std::uint64_t> m_layers;  // scratch of shortRuns on wide ranges
    struct Range {
        int alo, ahi, blo, bhi;
    };
    std::vector<Range> m_stack;
};

// M of two texts with this thread's scratch: code points, or UTF-16 units with a surrogate pair
// as one element (a lone surrogate is an element of its own). `length` receives the elements of
// both texts together.
int gestaltMatches(std::u32string_view a, std::u32string_view b);
int gestaltMatches(std::u16string_view a, std::u16string_view b, int* length);

}  // namespace tess::sim::detail
