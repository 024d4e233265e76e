/*
 * Keeps paragraph heights beside a tree of their partial sums, and the two must change together. A
 * single new height reaches the tree as a difference, a changed count rebuilds it, and both
 * lookups only read the sums.
 */
#include "viewers/core/block_heights.h"

#include <bit>

namespace tess::viewers {

qreal BlockHeights::top(qsizetype index) const {
    qreal sum = 0;
    // Clearing the lowest set bit steps to the range just before: top(6) adds m_tree[6] and
    // m_tree[4].
    for (size_t i = size_t(index); i > 0; i &= i - 1) sum += m_tree[i];
    return sum;
}

qsizetype BlockHeights::indexAt(qreal y) const {
    const size_t n = m_heights.size();
    if (n == 0) return -1;
    // Descends the tree: `at` counts the paragraphs that end at or above y.
    size_t at = 0;
    qreal rest = y;
    for (size_t step = std::bit_floor(n); step > 0; step >>= 1) {
        // With <=, a y exactly on a boundary falls to the paragraph below it, and zero-height
        // paragraphs there are passed over.
        if (at + step <= n && m_tree[at + step] <= rest) {
            at += step;
            rest -= m_tree[at];
        }
    }
    return qsizetype(std::min(at, n - 1));
}

void BlockHeights::set(qsizetype index, qreal height) {
    const qreal delta = height - m_heights[size_t(index)];
    if (delta == 0) return;
    m_heights[size_t(index)] = height;
    for (size_t i = size_t(index) + 1; i < m_tree.size(); i += i & (~i + 1)) m_tree[i] += delta;
}

void BlockHeights::replace(qsizetype first, qsizetype count, const QList<qreal>& heights) {
    if (count == heights.size()) {
        for (qsizetype i = 0; i < count; ++i) set(first + i, heights.at(i));
        return;
    }
    const auto at = m_heights.begin() + first;
    m_heights.erase(at, at + count);
    m_heights.insert(m_heights.begin() + first, heights.cbegin(), heights.cend());
    rebuild();
}

// Linear: each node passes its sum on to its parent once.
void BlockHeights::rebuild() {
    const size_t n = m_heights.size();
    m_tree.assign(n + 1, 0);
    for (size_t i = 1; i <= n; ++i) {
        m_tree[i] += m_heights[i - 1];
        // The parent lies above i, so m_tree[i] is already complete when it is passed on.
        const size_t parent = i + (i & (~i + 1));
        if (parent <= n) m_tree[parent] += m_tree[i];
    }
}

}  // namespace tess::viewers
