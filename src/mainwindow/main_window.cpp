/*
 * Builds the frameless main window and runs it until a confirmed exit. The constructor calls
 * build(), which lays out a title bar, a navigation bar, a status bar and a stack of pages, then
 * starts a one-second timer for the connection icon. The page index ties the parts together:
 * navigation action i selects page i, and the stack's currentChanged signal updates the icons.
 * system_tray() adds the tray icon and enters the event loop. Closing goes through closeEvent(),
 * which asks, removes the working databases and ends the process; deleteChildren() takes the
 * widgets down while the shared workspace still exists.
 */
#include "mainwindow/main_window.h"

#include "app/core/working_store.h"
#include "app/core/guard.h"
#include "app/core/logger.h"
#include "app/core/metadata.h"
#include "app/core/settings_record.h"
#include "app/prompts.h"
#include "app/resources.h"
#include "aligner/aligner.h"
#include "export/export.h"
#include "grammar/grammar_checker.h"
#include "importers/open_source_file.h"
#include "importers/open_source_target_file.h"
#include "lookup/import_termbase.h"
#include "lookup/import_tm.h"
#include "mt/auto_translation.h"
#include "mainwindow/core/connectivity_probe.h"
#include "mainwindow/core/stylesheets.h"
#include "mt/nmt.h"
#include "projects/project_management.h"
#include "settings_page/settings.h"
#include "stats/stats.h"
#include "stats/status_bar_stats.h"
#include "table/search_dialog.h"
#include "table/translation_page.h"
#include "table/translation_table.h"
#include "termbase/termbase.h"
#include "viewers/info_dialogs.h"
#include "viewers/license_info.h"
#include "viewers/pdf_reader.h"
#include "viewers/preview_pane.h"

#include <QChart>
#include <QChartView>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QSpacerItem>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTableWidget>
#include <QTimer>
#include <QToolBar>
#include <QUrl>
#include <QVBoxLayout>
#include <cstdlib>
#include <utility>

