#pragma once
// The grid's vertical header. Rows size to their contents, so every change of a cell makes the
// header measure all of its sections again; measuring a row number lays its label out each time.
// This header keeps each label's measure until the style, the font or the labels change, which
// leaves an edit in a long document with the cached cell sizes alone to look at.

#include <QHash>
#include <QList>
#include <QHeaderView>

namespace tess {

class RowHeader : public QHeaderView {
    Q_OBJECT
public:
    explicit RowHeader(QWidget* parent = nullptr);

    void setModel(QAbstractItemModel* model) override;

    // How many labels were measured rather than taken from the cache (for tests and benchmarks).
    int labelsMeasured() const { return m_measured; }

protected:
    QSize sectionSizeFromContents(int logicalIndex) const override;
    void changeEvent(QEvent* event) override;

private:
    void forget() { m_sizes.clear(); }

    mutable QHash<QString, QSize> m_sizes;
    QList<QMetaObject::Connection> m_modelConnections;
    mutable int m_measured = 0;
};

}  // namespace tess
