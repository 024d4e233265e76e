/*
 * Checks the database layer against real SQLite files: opening and creating, inserting single rows
 * and batches, reading back, error texts and locking. Each test first sets up a TempWorkdir and
 * then opens the working database, in several cases through openWorking(), which also adds the
 * table "data". Results come back as values that carry either data or an error, and the tests look
 * at both. After a failed write the row count is often read again to show that nothing was stored.
 */
#include "app/core/database_manager.h"
#include "support/core/file_size_limit.h"
#include "support/core/temp_workdir.h"

#include <QFile>
#include <QtTest>

#include <cerrno>

using namespace tess;

namespace {
// Callers set up their TempWorkdir before this call. Failures end the program through qFatal,
// because QVERIFY leaves with a plain return and cannot be used in a function that returns a
// value.
DatabaseManager openWorking() {
    auto db = DatabaseManager::open(WORKING_DB);
    if (!db) qFatal("cannot open the working database");
    auto s = db->execute(QStringLiteral("CREATE TABLE IF NOT EXISTS data (source TEXT, target TEXT)"));
    if (!s) qFatal("cannot create data");
    return std::move(db).value();
}
}  // namespace

class TestDatabaseManager : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void openCreatesFileButNotFolder() {
        test::TempWorkdir wd;
        QVERIFY(DatabaseManager::open(WORKING_DB).ok());
        QVERIFY(QFile::exists(WORKING_DB));
        // Opening makes the file but not the folder above it, so a path in an absent folder must
        // fail and give a message.
        auto missing = DatabaseManager::open(QStringLiteral("nowhere/tm.db"));
        QVERIFY(!missing.ok());
        QVERIFY(!missing.error().message.isEmpty());
    }

    void emptyTextsAreNotNull() {
        test::TempWorkdir wd;
        auto db = openWorking();
        // A default QString is null in Qt's sense, yet it must be stored as empty text. IS NULL
        // gives 0 for both columns, and typeof gives "text" rather than "null".
        QVERIFY(db.insert(QStringLiteral("data"), {{QStringLiteral("source"), QString()}, {QStringLiteral("target"), QString()}}).ok());
        auto rows = db.fetchall(QStringLiteral("SELECT source IS NULL, target IS NULL, source, typeof(target) FROM data"));
        QVERIFY(rows.ok());
        QCOMPARE(rows->size(), 1);
        QCOMPARE(sql::toText(rows->at(0).at(0)), QStringLiteral("0"));
        QCOMPARE(sql::toText(rows->at(0).at(1)), QStringLiteral("0"));
        QCOMPARE(sql::toText(rows->at(0).at(3)), QStringLiteral("text"));
    }

    void insertWithoutColumnsFails() {
        test::TempWorkdir wd;
        auto db = openWorking();
        QVERIFY(!db.insert(QStringLiteral("data"), {}).ok());
        QCOMPARE(*db.get_row_count(), 0);
    }

    void executemanyIsAllOrNothing() {
        test::TempWorkdir wd;
        auto db = openWorking();
        QVERIFY(db.execute(QStringLiteral("CREATE TABLE u (v TEXT UNIQUE)")).ok());
        QVERIFY(db.execute(QStringLiteral("INSERT INTO u VALUES ('kept')")).ok());
        // The third value repeats the first, so the UNIQUE rule breaks after two inserts have
        // already gone through. Both must be undone, which leaves only 'kept'.
        const auto s = db.executemany(QStringLiteral("INSERT INTO u VALUES (?)"),
                                      {{QStringLiteral("a")}, {QStringLiteral("b")}, {QStringLiteral("a")}});
        QVERIFY(!s.ok());
        QVERIFY(s.error().message.contains(QStringLiteral("UNIQUE")));
        auto rows = db.fetchall(QStringLiteral("SELECT v FROM u"));
        QCOMPARE(rows->size(), 1);
        // A batch without any parameter rows counts as success, so callers need no check for an
        // empty list.
        QVERIFY(db.executemany(QStringLiteral("INSERT INTO u VALUES (?)"), {}).ok());
    }

    void fetchallAndCounts() {
        test::TempWorkdir wd;
        auto db = openWorking();
        QCOMPARE(db.fetchall(QStringLiteral("SELECT * FROM data"))->size(), 0);
        QCOMPARE(*db.get_row_count(), 0);
        // In contrast to an empty QString, nullptr is stored as a real NULL; the query for 'c'
        // below reads it back.
        QVERIFY(db.executemany(QStringLiteral("INSERT INTO data VALUES (?, ?)"),
                               {{QStringLiteral("a"), QStringLiteral("b")}, {QStringLiteral("c"), nullptr}})
                    .ok());
        QCOMPARE(*db.get_row_count(), 2);
        auto rows = db.fetchall(QStringLiteral("SELECT source, target FROM data WHERE source = ?"), {QStringLiteral("c")});
        QCOMPARE(rows->size(), 1);
        QVERIFY(sql::isNull(rows->at(0).at(1)));
    }

    void errorsCarryTheDatabaseMessage() {
        test::TempWorkdir wd;
        auto db = DatabaseManager::open(WORKING_DB);
        QVERIFY(db.ok());
        // get_row_count() counts the table "data", which is absent here because this test opens
        // the database without openWorking().
        auto count = db->get_row_count();  // no table data
        QVERIFY(!count.ok());
        QVERIFY(count.error().message.contains(QStringLiteral("no such table")));
        // A statement with placeholders but no parameters.
        QVERIFY(db->execute(QStringLiteral("CREATE TABLE data (source TEXT, target TEXT)")).ok());
        // SQLite itself treats unbound placeholders as NULL and would insert a row of two NULLs.
        // The layer has to refuse the statement instead, and the count of 0 confirms that it did.
        QVERIFY(!db->execute(QStringLiteral("INSERT INTO data VALUES (?, ?)")).ok());
        QCOMPARE(*db->get_row_count(), 0);
    }

    void closeDoesNotStopOperations() {
        test::TempWorkdir wd;
        auto db = openWorking();
        db.close();
        // A statement after close() still succeeds and its row can be read back, so close() must
        // not be relied on to block later use.
        QVERIFY(db.execute(QStringLiteral("INSERT INTO data VALUES ('x', 'y')")).ok());
        QCOMPARE(db.fetchall(QStringLiteral("SELECT * FROM data"))->size(), 1);
    }

    // A database that cannot be made says why in the system's words when the system is the cause.
    void createNamesTheReason_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("limit");        // file size limit in bytes; -1: none
        QTest::addColumn<int>("maxPages");     // the database's own page limit; 0: none
        QTest::addColumn<QString>("reason");   // empty: created
        QTest::newRow("created") << WORKING_DB << -1 << 0 << QString();
        QTest::newRow("folder in the way") << QStringLiteral("databases") << -1 << 0 << qt_error_string(EISDIR);
        QTest::newRow("missing folder") << QStringLiteral("nowhere/tm.db") << -1 << 0 << qt_error_string(ENOENT);
        // A cap of 1024 bytes is below SQLite's default page size of 4096, so not even the first
        // page fits and the system answers with EFBIG.
        QTest::newRow("no room on the device") << WORKING_DB << 1024 << 0 << qt_error_string(EFBIG);
        // One page holds only the schema, and the table needs a second one for its root. SQLite
        // refuses by itself here, so its own message is expected rather than a system text.
        QTest::newRow("database's own limit") << WORKING_DB << -1 << 1 << QStringLiteral("database or disk is full");
    }

    void createNamesTheReason() {
        QFETCH(QString, path);
        QFETCH(int, limit);
        QFETCH(int, maxPages);
        QFETCH(QString, reason);
        test::TempWorkdir wd;
        // The page limit applies to the connection and is not stored in the file, so it has to be
        // set on this connection before the table is created.
        const auto prepare = [maxPages](sql::Connection& c) {
            if (maxPages > 0) (void)c.exec(QStringLiteral("PRAGMA max_page_count = %1").arg(maxPages));
            return store::createWorkingTable(c);
        };
        Status created;
        {
            const test::FileSizeLimit cap(limit < 0 ? RLIM_INFINITY : rlim_t(limit));
            QVERIFY(cap.active());
            created = DatabaseManager::create(path, prepare);
        }
        if (reason.isEmpty()) {
            QVERIFY2(created.ok(), qPrintable(created.errorMessage()));
            QCOMPARE(*DatabaseManager::open(path)->get_row_count(), 0);
            return;
        }
        QVERIFY(!created.ok());
        // The comparison is exact: the message is the bare reason, with no prefix and no path.
        QCOMPARE(created.errorMessage(), reason);
        // Nothing of the checks is left next to the database.
        QVERIFY(!QFile::exists(path + QStringLiteral("-write-check")));
    }

    void lockWaitsThenFails() {
        test::TempWorkdir wd;
        auto db = openWorking();
        auto other = sql::Connection::open(WORKING_DB, 50);
        QVERIFY(other.ok());
        // An immediate transaction takes the write lock at once and holds it until the commit, so
        // the second connection can only wait.
        QVERIFY(other->beginImmediate().ok());
        QVERIFY(other->execute(QStringLiteral("INSERT INTO data VALUES ('held', '')")).ok());
        // A short busy time-out keeps the test quick; the layer's own is 5 s.
        auto conn = sql::Connection::open(WORKING_DB, 100);
        QVERIFY(conn.ok());
        // The insert gives up after its 100 ms, while the lock is still held.
        QVERIFY(!conn->execute(QStringLiteral("INSERT INTO data VALUES ('blocked', '')")).ok());
        QVERIFY(other->commit().ok());
        QVERIFY(db.execute(QStringLiteral("INSERT INTO data VALUES ('after', '')")).ok());
        // The two rows are 'held' and 'after'; the refused 'blocked' must not turn up later.
        QCOMPARE(*db.get_row_count(), 2);
    }
};

QTEST_GUILESS_MAIN(TestDatabaseManager)
#include "tst_database_manager.moc"