namespace tess {

namespace {

// Entry i is the icon of navigation action i and of page i in the stack, so this order must match
// navs in buildNavigationToolBar() and the array in update_toolbar_icons().
const char* const kPageIconNames[] = {"home",  "pm",  "translation_table", "stats",      "termbase", "preview",
                                      "aligner", "nmt", "grammar_checker",  "pdf_reader", "settings"};

void openLink(const QString& address) {
    // The result is ignored on purpose: a missing browser or mail client is not an error here.
    QDesktopServices::openUrl(QUrl(address));
}

// The spacer has no parent; the tool bar it is added to takes ownership. One dimension may be 0:
// fixedSpacer(7, 0) is a gap of 7 pixels in the horizontal bar, fixedSpacer(0, 7) the same in the
// vertical one.
QWidget* fixedSpacer(int w, int h) {
    auto* spacer = new QWidget;
    spacer->setFixedSize(w, h);
    return spacer;
}

// The owner becomes the action's parent and deletes it. An empty shortcut leaves the action
// without a key, as for donate, update and wifi.
QAction* makeAction(QWidget* owner, const char* icon, const QString& text, const QString& shortcut,
                    const QString& tip) {
    auto* action = new QAction(QIcon(QString::fromLatin1(icon)), text, owner);
    if (!shortcut.isEmpty()) action->setShortcut(QKeySequence(shortcut));
    action->setStatusTip(tip);
    action->setToolTip(tip);
    return action;
}

}  // namespace

// The index must lie between 0 and 10, as it goes straight into the name table. The active variant
// has an underscore before the extension: (3, true) gives ":assets/images/stats_.png", (3, false)
// gives ":assets/images/stats.png".
QString pageIconPath(int index, bool active) {
    return QStringLiteral(":assets/images/") + QString::fromLatin1(kPageIconNames[index]) +
           (active ? QStringLiteral("_.png") : QStringLiteral(".png"));
}

MainWindow::MainWindow(QApplication* application, const QString& locale) : QMainWindow(nullptr) {
    Q_UNUSED(locale);
    keepDecodedImages();
    logger().info(QStringLiteral("Initializing Main Window"));
    app = application;
    // The run ends only through the confirmed exit, never because the last visible window (say,
    // About opened from the tray while this window is hidden) was closed.
    if (app) app->setQuitOnLastWindowClosed(false);
    translator = new QTranslator(this);
    old_pos.reset();
    was_maximized = false;
    license_info_shown = false;
    license_info = nullptr;
    settings_file = settings::SETTINGS_FILE;
    current_project_db_path.clear();
    // std::_Exit ends the process on the spot, without destructors or atexit handlers, so
    // closeEvent() calls this last, after its own clean-up. Being a stored function, it can be
    // replaced by one that returns.
    end_process = [](int code) { std::_Exit(code); };
    // Set before build() starts; deleteChildren() clears it again, after a failed build as well as
    // on normal destruction.
    workspace->frame = this;
    try {
        build();
    } catch (...) {
        // The destructor does not run for a window that was never finished, but its children must
        // still go before the workspace they hold.
        deleteChildren();
        throw;
    }
}

// The order matters: initUI() creates wifi_action, which the probe's handler changes, and the
// probe must exist before the timer that starts it.
void MainWindow::build() {
    initUI();

    status_bar_stats = new StatusBarStats(*workspace);
    status_bar_stats->update_status_bar();

    setWindowTitle(APP_NAME);
    setWindowIcon(prompts::windowIcon());
    setWindowFlags(Qt::FramelessWindowHint);
    applyStylesheet(current_theme);
    applySettings();

    // Connected before the delayed signal is requested on the next line, so the emission cannot
    // come too early for its handler.
    connect(this, &MainWindow::show_license_signal, this, guard([this] { check_and_show_license(); }));
    emit_show_license_signal();

    connectivity_probe = new ConnectivityProbe(this);
    connect(connectivity_probe, &ConnectivityProbe::finished, this, guard([this](bool reachable) {
                wifi_action->setIcon(QIcon(reachable ? QStringLiteral(":assets/images/check_connection_on.png")
                                                     : QStringLiteral(":assets/images/check_connection_off.png")));
            }));
    timer = new QTimer(this);
    connect(timer, &QTimer::timeout, this, guard([this] { check_internet_connection(); }));
    // Ticks once a second. With an attempt that takes 2.5 seconds, the two ticks that fall inside
    // it start nothing, and the next one after it begins a new attempt.
    timer->start(1000);
}

MainWindow::~MainWindow() { deleteChildren(); }

// Runs from the destructor and also after a build() that threw part of the way, so members may
// still be null here; deleting null does nothing. std::exchange clears each dialog member before
// its object is destroyed, so code that runs during the deletion sees null and not a dying dialog.
void MainWindow::deleteChildren() {
    workspace->frame = nullptr;
    // Top-level dialogs without a parent are the window's to delete.
    delete std::exchange(about, nullptr);
    delete std::exchange(system_info, nullptr);
    delete std::exchange(license_agreement, nullptr);
    delete std::exchange(shortcuts, nullptr);
    delete std::exchange(license_info, nullptr);
    // QSystemTrayIcon does not own its context menu, so the menu is deleted separately. The
    // entries made in setup_tray() are the menu's children and go with it.
    delete std::exchange(menu, nullptr);
    delete std::exchange(tray_icon, nullptr);
    // The pages and tools among the children hold the workspace, a member that is gone before
    // QWidget's destructor would delete them: they go now, while it still exists, in the order
    // QWidget would take. The window's own layout stays to the end, as QMainWindow needs it; one
    // child may delete another, hence the guarded list. The tool bars' filter looks at the
    // children, so it goes first.
    for (QToolBar* bar : {horizontal_toolbar, vertical_toolbar})
        if (bar) bar->removeEventFilter(this);
    // The table operations and their mirror of the grid go before the grid, which would otherwise
    // report its own destruction to the mirror as an edit.
    delete translation_table;
    // eventFilter() tests this pointer before using it, so it must not keep the old address while
    // the remaining children are being deleted.
    translation_table = nullptr;
    workspace->mirror = nullptr;
    // A copy is needed, because children() shrinks with each deletion. A QPointer turns null when
    // an earlier child has already deleted its object, and the delete below then has no effect.
    const QObjectList owned = children();
    const QList<QPointer<QObject>> guarded(owned.begin(), owned.end());
    for (const QPointer<QObject>& child : guarded)
        if (!qobject_cast<QLayout*>(child.data())) delete child.data();
}

// The steps depend on each other: buildNavigationToolBar() creates stacked_widget, which the page
// steps after it fill, and the central grid at the end needs both bars and the stack. Pages must
// be added in the order of the navigation actions, because a page's position in the stack is its
// index.
void MainWindow::initUI() {
    translation_table = new TranslationTable(*workspace, this);
    translation_table->setupWorkingStore();  // 1
    buildTitleToolBar();      // 2
    buildNavigationToolBar(); // 3 to 5: navigation bar, status bar, page stack
    buildHomePage();          // 6

    // 7: project management
    pm_page = new QWidget;
    pm_page_layout = new QVBoxLayout(pm_page);
    // This page has to land at index 1, the one the Project Management action selects. Adding a
    // page ahead of it would shift the pages behind it away from their actions.
    stacked_widget->addWidget(pm_page);
    pm = new ProjectManagement(*workspace, this);
    // The layout moves pm from the window to pm_page, so from here on it is deleted together with
    // its page.
    pm_page_layout->addWidget(pm);
    connect(pm, &ProjectManagement::translation_page_requested, this, guard([this] { show_translation_page(); }));

    buildTranslationPage();   // 8
    buildStatsPage();         // 9
    buildOtherPages();        // 10 to 16

    // 17: central widget
    main_widget = new QWidget;
    main_layout = new QGridLayout(main_widget);
    main_layout->setContentsMargins(0, 0, 0, 0);
    main_layout->setSpacing(0);
    setCentralWidget(main_widget);
    // The grid takes both bars over from the tool bar areas they were first added to. The title
    // bar fills row 0 across both columns; below it the navigation bar has column 0 and the page
    // stack column 1, each over rows 1 and 2.
    main_layout->addWidget(horizontal_toolbar, 0, 0, 1, 2);
    main_layout->addWidget(vertical_toolbar, 1, 0, 2, 1);
    main_layout->addWidget(stacked_widget, 1, 1, 2, 1);
}

// The window has no native frame, so this bar supplies the caption as well as the minimise,
// maximise and exit buttons. The actions are children of the window and not of the bar.
void MainWindow::buildTitleToolBar() {
    horizontal_toolbar = new QToolBar(QStringLiteral("Toolbar"));
    horizontal_toolbar->setStyleSheet(styles::toolBarSheet(QStringLiteral("#313440")));
    horizontal_toolbar->setIconSize(QSize(16, 16));
    addToolBar(horizontal_toolbar);
    horizontal_toolbar->setMovable(false);
    horizontal_toolbar->setContentsMargins(0, 0, 0, 0);
    // The window watches the bar so that a click on it can close an open search dialog;
    // deleteChildren() removes the filter again before the children go.
    horizontal_toolbar->installEventFilter(this);
    horizontal_toolbar->setFixedHeight(35);

    auto* icon_label = new QLabel;
    icon_label->setPixmap(QIcon(QStringLiteral(":assets/logos/logo.png")).pixmap(16, 16));
    auto* title_label = new QLabel(APP_NAME);
    title_label->setStyleSheet(QStringLiteral(
        "QLabel {\n    color: #F5F5F5;\n    font-size: 15px;\n    font-family: \"Segoe UI\";\n    margin-bottom: 2px;\n}"));
    auto* version_label = new QLabel(APP_VERSION);
    version_label->setStyleSheet(QStringLiteral(
        "QLabel {\n    color: #8BE9FD;\n    font-size: 11px;\n    font-family: \"Consolas\";\n    margin-top: 2px;\n}"));

    about_action = makeAction(this, ":assets/images/about.png", QStringLiteral("&About"), QStringLiteral("Ctrl+I"),
                              QStringLiteral("About"));
    connect(about_action, &QAction::triggered, this, guard([this] { aboutDialog()->show(); }));

    system_info_action = makeAction(this, ":assets/images/system_info.png", QStringLiteral("&System Info"),
                                    QStringLiteral("Ctrl+Y"), QStringLiteral("System info"));
    connect(system_info_action, &QAction::triggered, this, guard([this] { systemInfoDialog()->show(); }));

    license_agreement_action =
        makeAction(this, ":assets/images/license_agreement.png", QStringLiteral("&License Agreement"),
                   QStringLiteral("Ctrl+L"), QStringLiteral("View license agreement"));
    connect(license_agreement_action, &QAction::triggered, this, guard([this] { licenseAgreementDialog()->show(); }));

    user_guide_action = makeAction(this, ":assets/images/user_guide.png", QStringLiteral("&User Guide"),
                                   QStringLiteral("Ctrl+O"), QStringLiteral("User guide"));
    connect(user_guide_action, &QAction::triggered, this, guard([] { openLink(DOCUMENTATION_URL); }));

    shortcuts_action = makeAction(this, ":assets/images/shortcuts.png", QStringLiteral("&Shortcuts"),
                                  QStringLiteral("Ctrl+U"), QStringLiteral("Shortcuts"));
    connect(shortcuts_action, &QAction::triggered, this, guard([this] { shortcutsDialog()->show(); }));

    donate_action = makeAction(this, ":assets/images/donate.png", QStringLiteral("&Donate"), QString(),
                               QStringLiteral("Donate with PayPal"));
    connect(donate_action, &QAction::triggered, this, guard([] { openLink(DONATION_URL); }));

    update_action = makeAction(this, ":assets/images/updates.png", QStringLiteral("Download Updates"), QString(),
                               QStringLiteral("Check for updates"));
    // show_update_details() reads the address back from the action's data, so a change of the data
    // changes the page that is opened, and an empty address opens none.
    update_action->setData(DOWNLOAD_URL);
    connect(update_action, &QAction::triggered, this, guard([this] { show_update_details(); }));

    // Starts with the "off" icon, which stays until the probe reports its first success. The
    // action is connected to nothing here and acts as an indicator.
    wifi_action = makeAction(this, ":assets/images/check_connection_off.png", QStringLiteral("Internet Connection"),
                             QString(), QStringLiteral("Internet connection status"));

    minimize_icon = QIcon(QStringLiteral(":assets/images/minimize.png"));
    minimize_action = new QAction(minimize_icon, QStringLiteral("&Minimize"), this);
    minimize_action->setShortcut(QKeySequence(QStringLiteral("Ctrl+M")));
    minimize_action->setStatusTip(QStringLiteral("Minimize window"));
    minimize_action->setToolTip(QStringLiteral("Minimize window"));
    connect(minimize_action, &QAction::triggered, this, guard([this] { minimize_window(); }));

    // Both icons are kept as members, because toggle_maximize_restore() swaps them on the same
    // action.
    maximize_icon = QIcon(QStringLiteral(":assets/images/expand.png"));
    restore_icon = QIcon(QStringLiteral(":assets/images/contract.png"));
    maximize_restore_action = new QAction(maximize_icon, QStringLiteral("&Maximize/Restore"), this);
    maximize_restore_action->setShortcut(QKeySequence(QStringLiteral("Ctrl+R")));
    maximize_restore_action->setStatusTip(QStringLiteral("Maximize/Restore window"));
    maximize_restore_action->setToolTip(QStringLiteral("Maximize/Restore window"));
    connect(maximize_restore_action, &QAction::triggered, this, guard([this] { toggle_maximize_restore(); }));

    exit_action = makeAction(this, ":assets/images/exit.png", QStringLiteral("&Exit"), QStringLiteral("Ctrl+E"),
                             QStringLiteral("Exit application"));
    // Uses close() and not quit(), so that closeEvent() can settle the project and ask for
    // confirmation first.
    connect(exit_action, &QAction::triggered, this, guard([this] { close(); }));

    horizontal_toolbar->addWidget(fixedSpacer(15, 0));
    horizontal_toolbar->addWidget(icon_label);
    horizontal_toolbar->addWidget(fixedSpacer(4, 0));
    horizontal_toolbar->addWidget(title_label);
    horizontal_toolbar->addWidget(version_label);
    // Takes up the free width and so pushes the actions that follow to the right edge.
    auto* expanding = new QWidget;
    expanding->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    horizontal_toolbar->addWidget(expanding);
    // The list order is the order on screen from left to right, with a gap of 7 pixels before each
    // action.
    for (QAction* a : {about_action, system_info_action, license_agreement_action, user_guide_action, shortcuts_action,
                       donate_action, update_action, wifi_action, minimize_action, maximize_restore_action,
                       exit_action}) {
        horizontal_toolbar->addWidget(fixedSpacer(7, 0));
        horizontal_toolbar->addAction(a);
    }
    horizontal_toolbar->addWidget(fixedSpacer(14, 0));
}

// Besides the navigation bar this makes the status bar and the empty page stack. Pages can be
// added only after it has run.
void MainWindow::buildNavigationToolBar() {
    vertical_toolbar = new QToolBar(QStringLiteral("Toolbar"));
    vertical_toolbar->setStyleSheet(styles::toolBarSheet(QStringLiteral("#262935")));
    vertical_toolbar->setIconSize(QSize(24, 24));
    addToolBar(Qt::LeftToolBarArea, vertical_toolbar);
    vertical_toolbar->setMovable(false);
    vertical_toolbar->setContentsMargins(0, 0, 0, 0);
    vertical_toolbar->installEventFilter(this);
    vertical_toolbar->setFixedWidth(50);

    struct Nav {
        // Address of the window's action member; the loop below stores the new action through it,
        // so one table fills the eleven members.
        QAction** member;
        const char* text;
        const char* shortcut;
        const char* tip;
    };
    // The row number is the page index: row 3 is Stats, so Ctrl+S selects page 3. A new page needs
    // a row here, an icon name, an entry in update_toolbar_icons(), and new values for the bounds
    // 11, 9 and 10 that go with them.
    const Nav navs[] = {
        {&home_page_action, "&Home", "Ctrl+H", "Home"},
        {&pm_page_action, "&Project Management", "Ctrl+W", "Project management"},
        {&translation_page_action, "&Translation Page", "Ctrl+T", "Translation table"},
        {&stats_page_action, "&Stats", "Ctrl+S", "Table statistics"},
        {&termbase_page_action, "&Termbase", "Ctrl+B", "Termbase"},
        {&preview_page_action, "&Preview", "Ctrl+P", "Preview pane"},
        {&aligner_page_action, "&Aligner", "Ctrl+A", "Alignment editor"},
        {&nmt_page_action, "&NMT", "Ctrl+N", "Neural machine translation"},
        {&grammar_checker_page_action, "&Grammar Checker", "Ctrl+K", "Grammar checker"},
        {&pdf_reader_page_action, "&PDF Reader", "Ctrl+F", "PDF reader"},
        {&settings_page_action, "&Settings", "Ctrl+J", "Settings"},
    };
    QList<QAction*> actions;
    for (int i = 0; i < 11; ++i) {
        auto* a = new QAction(QIcon(pageIconPath(i, false)), QString::fromLatin1(navs[i].text), this);
        a->setShortcut(QKeySequence(QString::fromLatin1(navs[i].shortcut)));
        a->setStatusTip(QString::fromLatin1(navs[i].tip));
        a->setToolTip(QString::fromLatin1(navs[i].tip));
        *navs[i].member = a;
        actions << a;
    }

    vertical_toolbar->addWidget(fixedSpacer(0, 11));
    vertical_toolbar->addAction(home_page_action);
    // Rows 1 to 9 follow Home from the top. Row 10, Settings, is left out here and added after the
    // expanding spacer, which holds it at the bottom of the bar.
    for (int i = 1; i <= 9; ++i) {
        vertical_toolbar->addWidget(fixedSpacer(0, 7));
        vertical_toolbar->addAction(actions[i]);
    }
    vertical_toolbar->addWidget(fixedSpacer(0, 7));
    auto* expanding = new QWidget;
    expanding->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    vertical_toolbar->addWidget(expanding);
    vertical_toolbar->addAction(settings_page_action);
    vertical_toolbar->addWidget(fixedSpacer(0, 11));

    buildStatusBar();

    stacked_widget = new QStackedWidget;
    // Connected while the stack is still empty. The first page added becomes the current one and
    // sends currentChanged(0), which marks the Home icon as active without a separate call. The
    // handler touches the eleven navigation actions, so they must exist by then.
    connect(stacked_widget, &QStackedWidget::currentChanged, this, guard([this](int index) { update_toolbar_icons(index); }));
    // The lambda copies i, so each action keeps its own page number. Choosing the page that is
    // already shown sends no currentChanged and leaves the icons alone.
    for (int i = 0; i < 11; ++i)
        connect(actions[i], &QAction::triggered, this, guard([this, i] { stacked_widget->setCurrentIndex(i); }));
}

// Puts four counters, with separators between them, into one container widget. The labels are kept
// as members so that their texts can be replaced later; the zeros are starting values.
void MainWindow::buildStatusBar() {
    status_bar = new QStatusBar;
    setStatusBar(status_bar);
    status_bar->setFixedHeight(30);
    auto* status_bar_container = new QWidget;
    auto* status_bar_layout = new QHBoxLayout;
    status_bar_layout->setContentsMargins(0, 0, 0, 0);
    status_bar_layout->setSpacing(10);
    status_bar_container->setLayout(status_bar_layout);

    // The label has no parent at first; adding it to the container's layout gives it one.
    auto makeLabel = [](const char* text, const char* tip) {
        auto* label = new QLabel(QString::fromLatin1(text));
        label->setStatusTip(QString::fromLatin1(tip));
        label->setToolTip(QString::fromLatin1(tip));
        return label;
    };
    source_content_segments_label = makeLabel("Source Content Segments: 0", "Source content segments");
    target_content_segments_label = makeLabel("TCS: 0", "Target content segments");
    source_words_label = makeLabel("Source Words: 0", "Source words");
    target_words_label = makeLabel("Target Words: 0", "Target words");

    status_bar_layout->addWidget(source_content_segments_label);
    status_bar_layout->addWidget(create_separator());
    status_bar_layout->addWidget(target_content_segments_label);
    status_bar_layout->addWidget(create_separator());
    status_bar_layout->addWidget(source_words_label);
    status_bar_layout->addWidget(create_separator());
    status_bar_layout->addWidget(target_words_label);
    // A permanent widget is not covered by temporary messages, so the counters stay visible while
    // an action's status tip is shown on the left.
    status_bar->addPermanentWidget(status_bar_container, 0);

    const QString label_style = QStringLiteral(
        "QLabel {\n    color: #F5F5F5;\n    font-size: 10px;\n    font-weight: bold;\n    font-family: \"Segoe UI\";\n"
        "    padding: 0px 10px;\n    width: 1px;\n}");
    for (QLabel* l : {source_content_segments_label, target_content_segments_label, source_words_label, target_words_label})
        l->setStyleSheet(label_style);
    status_bar->setStyleSheet(QStringLiteral(
        "QStatusBar {\n    background-color: #4F666A;\n    color: #F5F5F5;\n    font-size: 13px;\n    font-weight: bold;\n"
        "    font-family: \"Segoe UI\";\n    border-width: none;\n    border-style: none;\n    border-color: none;\n}"));
}

// Returns a line without a parent; the layout that receives it takes ownership. The style sheet's
// colour is what the line is drawn in.
QFrame* MainWindow::create_separator() {
    auto* separator = new QFrame;
    separator->setFrameShape(QFrame::VLine);
    separator->setStyleSheet(QStringLiteral("color: #F5F5F5;"));
    separator->setLineWidth(0);
    return separator;
}

// ---------------------------------------------------------------------------------------------
// Window size and the start-up licence notice

void MainWindow::fixSizeFromSettings() { fixWindowSize(settings->window_size.width, settings->window_size.height); }

void MainWindow::applySettings() { fixSizeFromSettings(); }

// The timer fires only from a running event loop, so the notice appears after construction and not
// in the middle of it. With this window as context object, the call is dropped if the window is
// destroyed first.
void MainWindow::emit_show_license_signal() {
    QTimer::singleShot(10, this, guard([this] { Q_EMIT show_license_signal(); }));
}

void MainWindow::check_and_show_license() {
    logger().info(QStringLiteral("MainWindow: Checking and showing license"));
    delayed_check_license();
}

// Shows the notice at most once in the window's lifetime. The flag is set only when the notice is
// really due, so after a "not now" from should_show_license() a later call reads the settings
// again.
void MainWindow::delayed_check_license() {
    if (license_info_shown) return;
    if (!should_show_license()) return;
    license_info_shown = true;
    if (!license_info) {
        logger().info(QStringLiteral("MainWindow: Creating LicenseInfo dialog"));
        // Made without a parent, as a top-level window of its own; deleteChildren() deletes it.
        license_info = new LicenseInfo;
    }
    license_info->show();
    license_info->raise();
    license_info->activateWindow();
}

// In doubt the answer is yes: a missing file, an unreadable one and a record without
// "show_license" all return true. Only a stored value that settings::truthy() rejects suppresses
// the notice.
bool MainWindow::should_show_license() {
    logger().info(QStringLiteral("MainWindow: Checking if license should be shown"));
    // A missing file is tested first, so that it is not logged as a read error like a file that
    // exists but cannot be read.
    if (!QFileInfo::exists(settings_file)) return true;
    auto record = settings::readSettingsFile(settings_file);
    if (!record) {
        logger().error(QStringLiteral("Error reading settings file: ") + record.errorMessage());
        return true;
    }
    auto it = record->find("show_license");
    if (it == record->end()) return true;
    return settings::truthy(*it);
}

// ---------------------------------------------------------------------------------------------
// Page switching and links

void MainWindow::update_toolbar_icons(int index) {
    // QStackedWidget reports -1 when its last page is gone, and that must not reach the icons.
    if (index < 0 || index > 10) return;
    QAction* const actions[] = {home_page_action,    pm_page_action,          translation_page_action,
                                stats_page_action,   termbase_page_action,    preview_page_action,
                                aligner_page_action, nmt_page_action,         grammar_checker_page_action,
                                pdf_reader_page_action, settings_page_action};
    // Sets all eleven icons each time, so the previously active one needs no memory: for index 3
    // only stats gets the underscore variant, and the other ten get the plain one.
    for (int i = 0; i < 11; ++i) actions[i]->setIcon(QIcon(pageIconPath(i, i == index)));
}

// Index 2 is the translation page. The switch goes through the stack, so the navigation icon
// follows by way of currentChanged. ProjectManagement asks for this with its
// translation_page_requested signal.
void MainWindow::show_translation_page() { stacked_widget->setCurrentIndex(2); }

void MainWindow::show_update_details() {
    const QString address = update_action->data().toString();
    if (address.isEmpty()) return;
    logger().info(QStringLiteral("Visit ") + address + QStringLiteral(" to download updates."));
    openLink(address);
}

// ---------------------------------------------------------------------------------------------
// Frameless window behaviour and tray

void MainWindow::mousePressEvent(QMouseEvent* event) {
    // A remembered position means that a drag is under way. Only the left button starts one, and
    // mouseMoveEvent() does nothing without it.
    if (event->button() == Qt::LeftButton) old_pos = event->globalPosition();
}

void MainWindow::mouseMoveEvent(QMouseEvent* event) {
    if (!old_pos) return;
    // Global coordinates are used because local ones shift as the window moves under the pointer.
    // With the window at (100, 100), a pointer going from (500, 300) to (510, 295) gives a delta
    // of (10, -5) and moves the window to (110, 95).
    const QPointF delta = event->globalPosition() - *old_pos;
    move(int(x() + delta.x()), int(y() + delta.y()));
    // The next delta counts from here; with the press position kept instead, the distance already
    // covered would be added again on each event.
    old_pos = event->globalPosition();
}

void MainWindow::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) old_pos.reset();
}

