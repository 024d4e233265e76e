#include "table/grid_items.h"

#include "app/core/working_store.h"
#include "table/similarity_bar.h"

#include <QTableWidget>

namespace tess {

namespace {

const QVariant& topLeft() {
    static const QVariant alignment = QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignTop));
    return alignment;
}

const QVariant& freshIndicator() {
    static const QVariant value(0);
    return value;
}

}  // namespace

SegmentItem::SegmentItem(const QString& text) : m_text(text) {}

QVariant SegmentItem::data(int role) const {
    // Display and edit role are one value, as for every grid item.
    if (role == Qt::DisplayRole || role == Qt::EditRole) return m_text;
    if (role == Qt::TextAlignmentRole && !m_ownAlignment) return topLeft();
    return QTableWidgetItem::data(role);
}

void SegmentItem::setData(int role, const QVariant& value) {
    if (role == Qt::DisplayRole || role == Qt::EditRole) {
        if (m_text == value) return;
        m_text = value;
        // The notice a plain item's change gives through the grid's model, which then also says
        // itemChanged. Outside a grid (taken out, or while the model sets several roles) a plain
        // item says nothing either.
        QTableWidget* table = tableWidget();
        if (!table) return;
        const int row = table->row(this);
        const int column = table->column(this);
        if (row < 0 || column < 0) return;
        QAbstractItemModel* model = table->model();
        const QModelIndex index = model->index(row, column);
        Q_EMIT model->dataChanged(index, index, {Qt::DisplayRole, Qt::EditRole});
        return;
    }
    if (role == Qt::TextAlignmentRole && !m_ownAlignment) {
        // The same comparison a plain item makes with the alignment it stores.
        if (topLeft() == value) return;
        m_ownAlignment = true;
    }
    QTableWidgetItem::setData(role, value);
}

QVariant IndicatorItem::data(int role) const {
    if (role == INDICATOR_VALUE_ROLE && !m_ownValue) return freshIndicator();
    return QTableWidgetItem::data(role);
}

void IndicatorItem::setData(int role, const QVariant& value) {
    if (role == INDICATOR_VALUE_ROLE && !m_ownValue) {
        if (freshIndicator() == value) return;
        m_ownValue = true;
    }
    QTableWidgetItem::setData(role, value);
}

StoredSegments::~StoredSegments() { qDeleteAll(m_items); }

Status StoredSegments::read(sql::Connection& conn, qint64* counted, const std::function<QString(const QString&)>& target,
                            const std::function<void()>& beforeChunk) {
    qDeleteAll(m_items);
    m_items.clear();
    m_asStored = !target;
    m_metNull = false;
    const auto note = [this](const QString* text) {
        if (!text) m_metNull = true;
        else if (m_asStored && text->contains(QChar::ReplacementCharacter)) m_asStored = false;
    };
    // Chunks read inside one transaction see one state of the table, as one query did.
    const auto readAll = [&]() -> Status {
        auto count = store::rowCount(conn);
        if (!count) return count.error();
        if (counted) *counted = *count;
        m_items.reserve(size_t(2 * *count));
        return store::readRowsInChunks(
            conn, 4096,
            [&](const QString* s, const QString* t) {
                note(s);
                note(t);
                m_items.push_back(new SegmentItem(s ? *s : QString()));
                const QString stored = t ? *t : QString();
                m_items.push_back(new SegmentItem(target ? target(stored) : stored));
            },
            [&] {
                if (beforeChunk) beforeChunk();
                return true;
            },
            Error{}, &m_asStored);
    };
    const Status s = conn.inTransaction() ? readAll() : sql::inTransaction(conn, readAll);
    if (!s) {
        qDeleteAll(m_items);
        m_items.clear();
    }
    return s;
}

void StoredSegments::place(QTableWidget* table, int i, int row) {
    QTableWidgetItem*& source = m_items[size_t(2 * i)];
    QTableWidgetItem*& target = m_items[size_t(2 * i + 1)];
    table->setItem(row, 0, std::exchange(source, nullptr));
    table->setItem(row, 1, std::exchange(target, nullptr));
}

}  // namespace tess
