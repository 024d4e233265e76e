/*
 * Shows the projects of the store folder as a grid of rows with labels, a progress bar and action
 * buttons, and keeps it in step with the loaded project. load_projects is the centre: it clears
 * the grid, repairs what interrupted imports and saves left behind, then reads the details of what
 * it finds and hands them to add_project_row, which asks calculate_progress for the bar. m_rows
 * mirrors the grid and is what later lookups, bar updates and button layout go through, so both
 * must be rebuilt together. m_sync stands for the loaded project and is dropped when the workspace
 * moves to another one. Button clicks pass a check that refuses them during an import.
 */
#include "projects/project_management.h"

#include "app/core/guard.h"
#include "app/core/logger.h"
#include "app/prompts.h"
#include "app/workspace.h"
#include "projects/core/project_archive_import.h"
#include "projects/core/project_details.h"
#include "projects/core/project_store.h"
#include "projects/create_project.h"
#include "projects/project_row_widgets.h"
#include "stats/core/text_normaliser.h"

#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QTextDocument>
#include <QTimer>
#include <QVBoxLayout>

namespace tess {

namespace {

const QString kLabelSheet = QStringLiteral("QLabel { color: #F5F5F5; font: 13px \"Segoe UI\"; padding: 5px; }");
// The %1 is the chunk colour, filled in by setBarValue.
const QString kBarSheet = QStringLiteral(
    "QProgressBar { background-color: #202229; color: #F5F5F5; text-align: center; border: 1px solid #F5F5F5; }"
    "QProgressBar::chunk { background-color: %1; margin: 1px; }");
// The %1 stands twice, as background and as hover text colour; a single arg() call replaces both,
// so the two colours swap on hover.
const QString kButtonSheet = QStringLiteral(
    "QPushButton { background-color: %1; color: #F5F5F5; font: 13px \"Segoe UI\"; border-radius: 5px; "
    "padding: 5px 10px; }"
    "QPushButton:hover { background-color: #F5F5F5; color: %1; }");
// Indexed by column in add_project_row, so the order must match the values passed there and there
// must be one tip for each of its five label columns.
const QStringList kStatusTips = {QStringLiteral("ID of the project"), QStringLiteral("Name of the project"),
                                 QStringLiteral("Name of the client"), QStringLiteral("Project start date"),
                                 QStringLiteral("Project deadline")};

}  // namespace

// hasContent is handed to the progress cache as its rule for which segments count. setupUI already
// fills the list, so the first listing runs before the workspace is connected and with no project
// loaded.
ProjectManagement::ProjectManagement(Workspace& ws, QWidget* parent)
    : QWidget(parent), workspace(ws), m_progress(hasContent) {
    setupUI();
    trackGridChanges();
    // The workspace is the loaded project's one home: whoever closes it there closes it here too.
    connect(&workspace, &Workspace::project_changed, this, guard([this] {
                // The signal also arrives when the workspace still names the project held here;
                // then nothing must be dropped. On a different or empty path the autosave timer is
                // stopped before m_sync goes, so it does not keep running for a project that is no
                // longer held.
                if (m_sync && m_sync->dbPath() == workspace.current_project_db_path) return;
                if (autosave_active()) autosave_timer->stop();
                m_sync.reset();
            }));
    workspace.stored_project_segments = [this] { return m_sync ? m_sync->storedRows() : 0; };
}

// The callback captures this widget, so it must be cleared before the widget is gone. The
// workspace is held by reference and therefore has to outlive this destructor.
ProjectManagement::~ProjectManagement() { workspace.stored_project_segments = nullptr; }

const QString& ProjectManagement::current_project_db_path() const { return workspace.current_project_db_path; }

// Builds the fixed part of the panel once and ends by filling the list. The event filters are
// installed before that first load_projects, so the layout request of the first rows is already
// seen by eventFilter.
void ProjectManagement::setupUI() {
    auto* layout = new QGridLayout(this);
    layout->setSpacing(10);
    layout->setContentsMargins(10, 10, 10, 0);
    project_management_label = new QLabel(tr("Project Management"));
    project_management_label->setStyleSheet(QStringLiteral("QLabel { color: #8BE9FD; margin-bottom: 6px; }"));
    layout->addWidget(project_management_label, 0, 0, 1, 4);
    create_project_button = new QPushButton(QStringLiteral("Create Project"));
    create_project_button->setStatusTip(QStringLiteral("Create a new project"));
    connect(create_project_button, &QPushButton::clicked, this, guard([this] {
                if (!refuseWhileImporting()) start_create_project();
            }));
    layout->addWidget(create_project_button, 1, 0, 1, 4);
    export_project_button = new QPushButton(QStringLiteral("Export Project"));
    export_project_button->setStatusTip(QStringLiteral("Export an existing project"));
    connect(export_project_button, &QPushButton::clicked, this, guard([this] {
                if (!refuseWhileImporting()) export_project();
            }));
    layout->addWidget(export_project_button, 2, 0, 1, 2);
    import_project_button = new QPushButton(QStringLiteral("Import Project"));
    import_project_button->setStatusTip(QStringLiteral("Import a new project"));
    connect(import_project_button, &QPushButton::clicked, this, guard([this] {
                if (!refuseWhileImporting()) import_project();
            }));
    layout->addWidget(import_project_button, 2, 2, 1, 2);

    scroll_area = new QScrollArea;
    scroll_area->setStyleSheet(
        QStringLiteral("QScrollArea { border: 1px solid #454853; border-radius: 5px; padding: 5px; }"));
    scroll_area->setWidgetResizable(true);
    scroll_content = new QWidget;
    scroll_content->setObjectName(QStringLiteral("scroll_content"));
    scroll_content->setStyleSheet(QStringLiteral("QWidget#scroll_content { background-color: #202229; }"));
    scroll_layout = new QVBoxLayout(scroll_content);
    scroll_layout->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    project_grid_widget = new QWidget;
    project_grid_layout = new QGridLayout(project_grid_widget);
    scroll_layout->addWidget(project_grid_widget);
    scroll_area->setWidget(scroll_content);
    // Two filters are needed: the viewport reports a changed window width, the grid widget reports
    // changed rows. Either can alter whether the buttons fit on one line.
    scroll_area->viewport()->installEventFilter(this);
    project_grid_widget->installEventFilter(this);
    layout->addWidget(scroll_area, 3, 0, 1, 4);
    load_projects();
}

void ProjectManagement::retranslate_ui() { project_management_label->setText(tr("Project Management")); }

void ProjectManagement::start_create_project() {
    CreateProject dialog(this);
    prompts::current().exec(dialog);
    load_projects();
}

// Safe to call repeatedly: it rebuilds the whole list from disk. If the store folder is missing it
// returns before clearing, so the present rows stay. Repairs come before reading, so that the rows
// show the state after recovery.
void ProjectManagement::load_projects() {
    const QString store = projects::storeFolder();
    if (!QFileInfo(store).isDir()) return;
    // The old rows go at once: a list rebuilt every few seconds must not pile up widgets.
    // deleteLater: the clicked button that led here may be among them. A label is never what was
    // clicked, and may hold a value of a megabyte: it goes now, and the new rows reuse its memory.
    while (project_grid_layout->count() > 0) {
        // takeAt passes ownership of the layout item to this loop. Deleting the item does not
        // delete its widget, which is why the widget is dealt with separately.
        QLayoutItem* item = project_grid_layout->takeAt(project_grid_layout->count() - 1);
        if (QWidget* w = item->widget()) {
            // A widget given to deleteLater lives until the event loop gets to it; hidden, it does
            // not show through the new rows meanwhile.
            w->hide();
            if (qobject_cast<ElidedLabel*>(w)) delete w;
            else w->deleteLater();
        }
        delete item;
    }
    // The rows hold pointers to the widgets just removed, so they must be emptied before anything
    // walks them again.
    m_rows.clear();
    for (const auto& note : projects::recoverInterruptedImports(store)) {
        if (note.kept) logger().warning(note.text);
        else logger().info(note.text);
    }
    int counter = 0;
    const QStringList found = projects::findProjects(store);
    for (const QString& path : found) {
        // Must precede add_project_row, which counts segments in this database.
        recoverJournal(projects::databasePathOf(QFileInfo(path).absolutePath()));
        auto json = projects::readDetailsJson(path);
        auto listed = json ? projects::listedDetails(*json) : Result<projects::ListedDetails>(json.error());
        if (!listed) {
            logger().error(QStringLiteral("Error reading ") + path + QStringLiteral(": ") + listed.errorMessage());
            continue;
        }
        // The ID shown is the position in the list, not a stored value. The counter moves on for
        // readable projects alone: of three found with the second unreadable, the first and third
        // appear as 1 and 2. IDs can therefore shift when the list is rebuilt.
        add_project_row(counter,
                        {QString::number(counter + 1), listed->project_name, listed->client_name, listed->date,
                         listed->deadline},
                        QFileInfo(path).absolutePath());
        ++counter;
    }
    // Only folders that made it into a row are searched for leftovers; one whose details could not
    // be read is left untouched.
    QStringList listed;
    for (const Row& row : std::as_const(m_rows)) listed << row.directory;
    for (const QString& leftover : projects::removeInterruptedDetailsWrites(listed))
        logger().info(QStringLiteral("Removed the leftover of an interrupted write: ") + leftover);
    for (const QString& path : found) update_progress_on_start(QFileInfo(path).absolutePath());
}

// New rows are shown, and so take part in the list's width, only once the event loop runs: the
// layout request that follows their showing is the first moment the choice can be made.
bool ProjectManagement::eventFilter(QObject* watched, QEvent* event) {
    const bool resized = event->type() == QEvent::Resize && watched == scroll_area->viewport();
    const bool relaid = event->type() == QEvent::LayoutRequest && watched == project_grid_widget;
    if (resized || relaid) runGuarded([this] { arrangeRowButtons(); });
    // The event is watched, not consumed: passing it to the base class lets the viewport and the
    // grid still handle it.
    return QWidget::eventFilter(watched, event);
}

// The row buttons take two lines when one line would make the list wider than its viewport: they
// give way before any text is cut, and no row needs the side scroll bar. The choice rests on the
// one-line width alone, so taking it never reverses it.
void ProjectManagement::arrangeRowButtons() {
    QList<RowButtons*> strips;
    for (const Row& row : std::as_const(m_rows))
        if (row.buttons) strips << row.buttons;
    // Rows without progress have no strip, so the list can be empty. A strip that is still hidden
    // does not yet count in the grid's width, and measuring now would give a wrong answer.
    if (strips.isEmpty() || strips.first()->isHidden()) return;
    project_grid_widget->ensurePolished();
    const RowButtons* strip = strips.first();
    // Takes the strip's present width out of the grid's and puts the one-line width in. With a
    // grid of 900, a two-line strip of 150 and a one-line width of 320 this gives 1070; a viewport
    // of 1000 less margins of 9 and 9 leaves 982, so two lines are chosen. The first strip can
    // speak for the rest, as they carry the same buttons and share a column.
    const int oneLine = project_grid_layout->sizeHint().width() - strip->sizeHint().width() + strip->oneLineWidth();
    const QMargins around = scroll_layout->contentsMargins();
    const bool twoLines = oneLine > scroll_area->viewport()->width() - around.left() - around.right();
    // Kept for the rows of the next listing, which start out in this arrangement.
    m_twoLineButtons = twoLines;
    for (RowButtons* s : std::as_const(strips)) s->setTwoLines(twoLines);
}

// Has three outcomes. Counts mean success; default counts stand in for a failed read, so the row
// keeps its bar and buttons; nullopt means the database has no data table, and the caller leaves
// both out.
std::optional<projects::ProgressCounts> ProjectManagement::calculate_progress(const QString& directory) {
    const QString db = projects::databasePathOf(directory);
    logger().info(QStringLiteral("Calculating progress for DB path: ") + db);
    // The loaded project's counts are already in memory, so they are given to the cache before it
    // is asked. With edits pending they are held back, since they may differ from what the
    // database file holds.
    if (m_sync && m_sync->dbPath() == db && !m_sync->pending()) m_progress.remember(db, m_sync->counts());
    auto result = m_progress.progressOf(db);
    if (!result) {
        logger().error(QStringLiteral("Error calculating progress: ") + result.errorMessage());
        return projects::ProgressCounts{};
    }
    if (!result->has_value()) {
        logger().warning(QStringLiteral("No such table: data in ") + directory + QStringLiteral(". Skipping this directory."));
        return std::nullopt;
    }
    logger().info(QStringLiteral("Total segments: %1, Completed segments: %2")
                      .arg((*result)->total)
                      .arg((*result)->completed));
    return *result;
}

// Writes to the log and leaves the bars as add_project_row set them. It runs after the whole list
// is built, so the indexes logged are those of the finished grid.
void ProjectManagement::update_progress_on_start(const QString& directory) {
    if (!calculate_progress(directory)) {
        logger().info(QStringLiteral("Skipping progress update for ") + directory);
        return;
    }
    for (int i = 0; i < project_grid_layout->count(); ++i)
        if (auto* bar = qobject_cast<QProgressBar*>(project_grid_layout->itemAt(i)->widget()))
            logger().info(QStringLiteral("Progress bar at index %1 has value: %2").arg(i).arg(bar->value()));
}

// Missing counts show as 0. The finished colour needs exactly 100 percent; 99 still gets the other
// one.
void ProjectManagement::setBarValue(QProgressBar* bar, const std::optional<projects::ProgressCounts>& counts) {
    const int percent = counts ? projects::percentOf(*counts) : 0;
    bar->setValue(percent);
    bar->setStyleSheet(kBarSheet.arg(percent == 100 ? QStringLiteral("#00947B") : QStringLiteral("#DE5246")));
}

// Fills grid columns 0 to 4 with labels, 6 with the bar and 7 with the buttons; 5 stays empty.
// Progress is asked for after the labels are in place, so a project without a data table is still
// listed.
void ProjectManagement::add_project_row(int row, const QStringList& values, const QString& directory) {
    logger().info(QStringLiteral("Adding project row for ") + directory);
    Row entry{directory, {}, nullptr, nullptr};
    for (int column = 0; column < 5; ++column) {
        auto* label = new ElidedLabel(values.value(column), directory);
        if (column == 0) label->setFixedWidth(50);
        label->setStyleSheet(kLabelSheet);
        label->setAlignment(Qt::AlignCenter);
        label->setStatusTip(kStatusTips[column]);
        project_grid_layout->addWidget(label, row, column);
        entry.labels << label;
    }
    const auto progress = calculate_progress(directory);
    if (!progress) {
        // Recorded with null bar and buttons, which is why code walking m_rows tests those
        // pointers. The entry is still needed for finding the folder by ID and for the cleanup of
        // leftovers.
        m_rows << entry;
        return;
    }
    logger().info(QStringLiteral("Progress for ") + directory + QStringLiteral(": ") +
                  QString::number(projects::percentOf(*progress)));
    auto* bar = new QProgressBar;
    bar->setRange(0, 100);
    setBarValue(bar, progress);
    bar->setToolTip(QStringLiteral("Project Progress"));
    bar->setStatusTip(QStringLiteral("Displays the progress of the project"));
    project_grid_layout->addWidget(bar, row, 6);
    // Narrower than Qt's own minimum, still wide enough for "100%": in a narrow window the names
    // get the room.
    bar->ensurePolished();
    bar->setMinimumWidth(bar->fontMetrics().horizontalAdvance(QStringLiteral("100%")) + 20);
    entry.bar = bar;

    auto* buttons = new RowButtons;
    buttons->setTwoLines(m_twoLineButtons);  // as the last listing had them, until the new one is measured
    // Load, Edit and Delete carry a copy of their row's directory, which stays valid when the row
    // is rebuilt. Save, Autosave and Close take no directory, so it makes no difference in which
    // row they are clicked.
    add_action_button(buttons, QStringLiteral("Load"), [this, directory] { load_project(directory); }, false,
                      QStringLiteral("Load the project"), QStringLiteral("Load project state"));
    add_action_button(buttons, QStringLiteral("Save"), [this] { save_state(); }, false,
                      QStringLiteral("Save the project"), QStringLiteral("Save project state"));
    add_action_button(buttons, QStringLiteral("Autosave"), [this] { toggle_autosave_state(); }, false,
                      QStringLiteral("Toggle autosave"), QStringLiteral("Toggle autosave state"));
    add_action_button(buttons, QStringLiteral("Close"), [this] { close_state(); }, false,
                      QStringLiteral("Close the project"), QStringLiteral("Close project state"));
    add_action_button(buttons, QStringLiteral("Edit"), [this, directory] { edit_project(directory); }, false,
                      QStringLiteral("Edit the project"), QStringLiteral("Edit project details"));
    add_action_button(buttons, QStringLiteral("Delete"), [this, directory] { delete_project(directory); }, true,
                      QStringLiteral("Delete the project"), QStringLiteral("Delete project"));
    project_grid_layout->addWidget(buttons, row, 7);
    entry.buttons = buttons;
    m_rows << entry;
    logger().info(QStringLiteral("Finished project row for ") + directory);
}

void ProjectManagement::add_action_button(RowButtons* strip, const QString& text, std::function<void()> callback,
                                          bool delete_, const QString& tooltip, const QString& status_tip) {
    auto* button = new QPushButton(text);
    button->setStyleSheet(kButtonSheet.arg(delete_ ? QStringLiteral("#FF5C5C") : QStringLiteral("#454853")));
    button->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    if (!tooltip.isEmpty()) button->setToolTip(tooltip);
    if (!status_tip.isEmpty()) button->setStatusTip(status_tip);
    // The import check sits here, in the one place the row buttons are wired, so a callback need
    // not make it. While an import runs, a click shows the warning and the callback is skipped.
    connect(button, &QPushButton::clicked, this, guard([this, callback = std::move(callback)] {
                if (!refuseWhileImporting()) callback();
            }));
    strip->addButton(button);
}

// Updates the loaded project's bar from the counts in memory, without rebuilding the list or
// reading the database. Does nothing when no project is loaded; a row without a bar is skipped.
void ProjectManagement::refreshLoadedBar() {
    if (!m_sync) return;
    // Rows know their folder and m_sync its database file, so the database path is turned into a
    // folder before the two are compared.
    const QString folder = projects::folderOfDatabase(m_sync->dbPath());
    for (const Row& row : std::as_const(m_rows))
        if (row.bar && QFileInfo(row.directory).absoluteFilePath() == folder) setBarValue(row.bar, m_sync->counts());
}

// A failure is logged and not passed on, so the listing or export that called it carries on. A
// successful result of false means there was nothing to recover and leaves no trace in the log.
void ProjectManagement::recoverJournal(const QString& dbPath) {
    auto recovered = projects::recoverInterruptedSave(dbPath);
    if (!recovered)
        logger().error(QStringLiteral("Error recovering an interrupted save of ") + dbPath + QStringLiteral(": ") +
                       recovered.errorMessage());
    else if (*recovered)
        logger().warning(QStringLiteral("Recovered an interrupted save of ") + dbPath);
}

// The text is preprocessed before it is judged, so the decision falls on the normalised form and
// not on the raw segment. Changing this rule changes the totals and percentages the bars are based
// on.
bool hasContent(const QString& text) { return stats::isContentSegment(stats::preprocess(text)); }

}  // namespace tess