// Uses the available area, which leaves out the task bar. A frame of 1200 by 700 in an available
// area of 1920 by 1040 at the origin ends up with its top left corner at (360, 170). Without a
// primary screen the window stays where it is.
void MainWindow::center() {
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return;
    QRect frame = frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    move(frame.topLeft());
}

// Runs on each show and not just the first, so a window that comes back from the tray is centred
// again wherever it had been dragged.
void MainWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    center();
}

void MainWindow::minimize_window() {
    // Stored before the state changes; show_and_close() uses it to decide how the window comes
    // back.
    was_maximized = isMaximized();
    showMinimized();
}

// The event arrives after the state has changed, so isMinimized() already gives the new state. The
// hide waits for the next turn of the event loop, so that the window is not hidden while its state
// change is still being handled.
void MainWindow::changeEvent(QEvent* event) {
    // Hiding to the tray only makes sense when there is a tray to come back from; without one the
    // window minimises as usual.
    if (event->type() == QEvent::WindowStateChange && isMinimized() && QSystemTrayIcon::isSystemTrayAvailable())
        QTimer::singleShot(0, this, guard([this] { hide(); }));
    QMainWindow::changeEvent(event);
}

void MainWindow::toggle_maximize_restore() {
    if (isMaximized()) {
        showNormal();
        fixSizeFromSettings();  // the fixed size is lifted only while maximised
        maximize_restore_action->setIcon(maximize_icon);
        maximize_restore_action->setStatusTip(QStringLiteral("Maximize window"));
        was_maximized = false;
    } else {
        // A window with a fixed size cannot grow to fill the screen, so the limits go before
        // showMaximized(). QWIDGETSIZE_MAX is Qt's value for no upper limit.
        setMinimumSize(0, 0);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        showMaximized();
        maximize_restore_action->setIcon(restore_icon);
        maximize_restore_action->setStatusTip(QStringLiteral("Restore window"));
        was_maximized = true;
    }
}

