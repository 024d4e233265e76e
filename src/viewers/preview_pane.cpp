#include "viewers/preview_pane.h"

#include "app/core/guard.h"
#include "app/core/logger.h"
#include "app/workspace.h"
#include "viewers/core/preview_document.h"
#include "viewers/core/preview_layout.h"
#include "viewers/preview_text_box.h"

#include <QElapsedTimer>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTableWidget>
#include <QTextEdit>
#include <QTimer>
#include <exception>

namespace tess {

namespace {

constexpr int kTargetColumn = 1;
// Rows of a whole column read between two looks at the clock.
constexpr qsizetype kRowsBetweenLooks = 512;
constexpr qreal kBeyondEveryDocument = 1.0e12;

// Runs one step of a rebuild; a failure is logged only (timer-driven work shows no box).
template <typename Fn>
bool logFailure(Fn&& fn) {
    try {
        fn();
        return true;
    } catch (const std::exception& e) {
        logger().error(QStringLiteral("Error updating preview: ") + QString::fromUtf8(e.what()));
    } catch (...) {
        logger().error(QStringLiteral("Error updating preview: unknown error"));
    }
    return false;
}

}  // namespace

PreviewPane::PreviewPane(Workspace& w, QObject* parent) : QObject(parent), workspace(w) {
    m_sliceTimer = new QTimer(this);
    m_sliceTimer->setSingleShot(true);
    m_sliceTimer->setInterval(0);
    connect(m_sliceTimer, &QTimer::timeout, this, guard([this] { buildSlice(); }));
    setupUI();
    watchTable();
    start_auto_refresh();
}

PreviewPane::~PreviewPane() {
    m_updater.reset();
    // Until a page takes it, the widget has no other owner.
    if (preview_widget && !preview_widget->parent()) delete preview_widget.data();
}

void PreviewPane::setupUI() {
    preview_widget = new QWidget;
    preview_layout = new QGridLayout(preview_widget);
    preview_layout->setSpacing(10);

    preview_label = new QLabel(QStringLiteral("Preview Pane"));
    preview_label->setContentsMargins(0, 0, 0, 6);
    preview_label->setStyleSheet(QStringLiteral("QLabel { color: #8BE9FD; }"));

    preview_text = new PreviewTextBox;
    preview_text->setStyleSheet(QStringLiteral(
        "QTextEdit {\n    font-size: 16px;\n    font-family: \"Segoe UI\";\n    border-width: 1px;\n"
        "    border-style: solid;\n    border-color: #454853;\n    border-radius: 5px;\n    padding: 5px;\n}"));
    preview_text->setReadOnly(true);
    preview_text->setContextMenuPolicy(Qt::NoContextMenu);
    preview_text->document()->setUndoRedoEnabled(false);
    m_layout = viewers::PreviewLayout::install(preview_text->document());
    m_updater = std::make_unique<viewers::PreviewUpdater>(preview_text->document());
    keepPlace();

    toggle_button = new QPushButton(QStringLiteral("Stop Auto-Refresh"));
    connect(toggle_button, &QPushButton::clicked, this, guard([this] { toggle_auto_refresh(); }));

    status_label = new QLabel(QString());

    preview_layout->addWidget(preview_label, 0, 0, 1, 1);
    preview_layout->addWidget(toggle_button, 1, 0, 1, 1);
    preview_layout->addWidget(preview_text, 2, 0, 1, 1);
    preview_layout->addWidget(status_label, 3, 0, 1, 1);
    logger().info(QStringLiteral("PreviewPane initialized"));
}

void PreviewPane::start_auto_refresh() {
    if (!timer) {
        timer = new QTimer(this);
        connect(timer, &QTimer::timeout, this, guard([this] { update_preview(); }));
    }
    timer->start(1000);
}

void PreviewPane::stop_auto_refresh() {
    if (timer) timer->stop();
}

void PreviewPane::toggle_auto_refresh() {
    if (timer && timer->isActive()) {
        stop_auto_refresh();
        toggle_button->setText(QStringLiteral("Start Auto-Refresh"));
    } else {
        start_auto_refresh();
        toggle_button->setText(QStringLiteral("Stop Auto-Refresh"));
    }
}

void PreviewPane::keepPlace() {
    const QScrollBar* bar = preview_text->verticalScrollBar();
    connect(bar, &QScrollBar::valueChanged, this, guard([this] {
                if (!m_placing) takePlace();
            }));
    // The range changes after the layout's report when the text box adjusts it itself (after a
    // resize), and a shorter range would cut the place off.
    connect(bar, &QScrollBar::rangeChanged, this, guard([this] { restorePlace(); }));
    connect(m_layout, &QAbstractTextDocumentLayout::documentSizeChanged, this, guard([this] { restorePlace(); }));
}

void PreviewPane::takePlace() {
    const QScrollBar* bar = preview_text->verticalScrollBar();
    const qreal top = bar->value();
    m_place.atEnd = bar->maximum() > 0 && bar->value() >= bar->maximum();
    m_place.block = std::max<qsizetype>(m_layout->blockIndexAt(top), 0);
    m_place.offset = top - m_layout->blockTop(m_place.block);
    follow();
}

// Tells the layout which paragraph the view shows at the top, and how much of the end when it
// keeps the end in view.
void PreviewPane::follow() {
    const qsizetype top = m_layout->blockIndexAt(preview_text->verticalScrollBar()->value());
    m_layout->setFollowingView(top, m_place.atEnd ? preview_text->viewport()->height() : -1);
}

// The paragraph goes back to the top, as far into it as before (within its height: a wider text
// box may have made it shorter); the end goes back to the bottom. The scroll moves what the text
// box shows with it; only a place the scroll bar cannot reach needs a new paint.
void PreviewPane::restorePlace() {
    if (m_placing) return;
    m_placing = true;
    const auto done = qScopeGuard([this] { m_placing = false; });
    QScrollBar* bar = preview_text->verticalScrollBar();
    int wanted = bar->maximum();
    if (!m_place.atEnd) {
        const qsizetype last = m_layout->blockIndexAt(kBeyondEveryDocument);
        const qsizetype block = std::max<qsizetype>(std::min(m_place.block, last), 0);
        const qreal height = m_layout->laidOutHeight(block);
        const qreal offset = std::clamp<qreal>(m_place.offset, 0, std::max<qreal>(height - 1, 0));
        wanted = qRound(m_layout->blockTop(block) + offset);
    }
    bar->setValue(wanted);
    if (bar->value() != wanted) preview_text->viewport()->update();
    follow();
}

// Every change that can reach the target column's text bumps the generation; the refresh
// compares numbers instead of reading the column. A change of cells names its rows; any other
// change of the model may have moved every row.
void PreviewPane::watchTable() {
    if (!workspace.table) return;
    QAbstractItemModel* model = workspace.table->model();
    connect(model, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& from, const QModelIndex& to, const QList<int>& roles) {
                const bool column = from.column() <= kTargetColumn && kTargetColumn <= to.column();
                const bool text = roles.isEmpty() || roles.contains(Qt::DisplayRole) || roles.contains(Qt::EditRole);
                if (column && text) noteChangedRows(from.row(), to.row());
            });
    const auto reshaped = [this] {
        m_columnStale = true;
        ++m_generation;
    };
    for (const auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved,
                              &QAbstractItemModel::columnsInserted, &QAbstractItemModel::columnsRemoved})
        connect(model, signal, this, reshaped);
    connect(model, &QAbstractItemModel::rowsMoved, this, reshaped);
    connect(model, &QAbstractItemModel::columnsMoved, this, reshaped);
    connect(model, &QAbstractItemModel::modelReset, this, reshaped);
    connect(model, &QAbstractItemModel::layoutChanged, this, reshaped);
}

