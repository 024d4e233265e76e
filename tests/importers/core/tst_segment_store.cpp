/*
 * Writes segment rows into the data table of a database and checks what is stored, what progress
 * is reported and what a failure leaves behind. Except for the slot on database errors, each slot
 * makes a temporary working directory, creates the table, calls storeSegmentRows and reads the
 * table back through a separate connection. The rows come from plain source segments or from a
 * bilingual result. The failing cases hold the store to all or nothing, both when it adds rows and
 * when it replaces them.
 */
#include "app/core/database_manager.h"
#include "importers/core/import_error.h"
#include "importers/core/segment_store.h"
#include "support/core/log_capture.h"
#include "support/core/temp_workdir.h"

#include <QtTest>

using namespace tess;
using namespace tess::importers;

namespace {

// QVERIFY returns only from the function it stands in. After a failure here the calling slot is
// marked as failed but still runs on.
void createData() {
    auto db = DatabaseManager::open(WORKING_DB);
    QVERIFY(db.ok());
    // Both columns accept NULL, which the tests need to tell an absent segment from an empty one.
    QVERIFY(db->execute("CREATE TABLE IF NOT EXISTS data (source TEXT, target TEXT)").ok());
}

// Rows of data as "source|target", NULL shown as "<null>".
QStringList storedRows() {
    // Opens a connection of its own, so it sees what was committed to the file and not the pending
    // work of another connection.
    auto db = DatabaseManager::open(WORKING_DB);
    auto rows = db->fetchall("SELECT source, target FROM data ORDER BY rowid");
    QStringList out;
    for (const auto& r : *rows) {
        // The marker keeps NULL apart from empty text: a row of two empty strings reads "|", one
        // without a target "a|<null>".
        const auto cell = [](const sql::Value& v) { return sql::isNull(v) ? QStringLiteral("<null>") : sql::toText(v); };
        out << cell(r.at(0)) + "|" + cell(r.at(1));
    }
    return out;
}

// One value per row, rounded down, then a closing 100. For n = 3 that is 33, 66, 100 and 100
// again; for n = 0 the loop never divides and only the closing 100 is left.
QList<int> expectedProgress(int n) {
    QList<int> values;
    for (int k = 1; k <= n; ++k) values << k * 100 / n;
    values << 100;
    return values;
}

}  // namespace