// The way back from the tray, for the Show entry as well as a click on the icon. It returns to the
// normal state with the size from the settings.
void MainWindow::restore_window() {
    showNormal();
    fixSizeFromSettings();
    activateWindow();
}

// Quit in the tray menu ends up here. The window is made visible first, so that the questions of
// closeEvent() appear over it; if the user declines there, the window simply stays open.
void MainWindow::show_and_close() {
    showNormal();
    raise();
    show();
    if (was_maximized) {
        setMinimumSize(0, 0);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        showMaximized();
    } else {
        showNormal();
    }
    close();
}

// Meant to run once per window, because it creates the menu and the icon anew and stores them in
// members that deleteChildren() later deletes.
void MainWindow::setup_tray() {
    hide();
    restore_window();

    menu = new QMenu;
    btn_show = new QAction(QStringLiteral("Show"));
    btn_hide = new QAction(QStringLiteral("Hide"));
    btn_about = new QAction(QStringLiteral("About"));
    btn_system_info = new QAction(QStringLiteral("System Info"));
    btn_quit = new QAction(QStringLiteral("Quit"));
    for (QAction* a : {btn_show, btn_hide, btn_about, btn_system_info, btn_quit}) {
        a->setParent(menu);  // the menu owns its entries
        menu->addAction(a);
    }
    connect(btn_show, &QAction::triggered, this, guard([this] { restore_window(); }));
    connect(btn_hide, &QAction::triggered, this, guard([this] { hide(); }));
    connect(btn_about, &QAction::triggered, this, guard([this] { aboutDialog()->show(); }));
    connect(btn_system_info, &QAction::triggered, this, guard([this] { systemInfoDialog()->show(); }));
    // Quit does not end the application directly, so leaving from the tray asks the same questions
    // as the exit button.
    connect(btn_quit, &QAction::triggered, this, guard([this] { show_and_close(); }));
    menu->setStyleSheet(QStringLiteral(
        "QMenu {\n    border-width: 2px;\n    border-style: solid;\n    border-color: #202229;\n}\n"
        "QMenu::item {\n    background-color: #202229;\n    color: #F5F5F5;\n    font-size: 13px;\n"
        "    font-family: \"Segoe UI\";\n    padding: 15px;\n}\n"
        "QMenu::item:selected {\n    background-color: #8BE9FD;\n    color: #202229;\n    font-size: 13px;\n"
        "    font-family: \"Segoe UI\";\n}"));

    tray_icon = new QSystemTrayIcon;
    tray_icon->setIcon(prompts::windowIcon());
    tray_icon->setVisible(true);
    tray_icon->setContextMenu(menu);
    connect(tray_icon, &QSystemTrayIcon::activated, this,
            guard([this](QSystemTrayIcon::ActivationReason reason) { on_system_tray_activated(reason); }));
}

