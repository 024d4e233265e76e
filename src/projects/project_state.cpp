// Loading, closing, saving and autosaving the loaded project (members of ProjectManagement).

#include "app/core/guard.h"
#include "app/core/header_config.h"
#include "app/core/logger.h"
#include "app/prompts.h"
#include "export/core/style_map_file.h"
#include "app/core/working_store.h"
#include "app/workspace.h"
#include "projects/core/project_details.h"
#include "projects/core/project_store.h"
#include "projects/project_management.h"
#include "table/grid_edit.h"
#include "table/table_mirror.h"
#include "table/translation_table.h"

#include <QFileInfo>
#include <QTableWidget>
#include <QTimer>

namespace tess {

namespace {

struct LoadedProject {
    projects::ProjectRows rows;
    QString source_lang, target_lang;
    exporter::StyleMap styles;
};

// Everything a load needs, read before anything is replaced: a failure leaves the table as it was.
Result<LoadedProject> readProject(const QString& dbPath) {
    LoadedProject p;
    auto rows = projects::readProjectRows(dbPath);
    if (!rows) return rows.error();
    p.rows = std::move(*rows);
    const QString folder = projects::folderOfDatabase(dbPath);
    p.source_lang = HeaderConfig::source_lang;
    p.target_lang = HeaderConfig::target_lang;
    const QString details = projects::detailsPathOf(folder);
    if (QFileInfo::exists(details)) {
        auto json = projects::readDetailsJson(details);
        if (!json) return json.error();
        p.source_lang = projects::sourceLanguageOf(*json);
        p.target_lang = projects::targetLanguageOf(*json);
    }
    const QString styles = projects::stylesPathOf(folder);
    if (QFileInfo::exists(styles)) {
        auto map = exporter::loadStylesFromFile(styles);
        if (!map) return map.error();
        p.styles = std::move(*map);
    }
    return p;
}

}  // namespace

projects::GridRows ProjectManagement::gridRows() const {
    QTableWidget* table = workspace.table;
    return {[table] { return table->rowCount(); },
            [table](int r, int c) {
                const QTableWidgetItem* item = table->item(r, c);
                return item ? item->text() : QString();
            }};
}

void ProjectManagement::trackGridChanges() {
    QAbstractItemModel* model = workspace.table->model();
    connect(model, &QAbstractItemModel::dataChanged, this,
            guard([this](const QModelIndex& tl, const QModelIndex& br) {
                if (m_sync && tl.column() <= 1) m_sync->markRows(tl.row(), br.row());
            }));
    auto all = guard([this] {
        if (m_sync) m_sync->markAll();
    });
    connect(model, &QAbstractItemModel::rowsInserted, this, all);
    connect(model, &QAbstractItemModel::rowsRemoved, this, all);
    connect(model, &QAbstractItemModel::rowsMoved, this, all);
    connect(model, &QAbstractItemModel::modelReset, this, all);
    connect(model, &QAbstractItemModel::layoutChanged, this, all);
}

bool ProjectManagement::autosave_active() const { return autosave_timer && autosave_timer->isActive(); }

Status ProjectManagement::writePending() {
    if (!m_sync) return {};
    Status s = m_sync->write(gridRows());
    if (s) {
        m_progress.remember(m_sync->dbPath(), m_sync->counts());
        refreshLoadedBar();
    }
    return s;
}

Status ProjectManagement::saveProject() {
    // What is being typed in a cell belongs to the save (the tick leaves an editor alone).
    table::commitOpenEditor(workspace.table);
    Status s = writePending();
    if (s)
        s = exporter::saveStylesToFile(projects::stylesPathOf(projects::folderOfDatabase(m_sync->dbPath())),
                                       workspace.styles, exporter::StyleMapLayout::Compact);
    if (!s) {
        logger().error(QStringLiteral("Error saving state: ") + s.errorMessage());
        prompts::critical(this, QStringLiteral("Error saving state: ") + s.errorMessage());
    }
    return s;
}

bool ProjectManagement::settleUnsavedEdits(const QString& purpose) {
    if (m_sync) table::commitOpenEditor(workspace.table);  // typed text counts as an edit to settle
    if (!m_sync || !m_sync->pending()) return true;
    // A tick while the box is open would store the edits in question. Closing and export unload
    // the project at once after a Discard; exit and restart ask on and hold their own pause.
    const auto pause = workspace.pauseAutosave();
    const auto answer = prompts::show(
        {this, QMessageBox::Question, QStringLiteral("Unsaved Changes"),
         QStringLiteral("The loaded project has changes that are not saved yet. Save them before ") + purpose +
             QStringLiteral("?"),
         QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, QMessageBox::Save});
    if (answer == QMessageBox::Discard) return true;
    if (answer != QMessageBox::Save) return false;
    return bool(saveProject());
}

bool ProjectManagement::settle_before_exit() { return settleUnsavedEdits(QStringLiteral("exiting")); }

void ProjectManagement::unloadProject(bool emptyTable) {
    if (autosave_active()) {
        autosave_timer->stop();
        logger().info(QStringLiteral("Autosave stopped as part of project close process"));
    }
    m_sync.reset();  // first: emptying the grid below must not count as an edit of the project
    workspace.close_project();
    workspace.styles.clear();
    if (!emptyTable) return;
    {
        auto pause = workspace.mirror ? std::optional(workspace.mirror->suspend()) : std::nullopt;
        workspace.table->setRowCount(0);
    }
    HeaderConfig::reset();
    workspace.table->setHorizontalHeaderLabels({HeaderConfig::source_lang, HeaderConfig::target_lang});
}

void ProjectManagement::reportLoadFailure(const QString& message) {
    logger().error(QStringLiteral("Error loading state: ") + message);
    prompts::critical(this, QStringLiteral("Error loading state: ") + message);
}

bool ProjectManagement::fillFromProject(const QString& dbPath) {
    // Everything is read before anything is replaced, and the loaded project (if any) stays
    // loaded until the grid holds the new one: a failure leaves both as they were.
    auto project = readProject(dbPath);
    if (!project) {
        reportLoadFailure(project.errorMessage());
        return false;
    }
    const projects::ProjectRows& rows = project->rows;
    QList<QPair<sql::Value, sql::Value>> stored;
    stored.reserve(rows.ids.size());
    for (qsizetype i = 0; i < rows.ids.size(); ++i) stored.append({rows.sources[i], rows.targets[i]});
    if (Status s = store::replaceRows(workspace.conn, stored); !s) {
        reportLoadFailure(s.errorMessage());
        return false;
    }
    bool rebuilt = false;
    const auto watch = connect(&workspace, &Workspace::table_loaded, this, [&rebuilt] { rebuilt = true; });
    const std::optional<QString> failure = workspace.loadTableOrRestore(project->source_lang, project->target_lang);
    disconnect(watch);
    if (failure) {
        reportLoadFailure(*failure);
        return false;
    }
    if (!rebuilt) {
        // The grid still shows what it showed (its rebuild has said why): the store follows it back.
        workspace.update_database();
        return false;
    }
    HeaderConfig::source_lang = project->source_lang;
    HeaderConfig::target_lang = project->target_lang;
    workspace.styles = project->styles;
    adoptProject(dbPath, rows);  // after the grid was filled: the fill is no edit
    return true;
}

void ProjectManagement::adoptProject(const QString& dbPath, const projects::ProjectRows& rows) {
    auto sync = std::make_unique<projects::ProjectSync>(dbPath, hasContent);
    sync->adopt(rows);
    m_progress.remember(dbPath, sync->counts());
    m_sync = std::move(sync);
    const QString folder = projects::folderOfDatabase(dbPath);
    workspace.set_project(dbPath, QFileInfo(folder).fileName(), folder);
}

bool ProjectManagement::confirmTableReplacement(const QString& directory) {
    QTableWidget* table = workspace.table;
    table::commitOpenEditor(table);  // typed text counts
    bool translated = false;
    for (int r = 0; r < table->rowCount() && !translated; ++r) {
        const QTableWidgetItem* source = table->item(r, 0);
        const QTableWidgetItem* target = table->item(r, 1);
        if (!target || target->text().isEmpty()) continue;
        const bool placeholder =
            source && source->text() == PLACEHOLDER_SOURCE && target->text() == PLACEHOLDER_TARGET;
        translated = !placeholder;
    }
    if (!translated) return true;
    const int rows = table->rowCount();
    const QString segments = rows == 1 ? QStringLiteral("1 segment") : QStringLiteral("%1 segments").arg(rows);
    const QString text = QStringLiteral("The table holds %1 that are not saved in a project. Loading \"%2\" replaces "
                                        "them. Continue?")
                             .arg(segments, QFileInfo(directory).fileName());
    return prompts::show({this, QMessageBox::Warning, QStringLiteral("Replace Table?"), text,
                          QMessageBox::Yes | QMessageBox::Cancel, QMessageBox::Cancel}) == QMessageBox::Yes;
}

void ProjectManagement::load_project(const QString& directory) {
    const QString dbPath = projects::databasePathOf(directory);
    const auto load = workspace.beginLoad();
    // Without a loaded project the table's translations are in no project: say so before
    // anything is read. A loaded project's own question follows.
    if (!m_sync && !confirmTableReplacement(directory)) return;
    if (!settleUnsavedEdits(QStringLiteral("loading a project"))) return;
    recoverJournal(dbPath);
    // A project that fails to load is never recorded as loaded; the one loaded before (if any)
    // stays loaded with the table as it was.
    if (!fillFromProject(dbPath)) return;
    prompts::info(this, QStringLiteral("State loaded successfully."));
    Q_EMIT translation_page_requested();
    prompts::info(this, QStringLiteral("Project loaded. When you're finished, click on the Save and Close buttons in "
                                       "the project list to save your work."));
}

void ProjectManagement::close_state() {
    if (!m_sync) {
        logger().warning(QStringLiteral("No project loaded."));
        prompts::warning(this, QStringLiteral("No project loaded. Nothing to close."));
        return;
    }
    if (!settleUnsavedEdits(QStringLiteral("closing the project"))) return;
    unloadProject(true);
    prompts::info(this, QStringLiteral("Project closed successfully."));
}

void ProjectManagement::save_state() {
    if (!m_sync) {
        prompts::warning(this, QStringLiteral("No project loaded. Please load a project first."));
        return;
    }
    if (!saveProject()) return;
    load_projects();
    prompts::info(this, QStringLiteral("State saved successfully."));
}

void ProjectManagement::autosave_state() {
    // A box of the tick's own is waiting for the user: further ticks must not stack more boxes.
    if (m_tickBoxOpen) return;
    logger().info(QStringLiteral("Autosave state triggered"));
    // A load is replacing the table, or waits in one of its boxes: until it has ended the grid is
    // not the project's to store, and a box of the tick's own must not join the load's.
    if (workspace.loadUnderWay()) {
        logger().info(QStringLiteral("Autosave skipped while the table is being loaded."));
        return;
    }
    // The user is deciding in a box whether to keep or drop the edits a tick would store.
    if (workspace.autosavePaused()) {
        logger().info(QStringLiteral("Autosave skipped while the unsaved edits are in question."));
        return;
    }
    // An import may be closing the loaded project and putting another folder in its place.
    if (m_importing) {
        logger().info(QStringLiteral("Autosave skipped while a project is being imported."));
        return;
    }
    auto tickWarning = [this](const QString& text) {
        m_tickBoxOpen = true;
        prompts::warning(this, text);
        m_tickBoxOpen = false;
    };
    if (!m_sync) {
        logger().warning(QStringLiteral("No project loaded. Please load a project first."));
        tickWarning(QStringLiteral("No project loaded. Please load a project first."));
        return;
    }
    if (!QFileInfo::exists(m_sync->dbPath())) {
        logger().warning(QStringLiteral("Project database path does not exist."));
        tickWarning(QStringLiteral("The project database path does not exist. Please load a valid project."));
        return;
    }
    if (Status s = writePending(); !s) {
        logger().error(QStringLiteral("Error autosaving state: ") + s.errorMessage());
        return;
    }
    logger().info(QStringLiteral("Autosave state successfully."));
}

void ProjectManagement::toggle_autosave_state() {
    if (!m_sync) {
        prompts::warning(this, QStringLiteral("No project loaded. Please load a project first."));
        return;
    }
    if (autosave_active()) {
        autosave_timer->stop();
        prompts::warning(this, QStringLiteral("Autosave stopped."));
        return;
    }
    start_autosave_timer();
    prompts::info(this, QStringLiteral("Autosave started."));
}

void ProjectManagement::start_autosave_timer(int interval) {
    if (autosave_timer) autosave_timer->deleteLater();
    autosave_timer = new QTimer(this);
    connect(autosave_timer, &QTimer::timeout, this, guard([this] { autosave_state(); }));
    autosave_timer->start(interval);
    logger().info(QStringLiteral("Autosave timer started with interval ") + QString::number(interval) +
                  QStringLiteral(" ms"));
}

}  // namespace tess