class TestSegmentStore : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void progress_data() {
        QTest::addColumn<int>("count");
        // Written out by hand as a check on expectedProgress, so a mistake shared by its formula
        // and the store would still show.
        QTest::addColumn<QList<int>>("head");  // the first reported values
        QTest::newRow("none") << 0 << QList<int>{100};
        QTest::newRow("one") << 1 << QList<int>{100, 100};
        QTest::newRow("three") << 3 << QList<int>{33, 66, 100, 100};
        // With more than 100 rows the values repeat: row 1 gives 100 / 200 = 0, rows 2 and 3 give
        // 1, rows 4 and 5 give 2.
        QTest::newRow("two hundred") << 200 << QList<int>{0, 1, 1, 2, 2, 3};
    }

    void progress() {
        QFETCH(int, count);
        QFETCH(QList<int>, head);
        test::TempWorkdir wd;
        createData();
        QStringList segments;
        for (int i = 0; i < count; ++i) segments << QStringLiteral("s%1").arg(i);
        QList<int> reported;
        // The callback writes to a local list that is compared right after the call, so all
        // reports must have been made by the time the store returns.
        QVERIFY(storeSegmentRows(rowsFromSourceSegments(segments), [&](int v) { reported << v; }, WORKING_DB).ok());
        QCOMPARE(reported, expectedProgress(count));
        QCOMPARE(reported.mid(0, head.size()), head);
        QCOMPARE(storedRows().size(), count);
    }

    void sourceRowsKeepTextAndLeaveTargetsNull() {
        test::TempWorkdir wd;
        createData();
        // A row from before the import, to show that the default mode adds to the table.
        QVERIFY(DatabaseManager::open(WORKING_DB)->execute("INSERT INTO data VALUES (NULL, 'kept')").ok());
        const QStringList segments{"<-1->Bold<-1->", "", "two\nlines\tand tab"};
        // An empty callback is allowed: the store must not call it blindly.
        QVERIFY(storeSegmentRows(rowsFromSourceSegments(segments), {}, WORKING_DB).ok());
        // The empty segment is stored as empty text, not NULL, and markers, line feeds and tabs
        // come back unchanged.
        QCOMPARE(storedRows(), (QStringList{"<null>|kept", "<-1->Bold<-1->|<null>", "|<null>", "two\nlines\tand tab|<null>"}));
    }

    void bilingualRowsKeepAbsentEntries() {
        test::TempWorkdir wd;
        createData();
        BilingualReadResult read;
        read.append(QStringLiteral("a"), std::nullopt);
        read.append(std::nullopt, QStringLiteral("b"));
        read.append(QString(""), QString(""));
        // Four sources now stand against three targets, so three rows are expected.
        read.source_segments.append(QStringLiteral("unpaired"));  // pairs stop at the shorter list
        QVERIFY(storeSegmentRows(rowsFromBilingual(read), {}, WORKING_DB).ok());
        QCOMPARE(storedRows(), (QStringList{"a|<null>", "<null>|b", "|"}));
    }

    void failureStoresNothing() {
        test::TempWorkdir wd;
        createData();
        auto db = DatabaseManager::open(WORKING_DB);
        QVERIFY(db->execute("INSERT INTO data VALUES ('before', 'x')").ok());
        // The trigger is not a TEMP one, so it is kept in the database file and also acts on the
        // connection that the store opens.
        QVERIFY(db->execute("CREATE TRIGGER refuse BEFORE INSERT ON data WHEN NEW.source = 'bad' "
                            "BEGIN SELECT RAISE(ABORT, 'refused row'); END")
                    .ok());
        test::LogCapture log;
        QList<int> reported;
        // Ten segments make each row worth 10 percent. The fifth is refused, so the reports stop
        // after the fourth, at 40.
        const Status s = storeSegmentRows(rowsFromSourceSegments({"a", "b", "c", "d", "bad", "f", "g", "h", "i", "j"}),
                                          [&](int v) { reported << v; }, WORKING_DB);
        QVERIFY(!s.ok());
        QCOMPARE(importErrorKind(s.error()), ImportErrorKind::Database);
        QVERIFY(s.errorMessage().contains("refused row"));
        // Progress is reported while rows are being inserted, so values can have gone out for rows
        // that are rolled back afterwards.
        QCOMPARE(reported, (QList<int>{10, 20, 30, 40}));  // no final 100
        QCOMPARE(storedRows(), QStringList{"before|x"});     // all or nothing
        QCOMPARE(log.messages(LogLevel::Error), QStringList{"An error occurred: " + s.errorMessage()});
    }

    void replaceMode_data() {
        QTest::addColumn<QString>("refusal");  // trigger condition on NEW.source; empty: none
        QTest::addColumn<QStringList>("stored");
        QTest::newRow("old rows give way to the new") << QString() << QStringList{"new 1|<null>", "new 2|<null>"};
        // "new 1" has already been accepted when "new 2" is refused. The old rows survive only if
        // their removal belongs to the same transaction as the inserts.
        QTest::newRow("a failure keeps the old rows") << "NEW.source = 'new 2'" << QStringList{"old 1|x", "<null>|y"};
    }

    void replaceMode() {
        QFETCH(QString, refusal);
        QFETCH(QStringList, stored);
        test::TempWorkdir wd;
        createData();
        auto db = DatabaseManager::open(WORKING_DB);
        QVERIFY(db->execute("INSERT INTO data VALUES ('old 1', 'x')").ok());
        QVERIFY(db->execute("INSERT INTO data VALUES (NULL, 'y')").ok());
        if (!refusal.isEmpty())
            QVERIFY(db->execute("CREATE TRIGGER refuse BEFORE INSERT ON data WHEN " + refusal +
                                " BEGIN SELECT RAISE(ABORT, 'refused row'); END")
                        .ok());
        // The mode is the last argument; the calls that leave it out add rows.
        const Status s = storeSegmentRows(rowsFromSourceSegments({"new 1", "new 2"}), {}, WORKING_DB, StoreMode::Replace);
        QCOMPARE(s.ok(), refusal.isEmpty());
        QCOMPARE(storedRows(), stored);
    }

    void databaseErrors_data() {
        QTest::addColumn<QString>("dbPath");
        // SQLite creates a missing database file but not a missing folder.
        QTest::newRow("folder missing") << "nowhere/tm.db";
        QTest::newRow("no data table") << "databases/tm.db";
        QTest::newRow("path is a folder") << "databases";
    }

    void databaseErrors() {
        QFETCH(QString, dbPath);
        // createData is left out on purpose for the row that expects no data table.
        test::TempWorkdir wd;
        QList<int> reported;
        const Status s = storeSegmentRows(rowsFromSourceSegments({"a"}), [&](int v) { reported << v; }, dbPath);
        QVERIFY(!s.ok());
        QCOMPARE(importErrorKind(s.error()), ImportErrorKind::Database);
        QVERIFY(!s.errorMessage().isEmpty());
        // The failure comes before the first row is stored, so not even a first value is reported.
        QVERIFY(reported.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestSegmentStore)
#include "tst_segment_store.moc"
