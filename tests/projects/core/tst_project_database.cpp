/*
 * Checks how translation progress is counted and cached, and how edited rows are written back to a
 * project database. Test data goes in and is read back through separate connections, so the checks
 * see what is in the file and not what an object under test remembers. ProjectSync follows a fixed
 * course: adopt the loaded rows, mark what changed, then write from the grid; a write does nothing
 * unless something is marked.
 */
#include "platform/sqlite.h"
#include "projects/core/project_database.h"
#include "support/core/temp_workdir.h"

#include <QFile>
#include <QtTest>

using namespace tess;
using namespace tess::projects;

namespace {

// Enough of the statistics' rule for these tables: markup and blanks are no content.
bool simpleContent(const QString& text) {
    // remove() works in place, hence the copy. "  <b></b> " is reduced to blanks and counts as
    // empty, "<b>a</b>" leaves "a" and counts as content.
    QString t = text;
    t.remove(QRegularExpression(QStringLiteral("<[^>]*>")));
    return !t.trimmed().isEmpty();
}

// Ids are left to the database and follow the list from 1. A failing QVERIFY returns only from
// this helper: the test is marked as failed, but its caller runs on.
void makeDb(const QString& path, const QList<std::pair<sql::Value, sql::Value>>& rows) {
    QVERIFY(createDatabase(path).ok());
    auto c = sql::Connection::open(path);
    QVERIFY(c.ok());
    for (const auto& [s, t] : rows)
        QVERIFY(c->execute(QStringLiteral("INSERT INTO data (source, target) VALUES (?, ?)"), {s, t}).ok());
}

// The two functions from rows() capture this and read the lists when called, so they see later
// edits and the Grid must outlive them. Both lists need the same length, since the row count comes
// from source alone.
struct Grid {
    QStringList source, target;
    GridRows rows() {
        return {[this] { return int(source.size()); },
                [this](int r, int c) { return c == 0 ? source[r] : target[r]; }};
    }
};

// Results are used unchecked, so the path must name a database that has the data table.
QList<QStringList> stored(const QString& path) {
    auto c = sql::Connection::open(path);
    auto rows = c->query(QStringLiteral("SELECT id, source, target FROM data ORDER BY id"));
    QList<QStringList> out;
    for (const auto& r : *rows) out << QStringList{sql::toText(r[0]), sql::toText(r[1]), sql::toText(r[2])};
    return out;
}

}  // namespace

