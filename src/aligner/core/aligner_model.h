#pragma once
// The alignment as a table model: one row a (source, target) pair, the two language codes as the
// column headers, and the pairing operations the aligner page offers. Each cell holds an item or
// nothing; an item is read-only (as loading and adding a row make it) or editable (as the rebuild
// before saving, unlinking and moving make it). Every operation changes the rows it concerns and
// tells the views only about those, so a change costs the same in a table of any length.

#include "export/core/export_text.h"

#include <QAbstractTableModel>
#include <QList>
#include <QString>
#include <optional>
#include <vector>

namespace tess::aligner {

struct AlignerCell {
    QString text;
    bool editable = false;
    bool operator==(const AlignerCell&) const = default;
};

// A position without an item holds nothing; every reader takes it as the empty text.
using CellSlot = std::optional<AlignerCell>;

struct AlignerRow {
    CellSlot source;
    CellSlot target;
    CellSlot& at(int column) { return column == 0 ? source : target; }
    const CellSlot& at(int column) const { return column == 0 ? source : target; }
    bool operator==(const AlignerRow&) const = default;
};

// "Rows 2, 5 have either source or target empty." for the 1-based numbers given; beyond the
// first kHalfEmptyRowsListed numbers, "Rows 1, ..., 20 … and 7 more have ...".
inline constexpr int kHalfEmptyRowsListed = 20;
QString halfEmptyRowsMessage(const QList<int>& rowNumbers);

class AlignerModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit AlignerModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    const std::vector<AlignerRow>& rows() const { return m_rows; }
    bool hasItem(int row, int column) const;
    QString text(int row, int column) const;  // "" without an item or outside the table

    // The language codes as the column headers show them.
    exporter::HeaderLabels labels() const { return m_labels; }
    void setLabels(const QString& source, const QString& target);

    // Replaces every row with the given ones.
    void setRows(std::vector<AlignerRow> rows);
    // Replaces every row: one read-only item a side (an absent text as the empty text).
    void fill(const QList<std::pair<QString, QString>>& pairs);
    // Every item becomes read-only; positions without an item stay empty.
    void makeCellsReadOnly();
    // Every position gets an editable item holding its text as it stands.
    void rebuildEditable();
    // Some cell holds text that is not blank, scanned row by row from the top.
    bool hasText() const;
    // 1-based numbers of the rows with exactly one empty side (blanks count as text).
    QList<int> halfEmptyRows() const;
    // Both sides of every row as the writers take them.
    QList<exporter::ExportRow> exportRows() const;

    // The pairing operations; each returns whether it went ahead.
    // Moves the target item of row `target` into the empty target cell of row `source` and
    // removes row `target`, whose source must be empty; refused for rows outside the table.
    bool link(std::optional<int> source, std::optional<int> target);
    // Splits a row's target into a new editable row below it (source and target rows equal).
    bool unlink(std::optional<int> source, std::optional<int> target);
    // Inserts a row of two empty read-only items below `current` (-1: at the top); its index.
    int addRow(int current);
    bool removeRow(int current);
    // Swaps row `current` with its neighbour (delta -1 up, +1 down) as new editable items;
    // the neighbour's index, or -1 when there is none.
    int moveRow(int current, int delta);

private:
    bool inRange(std::optional<int> row) const { return row && *row >= 0 && *row < rowCount(); }
    bool cellEmpty(int row, int column) const { return text(row, column).isEmpty(); }
    void insertRowAt(int row, AlignerRow content);
    void removeRowAt(int row);
    void setCell(int row, int column, CellSlot cell);

    std::vector<AlignerRow> m_rows;
    exporter::HeaderLabels m_labels{QStringLiteral("Source"), QStringLiteral("Target")};
};

}  // namespace tess::aligner
