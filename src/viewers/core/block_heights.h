#pragma once
// The heights of a document's paragraphs in order, with the top of any paragraph and the
// paragraph at any height found in O(log n) (a Fenwick tree over the heights). Changing one
// height costs O(log n); adding or removing paragraphs rebuilds the tree in O(n), a plain pass
// over an array.

#include <QList>
#include <QtGlobal>
#include <vector>

namespace tess::viewers {

class BlockHeights {
public:
    qsizetype size() const { return qsizetype(m_heights.size()); }
    qreal height(qsizetype index) const { return m_heights[size_t(index)]; }
    // The sum of the heights before `index` (0 <= index <= size()).
    qreal top(qsizetype index) const;
    qreal total() const { return top(size()); }
    // The paragraph whose span holds `y`: the first one above its top, the last one below the
    // bottom; -1 when there is none.
    qsizetype indexAt(qreal y) const;

    void set(qsizetype index, qreal height);
    // Puts `heights` in place of the `count` paragraphs from `first` on.
    void replace(qsizetype first, qsizetype count, const QList<qreal>& heights);

private:
    void rebuild();

    std::vector<qreal> m_heights;
    std::vector<qreal> m_tree;  // m_tree[i] sums the heights (i - (i & -i), i], 1-based
};

}  // namespace tess::viewers
