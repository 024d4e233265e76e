#pragma once
// The items that hold a long table's segments in the grid, made to weigh little: a million rows
// hold three million of them. They answer every role as the plain items once set up for them
// answered it, and announce every change as a plain item does, but keep less:
// - a segment item keeps its text in a member of its own, not in the list Qt allocates per
//   item for its roles, and answers the text alignment every segment cell is given (left, top)
//   without storing it until another alignment is set;
// - an indicator item answers the value 0 of a fresh indicator without storing it until another
//   value is set.
// What Qt's model reads past the item's data() (itemData(), the stream operators) sees only
// what the item stores; the program uses neither on the grid.

#include "platform/result.h"
#include "platform/sqlite.h"

#include <QTableWidgetItem>
#include <QVariant>
#include <functional>
#include <vector>

class QTableWidget;

namespace tess {

class SegmentItem : public QTableWidgetItem {
public:
    explicit SegmentItem(const QString& text);

    QTableWidgetItem* clone() const override { return new SegmentItem(*this); }
    QVariant data(int role) const override;
    void setData(int role, const QVariant& value) override;

private:
    QVariant m_text;
    bool m_ownAlignment = false;  // an alignment was set: the stored one answers
};

class IndicatorItem : public QTableWidgetItem {
public:
    IndicatorItem() = default;

    QTableWidgetItem* clone() const override { return new IndicatorItem(*this); }
    QVariant data(int role) const override;
    void setData(int role, const QVariant& value) override;

private:
    bool m_ownValue = false;  // a value was set: the stored one answers
};

// Every row of the working table as new segment items, read in one transaction before any of
// them reaches the grid: a failed read leaves the grid as it was. Items not placed go with it.
class StoredSegments {
public:
    StoredSegments() = default;
    ~StoredSegments();
    StoredSegments(const StoredSegments&) = delete;
    StoredSegments& operator=(const StoredSegments&) = delete;

    // `target` gives the target cell's text of a stored target (NULL comes as the null text);
    // without it the stored text is taken. `counted` receives the table's row count, asked in
    // the same transaction. `beforeChunk` runs inside that transaction before each chunk of rows
    // is read; what it throws leaves the transaction rolled back and the grid as it was.
    Status read(sql::Connection& conn, qint64* counted = nullptr,
                const std::function<QString(const QString&)>& target = nullptr,
                const std::function<void()>& beforeChunk = nullptr);
    int rows() const { return int(m_items.size() / 2); }
    // Whether every value read was a text or NULL, each text exactly as stored (no replacement
    // character stands for bytes that were not UTF-8, and no target was changed on the way), so
    // that writing the items back would store the same texts.
    bool asStored() const { return m_asStored; }
    bool metNull() const { return m_metNull; }  // a NULL was read: the grid has an empty text there
    // Puts the items of row i into cells (row, 0) and (row, 1); the grid owns them from then on.
    void place(QTableWidget* table, int i, int row);

private:
    std::vector<QTableWidgetItem*> m_items;  // source, target, row by row
    bool m_asStored = true;
    bool m_metNull = false;
};

}  // namespace tess