// Returns only when the event loop ends. It needs an application object, although the constructor
// also accepts null.
int MainWindow::system_tray() {
    setup_tray();
    return app->exec();
}

void MainWindow::on_system_tray_activated(QSystemTrayIcon::ActivationReason reason) {
    // Trigger is a plain click on the icon. Other reasons, such as the request for the context
    // menu, are left to the menu set on the icon.
    if (reason != QSystemTrayIcon::Trigger) return;
    if (isVisible()) hide();
    else restore_window();
}

// Sees the events of the bars that installed this window as their filter. Presses, double clicks
// and context menu requests close an open search dialog, and the event then continues to the bar.
bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    // Returning true consumes the request, so it does not bring up the pop-up in which QMainWindow
    // offers to hide tool bars.
    if (watched == findChild<QToolBar*>() && event->type() == QEvent::ContextMenu) return true;
    const auto type = event->type();
    // The table operations are null while the window is being taken down, and the search dialog
    // may not be there, so both are tested first.
    if ((type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick || type == QEvent::ContextMenu) &&
        translation_table && translation_table->search_dialog)
        translation_table->search_dialog->close();
    return QMainWindow::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------------------------
// Connectivity

void MainWindow::check_internet_connection() {
    // Asynchronous: the result arrives through the probe's finished signal; a tick that finds an
    // attempt still under way is skipped rather than piling up connections.
    connectivity_probe->start();
}

