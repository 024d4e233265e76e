/*
 * Exercises a StatsEngine against a real SQLite database that a separate connection changes
 * underneath it. Where a table is needed, a writer fills it first, then refresh() plays the role
 * of the periodic tick, and the tests watch figures(), isCounting() and the figuresChanged signal.
 * Small tables are counted inside refresh(), so their results can be checked on the next line.
 * Counts handed to the worker arrive through the event loop and need the QTRY macros. The
 * remaining tests cover a missing file, a missing table, a locked database and a stopped engine.
 */
#include "app/core/working_store.h"
#include "platform/sqlite.h"
#include "stats/stats_engine.h"
#include "support/core/log_capture.h"
#include "support/core/temp_workdir.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QtTest>
#include <limits>

using namespace tess;

namespace {

// Rows alternate by the zero-based i: even ones get the target "Zeile", odd ones NULL. SQLite
// numbers rowids from 1, so rowid 2 is i = 1 and has a NULL target, which the updates below rely
// on. The table must not exist yet, because the results of the statements are dropped and the rows
// would be added to the old ones.
sql::Connection makeTable(int rows) {
    auto conn = sql::Connection::open(WORKING_DB);
    if (!conn) qFatal("cannot open the working database");
    (void)conn->exec(QStringLiteral("CREATE TABLE data (source TEXT, target TEXT)"));
    (void)conn->begin();
    // One transaction around the inserts spares a commit per row. Source texts repeat after 50
    // rows, while the row number is still a separate token in each.
    for (int i = 0; i < rows; ++i)
        (void)conn->execute(QStringLiteral("INSERT INTO data VALUES (?, ?)"),
                            {QStringLiteral("Row number %1 of many").arg(i % 50), i % 2 ? sql::Value(nullptr) : sql::Value(QStringLiteral("Zeile"))});
    (void)conn->commit();
    return std::move(conn).value();
}

}  // namespace

// In each test the working directory is declared first, so it is destroyed last, after the engine
// and the connections that use files in it.
class TestStatsEngine : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void countsOnlyWhenTheDatabaseChanged() {
        test::TempWorkdir dir;
        sql::Connection writer = makeTable(10);
        StatsEngine engine(WORKING_DB);
        QSignalSpy changed(&engine, &StatsEngine::figuresChanged);
        engine.refresh();
        // No event loop has run here, so the signal must have come from within refresh() itself.
        QCOMPARE(changed.count(), 1);
        QCOMPARE(engine.figures()->source.content_segments, 10);
        QCOMPARE(engine.figures()->source.words, 40);  // "Row number N of many": N is no word
        QCOMPARE(engine.figures()->target.content_segments, 5);
        // Nothing was written in between, so these refreshes must not announce anything.
        for (int i = 0; i < 5; ++i) engine.refresh();
        QCOMPARE(changed.count(), 1);