// Past a few thousand rows, reading the column whole is as cheap as looking rows up one by one.
void PreviewPane::noteChangedRows(int first, int last) {
    ++m_generation;
    constexpr qsizetype kMostRowsNoted = 4096;
    if (m_columnStale) return;
    if (first < 0 || last < first || last - first >= kMostRowsNoted - m_changedRows.size()) {
        m_columnStale = true;
        m_changedRows.clear();
        return;
    }
    for (int row = first; row <= last; ++row) m_changedRows.append(row);
}

bool PreviewPane::upToDate() {
    if (m_builtGeneration != m_generation) return false;
    if (workspace.styles.isSharedWith(m_builtStyles)) return true;
    // An equal map under another identity: share it, so the next look is cheap again.
    if (workspace.styles != m_builtStyles) return false;
    m_builtStyles = workspace.styles;
    return true;
}

void PreviewPane::update_preview() {
    // A running build finishes first; a change made meanwhile is picked up by the next refresh.
    if (isBuilding() || upToDate()) return;
    if (!logFailure([this] { startBuild(); })) abandonBuild();
}

// The changed rows alone when the rows themselves stayed; otherwise the whole column, read a
// slice at a time. Changes made from here on are noted for the next rebuild.
void PreviewPane::startBuild() {
    const QTableWidget* table = workspace.table;
    const int rows = table ? table->rowCount() : 0;
    m_builtGeneration = m_generation;
    m_builtStyles = workspace.styles;
    const QList<int> changed = std::exchange(m_changedRows, {});
    const bool stale = std::exchange(m_columnStale, false);
    // Until the layout has caught up, the idle time belongs to the rewrite.
    m_layout->holdIdleWork(true);
    bool started = false;
    if (!stale && m_updater->rowCount() == rows) {
        viewers::PreviewRowChanges changes{{}, workspace.styles};
        for (const int row : changed) {
            const QTableWidgetItem* item = table->item(row, kTargetColumn);
            changes.rows.append({row, item ? std::optional<QString>(item->text()) : std::nullopt});
        }
        // Refused (the rows shown are not known): the column is read whole.
        started = m_updater->start(std::move(changes));
    }
    if (!started) {
        m_reading = viewers::PreviewSnapshot{{}, workspace.styles};
        m_reading->rows.reserve(rows);
        m_rowsToRead = rows;
    }
    buildSlice();
}