// ---------------------------------------------------------------------------------------------
// Orderly end of a run

void MainWindow::deleteDatabaseFile(const QString& path) {
    // Standard exceptions end in the log and not with the caller, so in closeEvent() a first
    // database that cannot be removed does not keep the second from being tried.
    try {
        QFileInfo info(path);
        if (info.isFile()) {
            QFile file(path);
            // remove() reports failure by returning false; throwing here brings that case to the
            // same log message as other errors.
            if (!file.remove()) throw std::runtime_error(file.errorString().toStdString());
            logger().info(path + QStringLiteral(" deleted successfully."));
        } else {
            logger().error(path + QStringLiteral(" not found."));
        }
    } catch (const std::exception& e) {
        logger().error(QStringLiteral("Error deleting ") + path + QStringLiteral(": ") + QString::fromUtf8(e.what()));
    }
}

void MainWindow::delete_tm_db() {
    // The status bar statistics are stopped before the working database is removed. They may be
    // null when the window was not fully built.
    if (status_bar_stats) status_bar_stats->stop();
    deleteDatabaseFile(WORKING_DB);
}

void MainWindow::delete_tb_db() { deleteDatabaseFile(TERMBASE_DB); }

// True means that closing may go on. Without a project page there is nothing to settle.
bool MainWindow::settleProjectBeforeExit() { return !pm || pm->settle_before_exit(); }

