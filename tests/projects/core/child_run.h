#pragma once
// The kill tests of this folder re-run their own program as a child that does the work and
// prints one line when it starts.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QStringList>
#include <QTest>
#include <csignal>

namespace tess::test {

// Runs this program with `arguments`, waits for the child's first output and kills it (SIGKILL)
// `killAfterMs` later; a negative value lets it run to its end. The time from that output to the
// child's end; -1 when it never got that far.
inline qint64 runSelfAsChild(const QStringList& arguments, int killAfterMs = -1) {
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), arguments);
    if (!child.waitForReadyRead(10000)) return -1;
    QElapsedTimer t;
    t.start();
    if (killAfterMs >= 0) {
        QTest::qSleep(killAfterMs);
        ::kill(pid_t(child.processId()), SIGKILL);
    }
    child.waitForFinished(30000);
    return t.elapsed();
}

}  // namespace tess::test
