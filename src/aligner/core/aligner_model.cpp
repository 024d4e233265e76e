/*
 * Holds the aligned pairs in a vector of rows and presents them to the views as a two-column
 * table. Loading replaces the whole vector inside a model reset, whereas the pairing operations go
 * through insertRowAt, removeRowAt and setCell, or emit dataChanged themselves, so that views keep
 * their place. Reading for checks and export goes through text(), which makes a missing item and
 * an empty one look alike; editing and flags look at the slot itself, since an item may be
 * read-only and a missing one may not.
 */
#include "aligner/core/aligner_model.h"

#include "app/core/logger.h"
#include "platform/pytext.h"

#include <algorithm>

namespace tess::aligner {

QString halfEmptyRowsMessage(const QList<int>& rowNumbers) {
    // A box sizes itself to its whole text: a list of every row would push its button off screen.
    const qsizetype listed = std::min(rowNumbers.size(), qsizetype(kHalfEmptyRowsListed));
    QStringList numbers;
    numbers.reserve(listed);
    for (qsizetype i = 0; i < listed; ++i) numbers.append(QString::number(rowNumbers[i]));
    QString list = numbers.join(QStringLiteral(", "));
    // The test is strict: exactly 20 numbers are listed with no tail, and 21 end in "and 1 more".
    if (rowNumbers.size() > listed)
        list += QStringLiteral(" \u2026 and %1 more").arg(rowNumbers.size() - listed);
    return QStringLiteral("Rows ") + list + QStringLiteral(" have either source or target empty.");
}

AlignerModel::AlignerModel(QObject* parent) : QAbstractTableModel(parent) {}

int AlignerModel::rowCount(const QModelIndex& parent) const {
    // The table is flat: a valid parent is a cell, and cells have no children, so it must report
    // none.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int AlignerModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 2; }

QVariant AlignerModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole)) return {};
    // The row is not checked against the vector, so the index must come from this model and still
    // be current. Column 0 is the source and any other value is taken as the target.
    const CellSlot& cell = m_rows[size_t(index.row())].at(index.column());
    if (!cell) return {};
    return cell->text;
}

bool AlignerModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || role != Qt::EditRole) return false;
    CellSlot& cell = m_rows[size_t(index.row())].at(index.column());
    // Refuses read-only items even when a caller bypasses the view; flags() applies the same rule,
    // so the two have to change together.
    if (cell && !cell->editable) return false;
    // Typing into a position without an item makes an ordinary, editable item there.
    cell = AlignerCell{value.toString(), true};
    emit dataChanged(index, index, {Qt::DisplayRole, Qt::EditRole});
    return true;
}

Qt::ItemFlags AlignerModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    const CellSlot& cell = m_rows[size_t(index.row())].at(index.column());
    Qt::ItemFlags f = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    if (!cell || cell->editable) f |= Qt::ItemIsEditable;
    return f;
}

QVariant AlignerModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && (section == 0 || section == 1))
        return section == 0 ? m_labels.source : m_labels.target;
    return QAbstractTableModel::headerData(section, orientation, role);  // rows counted from 1
}

bool AlignerModel::hasItem(int row, int column) const {
    // Only the row is range-checked, which lets callers such as link and unlink pass a row that
    // may not exist.
    return row >= 0 && row < rowCount() && m_rows[size_t(row)].at(column).has_value();
}

QString AlignerModel::text(int row, int column) const {
    if (!hasItem(row, column)) return {};
    return m_rows[size_t(row)].at(column)->text;
}

void AlignerModel::setLabels(const QString& source, const QString& target) {
    m_labels = {source, target};
    emit headerDataChanged(Qt::Horizontal, 0, 1);
}