// Two questions come first, and declining either leaves by return, before anything is closed or
// deleted. After Yes the steps cannot be undone: stop the autosave timer, close the connection,
// delete the databases, start again if requested, and end the process.
void MainWindow::closeEvent(QCloseEvent* event) {
    logger().info(QStringLiteral("Closing event triggered"));
    bool confirmed = false;
    int exitCode = 0;
    // From the first question to the end of the run no tick may store the project's edits: the
    // user may discard them in one box and still be asked in the next. Declining goes on as before.
    const auto pause = workspace->pauseAutosave();
    try {
        if (!settleProjectBeforeExit()) {
            // A close event arrives already accepted, so only an explicit ignore() keeps the
            // window open.
            event->ignore();
            return;
        }
        const auto answer = prompts::show({this, QMessageBox::Warning, QStringLiteral("Confirm Exit"),
                                           QStringLiteral("Are you sure you want to exit the application?"),
                                           QMessageBox::Yes | QMessageBox::No, QMessageBox::No});
        // Any answer other than Yes counts as No.
        if (answer != QMessageBox::Yes) {
            event->ignore();
            return;
        }
        // The run ends here (a failed restart included): nothing more goes into the project.
        if (pm && pm->autosave_active()) pm->autosave_timer->stop();
        // The connection is closed ahead of the removals below, because Windows can refuse to
        // delete a file that is still open.
        if (conn.isOpen()) {
            conn.close();
            logger().info(QStringLiteral("Database connection closed."));
        }
        delete_tm_db();
        delete_tb_db();
        // Before quit(): after it a box's event loop returns at once, and a restart that failed
        // would end the run unseen.
        if (restart_requested && !startAgain()) exitCode = 1;
        // The default end_process skips destructors, the tray icon's included. Without this line
        // Windows can leave a dead icon in the tray.
        if (tray_icon) tray_icon->setVisible(false);
        // Only asks the event loop to end, and the code below still runs. It takes effect when
        // end_process is a function that returns.
        QApplication::quit();
        logger().info(QStringLiteral("Application exit confirmed and processed"));
        // Set as the last step, so an exception anywhere above leaves it false and the process
        // goes on.
        confirmed = true;
    } catch (const std::exception& e) {
        // An error on the way out must not close the window unconfirmed: keep it open and say why.
        const QString why = QString::fromUtf8(e.what());
        logger().error(QStringLiteral("Exception occurred: ") + why);
        event->ignore();
        prompts::critical(this, QStringLiteral("Exception occurred: ") + why);
    }
    shutdownLogging();
    // Comes after the logging shutdown, because std::_Exit flushes no buffers. The code is 0 for a
    // normal exit and 1 when a requested restart could not be started.
    if (confirmed) end_process(exitCode);
}

