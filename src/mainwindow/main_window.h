#pragma once
// The program's single top-level window: the frame (tool bars, page stack, status bar, tray,
// themes, interface language, connectivity, the orderly end of a run). It builds the workspace
// first, then the pages, which receive the workspace and never the window, and wires the tools of
// the subsystems into the translation page.

#include "app/workspace.h"
#include "mainwindow/core/start_command.h"
#include "platform/sqlite.h"
#include "settings_page/settings_host.h"

#include <QApplication>
#include <QIcon>
#include <QList>
#include <QMainWindow>
#include <QMap>
#include <QPair>
#include <QPointF>
#include <QPointer>
#include <QSystemTrayIcon>
#include <QTranslator>
#include <functional>
#include <memory>
#include <optional>

class QAction;
class QChart;
class QChartView;
class QGridLayout;
class QHBoxLayout;
class QHeaderView;
class QLabel;
class QMenu;
class QPushButton;
class QStackedWidget;
class QStatusBar;
class QTableWidget;
class QTableWidgetItem;
class QThread;
class QTimer;
class QToolBar;
class QToolButton;
class QVBoxLayout;
class QWidget;
class QFrame;

namespace tess {

class About;
class Aligner;
class AutoTranslation;
class ConnectivityProbe;
class CopySourceToTarget;
class CreateTable;
class Export;
class GrammarChecker;
class ImportTermbase;
class ImportTM;
class LicenseAgreement;
class LicenseInfo;
class NMT;
class OpenSourceFile;
class OpenSourceTargetFile;
class PDFReader;
class PreviewPane;
class ProgressBarThread;
class ProjectManagement;
class SearchDialog;
class StatsPage;
class Settings;
class Shortcuts;
class Stats;
class StatusBarStats;
class SystemInfo;
class TableMirror;
class TranslationPage;
class TranslationTable;
class Termbase;

class MainWindow : public QMainWindow, public FrameOperations, public SettingsHost {
    Q_OBJECT
public:
    MainWindow(QApplication* app, const QString& locale);
    ~MainWindow() override;

    // --- construction (initUI and its steps) ---
    void initUI();
    void applySettings();
    void emit_show_license_signal();
    void check_and_show_license();
    void delayed_check_license();
    bool should_show_license();

    // --- page switching, links ---
    void update_toolbar_icons(int index);
    void show_translation_page();
    void show_update_details();
    QFrame* create_separator();

    // --- frameless window behaviour and tray ---
    void center();
    void minimize_window();
    void toggle_maximize_restore();
    void restore_window();
    void show_and_close();
    int system_tray();  // runs the event loop; returns its exit code
    void setup_tray();  // the tray part of system_tray, without running the loop
    void on_system_tray_activated(QSystemTrayIcon::ActivationReason reason);

    // --- connectivity ---
    void check_internet_connection();

    // --- orderly end of a run ---
    void delete_tm_db();
    void delete_tb_db();

    // --- themes and interface language ---
    void applyStylesheet(const QString& theme) override;
    void switch_theme() override;
    void change_ui_language(const QString& qm_file) override;
    void retranslate_ui();

    // --- pages (main_window_pages.cpp) ---
    void buildHomePage();
    void buildTranslationPage();  // initUI step 8
    void buildStatsPage();        // initUI step 9
    void buildOtherPages();       // initUI steps 10 to 16
    // The termbase, aligner and PDF reader pages are filled in after the window's first frame, one
    // an event-loop pass, or at once when asked for first (by these, or by showing the page).
    Termbase* termbasePage();
    Aligner* alignerPage();
    PDFReader* pdfReaderPage();

    // Tests replace how a confirmed exit ends the process (the real one ends it at once).
    std::function<void(int)> end_process;

