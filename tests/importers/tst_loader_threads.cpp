/*
 * Runs the two import loader threads against a real database in a temporary directory and checks
 * the rows they store, the progress they report and how they announce the end. A test creates the
 * data table first, then builds a loader and hands it to runToEnd, which starts it and records its
 * signals until the thread finishes; stored reads the table back afterwards. A failed load keeps
 * the old rows and still ends with the done signal.
 */
#include "app/core/database_manager.h"
#include "importers/loader_threads.h"
#include "support/core/log_capture.h"
#include "support/core/temp_workdir.h"

#include <QSignalSpy>
#include <QtTest>

using namespace tess;
using importers::Segment;
using importers::StoreMode;

namespace {

struct LoaderRun {
    QStringList events;  // "progress N", "failed: message", "done", in the order received
    QList<int> progress;
};

// The connections and the spy are made before start, or a short load could emit signals nobody
// records. The lambdas have no receiver object, so Qt calls them directly in the emitting thread.
LoaderRun runToEnd(ImportLoaderThread& loader) {
    LoaderRun run;
    QObject::connect(&loader, &ImportLoaderThread::progress, [&](int v) {
        run.progress << v;
        run.events << QStringLiteral("progress %1").arg(v);
    });
    QObject::connect(&loader, &ImportLoaderThread::db_operation_failed,
                     [&](const QString& m) { run.events << QStringLiteral("failed: ") + m; });
    QObject::connect(&loader, &ImportLoaderThread::db_operation_done, [&] { run.events << QStringLiteral("done"); });
    QSignalSpy finished(&loader, &QThread::finished);
    loader.start();
    if (!finished.wait(60000)) qWarning("the loader did not finish");
    QCoreApplication::processEvents();
    return run;
}

// Each insert is a bracketed SQL tuple pasted in as it stands, so the caller writes the quotes and
// NULL. Returns void because QVERIFY leaves the function with a plain return.
void createData(const QStringList& inserts = {}) {
    auto db = DatabaseManager::open(WORKING_DB);
    QVERIFY(db->execute(QStringLiteral("CREATE TABLE data (source TEXT, target TEXT)")).ok());
    for (const QString& values : inserts) QVERIFY(db->execute(QStringLiteral("INSERT INTO data VALUES ") + values).ok());
}

// Rows of data as "source|target", NULL shown as "<null>".
QStringList stored() {
    auto db = DatabaseManager::open(WORKING_DB);
    auto rows = db->fetchall(QStringLiteral("SELECT source, target FROM data ORDER BY rowid"));
    QStringList out;
    for (const auto& r : *rows) {
        // NULL and empty text must stay apart: a row of two NULLs reads "<null>|<null>", a row of
        // two empty texts "|".
        const auto cell = [](const sql::Value& v) { return sql::isNull(v) ? QStringLiteral("<null>") : sql::toText(v); };
        out << cell(r.at(0)) + u'|' + cell(r.at(1));
    }
    return out;
}

}  // namespace

