#include "viewers/preview_pane.h"

#include "app/core/guard.h"
#include "app/core/logger.h"
#include "app/workspace.h"
#include "viewers/core/preview_document.h"
#include "viewers/core/preview_layout.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QTextEdit>
#include <QTimer>
#include <exception>

namespace tess {

namespace {

constexpr int kTargetColumn = 1;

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

    preview_text = new QTextEdit;
    preview_text->setStyleSheet(QStringLiteral(
        "QTextEdit {\n    font-size: 16px;\n    font-family: \"Segoe UI\";\n    border-width: 1px;\n"
        "    border-style: solid;\n    border-color: #454853;\n    border-radius: 5px;\n    padding: 5px;\n}"));
    preview_text->setReadOnly(true);
    preview_text->setContextMenuPolicy(Qt::NoContextMenu);
    preview_text->document()->setUndoRedoEnabled(false);
    viewers::PreviewLayout::install(preview_text->document());
    m_updater = std::make_unique<viewers::PreviewUpdater>(preview_text->document());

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

bool PreviewPane::isBuilding() const { return m_updater->busy(); }

void PreviewPane::update_preview() {
    // A running build finishes first; a change made meanwhile is picked up by the next refresh.
    if (m_updater->busy() || upToDate()) return;
    if (!logFailure([this] { startBuild(); })) abandonBuild();
}

void PreviewPane::startBuild() {
    const QTableWidget* table = workspace.table;
    const int rows = table ? table->rowCount() : 0;
    const auto textAt = [table](int row) {
        const QTableWidgetItem* item = table->item(row, kTargetColumn);
        return item ? std::optional<QString>(item->text()) : std::nullopt;
    };
    m_builtGeneration = m_generation;
    m_builtStyles = workspace.styles;
    m_scrollTop = preview_text->verticalScrollBar()->value();
    // The changed rows alone when the rows themselves stayed (a failure reads them all next time).
    bool started = false;
    if (!m_columnStale && m_updater->rowCount() == rows) {
        viewers::PreviewRowChanges changes{{}, workspace.styles};
        for (const int row : std::as_const(m_changedRows)) changes.rows.append({row, textAt(row)});
        started = m_updater->start(std::move(changes));
    }
    if (!started) {
        viewers::PreviewSnapshot snapshot{{}, workspace.styles};
        snapshot.rows.reserve(rows);
        for (int row = 0; row < rows; ++row) snapshot.rows.append(textAt(row));
        m_updater->start(std::move(snapshot));
    }
    m_changedRows.clear();
    m_columnStale = false;
    buildSlice();
}

void PreviewPane::buildSlice() {
    if (!m_updater->busy()) return;
    bool done = false;
    if (!logFailure([&] { done = m_updater->step(m_sliceBudgetMs); })) return abandonBuild();
    if (!done) return m_sliceTimer->start();
    // A rewrite of many rows empties the text box for a moment; the reader's place comes back.
    preview_text->verticalScrollBar()->setValue(m_scrollTop);
    Q_EMIT preview_updated();
}

// What the text box shows is no longer known: the next refresh writes it whole.
void PreviewPane::abandonBuild() {
    m_updater->forget();
    m_builtGeneration = 0;
    m_columnStale = true;
}

}  // namespace tess