// Reads rows of the column until the slice's budget is spent, then hands the column to the
// updater once it is read. A row removed meanwhile reads as a row without an item (the next
// rebuild reads them all again).
void PreviewPane::readSlice() {
    QElapsedTimer clock;
    clock.start();
    const QTableWidget* table = workspace.table;
    viewers::PreviewRows& read = m_reading->rows;
    while (read.size() < m_rowsToRead) {
        const qsizetype end = std::min(m_rowsToRead, read.size() + kRowsBetweenLooks);
        while (read.size() < end) {
            const QTableWidgetItem* item = table ? table->item(int(read.size()), kTargetColumn) : nullptr;
            read.append(item ? std::optional<QString>(item->text()) : std::nullopt);
        }
        if (clock.elapsed() >= m_sliceBudgetMs) return;
    }
    viewers::PreviewSnapshot snapshot = std::move(*m_reading);
    m_reading.reset();
    m_updater->start(std::move(snapshot));
}

bool PreviewPane::isBuilding() const { return m_reading.has_value() || m_updater->busy(); }

void PreviewPane::buildSlice() {
    if (m_reading) {
        // The comparison with the rows shown takes a slice of its own.
        if (!logFailure([this] { readSlice(); })) return abandonBuild();
        return m_sliceTimer->start();
    }
    if (!m_updater->busy()) return;
    bool done = false;
    if (!logFailure([&] { done = m_updater->step(m_sliceBudgetMs); })) return abandonBuild();
    if (!done) return m_sliceTimer->start();
    m_layout->holdIdleWork(false);
    // A rewrite of many rows empties the text box for a moment; the reader's place comes back.
    restorePlace();
    Q_EMIT preview_updated();
}

// What the text box shows is no longer known: the next refresh writes it whole.
void PreviewPane::abandonBuild() {
    m_reading.reset();
    m_layout->holdIdleWork(false);
    m_updater->forget();
    m_builtGeneration = 0;
    m_columnStale = true;
}

}  // namespace tess
