#pragma once
// What the pages share, in one small object below them: the window to parent boxes on, the grid,
// the working store, the style map, the source file, the loaded project and the latest bulk
// operation. Pages and tools receive a `Workspace&` instead of the main window; the main window
// builds it first and keeps it for the whole run.
//
// How a page uses it:
// - Boxes and dialogs: parent them on `window` (through the prompts seam, app/prompts.h).
// - The working database: every statement runs through the store module
//   (app/core/working_store.h) on the GUI thread's connection `conn`; workers open their own.
//   The grid's changes reach the store through `mirror`; a bulk edit of the grid suspends it and
//   writes once (see table/table_mirror.h).
// - The grid's own operations (rebuild from the store, rewrite the store, clearing, cell
//   settings, term marking) belong to the translation page. Pages reach them through the
//   forwarding methods below (load_table(), update_database(), ...) or through `operations`,
//   without including the page or the main window.
// - Change notices: `table_loaded` after every rebuild of the grid from the store,
//   `project_changed` when a project is loaded or closed, `stats_requested` when a tool changed
//   the grid in a way the statistics should show, `termbase_loaded` when the termbase database
//   was read back after an import (the termbase page lists it).
//
// New shared state goes here only when two or more pages need it; a page's own state stays in
// the page.

#include "platform/result.h"
#include "platform/sqlite.h"
#include "platform/style_map.h"

#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <optional>
#include <QThread>
#include <functional>
#include <utility>

class QLabel;
class QTableWidget;
class QWidget;

namespace tess {

class ProgressBarThread;
class TableMirror;

// The translation page's operations as other pages see them (implemented in src/table/).
class TableOperations {
public:
    virtual ~TableOperations() = default;
    // Rebuilds the grid from the working database with these column headers.
    virtual void load_table(const QString& source_lang, const QString& target_lang, bool clear_table) = 0;
    // Writes the whole grid to the working database again.
    virtual void update_database() = 0;
    // Applies the grid's cell settings (edit triggers, delegates with the current completion pairs).
    virtual void table_settings() = 0;
    // Asks, then empties the grid, the working database and the termbase database.
    virtual void clear_table() = 0;
    // Marks these terms in every source cell (longest first); the store follows in one write,
    // whose failure is returned rather than shown.
    virtual Status highlight_source_column(const QStringList& terms) = 0;
};

// The frame's operations a page may ask for (implemented by the main window).
class FrameOperations {
public:
    virtual ~FrameOperations() = default;
    virtual void switch_theme() = 0;                                 // light <-> dark, then says so
    virtual void change_ui_language(const QString& qm_file) = 0;    // loads a translation file
    virtual void applyStylesheet(const QString& theme) = 0;
};

class Workspace : public QObject {
    Q_OBJECT
public:
    explicit Workspace(QWidget* window, QObject* parent = nullptr);
    ~Workspace() override;

    // --- the frame ---
    QWidget* window = nullptr;                     // parent of message boxes and dialogs
    FrameOperations* frame = nullptr;                // set by the main window
    QString current_theme = QStringLiteral("dark");  // "dark" or "light"; the window switches it
    QString settings_file;                           // settings/settings.json unless a test says otherwise
    bool show_license = true;                        // the licence notice at start-up
    // The status bar's counters: built by the window, filled by the statistics.
    QLabel* source_content_segments_label = nullptr;
    QLabel* target_content_segments_label = nullptr;
    QLabel* source_words_label = nullptr;
    QLabel* target_words_label = nullptr;

    // --- the grid and the working store ---
    QTableWidget* table = nullptr;  // the translation grid (owned by the translation page)
    sql::Connection conn;           // the GUI thread's connection to databases/tm.db, open for the run
    TableMirror* mirror = nullptr;  // keeps `data` equal to the grid once set up
    TableOperations* operations = nullptr;  // set by the translation page

    // --- the document ---
    QString source_file;  // empty: none
    StyleMap styles;      // formatting-tag number -> run-properties XML, in insertion order
    int style_counter = 0;
    QList<QPair<QString, QString>> termlist;  // completion pairs of the latest termbase import