    // --- what the settings page uses of the window (main_window_settings_host.cpp) ---
    QWidget* hostWidget() override { return this; }
    QString currentTheme() const override { return current_theme; }
    void applyTheme(const QString& theme) override;
    void switchTheme() override { switch_theme(); }
    void changeUiLanguage(const QString& translationFile) override { change_ui_language(translationFile); }
    void fixWindowSize(int width, int height) override;
    QSize availableScreenSize() const override;
    bool licenseInfoShown() const override { return license_info_shown; }
    void checkAndShowLicense() override { check_and_show_license(); }
    Status checkRestart() const override { return checkStartable(restart_command); }
    bool restartApplication() override;
    void holdAutosave() override { workspace->holdAutosave(); }
    void releaseAutosave() override { workspace->releaseAutosave(); }
    // How a restart starts the program again; tests point it at a program that cannot start.
    StartCommand restart_command = ownStartCommand();
    // Starts the program again after a confirmed restart; tests replace it. False: it did not start.
    std::function<bool()> start_new_instance;
    bool restart_requested = false;  // the close under way is a restart

    // --- members (see the construction order in main_window.cpp) ---
private:
    // Built first and destroyed after every other member, as the working connection always was.
    std::unique_ptr<Workspace> m_workspace = std::make_unique<Workspace>(this);

public:
    Workspace* const workspace = m_workspace.get();  // what the pages share
    QApplication* app = nullptr;
    QTranslator* translator = nullptr;
    std::optional<QPointF> old_pos;
    bool was_maximized = false;
    ImportTermbase* import_termbase = nullptr;
    bool license_info_shown = false;
    LicenseInfo* license_info = nullptr;
    QString& settings_file = workspace->settings_file;
    QString& current_project_db_path = workspace->current_project_db_path;  // empty: none
    StatusBarStats* status_bar_stats = nullptr;
    QTimer* timer = nullptr;
    QString& current_theme = workspace->current_theme;
    bool& show_license = workspace->show_license;

    // Working store and grid. The shared state lives in the workspace; these names are the
    // window's view of it.
    sql::Connection& conn = workspace->conn;
    TableMirror*& mirror = workspace->mirror;  // keeps `data` equal to the grid
    QTableWidget*& table = workspace->table;
    QString& source_file = workspace->source_file;  // empty: none
    StyleMap& styles = workspace->styles;           // formatting-tag number -> run-properties XML
    int& style_counter = workspace->style_counter;
    QPointer<QThread>& thread_ = workspace->thread_;
    QPointer<ProgressBarThread>& progress_dialog = workspace->progress_dialog;

    // title tool bar
    QToolBar* horizontal_toolbar = nullptr;
    About* about = nullptr;
    SystemInfo* system_info = nullptr;
    LicenseAgreement* license_agreement = nullptr;
    Shortcuts* shortcuts = nullptr;
    QAction* about_action = nullptr;
    QAction* system_info_action = nullptr;
    QAction* license_agreement_action = nullptr;
    QAction* user_guide_action = nullptr;
    QAction* shortcuts_action = nullptr;
    QAction* donate_action = nullptr;
    QAction* update_action = nullptr;
    QAction* wifi_action = nullptr;
    QIcon minimize_icon;
    QAction* minimize_action = nullptr;
    QIcon maximize_icon;
    QIcon restore_icon;
    QAction* maximize_restore_action = nullptr;
    QAction* exit_action = nullptr;

    // navigation tool bar and page stack
    QToolBar* vertical_toolbar = nullptr;
    QAction* home_page_action = nullptr;
    QAction* pm_page_action = nullptr;
    QAction* translation_page_action = nullptr;
    QAction* stats_page_action = nullptr;
    QAction* termbase_page_action = nullptr;
    QAction* preview_page_action = nullptr;
    QAction* aligner_page_action = nullptr;
    QAction* nmt_page_action = nullptr;
    QAction* grammar_checker_page_action = nullptr;
    QAction* pdf_reader_page_action = nullptr;
    QAction* settings_page_action = nullptr;
    QStackedWidget* stacked_widget = nullptr;

    // status bar
    QStatusBar* status_bar = nullptr;
    QLabel*& source_content_segments_label = workspace->source_content_segments_label;
    QLabel*& target_content_segments_label = workspace->target_content_segments_label;
    QLabel*& source_words_label = workspace->source_words_label;
    QLabel*& target_words_label = workspace->target_words_label;

