/*
 * Checks that exceptions thrown in slots or worker threads end up in the log and do not stop the
 * program. Slots are wrapped with guard() and connected to timers or to the small emitters below,
 * while the worker case relies on WorkerThread itself. The event loop has to run before timers and
 * queued slots have any effect, so those checks poll.
 */
#include "app/core/guard.h"
#include "support/core/log_capture.h"

#include <QTimer>
#include <QtTest>
#include <stdexcept>

using namespace tess;

class Emitter : public QObject {
    Q_OBJECT
Q_SIGNALS:
    void value(int v, const QString& s);
};

// Like QThread::finished or QTimer::timeout: a signal only the class itself may emit.
class PrivateEmitter : public QObject {
    Q_OBJECT
public:
    using Tag = QPrivateSignal;
    // QPrivateSignal is a private type added by Q_OBJECT, so only the class can create one. The
    // public alias Tag lets the test name the type without building it.
    void fire() { Q_EMIT done(QPrivateSignal()); }
Q_SIGNALS:
    void done(QPrivateSignal);
};

class Thrower : public WorkerThread {
    Q_OBJECT
protected:
    void work() override { throw std::runtime_error("worker failed"); }
};

class TestGuard : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void slotExceptionIsLoggedAndTheLoopGoesOn() {
        test::LogCapture log;
        int later = 0;
        // Both timers are due at once and this one throws first. The second slot can only run if
        // the exception did not escape into the event loop.
        QTimer::singleShot(0, this, guard([] { throw std::runtime_error("boom"); }));
        QTimer::singleShot(0, this, guard([&] { ++later; }));
        QTRY_COMPARE(later, 1);
        QCOMPARE(log.messages(LogLevel::Error), QStringList{QStringLiteral("Uncaught exception")});
        QVERIFY(log.records().first().exceptionText.contains(QStringLiteral("boom")));
    }

    void slotsTakeAsManyArgumentsAsTheyWant() {
        Emitter e;
        int seen = 0;
        QString text;
        connect(&e, &Emitter::value, this, guard([&] { ++seen; }));
        connect(&e, &Emitter::value, this, guard([&](int v) { seen += v; }));
        connect(&e, &Emitter::value, this, guard([&](int v, const QString& s) { text = s + QString::number(v); }));
        Q_EMIT e.value(10, QStringLiteral("x"));
        // The slot without arguments adds 1 and the one taking only the number adds 10, which
        // gives 11 in either order.
        QCOMPARE(seen, 11);
        QCOMPARE(text, QStringLiteral("x10"));
    }

    void queuedPrivateSignalReachesTheSlotWithoutItsTag() {
        // A queued connection hands a functor a null pointer for the private tag; a wrapper that
        // accepted the tag would bind a reference to it (undefined behaviour, caught by UBSan).
        using Wrapped = decltype(guard([] {}));
        QVERIFY(std::is_invocable_v<Wrapped&>);
        // The extra parentheses keep the comma between the template arguments from splitting the
        // macro's argument.
        QVERIFY((!std::is_invocable_v<Wrapped&, PrivateEmitter::Tag>));
        PrivateEmitter e;
        int seen = 0;
        connect(&e, &PrivateEmitter::done, this, guard([&] { ++seen; }), Qt::QueuedConnection);
        e.fire();
        QTRY_COMPARE(seen, 1);
    }

    void workerExceptionEndsTheThreadNormally() {
        test::LogCapture log;
        Thrower t;
        QSignalSpy finished(&t, &QThread::finished);
        t.start();
        QVERIFY(t.wait(5000));
        // The spy is connected directly, so the signal is counted in the worker thread before
        // wait() returns and no event loop is needed.
        QCOMPARE(finished.size(), 1);
        QVERIFY(log.contains(LogLevel::Error, QStringLiteral("Uncaught exception")));
    }
};

QTEST_GUILESS_MAIN(TestGuard)
#include "tst_guard.moc"