    // The worker of the latest bulk operation and its progress dialog (`thread` would hide
    // QObject::thread()); one bulk operation at a time.
    QPointer<QThread> thread_;
    QPointer<ProgressBarThread> progress_dialog;

    // --- the loaded project: one home; change it only through set_project()/close_project() ---
    QString current_project_db_path;  // empty: none
    QString current_project_name;
    QString current_project_folder;
    bool hasProject() const { return !current_project_db_path.isEmpty(); }
    void set_project(const QString& db_path, const QString& name, const QString& folder);
    void close_project();
    // Segments stored in the loaded project (0 when none is loaded); the project page answers.
    std::function<int()> stored_project_segments;
    int projectSegments() const { return stored_project_segments ? stored_project_segments() : 0; }
    // The one question a replacement of the table asks while a project holding `segments` is
    // loaded, in place of "Clear Table?": the project stays loaded and receives the new table
    // at its next save. True: go on.
    bool confirm_project_replacement(int segments);

    // --- loads into the grid ---
    // A load (a document, a bilingual file, a new or cleared table, a project) holds a LoadScope
    // from its first question to its last box. Meanwhile autosave ticks neither write nor show a
    // box: a load that fails or is cancelled half-way must never reach the loaded project.
    class LoadScope {
    public:
        explicit LoadScope(Workspace& w) : m_w(&w) { ++w.m_loads; }
        LoadScope(const LoadScope&) = delete;
        LoadScope& operator=(const LoadScope&) = delete;
        LoadScope& operator=(LoadScope&&) = delete;
        ~LoadScope() { --m_w->m_loads; }

    private:
        Workspace* m_w;
    };
    [[nodiscard]] LoadScope beginLoad() { return LoadScope(*this); }
    bool loadUnderWay() const { return m_loads > 0; }

    // --- questions that decide the loaded project's unsaved edits ---
    // Closing the project, exiting and restarting hold autosave still from their first question
    // ("Restart Application", "Unsaved Changes", "Confirm Exit") to the end of their road: a box
    // runs an event loop of its own in which the timer keeps firing, and a tick would store the
    // very edits the user is about to discard. When the road ends with the program still running
    // (Cancel, No), the ticks go on as before.
    class AutosavePause {
    public:
        explicit AutosavePause(Workspace& w) : m_w(&w) { w.holdAutosave(); }
        AutosavePause(const AutosavePause&) = delete;
        AutosavePause& operator=(const AutosavePause&) = delete;
        AutosavePause& operator=(AutosavePause&&) = delete;
        ~AutosavePause() { m_w->releaseAutosave(); }

    private:
        Workspace* m_w;
    };
    [[nodiscard]] AutosavePause pauseAutosave() { return AutosavePause(*this); }
    // For holders that cannot keep a scope; every hold is released once.
    void holdAutosave() { ++m_autosaveHolds; }
    void releaseAutosave() {
        if (m_autosaveHolds > 0) --m_autosaveHolds;
    }
    bool autosavePaused() const { return m_autosaveHolds > 0; }

    // --- forwarding to the translation page (no-ops before it is built) ---
    void load_table(const QString& source_lang = QStringLiteral("Source"),
                    const QString& target_lang = QStringLiteral("Target"), bool clear_table = false);
    void update_database();
    // load_table() after the working database was replaced (a file opened, a project loaded). When
    // the rebuild throws (memory running out on a huge table) the grid keeps what it showed, `data`
    // goes back to those rows and no transaction is left open on `conn`. Returns the failure's
    // text, nullopt when the rebuild did not throw.
    std::optional<QString> loadTableOrRestore(const QString& source_lang, const QString& target_lang);
    void table_settings();
    void clear_table();
    // Asks the statistics to count again (emits stats_requested).
    void update_stats();
    // Whether a page listens for termbase_loaded (the termbase page, once built).
    bool termbaseListened() const;

Q_SIGNALS:
    void table_loaded();
    void project_changed();
    void stats_requested();
    void termbase_loaded(const QList<QPair<QString, QString>>& terms);

private:
    int m_loads = 0;
    int m_autosaveHolds = 0;
};

}  // namespace tess
