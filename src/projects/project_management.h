#pragma once
// The project page (page 1): the list of projects in the store with their progress and row
// buttons, and everything done with a project: create, load, save, autosave, close, edit,
// delete, export and import.
//
// The loaded project's grid edits are tracked row by row: Save and the autosave tick write only
// what changed since the last write, and a project's progress is measured again only when its
// database file changed.

#include "projects/core/project_database.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <memory>
#include <optional>

class QGridLayout;
class QLabel;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QTimer;
class QVBoxLayout;

namespace tess {

class RowButtons;
class Workspace;

class ProjectManagement : public QWidget {
    Q_OBJECT
public:
    ProjectManagement(Workspace& workspace, QWidget* parent = nullptr);
    ~ProjectManagement() override;

    // --- page and list ---
    void setupUI();
    void retranslate_ui();
    void start_create_project();
    void load_projects();
    void add_project_row(int row, const QStringList& values, const QString& directory);
    void add_action_button(RowButtons* strip, const QString& text, std::function<void()> callback,
                           bool delete_ = false, const QString& tooltip = {}, const QString& status_tip = {});

    // Progress of a project folder: no value without a database or its table `data`; a failure
    // counts as nothing done. Measured again only when the database file changed.
    std::optional<projects::ProgressCounts> calculate_progress(const QString& directory);
    // Only logs the values the list's bars show.
    void update_progress_on_start(const QString& directory);

    // --- loading, closing, saving, autosave (project_state.cpp) ---
    void load_project(const QString& directory);
    void close_state();
    void save_state();
    void autosave_state();
    void toggle_autosave_state();
    void start_autosave_timer(int interval = 1000);
    bool autosave_active() const;
    // Before the program ends (exit, or the restart after saving settings): with unsaved edits
    // in the loaded project asks Save, Discard or Cancel. False: cancelled, or the save failed
    // (shown); the program stays open.
    bool settle_before_exit();

    // --- editing, deleting, archives (project_actions.cpp, project_import.cpp) ---
    void edit_project(const QString& directory);
    void delete_project(const QString& directory);
    void export_project();
    // The folder of the row one of whose labels reads project_id, with its details file there.
    std::optional<QString> get_project_info_by_id(const QString& project_id);
    void import_project();

    // --- archives and interrupted saves (project_actions.cpp, project_management.cpp) ---
    // Rolls back a save that was killed part-way before the database is read; logs what it did.
    void recoverJournal(const QString& dbPath);

    const QString& current_project_db_path() const;
    projects::ProjectSync* sync() { return m_sync.get(); }
    projects::ProgressCache& progress_cache() { return m_progress; }

    Workspace& workspace;
    QLabel* project_management_label = nullptr;
    QPushButton* create_project_button = nullptr;
    QPushButton* export_project_button = nullptr;
    QPushButton* import_project_button = nullptr;
    QScrollArea* scroll_area = nullptr;
    QWidget* scroll_content = nullptr;
    QVBoxLayout* scroll_layout = nullptr;
    QWidget* project_grid_widget = nullptr;
    QGridLayout* project_grid_layout = nullptr;
    QPointer<QTimer> autosave_timer;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

Q_SIGNALS:
    // A project was loaded: its rows are in the grid, to be shown on the translation page.
    void translation_page_requested();

private:
    struct Row {
        QString directory;
        QList<QLabel*> labels;
        QProgressBar* bar = nullptr;
        RowButtons* buttons = nullptr;
    };

    // One line of row buttons while the list's natural width fits its viewport, two lines after.
    void arrangeRowButtons();
    bool m_twoLineButtons = false;

    // The grid and what lives beside it.
    projects::GridRows gridRows() const;
    void trackGridChanges();
    // Writes pending edits of the loaded project; no box.
    Status writePending();
    // Writes the grid and the style map into the loaded project; a failure is shown.
    Status saveProject();
    // Asks Save / Discard / Cancel when the loaded project has unsaved edits; saves on Save.
    bool settleUnsavedEdits(const QString& purpose);
    // Forgets the loaded project: autosave stopped, grid, working table, headers and styles reset.
    void unloadProject(bool emptyTable);
    void adoptProject(const QString& dbPath, const projects::ProjectRows& rows);
    bool fillFromProject(const QString& dbPath);
    void reportLoadFailure(const QString& message);
    void setBarValue(QProgressBar* bar, const std::optional<projects::ProgressCounts>& counts);
    void refreshLoadedBar();

    // Asks before an import replaces an existing project folder.
    bool confirmReplacement(const QString& folder, bool holdsLoadedProject);
    // Runs one step of an import on a worker, under a progress dialog (a busy bar when the step
    // tells no progress); its result.
    Status runImportStep(const std::function<Status(const std::function<void(int)>&)>& step, bool busy = false);
    // While an import runs, a button of the page only says so: true then.
    bool refuseWhileImporting();
    // With no project loaded: asks before a load replaces translations that no project holds.
    bool confirmTableReplacement(const QString& directory);

    // Writes the loaded project (the workspace's current project); null exactly when none is loaded.
    std::unique_ptr<projects::ProjectSync> m_sync;
    projects::ProgressCache m_progress;
    QList<Row> m_rows;
    bool m_tickBoxOpen = false;
    bool m_importing = false;  // an archive import is under way
};

// The statistics' rule for a cell with content, as progress counts it.
bool hasContent(const QString& text);

}  // namespace tess