class TestLoaderThreads : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void progressReportsEachValueOnce_data() {
        QTest::addColumn<int>("segments");
        QTest::addColumn<QList<int>>("head");
        QTest::newRow("none") << 0 << QList<int>{100};
        QTest::newRow("one") << 1 << QList<int>{100, 100};
        // Row k of n reports k * 100 / n, here 33, 66 and 100, and a closing 100 follows.
        QTest::newRow("three") << 3 << QList<int>{33, 66, 100, 100};
        QTest::newRow("two hundred") << 200 << QList<int>{0, 1, 2, 3};
        // The progress dialog handles pending events while it shows a value: a report per row
        // nested one update inside the next until the GUI thread's stack ran out.
        QTest::newRow("fifty thousand") << 50000 << QList<int>{0, 1, 2, 3};
    }

    void progressReportsEachValueOnce() {
        QFETCH(int, segments);
        QFETCH(QList<int>, head);
        test::TempWorkdir wd;
        createData();
        QStringList lines;
        for (int i = 0; i < segments; ++i) lines << QStringLiteral("s%1").arg(i);
        LoadSourceFileThread loader(nullptr, lines);
        const LoaderRun run = runToEnd(loader);
        QCOMPARE(run.progress.mid(0, head.size()), head);
        // At most 0 to 100 once each, which is 101 values, plus the closing 100.
        QVERIFY(run.progress.size() <= 102);
        // Stops before the last value, because the closing 100 repeats the one before it instead
        // of rising.
        for (int i = 1; i + 1 < run.progress.size(); ++i) QVERIFY(run.progress[i] > run.progress[i - 1]);
        // Without segments there is no row to report, so a single 100 ends the run.
        QCOMPARE(run.progress.mid(run.progress.size() - (segments ? 2 : 1)), QList<int>(segments ? 2 : 1, 100));
        QCOMPARE(run.events.last(), QStringLiteral("done"));
        QCOMPARE(stored().size(), segments);
    }

    void sourceRows_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QStringList>("rows");
        // New rows have a NULL target, and an empty line is stored as empty text, not NULL.
        QTest::newRow("appended after what data holds")
            << int(StoreMode::Append) << QStringList{"<null>|kept", "old|x", "<-1->a<-1->|<null>", "|<null>", "b\nc|<null>"};
        QTest::newRow("replacing what data holds") << int(StoreMode::Replace)
                                                   << QStringList{"<-1->a<-1->|<null>", "|<null>", "b\nc|<null>"};
    }

    void sourceRows() {
        QFETCH(int, mode);
        QFETCH(QStringList, rows);
        test::TempWorkdir wd;
        createData({"(NULL, 'kept')", "('old', 'x')"});
        test::LogCapture log;
        LoadSourceFileThread loader(nullptr, {"<-1->a<-1->", "", "b\nc"}, StoreMode(mode));
        runToEnd(loader);
        QCOMPARE(stored(), rows);
        QCOMPARE(log.messages(LogLevel::Info).first(), QStringLiteral("Running LoadSourceFileThread..."));
        // The count covers the whole table: 5 rows when appending to the two old ones, 3 when
        // replacing them.
        QVERIFY(log.contains(LogLevel::Info, QStringLiteral("Number of rows in the database after loading: %1").arg(rows.size())));
    }

    void bilingualRows() {
        test::TempWorkdir wd;
        createData({"('old', NULL)"});
        test::LogCapture log;
        // The fourth source has no partner and is not stored, so progress runs over three pairs. A
        // nullopt on one side becomes NULL while QString("") stays empty text. No mode is given
        // and the old row remains, which makes 4 rows in all.
        LoadSourceTargetFileThread loader(nullptr, {QStringLiteral("a"), std::nullopt, QString(""), QStringLiteral("unpaired")},
                                          {std::nullopt, QStringLiteral("b"), QString("")});
        const LoaderRun run = runToEnd(loader);
        QCOMPARE(stored(), (QStringList{"old|<null>", "a|<null>", "<null>|b", "|"}));
        QCOMPARE(run.progress, (QList<int>{33, 66, 100, 100}));
        QCOMPARE(log.messages(LogLevel::Info).first(), QStringLiteral("Running LoadSourceTargetFileThread..."));
        QVERIFY(log.contains(LogLevel::Info, QStringLiteral("Number of rows in the database after loading: 4")));
    }

    void failureKeepsDataAndIsAnnounced_data() {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QStringList>("events");
        QTest::addColumn<QStringList>("rows");
        // The third of four rows is refused, after 25 and 50 percent. The old row survives
        // although the mode is Replace, so clearing and inserting are undone together.
        QTest::newRow("refused row")
            << "CREATE TRIGGER refuse BEFORE INSERT ON data WHEN NEW.source = 'c' BEGIN SELECT RAISE(ABORT, 'injected failure'); END;"
            << QStringList{"progress 25", "progress 50", "failed: injected failure", "done"} << QStringList{"old|x"};
        // Empty rows skip the comparison in the test, since there is no table left to read.
        QTest::newRow("no data table") << "DROP TABLE data;" << QStringList{"failed: no such table: data", "done"}
                                       << QStringList{};
    }

    void failureKeepsDataAndIsAnnounced() {
        QFETCH(QString, setup);
        QFETCH(QStringList, events);
        QFETCH(QStringList, rows);
        test::TempWorkdir wd;
        createData({"('old', 'x')"});
        QVERIFY(sql::Connection::open(WORKING_DB)->exec(setup).ok());
        test::LogCapture log;
        LoadSourceFileThread loader(nullptr, {"a", "b", "c", "d"}, StoreMode::Replace);
        const LoaderRun run = runToEnd(loader);
        QCOMPARE(run.events, events);
        // The entry before done is the failure; mid(8) cuts off the eight characters of "failed: "
        // and leaves the bare message.
        QCOMPARE(log.messages(LogLevel::Error).first(), QStringLiteral("An error occurred: ") + events.at(events.size() - 2).mid(8));
        if (!rows.isEmpty()) QCOMPARE(stored(), rows);
    }
};

QTEST_MAIN(TestLoaderThreads)
#include "tst_loader_threads.moc"
