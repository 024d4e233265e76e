// Everything the window builds has an owner: once the window is gone, no widget it made and no
// object it keeps is left behind (a leak under AddressSanitizer, and pages that outlive their
// workspace).
#include "grammar/grammar_checker.h"
#include "lookup/import_termbase.h"
#include "mainwindow/core/connectivity_probe.h"
#include "mt/nmt.h"
#include "projects/project_management.h"
#include "stats/stats.h"
#include "stats/stats_page.h"
#include "stats/status_bar_stats.h"
#include "support/main_window_fixture.h"
#include "table/translation_page.h"
#include "table/translation_table.h"
#include "viewers/preview_pane.h"

#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QTranslator>
#include <QtTest>
#include <functional>
#include <memory>

using namespace tess;
using test::MainWindowFixture;

namespace {

using WindowStep = std::function<void(MainWindow&)>;
using ObjectOf = std::function<QObject*(MainWindow&)>;

// A snapshot as a set, so that two of them can be subtracted. Hidden widgets and those without a
// parent are in it too, which is how a forgotten top-level widget shows up.
QSet<QWidget*> liveWidgets() {
    const QWidgetList all = QApplication::allWidgets();
    return QSet<QWidget*>(all.begin(), all.end());
}

// Objects given to deleteLater() go only when their DeferredDelete event is delivered. A plain
// processEvents() does not promise that outside an event loop, so the type is named here. The null
// receiver means every object of this thread.
void flushDeferredDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

// Turns leftovers into text for a failure message, such as "QLabel title in QFrame". It reads
// through the pointers, so the set must hold live widgets only.
QString describe(const QSet<QWidget*>& widgets) {
    QStringList names;
    for (QWidget* w : widgets) {
        QString name = QString::fromLatin1(w->metaObject()->className());
        if (!w->objectName().isEmpty()) name += QLatin1Char(' ') + w->objectName();
        if (w->parentWidget()) name += QStringLiteral(" in ") + QString::fromLatin1(w->parentWidget()->metaObject()->className());
        names << name;
    }
    // A QSet has no fixed order; sorting gives the same message for the same leftovers on each
    // run.
    names.sort();
    return names.join(QStringLiteral(", "));
}

}  // namespace