class TestProjectDatabase : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // "29 of 100" catches truncated floating point: 0.29 * 100 is just below 29 and would become
    // 28. Without source content the result is 0 rather than a division by zero.
    void progress_data() {
        QTest::addColumn<int>("sourceRows");
        QTest::addColumn<int>("completedRows");
        QTest::addColumn<int>("targetOnlyRows");
        QTest::addColumn<int>("percent");
        QTest::newRow("empty") << 0 << 0 << 0 << 0;
        QTest::newRow("29 of 100") << 100 << 29 << 0 << 29;
        QTest::newRow("1 of 3") << 3 << 1 << 0 << 33;
        QTest::newRow("all") << 4 << 4 << 0 << 100;
        QTest::newRow("target without source") << 1 << 1 << 1 << 100;
        QTest::newRow("no source content") << 0 << 0 << 5 << 0;
    }
    void progress() {
        QFETCH(int, sourceRows);
        QFETCH(int, completedRows);
        QFETCH(int, targetOnlyRows);
        QFETCH(int, percent);
        test::TempWorkdir wd;
        QList<std::pair<sql::Value, sql::Value>> rows;
        for (int i = 0; i < sourceRows; ++i)
            rows.append({QStringLiteral("s%1").arg(i), i < completedRows ? sql::Value(QStringLiteral("t")) : sql::Value(nullptr)});
        // The source is only markup and blanks, so the filled target must raise neither count.
        for (int i = 0; i < targetOnlyRows; ++i) rows.append({QStringLiteral("  <b></b> "), QStringLiteral("t")});
        // Added in every case, so even "empty" has a row that must not be counted.
        rows.append({nullptr, QStringLiteral("   ")});
        makeDb(wd.filePath("p.db"), rows);
        auto counts = countProgress(wd.filePath("p.db"), simpleContent);
        // Two layers: ok() means that nothing failed, has_value() that there was a table to count.
        QVERIFY(counts.ok() && counts->has_value());
        QCOMPARE(percentOf(**counts), percent);
    }

    // A missing file and a database without the data table both give success without counts; only
    // a file that is no database is an error. None of them may be created or altered by counting.
    void progressNeverCreatesFiles() {
        test::TempWorkdir wd;
        auto missing = countProgress(wd.filePath("none.db"), simpleContent);
        QVERIFY(missing.ok() && !missing->has_value());
        QVERIFY(!QFile::exists(wd.filePath("none.db")));
        { auto c = sql::Connection::open(wd.filePath("empty.db")); QVERIFY(c->exec("CREATE TABLE other (x)").ok()); }
        auto noTable = countProgress(wd.filePath("empty.db"), simpleContent);
        QVERIFY(noTable.ok() && !noTable->has_value());
        wd.writeFile("junk.db", QByteArray(2048, 'j'));
        QVERIFY(!countProgress(wd.filePath("junk.db"), simpleContent).ok());
        QCOMPARE(wd.readFile("junk.db"), QByteArray(2048, 'j'));
    }

    void cacheMeasuresOnlyChangedFiles() {
        test::TempWorkdir wd;
        makeDb(wd.filePath("p.db"), {{QStringLiteral("a"), QStringLiteral("b")}});
        ProgressCache cache(simpleContent);
        QCOMPARE(percentOf(**cache.progressOf(wd.filePath("p.db"))), 100);
        QCOMPARE(percentOf(**cache.progressOf(wd.filePath("p.db"))), 100);
        // Two calls, one measurement: the second answer came from the cache.
        QCOMPARE(cache.measurements(), 1);
        { auto c = sql::Connection::open(wd.filePath("p.db")); QVERIFY(c->exec("INSERT INTO data (source) VALUES ('x')").ok()); }
        // The added row has a source but no target, so one of two is complete: 50.
        QCOMPARE(percentOf(**cache.progressOf(wd.filePath("p.db"))), 50);
        QCOMPARE(cache.measurements(), 2);
    }

    void syncWritesOnlyWhatChanged() {
        test::TempWorkdir wd;
        const QString db = wd.filePath("p.db");
        makeDb(db, {{QStringLiteral("a"), QStringLiteral("")}, {QStringLiteral("b"), QStringLiteral("")}});
        auto loaded = readProjectRows(db);
        QVERIFY(loaded.ok());
        Grid grid{loaded->sources, loaded->targets};
        ProjectSync sync(db, simpleContent);
        // Takes the loaded rows as the state of the file, which is why nothing is pending
        // afterwards.
        sync.adopt(*loaded);
        QVERIFY(!sync.pending());
        QVERIFY(sync.write(grid.rows()).ok());  // nothing pending: nothing written
        QCOMPARE(sync.fullWrites() + sync.rowWrites(), 0);

        // The corner brackets around "term" exist only in the grid; the stored text lacks them,
        // while the numbered tags stay.
        grid.target[1] = QStringLiteral("\u02F9term\u02FA <-1->x<-2->");
        // Rows count from 0 and ids from 1, so row 1 is the record with id 2.
        sync.markRows(1, 1);
        QVERIFY(sync.write(grid.rows()).ok());
        QCOMPARE(sync.rowWrites(), 1);
        QCOMPARE(sync.fullWrites(), 0);
        QCOMPARE(stored(db)[1], (QStringList{"2", "b", "term <-1->x<-2->"}));
        QCOMPARE(sync.counts(), (ProgressCounts{2, 1}));

        // Someone else wrote the file: the next write replaces everything, ids 1..N.
        { auto c = sql::Connection::open(db); QVERIFY(c->exec("UPDATE data SET id = id + 10").ok()); }
        grid.source.append(QStringLiteral("c"));
        grid.target.append(QString());
        // Only row 0 is marked, yet the appended "c" is stored too, because the foreign change
        // turns this into a full write of the grid. Ids 11 and 12 become 1 and 2 again.
        sync.markRows(0, 0);
        QVERIFY(sync.write(grid.rows()).ok());
        QCOMPARE(sync.fullWrites(), 1);
        QCOMPARE(stored(db), (QList<QStringList>{{"1", "a", ""}, {"2", "b", "term <-1->x<-2->"}, {"3", "c", ""}}));
    }

    void failedWriteKeepsThePreviousRows() {
        test::TempWorkdir wd;
        const QString db = wd.filePath("p.db");
        makeDb(db, {{QStringLiteral("keep"), QStringLiteral("me")}});
        Grid grid{{QStringLiteral("new")}, {QString()}};
        ProjectSync sync(db, simpleContent);
        // Nothing was adopted here; marking everything is enough to make the write pending.
        sync.markAll();
        auto locker = sql::Connection::open(db, 0);
        // Takes SQLite's write lock at once, so the write below cannot get it.
        QVERIFY(locker->beginImmediate().ok());
        QVERIFY(locker->execute("INSERT INTO data (source) VALUES ('uncommitted')").ok());
        // Another writer holds the lock past the busy time-out.
        QVERIFY(!sync.write(grid.rows()).ok());
        locker->rollback();
        QCOMPARE(stored(db), (QList<QStringList>{{"1", "keep", "me"}}));
        // The failed write keeps its marks, so the changes are not lost for a later attempt.
        QVERIFY(sync.pending());
        QFile::remove(db);
        QVERIFY(!sync.write(grid.rows()).ok());
        QVERIFY(!QFile::exists(db));  // a missing database is not created
    }
};

QTEST_GUILESS_MAIN(TestProjectDatabase)
#include "tst_project_database.moc"
