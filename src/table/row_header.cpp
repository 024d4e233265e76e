#include "table/row_header.h"

#include "app/core/guard.h"
#include "table/similarity_bar.h"

#include <QEvent>
#include <QScrollBar>
#include <QTableView>
#include <algorithm>

namespace tess {

namespace {

constexpr int kSliceMs = 8;  // the longest the idle measuring holds the event loop at a time

// The view's own row measure, which Qt keeps protected for its headers: the same number Qt's
// ResizeToContents would use. Taken through a member pointer, which stays within the rules.
struct ViewAccess : QTableView {
    using QTableView::sizeHintForRow;
};
int viewRowHint(const QTableView* view, int row) {
    constexpr int (QTableView::*hint)(int) const = &ViewAccess::sizeHintForRow;
    return (view->*hint)(row);
}

}  // namespace

RowHeader::RowHeader(QWidget* parent) : QHeaderView(Qt::Vertical, parent) {
    m_idle.setSingleShot(true);
    m_idle.setInterval(0);
    connect(&m_idle, &QTimer::timeout, this, guard([this] { measureSlice(); }));
    connect(this, &QHeaderView::sectionResized, this,
            guard([this](int i, int o, int n) { onSectionResized(i, o, n); }));
}

QTableView* RowHeader::view() const { return qobject_cast<QTableView*>(parentWidget()); }

void RowHeader::setModel(QAbstractItemModel* newModel) {
    for (const QMetaObject::Connection& c : m_modelConnections) disconnect(c);
    m_modelConnections.clear();
    forget();
    QHeaderView::setModel(newModel);
    if (newModel) watchModel(newModel);
    if (m_follow) markAllStale();
}

void RowHeader::watchModel(QAbstractItemModel* m) {
    // A label, its font or its icon may change with any of these; the next layout measures again.
    const auto forgetAll = [this] { forget(); };
    const auto restructured = guard([this] {
        forget();
        if (m_follow) markAllStale();
    });
    m_modelConnections = {
        connect(m, &QAbstractItemModel::headerDataChanged, this, forgetAll),
        connect(m, &QAbstractItemModel::modelReset, this, restructured),
        connect(m, &QAbstractItemModel::layoutChanged, this, restructured),
        connect(m, &QAbstractItemModel::rowsMoved, this, restructured),
        connect(m, &QAbstractItemModel::dataChanged, this,
                guard([this](const QModelIndex& tl, const QModelIndex& br, const QList<int>& roles) {
                    // The indicator's value and colour change no height.
                    if (!roles.isEmpty() && !roles.contains(Qt::DisplayRole) && !roles.contains(Qt::EditRole) &&
                        !roles.contains(Qt::FontRole) && !roles.contains(Qt::SizeHintRole))
                        return;
                    markStale(tl.row(), br.row());
                })),
        connect(m, &QAbstractItemModel::rowsInserted, this, guard([this](const QModelIndex& parent, int first, int last) {
                    if (parent.isValid()) return;
                    const size_t at = std::min(size_t(first), m_state.size());
                    m_state.insert(m_state.begin() + qsizetype(at), size_t(last - first + 1), Stale);
                    scheduleIdle();
                })),
        connect(m, &QAbstractItemModel::rowsRemoved, this, guard([this](const QModelIndex& parent, int first, int last) {
                    if (parent.isValid() || size_t(first) >= m_state.size()) return;
                    const size_t end = std::min(m_state.size(), size_t(last) + 1);
                    m_state.erase(m_state.begin() + first, m_state.begin() + qsizetype(end));
                    m_idleCursor = std::min(m_idleCursor, first);
                })),
    };
}

void RowHeader::followContents() {
    QTableView* v = view();
    if (!v) {
        setSectionResizeMode(QHeaderView::ResizeToContents);
        return;
    }
    if (!m_follow) {
        m_follow = true;
        v->viewport()->installEventFilter(this);
        m_columnConnection = connect(v->horizontalHeader(), &QHeaderView::sectionResized, this,
                                     guard([this](int i, int o, int n) { onColumnResized(i, o, n); }));
    }
    setSectionResizeMode(QHeaderView::Fixed);
    markAllStale();
}

void RowHeader::markAllStale() {
    const int rows = model() ? model()->rowCount(rootIndex()) : 0;
    m_state.assign(size_t(std::max(0, rows)), Stale);
    m_idleCursor = 0;
    if (m_follow) {
        viewport()->update();
        if (QTableView* v = view()) v->viewport()->update();
        scheduleIdle();
    }
}

void RowHeader::markStale(int first, int last) {
    if (!m_follow) return;
    const int end = std::min(last, int(m_state.size()) - 1);
    for (int r = std::max(0, first); r <= end; ++r) {
        if (m_state[size_t(r)] == Pinned) continue;
        m_state[size_t(r)] = Stale;
    }
    m_idleCursor = std::min(m_idleCursor, std::max(0, first));
    // A changed cell in view is repainted by the grid, and that paint measures its row.
    scheduleIdle();
}

int RowHeader::rowsWaiting() const {
    return int(std::count(m_state.begin(), m_state.end(), Stale));
}

void RowHeader::measureRow(int row) {
    QTableView* v = view();
    if (!v || row < 0 || size_t(row) >= m_state.size()) return;
    m_state[size_t(row)] = Measured;
    ++m_rowsMeasured;
    int height = viewRowHint(v, row);
    // The indicator once was a widget in the row and counted towards its height; it still does.
    if (model() && model()->columnCount() > 2 && model()->index(row, 2).data(INDICATOR_VALUE_ROLE).isValid())
        height = std::max(height, SimilarityDelegate::barFor(v, QColor())->sizeHint().height());
    height = std::max(height, sectionSizeFromContents(row).height());
    height = std::clamp(height, minimumSectionSize(), maximumSectionSize());
    if (sectionSize(row) == height) return;
    m_resizing = true;
    resizeSection(row, height);
    m_resizing = false;
}

void RowHeader::measureVisible() {
    QTableView* v = view();
    if (!v || m_state.empty()) return;
    const int first = std::max(0, logicalIndexAt(0));  // viewport coordinates
    const int bottom = v->viewport()->height();
    // Measuring may grow rows above the bottom, which pushes later rows out of view: walk down
    // by positions as they are after each measure.
    for (int r = first; r < int(m_state.size()); ++r) {
        if (isSectionHidden(r)) continue;
        if (m_state[size_t(r)] == Stale) measureRow(r);
        if (sectionViewportPosition(r) + sectionSize(r) >= bottom) break;
    }
}

void RowHeader::measureSlice() {
    if (!m_follow) return;
    QElapsedTimer clock;
    clock.start();
    const int rows = int(m_state.size());
    {
        // A resize with updates on works out where the row is on screen, which walks every
        // section before it: the slice repaints once at its end instead.
        setUpdatesEnabled(false);
        while (m_idleCursor < rows) {
            if (m_state[size_t(m_idleCursor)] == Stale) measureRow(m_idleCursor);
            ++m_idleCursor;
            if ((m_idleCursor & 31) == 0 && clock.elapsed() >= kSliceMs) break;
        }
        setUpdatesEnabled(true);
    }
    if (m_idleCursor < rows) scheduleIdle();
}

void RowHeader::scheduleIdle() {
    if (m_follow && !m_idle.isActive()) m_idle.start();
}

void RowHeader::measureAll() {
    if (!m_follow) return;
    setUpdatesEnabled(false);
    for (int r = 0; r < int(m_state.size()); ++r)
        if (m_state[size_t(r)] == Stale) measureRow(r);
    setUpdatesEnabled(true);
    m_idleCursor = int(m_state.size());
}

void RowHeader::onSectionResized(int logicalIndex, int, int) {
    // A size set from outside (table creation's fixed rows) holds until contents are followed again.
    if (m_resizing || !m_follow || logicalIndex < 0 || size_t(logicalIndex) >= m_state.size()) return;
    m_state[size_t(logicalIndex)] = Pinned;
}

void RowHeader::onColumnResized(int logicalIndex, int oldSize, int newSize) {
    if (logicalIndex > 1 || oldSize == newSize) return;  // the indicator column decides no height
    for (unsigned char& s : m_state)
        if (s == Measured) s = Stale;
    m_idleCursor = 0;
    scheduleIdle();
}

bool RowHeader::eventFilter(QObject* watched, QEvent* event) {
    QTableView* v = view();
    if (v && watched == v->viewport()) {
        // Rows about to be drawn get their heights first; their resizes ask for another paint.
        if (m_follow && event->type() == QEvent::Paint) guard([this] { measureVisible(); })();
        return false;
    }
    return QHeaderView::eventFilter(watched, event);
}

QSize RowHeader::sectionSizeFromContents(int logicalIndex) const {
    const QAbstractItemModel* m = model();
    // Labels with anything besides their text (an icon, a font of their own) are measured each time.
    const bool plain = m && !m->headerData(logicalIndex, orientation(), Qt::DecorationRole).isValid() &&
                       !m->headerData(logicalIndex, orientation(), Qt::FontRole).isValid();
    if (!plain) {
        ++m_measured;
        return QHeaderView::sectionSizeFromContents(logicalIndex);
    }
    const QString text = m->headerData(logicalIndex, orientation(), Qt::DisplayRole).toString();
    auto it = m_sizes.constFind(text);
    if (it != m_sizes.constEnd()) return *it;
    ++m_measured;
    const QSize size = QHeaderView::sectionSizeFromContents(logicalIndex);
    m_sizes.insert(text, size);
    return size;
}

void RowHeader::changeEvent(QEvent* event) {
    switch (event->type()) {
    case QEvent::StyleChange:
    case QEvent::FontChange:
    case QEvent::LayoutDirectionChange:
        forget();
        if (m_follow) markAllStale();
        break;
    default: break;
    }
    QHeaderView::changeEvent(event);
}

void rowsFollowContents(QTableView* view) {
    if (auto* header = qobject_cast<RowHeader*>(view->verticalHeader())) header->followContents();
    else view->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
}

}  // namespace tess