// Each test builds a fresh window in an inner block and judges it after the closing brace, when
// the fixture and its window are destroyed. Whatever has to survive for the verdict, be it a set,
// a flag or a QPointer, is therefore declared outside that block.
class TestWindowOwnership : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void noWidgetOutlivesTheWindow_data() {
        QTest::addColumn<QByteArray>("settingsJson");
        // What is done to the window before it goes, since some widgets may come into being only
        // on use.
        QTest::addColumn<WindowStep>("step");
        const QByteArray quiet("{\"show_license\": false}");
        QTest::newRow("as built") << quiet << WindowStep([](MainWindow&) {});
        QTest::newRow("every page visited") << quiet << WindowStep([](MainWindow& w) {
            for (int i = 0; i < w.stacked_widget->count(); ++i) w.stacked_widget->setCurrentIndex(i);
        });
        QTest::newRow("statistics chart switched") << quiet << WindowStep([](MainWindow& w) {
            w.stats_page->target_button->click();
            w.stats_page->source_button->click();
        });
        QTest::newRow("licence notice shown") << QByteArray("{\"show_license\": true}")
                                              << WindowStep([](MainWindow& w) { w.check_and_show_license(); });
        QTest::newRow("tray set up") << quiet << WindowStep([](MainWindow& w) { w.setup_tray(); });
    }

    void noWidgetOutlivesTheWindow() {
        QFETCH(QByteArray, settingsJson);
        QFETCH(WindowStep, step);
        // Deletions still pending from an earlier row must happen before the snapshot. Otherwise
        // an address in `before` could be freed and taken by a new widget, and the subtraction
        // would hide that widget if it leaked.
        flushDeferredDeletes();
        const QSet<QWidget*> before = liveWidgets();
        {
            MainWindowFixture f(settingsJson);
            step(f.window());
            // Work the step has queued runs while the window still exists, so widgets made by it
            // are counted as well.
            QCoreApplication::processEvents();
        }
        flushDeferredDeletes();
        // The pointers left over come from the second snapshot, so describe() can still read them.
        // Widgets that lived before the window was built drop out.
        const QSet<QWidget*> left = liveWidgets() - before;
        QVERIFY2(left.isEmpty(), qPrintable(QStringLiteral("left behind: ") + describe(left)));
    }

    // Pages and tools use the workspace up to their last moment (the table operations unregister
    // themselves from it): they must be deleted before it is.
    void pagesGoWhileTheWorkspaceLives_data() {
        QTest::addColumn<ObjectOf>("objectOf");
        QTest::newRow("table operations") << ObjectOf([](MainWindow& w) -> QObject* { return w.translation_table; });
        QTest::newRow("translation page") << ObjectOf([](MainWindow& w) -> QObject* { return w.translation_page; });
        QTest::newRow("project page") << ObjectOf([](MainWindow& w) -> QObject* { return w.pm; });
        QTest::newRow("statistics page") << ObjectOf([](MainWindow& w) -> QObject* { return w.stats_page; });
        QTest::newRow("machine translation page") << ObjectOf([](MainWindow& w) -> QObject* { return w.nmt_pane; });
        QTest::newRow("preview") << ObjectOf([](MainWindow& w) -> QObject* { return w.preview_pane; });
    }

    // The order of destruction is recorded from inside it: when the object announces its end, the
    // lambda notes whether the workspace is still there.
    void pagesGoWhileTheWorkspaceLives() {
        QFETCH(ObjectOf, objectOf);
        bool deleted = false;
        bool workspaceAlive = false;
        {
            MainWindowFixture f;
            // The QPointer turns null by itself once the workspace is destroyed. The lambda keeps
            // its own copy, so it never reads a dangling pointer.
            QPointer<Workspace> workspace = f->workspace;
            // destroyed() comes from the QObject destructor, when the page's own part is already
            // gone; the lambda touches only what it captured.
            connect(objectOf(f.window()), &QObject::destroyed, [&deleted, &workspaceAlive, workspace] {
                deleted = true;
                workspaceAlive = !workspace.isNull();
            });
        }
        // Without this check, an object that was never deleted would look the same as one deleted
        // after the workspace: both leave workspaceAlive false. No flush comes first, since a
        // deletion delayed past the window would be too late here.
        QVERIFY(deleted);
        QVERIFY(workspaceAlive);
    }

    void objectGoesWithTheWindow_data() {
        QTest::addColumn<ObjectOf>("objectOf");
        QTest::newRow("table operations") << ObjectOf([](MainWindow& w) -> QObject* { return w.translation_table; });
        QTest::newRow("termbase import") << ObjectOf([](MainWindow& w) -> QObject* { return w.import_termbase; });
        QTest::newRow("status bar counters") << ObjectOf([](MainWindow& w) -> QObject* { return w.status_bar_stats; });
        QTest::newRow("connectivity probe") << ObjectOf([](MainWindow& w) -> QObject* { return w.connectivity_probe; });
        QTest::newRow("preview") << ObjectOf([](MainWindow& w) -> QObject* { return w.preview_pane; });
        QTest::newRow("statistics") << ObjectOf([](MainWindow& w) -> QObject* { return w.stats; });
        QTest::newRow("grammar page") << ObjectOf([](MainWindow& w) -> QObject* { return w.grammar_checker; });
        QTest::newRow("translator") << ObjectOf([](MainWindow& w) -> QObject* { return w.translator; });
        QTest::newRow("connectivity timer") << ObjectOf([](MainWindow& w) -> QObject* { return w.timer; });
        QTest::newRow("workspace") << ObjectOf([](MainWindow& w) -> QObject* { return w.workspace; });
    }

    void objectGoesWithTheWindow() {
        QFETCH(ObjectOf, objectOf);
        QPointer<QObject> watched;
        {
            MainWindowFixture f;
            watched = objectOf(f.window());
            // A null member would make the final isNull() pass without anything having been
            // tested.
            QVERIFY(watched);
        }
        // Deletion through deleteLater() counts as going with the window, unlike in the test of
        // the order above.
        flushDeferredDeletes();
        QVERIFY(watched.isNull());
    }
};

// Widgets need a QApplication, which this macro creates before the tests run.
QTEST_MAIN(TestWindowOwnership)
#include "tst_window_ownership.moc"
