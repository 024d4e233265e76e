/*
 * Stores a termbase in a temporary database and loads it again to show that a save replaces the
 * whole table, keeps the order of the terms and leaves the former state in place when it fails.
 * Where a test needs an odd state, such as duplicate sources or a name already taken, it prepares
 * the database with SQL first.
 */
#include "app/core/database_manager.h"
#include "lookup/core/termbase_store.h"
#include "support/core/log_capture.h"
#include "support/core/temp_workdir.h"

#include <QtTest>

using namespace tess;
using namespace tess::lookup;

namespace {
TermMap terms(const QList<TermPair>& pairs) {
    TermMap m;
    for (const TermPair& p : pairs) m.insert(p.source, p.target);
    return m;
}
}  // namespace

class TestTermbaseStore : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void savedInOrderNumberedFromOne() {
        test::TempWorkdir wd;
        test::LogCapture log;
        QVERIFY(saveTermbase(terms({{"zebra", "Zebra"}, {"apple", "Apfel"}}), TERMBASE_DB).ok());
        QVERIFY(saveTermbase(terms({{"file", "Datei"}, {"disk", "Platte"}}), TERMBASE_DB).ok());
        auto db = DatabaseManager::open(TERMBASE_DB);
        // The second save has to replace the first and number from 1 again, so the two rows read
        // here are file and disk, with nothing left of zebra and apple.
        const auto rows = db->fetchall(QStringLiteral("SELECT id, source, target FROM termbase ORDER BY id"));
        QCOMPARE(rows->size(), 2);
        QCOMPARE(sql::toText(rows->at(0)[0]), QStringLiteral("1"));
        QCOMPARE(sql::toText(rows->at(0)[1]), QStringLiteral("file"));
        QCOMPARE(sql::toText(rows->at(1)[0]), QStringLiteral("2"));
        QVERIFY(log.contains(LogLevel::Info, QStringLiteral("Database `databases/tb.db` updated with imported termbase data")));
        const auto loaded = loadTermbase(TERMBASE_DB);
        QVERIFY(loaded.ok());
        QCOMPARE(loaded->pairs(), (QList<TermPair>{{"file", "Datei"}, {"disk", "Platte"}}));
    }

    void emptyMapLeavesAnEmptyTable() {
        test::TempWorkdir wd;
        QVERIFY(saveTermbase(terms({{"a", "b"}}), TERMBASE_DB).ok());
        QVERIFY(saveTermbase(TermMap(), TERMBASE_DB).ok());
        QVERIFY(loadTermbase(TERMBASE_DB)->isEmpty());
    }

    void loadLaterRowWins() {
        test::TempWorkdir wd;
        auto db = DatabaseManager::open(TERMBASE_DB);
        QVERIFY(db->execute(QStringLiteral("CREATE TABLE termbase (id INTEGER PRIMARY KEY, source TEXT, target TEXT)")).ok());
        // The duplicate a takes the later target 3 but keeps its first place, ahead of b.
        QVERIFY(db->execute(QStringLiteral("INSERT INTO termbase (source, target) VALUES ('a', '1'), ('b', '2'), ('a', '3')")).ok());
        QCOMPARE(loadTermbase(TERMBASE_DB)->pairs(), (QList<TermPair>{{"a", "3"}, {"b", "2"}}));
    }

    void missingTableFailsToLoad() {
        test::TempWorkdir wd;
        // A missing table is an error, whereas the empty table left by saving an empty map loads
        // as an empty termbase.
        const auto r = loadTermbase(TERMBASE_DB);
        QVERIFY(!r.ok());
        QVERIFY(r.errorMessage().contains(QStringLiteral("termbase")));
    }

    // Drop, create and inserts are one transaction: when creating fails the old content stays.
    void failedSaveKeepsThePreviousState() {
        test::TempWorkdir wd;
        test::LogCapture log;
        {
            auto db = DatabaseManager::open(TERMBASE_DB);
            QVERIFY(db->execute(QStringLiteral("CREATE TABLE other (v TEXT)")).ok());
            QVERIFY(db->execute(QStringLiteral("INSERT INTO other VALUES ('kept')")).ok());
            // Tables and indexes share one namespace in SQLite, so this index makes any CREATE
            // TABLE termbase fail.
            QVERIFY(db->execute(QStringLiteral("CREATE INDEX termbase ON other (v)")).ok());
        }
        QVERIFY(!saveTermbase(terms({{"a", "b"}}), TERMBASE_DB).ok());
        auto db = DatabaseManager::open(TERMBASE_DB);
        QCOMPARE(db->fetchall(QStringLiteral("SELECT v FROM other"))->size(), 1);
        // A failed save must not log the message of a successful one.
        QVERIFY(!log.containsPrefix(LogLevel::Info, QStringLiteral("Database `databases/tb.db`")));
    }
};

QTEST_GUILESS_MAIN(TestTermbaseStore)
#include "tst_termbase_store.moc"