// A reset makes views drop their selection and any index they hold, so row numbers remembered from
// before no longer refer to the same pairs.
void AlignerModel::setRows(std::vector<AlignerRow> rows) {
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

void AlignerModel::fill(const QList<std::pair<QString, QString>>& pairs) {
    std::vector<AlignerRow> rows;
    rows.reserve(size_t(pairs.size()));
    for (const auto& [source, target] : pairs)
        rows.push_back(AlignerRow{AlignerCell{source, false}, AlignerCell{target, false}});
    setRows(std::move(rows));
}

void AlignerModel::makeCellsReadOnly() {
    for (AlignerRow& row : m_rows)
        for (int c = 0; c < 2; ++c)
            if (row.at(c)) row.at(c)->editable = false;
    // Only flags changed, so a change signal is enough and the selection survives. An empty table
    // is left out because it has no valid corner indexes to report.
    if (!m_rows.empty()) emit dataChanged(index(0, 0), index(rowCount() - 1, 1));
}

void AlignerModel::rebuildEditable() {
    beginResetModel();
    for (AlignerRow& row : m_rows)
        for (int c = 0; c < 2; ++c) {
            CellSlot& cell = row.at(c);
            // The old text is copied into the new item before the slot is overwritten; a position
            // without an item becomes an editable empty one.
            cell = AlignerCell{cell ? cell->text : QString(), true};
        }
    endResetModel();
}

bool AlignerModel::hasText() const {
    for (const AlignerRow& row : m_rows)
        for (int c = 0; c < 2; ++c)
            if (row.at(c) && !py::isBlank(row.at(c)->text)) return true;
    return false;
}

QList<int> AlignerModel::halfEmptyRows() const {
    QList<int> numbers;
    for (size_t r = 0; r < m_rows.size(); ++r) {
        const bool sourceEmpty = text(int(r), 0).isEmpty();
        const bool targetEmpty = text(int(r), 1).isEmpty();
        // Rows with both sides empty are not reported, as the two flags are then equal. Vector
        // index 0 is reported as row 1, matching the vertical header.
        if (sourceEmpty != targetEmpty) numbers.append(int(r) + 1);
    }
    return numbers;
}

QList<exporter::ExportRow> AlignerModel::exportRows() const {
    QList<exporter::ExportRow> out;
    out.reserve(qsizetype(m_rows.size()));
    for (size_t r = 0; r < m_rows.size(); ++r) out.append({text(int(r), 0), text(int(r), 1)});
    return out;
}

// With source 1 and target 3, row 1 takes the target item of row 3 and row 3 goes. If both are the
// same row, the conditions hold only when that row is wholly empty; the item is then put back and
// no row is removed.
bool AlignerModel::link(std::optional<int> source, std::optional<int> target) {
    if (!source || !target || !inRange(source) || !inRange(target) || !cellEmpty(*source, 1) ||
        !cellEmpty(*target, 0)) {
        logger().info(QStringLiteral("Linking conditions not met: One of the selected segments must have an empty cell."));
        return false;
    }
    int s = *source;
    const int t = *target;
    CellSlot item = std::move(m_rows[size_t(t)].target);
    // Moving from an optional leaves it engaged with a moved-from text, so the slot has to be
    // cleared explicitly.
    setCell(t, 1, std::nullopt);
    logger().info(QStringLiteral("Executing link: source_segment=%1, target_segment=%2").arg(s).arg(t));
    // Removing a row above the source shifts the source up by one: with source 3 and target 1, row
    // 1 goes first and the item lands in row 2, the former row 3.
    if (t < s) {
        removeRowAt(t);
        --s;
    }
    setCell(s, 1, std::move(item));
    if (t > s) removeRowAt(t);
    return true;
}

// Row 2 holding ("A", "B") becomes ("A", "") with a new row 3 holding only "B"; link(2, 3) joins
// them again. Returns true for equal rows even if there is no target item to split off.
bool AlignerModel::unlink(std::optional<int> source, std::optional<int> target) {
    if (!source || !target || *source != *target) return false;
    const int r = *source;
    if (hasItem(r, 1)) {
        const QString taken = text(r, 1);
        insertRowAt(r + 1, AlignerRow{std::nullopt, AlignerCell{taken, true}});
        setCell(r, 1, AlignerCell{QString(), true});
    }
    return true;
}

int AlignerModel::addRow(int current) {
    // Clamping turns -1 into the top, the last row into an append, and a number past the end into
    // an append as well.
    const int row = qBound(0, current + 1, rowCount());
    insertRowAt(row, AlignerRow{AlignerCell{QString(), false}, AlignerCell{QString(), false}});
    return row;
}

bool AlignerModel::removeRow(int current) {
    if (current < 0 || current >= rowCount()) return false;
    removeRowAt(current);
    return true;
}

// Only the texts change places; both rows end up with editable items on both sides, even where
// there was none.
int AlignerModel::moveRow(int current, int delta) {
    const int other = current + delta;
    if (current < 0 || current >= rowCount() || other < 0 || other >= rowCount()) return -1;
    for (int c = 0; c < 2; ++c) {
        const QString mine = text(current, c);
        const QString theirs = text(other, c);
        m_rows[size_t(other)].at(c) = AlignerCell{mine, true};
        m_rows[size_t(current)].at(c) = AlignerCell{theirs, true};
    }
    const int top = qMin(current, other);
    // Reports two adjacent rows, which covers the swap only for a delta of -1 or +1: current 4 and
    // delta -1 give rows 3 and 4.
    emit dataChanged(index(top, 0), index(top + 1, 1), {Qt::DisplayRole, Qt::EditRole});
    return other;
}

void AlignerModel::insertRowAt(int row, AlignerRow content) {
    // The begin and end calls must bracket the change to the vector, so that views and persistent
    // indexes are adjusted correctly. The row may equal the row count, which appends.
    beginInsertRows({}, row, row);
    m_rows.insert(m_rows.begin() + row, std::move(content));
    endInsertRows();
}

void AlignerModel::removeRowAt(int row) {
    beginRemoveRows({}, row, row);
    m_rows.erase(m_rows.begin() + row);
    endRemoveRows();
}

void AlignerModel::setCell(int row, int column, CellSlot cell) {
    m_rows[size_t(row)].at(column) = std::move(cell);
    const QModelIndex i = index(row, column);
    emit dataChanged(i, i, {Qt::DisplayRole, Qt::EditRole});
}

}  // namespace tess::aligner
