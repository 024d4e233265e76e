/*
 * Checks the numbering of sessions, the format of log lines, the behaviour with logging switched
 * off and the removal of a large log at shutdown. A Logger reads the last session number from the
 * file when it is built, and setup_logger() then raises it by one and writes the start line. The
 * log handlers are shared by the whole process, so they are reset after each test.
 */
#include "app/core/logger.h"
#include "support/core/log_capture.h"
#include "support/core/temp_workdir.h"

#include <QFile>
#include <QRegularExpression>
#include <QtTest>

using namespace tess;

class TestLogger : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls this after every test function and every data row, so handlers from one case
    // cannot write into the next.
    void cleanup() { resetLoggingForTests(); }

    void lastSessionCount_data() {
        QTest::addColumn<QByteArray>("log");
        QTest::addColumn<int>("last");
        QTest::newRow("no start line") << QByteArray("2025-01-01 10:00:00 - INFO - hello\n") << 0;
        QTest::newRow("one") << QByteArray("x - INFO - Session 3 - Start\n") << 3;
        // The number of the last start line counts, not the highest one: 9 followed by 7 gives 7.
        QTest::newRow("last wins over larger") << QByteArray("Session 9 - Start\nSession 7 - Start\nother\n") << 7;
        QTest::newRow("inside other text") << QByteArray("Session 2 - Start\nmsg: Session 5 - Start seen\n") << 5;
        QTest::newRow("leading zeros") << QByteArray("Session 007 - Start\r\n") << 7;
        QTest::newRow("CR only line ends") << QByteArray("Session 4 - Start\rSession 6 - Start\r") << 6;
        // The byte FF cannot be decoded and is dropped, which joins the rest to "Session 8 -
        // Start".
        QTest::newRow("undecodable bytes skipped") << QByteArray("Sess\xffion 8 - Start\n") << 8;
    }

    void lastSessionCount() {
        QFETCH(QByteArray, log);
        QFETCH(int, last);
        test::TempWorkdir wd;
        wd.writeFile(LOG_FILE, log);
        QCOMPARE(Logger(true).get_last_session_count(), last);
        // Building a Logger writes no start line, so this second one still finds the same number.
        // A disabled one reports 0 whatever the file holds.
        QCOMPARE(Logger(true).session_count, last);
        QCOMPARE(Logger(false).get_last_session_count(), 0);
    }

    void enabledNumbersRunsAndFormats() {
        test::TempWorkdir wd;
        wd.writeFile(LOG_FILE, "old - INFO - Session 9 - Start\nold - INFO - Session 7 - Start\n");
        Logger setup(true);
        LoggerHandle* log = setup.setup_logger();
        QCOMPARE(setup.session_count, 8);
        // A percent sign in a message without arguments must come through as it is and not be
        // taken for a placeholder.
        log->warning(QStringLiteral("100% sure"));
        PrintToLogger out(log, LogLevel::Info);
        // A lone line feed makes no record, but an empty string does. That lets "x\n" below add
        // two lines to the split text: the record and the empty rest after its line feed.
        out.write(QStringLiteral("\n"));      // nothing
        out.write(QString());                 // an empty record
        out.write(QStringLiteral("x\n"));     // the line feed stays in the message
        out.flush();
        const QStringList lines = QString::fromUtf8(wd.readFile(LOG_FILE)).split(QLatin1Char('\n'));
        const QRegularExpression prefix(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d - "));
        QCOMPARE(lines.size(), 2 + 4 + 2);  // two old lines, four records, "x" + empty, final ""
        QVERIFY(prefix.match(lines[2]).hasMatch());
        QVERIFY(lines[2].endsWith(QStringLiteral(" - INFO - Session 8 - Start")));
        QVERIFY(lines[3].endsWith(QStringLiteral(" - WARNING - 100% sure")));
        QVERIFY(lines[4].endsWith(QStringLiteral(" - INFO - ")));
        QVERIFY(lines[5].endsWith(QStringLiteral(" - INFO - x")));
        QCOMPARE(lines[6], QString());
        // A second set-up attaches no further handler but writes a new start line.
        setup.setup_logger();
        // The count goes from 8 to 9 because each set-up starts a new session, while the number of
        // handlers stays at 2.
        QCOMPARE(setup.session_count, 9);
        QCOMPARE(rootLogger().handlers().size(), 2);
    }

    void enabledWithoutLogStartsAtOne() {
        test::TempWorkdir wd;
        Logger setup(true);
        setup.setup_logger();
        // With no log file the last number is 0, so the first session becomes 1.
        QVERIFY(QString::fromUtf8(wd.readFile(LOG_FILE)).endsWith(QStringLiteral(" - INFO - Session 1 - Start\n")));
    }

    void disabledTouchesNothing() {
        test::TempWorkdir wd;
        test::LogCapture capture;
        Logger setup;
        QCOMPARE(setup.session_count, 0);
        LoggerHandle* log = setup.setup_logger();
        QCOMPARE(log->name(), QStringLiteral("Logger"));
        log->info(QStringLiteral("dropped at the threshold"));
        log->error(QStringLiteral("to the null handler"));
        // Once set-up has run, even an interrupt is recorded as an uncaught exception. The capture
        // sees it although no log file is written.
        setup.handle_exception(QStringLiteral("KeyboardInterrupt"), QString());
        QVERIFY(!QFile::exists(LOG_FILE));
        // Tests still see the records.
        QVERIFY(capture.contains(LogLevel::Info, QStringLiteral("dropped at the threshold")));
        QVERIFY(capture.contains(LogLevel::Error, QStringLiteral("Uncaught exception")));
    }

    void hookBeforeSetupDoesNothing() {
        test::LogCapture capture;
        Logger setup(false);
        // setup_logger() has not been called on this object, so the hook must drop the exception
        // without a record.
        setup.handle_exception(QStringLiteral("E"), QStringLiteral("v"));
        QVERIFY(capture.records().isEmpty());
    }

    void errorTemplate() {
        test::LogCapture capture;
        getLogger(QStringLiteral("t")).error(QStringLiteral("Error filtering terms: %s"), QStringLiteral("boom"));
        QVERIFY(capture.contains(LogLevel::Error, QStringLiteral("Error filtering terms: boom")));
    }

    void shutdownDeletesOnlyOversizedLog_data() {
        QTest::addColumn<int>("size");
        QTest::addColumn<bool>("kept");
        // The limit itself is still allowed: 1,000,000 bytes stay and 1,000,001 are deleted.
        QTest::newRow("exactly the limit") << 1000000 << true;
        QTest::newRow("one byte over") << 1000001 << false;
    }

    void shutdownDeletesOnlyOversizedLog() {
        QFETCH(int, size);
        QFETCH(bool, kept);
        test::TempWorkdir wd;
        wd.writeFile(LOG_FILE, QByteArray(size, 'a'));
        // Shutdown works on the file alone here, as no logger has been set up in this test.
        shutdownLogging();
        QCOMPARE(QFile::exists(LOG_FILE), kept);
    }
};

QTEST_GUILESS_MAIN(TestLogger)
#include "tst_logger.moc"
