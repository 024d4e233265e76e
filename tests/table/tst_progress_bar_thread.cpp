/*
 * Checks that the progress dialog follows a worker thread's reports and stays open against the
 * user for as long as the thread runs. A stub worker emits a preset list of values from its own
 * thread and then, if told to, blocks on a semaphore, so a test decides when the thread ends. The
 * worker is declared before the dialog in each test, so the dialog is destroyed first, and a test
 * that holds the thread at the gate has to release it before returning.
 */
#include "app/core/guard.h"
#include "support/core/log_capture.h"
#include "table/progress_bar_thread.h"

#include <QCloseEvent>
#include <QProgressBar>
#include <QSemaphore>
#include <QtTest>
#include <QtTest/qtestspontaneevent.h>

using namespace tess;

class GateWorker : public WorkerThread {
    Q_OBJECT
public:
    QList<int> reports;
    // Starts without permits, so acquire() in work() blocks until a test calls release().
    QSemaphore gate;
    bool waitAtGate = true;

Q_SIGNALS:
    void progress(int value);

protected:
    void work() override {
        for (int v : reports) emit progress(v);
        if (waitAtGate) gate.acquire();
    }
};

class TestProgressBarThread : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void construction() {
        GateWorker worker;
        ProgressBarThread d(&worker);
        QCOMPARE(d.windowTitle(), QStringLiteral("Progress"));
        QVERIFY(!(d.windowFlags() & Qt::WindowCloseButtonHint));
        QCOMPARE(d.progress_bar->minimum(), 0);
        QCOMPARE(d.progress_bar->maximum(), 100);
        QCOMPARE(d.progress_bar->text(), QString());  // nothing reported yet
    }

    void reportsMoveTheBar() {
        test::LogCapture log;
        GateWorker worker;
        worker.reports = {0, 40, 40, 250};
        worker.waitAtGate = false;
        ProgressBarThread d(&worker);
        QList<int> seen;
        connect(&worker, &GateWorker::progress, &d, [&](int) { seen << d.progress_bar->value(); }, Qt::QueuedConnection);
        worker.start();
        QVERIFY(worker.wait(5000));
        // wait() does not run the event loop, so the queued reports arrive only while this check
        // spins it.
        QTRY_COMPARE(seen.size(), 4);
        QCOMPARE(d.progress_bar->value(), 40);  // a value outside 0..100 changes nothing
        QCOMPARE(d.progress_bar->text(), QStringLiteral("40%"));
        // The repeated 40 is logged twice, and 250 is logged although the bar stays at 40.
        QCOMPARE(log.messages(LogLevel::Info).count(QStringLiteral("Updating progress to 40...")), 2);
        QCOMPARE(log.messages(LogLevel::Info).count(QStringLiteral("Updating progress to 250...")), 1);
        QCOMPARE(log.messages(LogLevel::Info).count(QStringLiteral("Progress updated.")), 4);
    }

    void cannotBeDismissedWhileTheWorkerRuns() {
        GateWorker worker;
        ProgressBarThread d(&worker);
        connect(&worker, &QThread::finished, &d, &QWidget::close);
        worker.start();
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        QTest::keyClick(&d, Qt::Key_Escape);
        QVERIFY(d.isVisible());
        QCloseEvent fromTheWindowSystem;
        // QWidget::close() sends an event without this flag; with it the event looks like a press
        // on the window's close button.
        QSpontaneKeyEvent::setSpontaneous(&fromTheWindowSystem);
        qApp->notify(&d, &fromTheWindowSystem);  // notify() keeps the event spontaneous
        QVERIFY(d.isVisible());
        QVERIFY(worker.isRunning());
        worker.gate.release();
        QTRY_VERIFY(!d.isVisible());  // closed by the caller's finished() connection
        QCOMPARE(d.result(), int(QDialog::Rejected));
    }

    void escapeWorksOnceTheWorkerIsDone() {
        GateWorker worker;
        worker.waitAtGate = false;
        ProgressBarThread d(&worker);
        worker.start();
        QVERIFY(worker.wait(5000));
        QCoreApplication::processEvents();
        d.show();
        QTest::keyClick(&d, Qt::Key_Escape);
        QVERIFY(!d.isVisible());
    }

    void callerMayCloseItWhileTheWorkerRuns() {
        // The termbase import closes the dialog from its own completion handler.
        GateWorker worker;
        ProgressBarThread d(&worker);
        worker.start();
        d.show();
        d.close();
        QVERIFY(!d.isVisible());
        // Without the release the thread would stay blocked and be destroyed while running.
        worker.gate.release();
        QVERIFY(worker.wait(5000));
    }

    void workerThatEndsBeforeExecClosesItAtOnce() {
        GateWorker worker;
        worker.waitAtGate = false;
        ProgressBarThread d(&worker);
        connect(&worker, &QThread::finished, &d, &QWidget::close);
        worker.start();
        // The thread has ended, but finished() is still queued for the dialog, and the event loop
        // in exec() delivers it.
        QVERIFY(worker.wait(5000));
        // The result 99 differs from Rejected, so a timeout fails the comparison below.
        QTimer::singleShot(5000, &d, [&] { d.done(99); });  // a safety net, never reached when it works
        QCOMPARE(d.exec(), int(QDialog::Rejected));
    }
};

QTEST_MAIN(TestProgressBarThread)
#include "tst_progress_bar_thread.moc"