        QVERIFY(writer.execute(QStringLiteral("UPDATE data SET target = 'eins zwei' WHERE rowid = 2")));
        engine.refresh();
        QCOMPARE(changed.count(), 2);
        // Rowid 2 had no target before: five times "Zeile" plus the two new words makes 7.
        QCOMPARE(engine.figures()->target.words, 7);
        // A commit that leaves every figure as it was brings no new figures.
        QVERIFY(writer.execute(QStringLiteral("UPDATE data SET target = 'eins zwei' WHERE rowid = 2")));
        engine.refresh();
        QCOMPARE(changed.count(), 2);
    }

    // Large tables are counted on the engine's thread; the figures come back through the event loop.
    void largeTablesAreCountedOnTheWorker() {
        test::TempWorkdir dir;
        sql::Connection writer = makeTable(3000);
        StatsEngine engine(WORKING_DB);
        // The limit lies far below the 3000 rows, and still below the 1000 left after the delete,
        // so both counts go to the worker.
        engine.setInlineRowLimit(100);
        QSignalSpy changed(&engine, &StatsEngine::figuresChanged);
        engine.refresh();
        QVERIFY(engine.isCounting());
        // The first count has not been delivered yet, so there are no older figures to show
        // either.
        QVERIFY(!engine.figures());
        engine.refresh();  // asked again while counting: no second count at once
        QTRY_COMPARE(changed.count(), 1);
        QCOMPARE(engine.figures()->rows, 3000);
        QCOMPARE(engine.figures()->source.content_segments, 3000);
        // The odd half of the rows has a NULL target, and NULL counts as an empty segment.
        QCOMPARE(engine.figures()->target.empty_segments, 1500);
        QCOMPARE(engine.figures()->source.unique_words, 4);  // Row, number, of, many

        QVERIFY(writer.execute(QStringLiteral("DELETE FROM data WHERE rowid > 1000")));
        engine.refresh();
        QTRY_COMPARE(changed.count(), 2);
        QCOMPARE(engine.figures()->rows, 1000);
        engine.stop();
    }

    // A few rows of megabytes are counted on the worker too, to the same figures as at once.
    void longRowsAreCountedOnTheWorker_data() {
        // Both cases have three rows, so what separates them is the length of one target, not the
        // number of rows.
        QTest::addColumn<int>("characters");
        QTest::addColumn<bool>("onWorker");
        QTest::newRow("a short row, at once") << 100 << false;
        QTest::newRow("a row of two megabytes, on the worker") << 2 * 1024 * 1024 << true;
    }

    void longRowsAreCountedOnTheWorker() {
        QFETCH(int, characters);
        QFETCH(bool, onWorker);
        test::TempWorkdir dir;
        sql::Connection writer = makeTable(3);
        // The second half is a letter that takes two bytes in UTF-8, so a count of bytes would not
        // match the expected count of characters.
        QVERIFY(writer.execute(QStringLiteral("UPDATE data SET target = ? WHERE rowid = 2"),
                               {QString(characters / 2, u'x') + u' ' + QString(characters / 2, u'\u00e9')}));
        StatsEngine engine(WORKING_DB);
        QSignalSpy changed(&engine, &StatsEngine::figuresChanged);
        engine.refresh();
        // Asked before the event loop runs again, so a worker count cannot have been delivered
        // yet.
        QCOMPARE(engine.isCounting(), onWorker);
        QTRY_COMPARE(changed.count(), 1);
        StatsEngine atOnce(WORKING_DB);
        // With the byte limit out of reach, the second engine counts the same data inside
        // refresh() and serves as the reference.
        atOnce.setInlineByteLimit(std::numeric_limits<qint64>::max());
        atOnce.refresh();
        QVERIFY(!atOnce.isCounting());
        QVERIFY(atOnce.figures());
        QVERIFY(*engine.figures() == *atOnce.figures());
        // For 100 characters this is 50 + 1 + 50 = 101, plus 10 for the two rows that still hold
        // "Zeile", 111 in all.
        QCOMPARE(engine.figures()->target.characters, characters / 2 * 2 + 1 + 10);  // and "Zeile" twice
        engine.stop();
        atOnce.stop();
    }

    // No table is made here, so the file is absent from the start. Ten failing refreshes must
    // neither create it nor log the same error more than once.
    void readingNeverCreatesTheDatabase() {
        test::TempWorkdir dir;
        test::LogCapture log;
        StatsEngine engine(WORKING_DB);
        for (int i = 0; i < 10; ++i) engine.refresh();
        QVERIFY(!QFile::exists(WORKING_DB));
        QVERIFY(!engine.figures());
        QCOMPARE(log.messages(LogLevel::Error), QStringList{QStringLiteral("An error occurred: unable to open database file")});
    }

    // A lasting error is logged once; after a good count the next error is news again.
    void lastingErrorLoggedOnce() {
        test::TempWorkdir dir;
        // The database exists but lacks the data table, so the failure comes from the query and
        // not from opening the file.
        auto writer = sql::Connection::open(WORKING_DB);
        QVERIFY(writer);
        QVERIFY(writer->exec(QStringLiteral("CREATE TABLE other (x)")));
        test::LogCapture log;
        StatsEngine engine(WORKING_DB);
        for (int i = 0; i < 10; ++i) engine.refresh();
        const QStringList once{QStringLiteral("An error occurred: no such table: data")};
        QCOMPARE(log.messages(LogLevel::Error), once);

        // An empty table is still a good count, with 0 rows. It ends the run of errors, so
        // dropping the table later is logged a second time.
        QVERIFY(writer->exec(QStringLiteral("CREATE TABLE data (source TEXT, target TEXT)")));
        engine.refresh();
        QCOMPARE(engine.figures()->rows, 0);
        QVERIFY(writer->exec(QStringLiteral("DROP TABLE data")));
        for (int i = 0; i < 10; ++i) engine.refresh();
        QCOMPARE(log.messages(LogLevel::Error), once + once);
        QCOMPARE(engine.figures()->rows, 0);  // the last good figures stay
    }

    // A writer holding the database locked makes the tick give up at once, not wait for it.
    void lockedDatabaseSkipsTheTick() {
        test::TempWorkdir dir;
        sql::Connection writer = makeTable(5);
        StatsEngine engine(WORKING_DB);
        engine.refresh();
        QVERIFY(writer.exec(QStringLiteral("BEGIN EXCLUSIVE")));
        // The insert stays uncommitted while the engine ticks, so the figures must remain at 5
        // rows.
        QVERIFY(writer.execute(QStringLiteral("INSERT INTO data VALUES ('new row', NULL)")));
        QElapsedTimer clock;
        clock.start();
        for (int i = 0; i < 3; ++i) engine.refresh();
        // Half the busy timeout covers all three refreshes together, so even one that sat out the
        // full timeout would fail the check.
        QVERIFY2(clock.elapsed() < sql::kBusyTimeoutMs / 2, "the tick waited for the lock");
        QCOMPARE(engine.figures()->rows, 5);
        QVERIFY(writer.commit());
        // The skipped ticks must not have marked the change as seen, or the sixth row would be
        // missed now.
        engine.refresh();
        QCOMPARE(engine.figures()->rows, 6);
    }

    // Stops the engine right after a count has gone to the worker (300 rows against a limit of
    // 10). The file must then be removable, and a later refresh() must not bring it back. The
    // short wait lets events still queued run before the last check.
    void stoppedEngineLetsGo() {
        test::TempWorkdir dir;
        sql::Connection writer = makeTable(300);
        StatsEngine engine(WORKING_DB);
        engine.setInlineRowLimit(10);
        engine.refresh();
        engine.stop();
        writer.close();
        QVERIFY(QFile::remove(WORKING_DB));
        engine.refresh();
        QTest::qWait(20);
        QVERIFY(!QFile::exists(WORKING_DB));
    }
};

// Runs the tests under a QCoreApplication, which supplies the event loop for worker results
// without needing a display.
QTEST_GUILESS_MAIN(TestStatsEngine)
#include "tst_stats_engine.moc"