    // home page buttons
    QPushButton* website_button = nullptr;
    QPushButton* email_button = nullptr;
    QPushButton* donate_button = nullptr;
    QPushButton* linkedin_button = nullptr;
    QPushButton* instagram_button = nullptr;
    QPushButton* youtube_button = nullptr;

    // project management page
    QWidget* pm_page = nullptr;
    QVBoxLayout* pm_page_layout = nullptr;
    ProjectManagement* pm = nullptr;

    // translation page: the grid's operations and the page with its tool strip, and the tools of
    // other subsystems it runs
    TranslationTable* translation_table = nullptr;
    TranslationPage* translation_page = nullptr;
    QLabel* status_label = nullptr;
    std::unique_ptr<OpenSourceFile> open_source_file;
    std::unique_ptr<OpenSourceTargetFile> open_source_target_file;
    std::unique_ptr<Export> export_;  // `export` is a C++ keyword
    std::unique_ptr<ImportTM> import_translation_memory;
    std::unique_ptr<AutoTranslation> auto_translate;

    // statistics page
    StatsPage* stats_page = nullptr;
    Stats* stats = nullptr;  // the page's

    // the other pages
    QWidget* termbase_page = nullptr;
    QGridLayout* termbase_page_layout = nullptr;
    Termbase* termbase = nullptr;
    QWidget* preview_page = nullptr;
    QGridLayout* preview_page_layout = nullptr;
    PreviewPane* preview_pane = nullptr;
    QWidget* aligner_page = nullptr;
    QGridLayout* aligner_page_layout = nullptr;
    Aligner* aligner = nullptr;
    QWidget* nmt_page = nullptr;
    QVBoxLayout* nmt_page_layout = nullptr;
    NMT* nmt_pane = nullptr;
    QWidget* grammar_checker_page = nullptr;
    QVBoxLayout* grammar_checker_page_layout = nullptr;
    GrammarChecker* grammar_checker = nullptr;
    QWidget* pdf_reader_page = nullptr;
    QVBoxLayout* pdf_reader_page_layout = nullptr;
    PDFReader* pdf_reader = nullptr;
    QWidget* settings_page = nullptr;
    QVBoxLayout* settings_page_layout = nullptr;
    Settings* settings = nullptr;

    // central widget
    QWidget* main_widget = nullptr;
    QGridLayout* main_layout = nullptr;

    // tray
    QSystemTrayIcon* tray_icon = nullptr;  // the `system_tray` member, named apart from the operation
    QMenu* menu = nullptr;
    QAction* btn_show = nullptr;
    QAction* btn_hide = nullptr;
    QAction* btn_about = nullptr;
    QAction* btn_system_info = nullptr;
    QAction* btn_quit = nullptr;

    ConnectivityProbe* connectivity_probe = nullptr;

    bool eventFilter(QObject* watched, QEvent* event) override;

Q_SIGNALS:
    void show_license_signal();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void buildLaterPage(int index);  // fills the page at that stack index if it is built later
    void buildNextLaterPage();
    About* aboutDialog();
    SystemInfo* systemInfoDialog();
    LicenseAgreement* licenseAgreementDialog();
    Shortcuts* shortcutsDialog();
    bool m_laterPagesQueued = false;
    void build();  // the constructor's work past the members
    // Deletes what the window owns while the workspace its pages hold still exists.
    void deleteChildren();
    void buildTitleToolBar();
    void buildNavigationToolBar();
    void buildStatusBar();
    void deleteDatabaseFile(const QString& path);
    void fixSizeFromSettings();
    // The new process of a restart, once the working databases are gone; false: it did not start
    // (the user has been told, and the run ends with a failure).
    bool startAgain() noexcept;
    // Unsaved edits of the loaded project before a run ends (exit or restart): false keeps it open.
    bool settleProjectBeforeExit();
};

// Icon paths of the navigation actions, in page order.
QString pageIconPath(int index, bool active);

}  // namespace tess