// ---------------------------------------------------------------------------------------------
// Themes and interface language

void MainWindow::applyStylesheet(const QString& theme) { setStyleSheet(styles::mainWindowSheet(theme)); }

// Any value other than "light" switches to "light", so an unknown theme name also ends in a
// defined one. The choice is kept in current_theme only; nothing is written to the settings here.
void MainWindow::switch_theme() {
    QString display;
    if (current_theme == QStringLiteral("light")) {
        current_theme = QStringLiteral("dark");
        display = QStringLiteral("Dark");
    } else {
        current_theme = QStringLiteral("light");
        display = QStringLiteral("Light");
    }
    // Replaces the window's whole style sheet, so no rule of the previous theme is left behind.
    applyStylesheet(current_theme);
    prompts::info(this, QStringLiteral("The translation table theme has been switched to ") + display);
}

// The translator is installed only after a successful load. pm must exist by then, which holds
// once initUI() has run.
void MainWindow::change_ui_language(const QString& qm_file) {
    logger().info(QStringLiteral("Attempting to load translation file: ") + qm_file);
    if (translator->load(qm_file)) {
        QCoreApplication::installTranslator(translator);
        // Texts that widgets already show do not change when a translator is installed, so the
        // window and the project page are told to set theirs again.
        retranslate_ui();
        pm->retranslate_ui();
        logger().info(QStringLiteral("Language changed to: ") + qm_file);
    } else {
        logger().error(QStringLiteral("Failed to load translation file: ") + qm_file);
    }
}

void MainWindow::retranslate_ui() {
    // Passes the request on to the translation page, if there is one; the window's own titles and
    // tips are not touched here.
    if (translation_page) translation_page->retranslate_ui();
}

}  // namespace tess
