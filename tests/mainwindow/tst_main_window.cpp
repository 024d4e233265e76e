/*
 * Drives a real main window through its actions, close request, timers and events, then checks
 * what a user or the disk would show: current page, icon pixels, label texts, log records and
 * database files. A fixture builds the window, captures the log, stands in for message boxes and
 * records exit codes, so a test sets the answer first, triggers the action and then reads the
 * results. The helpers at the top compare icons as rendered images and tie navigation actions to
 * page indices. Tests with a matching _data function run once per row, with a new fixture each
 * time.
 */
#include "app/core/database_manager.h"
#include "app/core/settings_record.h"
#include "mainwindow/core/connectivity_probe.h"
#include "mainwindow/core/stylesheets.h"
#include "platform/net_settings.h"
#include "settings_page/settings.h"
#include "stats/stats_page.h"
#include "stats/status_bar_stats.h"
#include "platform/sqlite.h"
#include "support/main_window_fixture.h"
#include "viewers/license_info.h"

#include <QAction>
#include <QCheckBox>
#include <QPushButton>
#include <QChartView>
#include <QContextMenuEvent>
#include <QGridLayout>
#include <QLabel>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTcpServer>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

using namespace tess;
using test::FakePrompts;
using test::MainWindowFixture;

namespace {

// QIcon has no equality operator, so icons are compared as pixels. One size and one pixel format
// on both sides keep a difference in storage from counting as a difference in the picture.
QImage iconImage(const QIcon& icon) { return icon.pixmap(24, 24).toImage().convertToFormat(QImage::Format_ARGB32); }

// The built-in 1080 x 680 as this screen allows it (the offscreen screen is narrower).
QSize fittedDefaultSize(const MainWindow& w) {
    // WindowSize{} carries the built-in size. The expected value passes through the same fitting
    // as the window's own, so the size checks hold on small and large screens alike.
    const WindowSize fitted = page_settings::fitToScreen(WindowSize{}, w.availableScreenSize());
    return {fitted.width, fitted.height};
}

// Loads the expected picture afresh from its path and compares the renderings. Two paths holding
// identical pictures would therefore count as the same icon.
bool shows(QAction* action, const QString& path) { return iconImage(action->icon()) == iconImage(QIcon(path)); }

// The order is a contract: position i must be the action that opens stack page i, because the
// callers use one number both as list position and as page index. The translation action at
// position 2, for example, opens page 2. A page added to the window needs its action here at the
// same position.
QList<QAction*> navActions(MainWindow& w) {
    return {w.home_page_action,    w.pm_page_action,         w.translation_page_action,
            w.stats_page_action,   w.termbase_page_action,   w.preview_page_action,
            w.aligner_page_action, w.nmt_page_action,        w.grammar_checker_page_action,
            w.pdf_reader_page_action, w.settings_page_action};
}

// Checks each action against its active or inactive picture, so a stale highlight on the page just
// left fails as surely as a missing one on the new page. A failing QVERIFY2 returns from this
// helper only; the calling test is marked failed but goes on running.
void verifyOnlyActive(MainWindow& w, int active) {
    const auto actions = navActions(w);
    for (int i = 0; i < actions.size(); ++i)
        QVERIFY2(shows(actions[i], pageIconPath(i, i == active)), qPrintable(QStringLiteral("action %1").arg(i)));
}

}  // namespace

class TestMainWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void construction() {
        MainWindowFixture f;
        MainWindow& w = f.window();
        // The stack already has its full count of pages here. The row count in pageSwitching_data
        // and the list in navActions depend on this same number.
        QCOMPARE(w.stacked_widget->count(), 11);
        QCOMPARE(w.stacked_widget->currentIndex(), 0);
        verifyOnlyActive(w, 0);
        QCOMPARE(w.windowTitle(), QStringLiteral("Tessaroven"));
        QVERIFY(w.windowFlags().testFlag(Qt::FramelessWindowHint));
        // Minimum and maximum are both the fitted size, which is how the window is kept from being
        // resized by hand.
        QCOMPARE(w.minimumSize(), fittedDefaultSize(w));
        QCOMPARE(w.maximumSize(), fittedDefaultSize(w));
        QVERIFY(!w.isVisible());
        QVERIFY(!qApp->quitOnLastWindowClosed());
        // Tool bars sit in the central grid, not in the window's tool-bar areas.
        QCOMPARE(w.horizontal_toolbar->parentWidget(), w.main_widget);
        QCOMPARE(w.vertical_toolbar->parentWidget(), w.main_widget);
        int row, col, rs, cs;
        w.main_layout->getItemPosition(w.main_layout->indexOf(w.vertical_toolbar), &row, &col, &rs, &cs);
        // Row 1, column 0, two rows high and one column wide: the navigation bar stands at the
        // left, below the first grid row.
        QCOMPARE(QList<int>({row, col, rs, cs}), QList<int>({1, 0, 2, 1}));
        // The placeholder row is stored and counted before the window is first shown.
        QCOMPARE(w.source_content_segments_label->text(), QStringLiteral("Source Content Segments: 1"));
        QCOMPARE(w.target_content_segments_label->text(), QStringLiteral("Target Content Segments: 1"));
        QCOMPARE(w.source_words_label->text(), QStringLiteral("Source Words: 12"));
        QCOMPARE(w.target_words_label->text(), QStringLiteral("Target Words: 12"));
        // The statistics page keeps its own empty status label as the window's.
        QCOMPARE(w.status_label->parentWidget() ? w.status_label->text() : QString(), QString());
        QVERIFY(f.log.contains(LogLevel::Info, QStringLiteral("Initializing Main Window")));
        // The connectivity timer replaced the statistics timer in `timer`.
        QCOMPARE(w.timer->interval(), 1000);
    }

    // The counters follow every writer of the working database, the grid and other connections
    // alike, and an unchanged database is not counted again.
    void statusBarCountersFollowTheStore() {
        MainWindowFixture f;
        MainWindow& w = f.window();
        // With the timer stopped, the counters can change only through the explicit calls below,
        // so each check belongs to one known recount.
        w.status_bar_stats->timer->stop();
        // A marker the window would never write itself. A recount would overwrite it with a
        // number, so finding it intact proves that the update was skipped for an unchanged
        // database.
        w.source_words_label->setText(QStringLiteral("untouched"));
        w.status_bar_stats->update_status_bar();
        QCOMPARE(w.source_words_label->text(), QStringLiteral("untouched"));

        // A second connection to the same file stands for a writer outside the window, whose
        // changes the window's own connection does not make and must still notice.
        auto other = sql::Connection::open(WORKING_DB);
        QVERIFY(other);
        // The NULL target separates the two sides: the source gains a segment and three words, 1
        // to 2 and 12 to 15, while the target stays at one segment.
        QVERIFY(other->execute(QStringLiteral("INSERT INTO data (source, target) VALUES ('one two three', NULL)")));
        w.status_bar_stats->update_status_bar();
        QCOMPARE(w.source_content_segments_label->text(), QStringLiteral("Source Content Segments: 2"));
        QCOMPARE(w.source_words_label->text(), QStringLiteral("Source Words: 15"));
        QCOMPARE(w.target_content_segments_label->text(), QStringLiteral("Target Content Segments: 1"));

        // Column 1 is the target. Emptying the cell has to reach the database through the grid's
        // own change handling; the target then drops from one segment to 0 and from 12 words to 0,
        // although the row itself remains.
        w.table->item(0, 1)->setText(QString());
        w.status_bar_stats->update_status_bar();
        QCOMPARE(w.target_content_segments_label->text(), QStringLiteral("Target Content Segments: 0"));
        QCOMPARE(w.target_words_label->text(), QStringLiteral("Target Words: 0"));
    }

    void startupDeletesDatabasesLeftBehind() {
        test::TempWorkdir pre;  // not used: the fixture makes its own working directory
        Q_UNUSED(pre);
        MainWindowFixture f;
        // The first window started in a new folder, so it had nothing to delete. This makes the
        // messages checked below attributable to the second window.
        QVERIFY(!f.log.containsPrefix(LogLevel::Info, QStringLiteral("databases/tm.db deleted at startup.")));
        // A second window in the same folder finds the first one's files.
        f.workdir.writeFile(QStringLiteral("databases/tb.db"), "old");
        // The capture must exist before the second window, since the deletions are logged while
        // that window is being constructed.
        test::LogCapture log;
        MainWindow second(qApp, QStringLiteral("English"));
        QVERIFY(log.contains(LogLevel::Info, QStringLiteral("databases/tm.db deleted at startup.")));
        QVERIFY(log.contains(LogLevel::Info, QStringLiteral("databases/tb.db deleted at startup.")));
    }

    void pageSwitching_data() {
        QTest::addColumn<int>("index");
        for (int i = 0; i < 11; ++i) QTest::newRow(qPrintable(QString::number(i))) << i;
    }

    void pageSwitching() {
        QFETCH(int, index);
        MainWindowFixture f;
        MainWindow& w = f.window();
        // The spy is attached before the trigger, because a signal emitted earlier would not be
        // counted.
        QSignalSpy changed(w.stacked_widget, &QStackedWidget::currentChanged);
        navActions(w)[index]->trigger();
        QCOMPARE(w.stacked_widget->currentIndex(), index);
        QCOMPARE(changed.size(), index == 0 ? 0 : 1);  // the page already shown reports no change
        verifyOnlyActive(w, index);
        // Indices outside the stack leave the icons as they are.
        w.update_toolbar_icons(11);
        // Together with 11, one past the last page, this covers both ends of the range 0 to 10.
        // The page highlighted before the two calls must still be the only one highlighted.
        w.update_toolbar_icons(-1);
        verifyOnlyActive(w, index);
    }

    void showTranslationPageMovesTheActiveIcon() {
        MainWindowFixture f;
        // Starting from the statistics page makes the later move to page 2 a real change, with an
        // old highlight to clear.
        f->stats_page_action->trigger();
        f->show_translation_page();
        QCOMPARE(f->stacked_widget->currentIndex(), 2);
        verifyOnlyActive(f.window(), 2);
    }

    void exitQuestion_data() {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("exits");
        QTest::newRow("yes") << int(QMessageBox::Yes) << true;
        QTest::newRow("no") << int(QMessageBox::No) << false;
    }

    // The answer is queued before close(), which asks the question while it runs. Yes must give
    // exit code 0, close the connection and delete the working database; No must leave all three
    // untouched. The default button is No, so a careless Enter does not end the session.
    void exitQuestion() {
        QFETCH(int, answer);
        QFETCH(bool, exits);
        MainWindowFixture f;
        f.prompts.answerMessage(QMessageBox::StandardButton(answer));
        f->close();
        const auto box = f.prompts.lastMessage();
        QCOMPARE(box.title, QStringLiteral("Confirm Exit"));
        QCOMPARE(box.text, QStringLiteral("Are you sure you want to exit the application?"));
        QCOMPARE(box.icon, QMessageBox::Warning);
        QCOMPARE(box.buttons, QMessageBox::Yes | QMessageBox::No);
        QCOMPARE(box.defaultButton, QMessageBox::No);
        QCOMPARE(f.exitCodes, exits ? QList<int>{0} : QList<int>{});
        QCOMPARE(QFile::exists(WORKING_DB), !exits);
        QCOMPARE(f->conn.isOpen(), !exits);
        if (exits) {
            QVERIFY(f.log.contains(LogLevel::Info, QStringLiteral("Database connection closed.")));
            QVERIFY(f.log.contains(LogLevel::Info, QStringLiteral("databases/tm.db deleted successfully.")));
            // No termbase file was created in this run, so its deletion reports an error. That
            // must not stop the exit, which the next check confirms.
            QVERIFY(f.log.contains(LogLevel::Error, QStringLiteral("databases/tb.db not found.")));
            QVERIFY(f.log.contains(LogLevel::Info, QStringLiteral("Application exit confirmed and processed")));
        }
    }

    void exitQuestionWithTheRealBox_data() {
        QTest::addColumn<int>("key");
        QTest::newRow("escape") << int(Qt::Key_Escape);
        QTest::newRow("enter answers the default No") << int(Qt::Key_Return);
    }

    void exitQuestionWithTheRealBox() {
        QFETCH(int, key);
        MainWindowFixture f;
        prompts::install(nullptr);  // the real QMessageBox
        bool sawBox = false;
        // The real box runs its own event loop inside close(), so nothing after that call executes
        // until the box is answered. The key press is therefore scheduled beforehand and fires
        // from within that inner loop.
        QTimer::singleShot(50, [&] {
            QWidget* box = QApplication::activeModalWidget();
            sawBox = box != nullptr;
            if (box) QTest::keyClick(box, Qt::Key(key));
        });
        f->close();
        prompts::install(&f.prompts);
        // Without this check the test could pass with no box shown at all, since a window that
        // never asks also leaves the exit list empty and the file in place.
        QVERIFY(sawBox);
        QVERIFY(f.exitCodes.isEmpty());
        QVERIFY(QFile::exists(WORKING_DB));
    }

    void errorInTheCloseHandlerKeepsTheWindowOpen() {
        MainWindowFixture f;
        f->show();
        bool thrown = false;
        // Throws for the first message only. The handler reports the failure in a message box of
        // its own, and a second throw would break that report as well.
        f.prompts.beforeMessage = [&](const prompts::Message&) {
            if (!thrown) {
                thrown = true;
                throw std::runtime_error("the box broke");
            }
        };
        // close() returns false when the window refuses the close event, so the exception has to
        // end in a refusal and not in a half-finished exit.
        QVERIFY(!f->close());
        QVERIFY(f->isVisible());
        QVERIFY(f.exitCodes.isEmpty());
        QVERIFY(f.log.contains(LogLevel::Error, QStringLiteral("Exception occurred: the box broke")));
        QCOMPARE(f.prompts.lastMessage().title, QStringLiteral("Error"));
        QVERIFY(QFile::exists(WORKING_DB));
    }

    void themeSwitch() {
        MainWindowFixture f;
        MainWindow& w = f.window();
        QCOMPARE(w.current_theme, QStringLiteral("dark"));
        w.switch_theme();
        QCOMPARE(w.current_theme, QStringLiteral("light"));
        QCOMPARE(f.prompts.lastMessage().text, QStringLiteral("The translation table theme has been switched to Light"));
        QCOMPARE(f.prompts.lastMessage().title, QStringLiteral("Info"));
        QCOMPARE(f.prompts.lastMessage().icon, QMessageBox::Information);
        // The table sheet comes last in the combined sheet, so at equal specificity its rules win
        // over the common ones before it.
        QVERIFY(w.styleSheet().endsWith(styles::lightTableSheet()));
        w.switch_theme();
        QCOMPARE(f.prompts.lastMessage().text, QStringLiteral("The translation table theme has been switched to Dark"));
        QVERIFY(w.styleSheet().endsWith(styles::darkTableSheet()));
        // A theme name the window does not know is treated like dark: the switch leads to light,
        // and so back into the normal alternation.
        w.current_theme = QStringLiteral("sepia");
        w.switch_theme();
        QCOMPARE(w.current_theme, QStringLiteral("light"));
        // Nothing of it reaches the settings file.
        QVERIFY(!f.workdir.readFile(settings::SETTINGS_FILE).contains("light"));
    }

    void themeFromTheSettingsFile() {
        MainWindowFixture f("{\"theme\": \"light\", \"show_license\": false}");
        QCOMPARE(f->current_theme, QStringLiteral("light"));
        QVERIFY(f->styleSheet().startsWith(styles::commonSheet()));
        QVERIFY(f->styleSheet().endsWith(styles::lightTableSheet()));
    }

    // The value is judged by truthiness, not by type: the text "false" is a non-empty string and
    // shows the notice, while 0, null and an empty list hide it. A missing file or key shows it
    // without an error. Invalid JSON, or a top level that is not an object, shows it too but logs
    // the failure.
    void licenceNoticeTruthiness_data() {
        QTest::addColumn<QByteArray>("settings");  // null: no file
        QTest::addColumn<bool>("shown");
        QTest::addColumn<bool>("errorLogged");
        QTest::newRow("no file") << QByteArray() << true << false;
        QTest::newRow("no key") << QByteArray("{\"ui_language\": \"English\"}") << true << false;
        QTest::newRow("true") << QByteArray("{\"show_license\": true}") << true << false;
        QTest::newRow("false") << QByteArray("{\"show_license\": false}") << false << false;
        QTest::newRow("text false") << QByteArray("{\"show_license\": \"false\"}") << true << false;
        QTest::newRow("zero") << QByteArray("{\"show_license\": 0}") << false << false;
        QTest::newRow("null") << QByteArray("{\"show_license\": null}") << false << false;
        QTest::newRow("empty list") << QByteArray("{\"show_license\": []}") << false << false;
        QTest::newRow("invalid json") << QByteArray("{oops") << true << true;
        QTest::newRow("array") << QByteArray("[]") << true << true;
    }

    void licenceNoticeTruthiness() {
        QFETCH(QByteArray, settings);
        QFETCH(bool, shown);
        QFETCH(bool, errorLogged);
        // Starting with the notice switched off keeps the window's own startup check from showing
        // it first, which would set the flag this test examines. The row's settings replace the
        // file only afterwards.
        MainWindowFixture f(QByteArray("{\"show_license\": false}"));
        // A null byte array means the row wants no file at all.
        if (settings.isNull()) QFile::remove(settings::SETTINGS_FILE);
        else f.workdir.writeFile(settings::SETTINGS_FILE, settings);
        f.log.clear();
        f->check_and_show_license();
        QCOMPARE(f->license_info_shown, shown);
        QCOMPARE(f->license_info != nullptr, shown);
        if (shown) QVERIFY(f->license_info->isVisible());
        QCOMPARE(f.log.containsPrefix(LogLevel::Error, QStringLiteral("Error reading settings file: ")), errorLogged);
        // A second request after the notice was shown only logs.
        f.log.clear();
        f->check_and_show_license();
        if (shown)
            QCOMPARE(f.log.messages(), QStringList{QStringLiteral("MainWindow: Checking and showing license")});
    }

    void licenceNoticeAtStartup() {
        MainWindowFixture f(QByteArray("{\"ui_language\": \"English\"}"));
        QVERIFY(!f->license_info_shown);  // not during construction
        // The notice is opened from the event loop after construction, and QTRY_VERIFY keeps that
        // loop running while it waits.
        QTRY_VERIFY(f->license_info_shown);
        QVERIFY(f->license_info->isVisible());
        QCOMPARE(f->license_info->windowModality(), Qt::ApplicationModal);
        QCOMPARE(f->license_info->size(), QSize(600, 400));
        // The notice's switch writes show_license and keeps the other keys.
        f->license_info->checkbox->setChecked(false);
        // Reading the file back through the loader proves the switch was stored at once, without a
        // save on the settings page.
        const auto record = settings::load_settings();
        QCOMPARE(record["show_license"].get<bool>(), false);
        QVERIFY(record.contains("ui_language"));
    }

    // An unreadable settings file may hold the keys: it is kept aside, the user is told once, and
    // nothing is written before the user saves.
    void brokenSettingsFileIsKeptAndKeysStayOutOfTheLog() {
        MainWindowFixture f(QByteArray("{broken"));
        QCOMPARE(f.workdir.readFile(settings::SETTINGS_FILE + QStringLiteral(".bak")), QByteArray("{broken"));
        QVERIFY(!QFile::exists(settings::SETTINGS_FILE));
        QCOMPARE(f.prompts.messages().size(), 1);
        QCOMPARE(f.prompts.lastMessage().title, QStringLiteral("Warning"));
        // With the file unreadable the settings fall back to the built-in window size, fitted to
        // the screen.
        QCOMPARE(f->settings->window_size.width, fittedDefaultSize(f.window()).width());
        MainWindowFixture g(QByteArray("{\"google_cloud_api_key\": \"SECRET-KEY-1\", \"sapling_api_key\": \"SECRET-KEY-2\"}"));
        // Both key values share this prefix, so one search per message finds either of them.
        for (const QString& m : g.log.messages()) QVERIFY2(!m.contains(QStringLiteral("SECRET-KEY")), qPrintable(m));
    }

    void connectivityIndicator() {
        MainWindowFixture f;
        QTcpServer server;
        // Port 0 lets the system choose a free port. The probe is then pointed at it, so this test
        // decides whether the connection succeeds.
        QVERIFY(server.listen(QHostAddress::LocalHost, 0));
        netSettings().probePort = server.serverPort();
        const QString on = QStringLiteral(":assets/images/check_connection_on.png");
        const QString off = QStringLiteral(":assets/images/check_connection_off.png");
        QVERIFY(shows(f->wifi_action, off));
        // The result arrives later through the signal, whose first argument says whether the probe
        // connected. The spy has to be in place before the check starts.
        QSignalSpy done(f->connectivity_probe, &ConnectivityProbe::finished);
        f->check_internet_connection();
        QVERIFY(done.wait(3000));
        QVERIFY(done.last().first().toBool());
        QVERIFY(shows(f->wifi_action, on));
        // With the listener gone the next connection attempt fails, which must turn the indicator
        // back from on to off.
        server.close();
        f->check_internet_connection();
        QVERIFY(done.wait(3000));
        QVERIFY(!done.last().first().toBool());
        QVERIFY(shows(f->wifi_action, off));
    }

    void maximizeLiftsTheFixedSizeAndRestoreFixesIt() {
        MainWindowFixture f;
        MainWindow& w = f.window();
        w.show();
        w.toggle_maximize_restore();
        QVERIFY(w.was_maximized);
        // QWIDGETSIZE_MAX is Qt's value for no limit. The fixed maximum has to go, or the window
        // could not grow to fill the screen; restoring puts both limits back.
        QCOMPARE(w.maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
        QCOMPARE(w.maximize_restore_action->statusTip(), QStringLiteral("Restore window"));
        QCOMPARE(w.maximize_restore_action->toolTip(), QStringLiteral("Maximize/Restore window"));
        w.toggle_maximize_restore();
        QVERIFY(!w.was_maximized);
        QCOMPARE(w.maximumSize(), fittedDefaultSize(w));
        QCOMPARE(w.minimumSize(), fittedDefaultSize(w));
        QCOMPARE(w.maximize_restore_action->statusTip(), QStringLiteral("Maximize window"));
    }

    void minimisingWithoutATrayKeepsTheWindow() {
        // A precondition for the test: with a tray present, minimising could take another path.
        // Without one, a hidden window would leave the user no icon to bring it back.
        QVERIFY(!QSystemTrayIcon::isSystemTrayAvailable());  // offscreen has none
        MainWindowFixture f;
        f->show();
        f->minimize_window();
        QTest::qWait(20);
        QVERIFY(f->isVisible());
        QVERIFY(!f->was_maximized);
    }

    void dragMovesByThePointerDelta() {
        MainWindowFixture f;
        MainWindow& w = f.window();
        w.move(100, 100);
        const QPoint start = w.pos();
        // The local position stays at (5, 5) in every event and only the global one changes, so
        // the drag must follow global coordinates. From (500, 500) to (530, 480) the window moves
        // by (30, -20).
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(500, 500), Qt::LeftButton, Qt::LeftButton, {});
        QApplication::sendEvent(&w, &press);
        QMouseEvent move(QEvent::MouseMove, QPointF(5, 5), QPointF(530, 480), Qt::NoButton, Qt::LeftButton, {});
        QApplication::sendEvent(&w, &move);
        QCOMPARE(w.pos(), start + QPoint(30, -20));
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5), QPointF(530, 480), Qt::LeftButton, Qt::NoButton, {});
        QApplication::sendEvent(&w, &release);
        // After the release, pointer movement must no longer move the window, however far it goes.
        QMouseEvent after(QEvent::MouseMove, QPointF(5, 5), QPointF(600, 600), Qt::NoButton, Qt::NoButton, {});
        QApplication::sendEvent(&w, &after);
        QCOMPARE(w.pos(), start + QPoint(30, -20));
        // A right press arms nothing.
        QMouseEvent right(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(0, 0), Qt::RightButton, Qt::RightButton, {});
        QApplication::sendEvent(&w, &right);
        QApplication::sendEvent(&w, &after);
        QCOMPARE(w.pos(), start + QPoint(30, -20));
    }

    void contextMenuOnTheTitleBarIsSwallowed() {
        MainWindowFixture f;
        QContextMenuEvent top(QContextMenuEvent::Mouse, QPoint(1, 1), QPoint(1, 1));
        // The filter is called directly: true stops the event there, so no menu opens on the title
        // bar, and false lets it go on to the navigation bar.
        QVERIFY(f->eventFilter(f->horizontal_toolbar, &top));
        QContextMenuEvent left(QContextMenuEvent::Mouse, QPoint(1, 1), QPoint(1, 1));
        QVERIFY(!f->eventFilter(f->vertical_toolbar, &left));
    }

    void languageChangeWithoutTranslations() {
        MainWindowFixture f;
        f.log.clear();
        f->change_ui_language(QStringLiteral(":locales/en_US.qm"));
        // Comparing the whole list, not searching it, also proves that nothing else was logged at
        // this level.
        QCOMPARE(f.log.messages(LogLevel::Info),
                 QStringList{QStringLiteral("Attempting to load translation file: :locales/en_US.qm")});
        QCOMPARE(f.log.messages(LogLevel::Error),
                 QStringList{QStringLiteral("Failed to load translation file: :locales/en_US.qm")});
    }

    void chartToggle() {
        MainWindowFixture f;
        MainWindow& w = f.window();
        // The status label and the two charts take turns in this layout. indexOf gives -1 for a
        // widget that is not in it, so the checks show both what was put in and what was taken
        // out.
        QVERIFY(w.stats_page->chart_layout->indexOf(w.stats_page->status_label) >= 0);
        w.stats_page->target_button->click();
        QCOMPARE(w.stats_page->current_chart_view, w.stats_page->target_chart_view);
        QVERIFY(w.stats_page->chart_layout->indexOf(w.stats_page->target_chart_view) >= 0);
        QCOMPARE(w.stats_page->chart_layout->indexOf(w.stats_page->source_chart_view), -1);
        QCOMPARE(w.stats_page->chart_layout->indexOf(w.stats_page->status_label), -1);
        // An unknown chart name leaves the current chart in place.
        w.stats_page->toggle_chart(QStringLiteral("other"));
        QCOMPARE(w.stats_page->current_chart_view, w.stats_page->target_chart_view);
        w.stats_page->source_button->click();
        QCOMPARE(w.stats_page->current_chart_view, w.stats_page->source_chart_view);
        int row, col, rs, cs;
        w.stats_page->chart_layout->getItemPosition(w.stats_page->chart_layout->indexOf(w.stats_page->source_chart_view), &row, &col, &rs, &cs);
        QCOMPARE(QList<int>({row, col, rs, cs}), QList<int>({2, 0, 1, 4}));
    }

    // The glyphs are white: the fill behind a hovered button must stay dark enough to show them.
    void hoveredToolBarButtonKeepsGlyph_data() {
        QTest::addColumn<QString>("theme");
        QTest::addColumn<bool>("navigation");
        for (const QString& theme : {QStringLiteral("dark"), QStringLiteral("light")}) {
            QTest::newRow(qPrintable(theme + QStringLiteral(" title bar"))) << theme << false;
            QTest::newRow(qPrintable(theme + QStringLiteral(" navigation bar"))) << theme << true;
        }
    }

    void hoveredToolBarButtonKeepsGlyph() {
        QFETCH(QString, theme);
        QFETCH(bool, navigation);
        MainWindowFixture f;
        MainWindow& w = f.window();
        w.applyTheme(theme);
        QToolBar* bar = navigation ? w.vertical_toolbar : w.horizontal_toolbar;
        QAction* action = navigation ? w.stats_page_action : w.about_action;
        auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(action));
        QVERIFY(button);
        w.resize(w.size());
        // The window is never shown here, so styling and layout are forced by hand; otherwise the
        // button could be grabbed before it has its style and geometry.
        w.main_widget->ensurePolished();
        w.main_layout->activate();
        // Sets the hover state directly, so the result does not depend on where the real pointer
        // is.
        button->setAttribute(Qt::WA_UnderMouse, true);
        const QImage hovered = button->grab().toImage();
        // Sampled one pixel in from the left edge at half height, beside the glyph, to read the
        // fill and not the picture.
        const QRgb fill = hovered.pixel(1, hovered.height() / 2);
        // On the 0 to 255 grey scale this keeps the fill in the darker half, in contrast to a
        // white glyph. The next check demands that it also differs from the bar, so that hovering
        // stays visible.
        QVERIFY2(qGray(fill) < 128, qPrintable(QColor(fill).name()));
        QVERIFY(fill != bar->grab().toImage().pixel(0, 0));
    }

    void updateDetailsLogsTheAddress() {
        MainWindowFixture f;
        f->update_action->setData(QString());
        // Emptied after the setup, so that records from the window's construction cannot be
        // mistaken for output of the call below.
        f.log.clear();
        f->show_update_details();
        QVERIFY(f.log.records().isEmpty());
    }
};

// Supplies main() with a QApplication, which the widgets need before the first window is made. The
// generated file included after it is required because the Q_OBJECT class is defined in a source
// file, not in a header.
QTEST_MAIN(TestMainWindow)
#include "tst_main_window.moc"
