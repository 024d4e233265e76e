#include "app/core/database_manager.h"
#include "lookup/core/term_filter.h"
#include "support/core/log_capture.h"
#include "support/core/temp_workdir.h"

#include <QtTest>

using namespace tess;
using namespace tess::lookup;

class TestTermFilter : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void matching_data() {
        QTest::addColumn<QString>("term");
        QTest::addColumn<QStringList>("segments");
        QTest::addColumn<bool>("kept");
        QTest::newRow("case ignored") << "database" << QStringList{"A DATABASE"} << true;
        QTest::newRow("whole words") << "base" << QStringList{"database"} << false;
        QTest::newRow("blank matches a run") << "data base" << QStringList{"data   base"} << true;
        QTest::newRow("blank matches a line break") << "data base" << QStringList{"data\nbase"} << true;
        QTest::newRow("never across two segments") << "data base" << QStringList{"the data", "base camp"} << false;
        QTest::newRow("special characters literal") << "a.b" << QStringList{"axb"} << false;
        QTest::newRow("non-word end before a word character") << "Inc." << QStringList{"Inc.x"} << true;
        QTest::newRow("non-word end before a blank") << "Inc." << QStringList{"Inc. and"} << false;
        QTest::newRow("non-word end at the end") << "Inc." << QStringList{"Acme Inc."} << false;
        QTest::newRow("between tags") << "Datenbank" << QStringList{"<-1->Datenbank<-1->"} << true;
        QTest::newRow("never inside a tag") << "1" << QStringList{"<-1->Save<-1->"} << false;
        QTest::newRow("in a later segment") << "file" << QStringList{"nothing", "the file"} << true;
    }

    void matching() {
        QFETCH(QString, term);
        QFETCH(QStringList, segments);
        QFETCH(bool, kept);
        TermMap terms;
        terms.insert(term, QStringLiteral("x"));
        QCOMPARE(filterTermsBySegments(terms, segments).contains(term), kept);
    }

    void keepsOrderAndTargets() {
        test::LogCapture log;
        TermMap terms;
        terms.insert(QStringLiteral("save"), QStringLiteral("speichern"));
        terms.insert(QStringLiteral("zebra"), QStringLiteral("Zebra"));
        terms.insert(QStringLiteral("file"), QStringLiteral("Datei"));
        const TermMap kept = filterTermsBySegments(terms, {QStringLiteral("Save the file, save it"), QStringLiteral("file")});
        QCOMPARE(kept.pairs(), (QList<TermPair>{{"save", "speichern"}, {"file", "Datei"}}));
        QCOMPARE(log.messages(LogLevel::Info), (QStringList{QStringLiteral("Term matched: save"), QStringLiteral("Term matched: file")}));
    }

    void readsTheWorkingDatabase() {
        test::TempWorkdir wd;
        test::LogCapture log;
        {
            auto db = DatabaseManager::open(WORKING_DB);
            QVERIFY(db->execute(QStringLiteral("CREATE TABLE data (source TEXT, target TEXT)")).ok());
            QVERIFY(db->execute(QStringLiteral("INSERT INTO data VALUES ('Open the file', ''), ('Save', NULL)")).ok());
        }
        TermMap terms;
        terms.insert(QStringLiteral("file"), QStringLiteral("Datei"));
        terms.insert(QStringLiteral("disk"), QStringLiteral("Platte"));
        const auto kept = filter_terms(terms, WORKING_DB);
        QVERIFY(kept.ok());
        QCOMPARE(kept->pairs(), (QList<TermPair>{{"file", "Datei"}}));
        QVERIFY(log.contains(LogLevel::Info, QStringLiteral("Source sentences: Open the file Save")));
        QVERIFY(log.contains(LogLevel::Info, QStringLiteral("Extracted term dict: {'file': 'Datei', 'disk': 'Platte'}")));
    }

    void emptyTableKeepsNothing() {
        test::TempWorkdir wd;
        auto db = DatabaseManager::open(WORKING_DB);
        QVERIFY(db->execute(QStringLiteral("CREATE TABLE data (source TEXT, target TEXT)")).ok());
        TermMap terms;
        terms.insert(QStringLiteral("file"), QStringLiteral("Datei"));
        const auto kept = filter_terms(terms, WORKING_DB);
        QVERIFY(kept.ok());
        QVERIFY(kept->isEmpty());
    }

    // Reported to the caller, not swallowed.
    void unreadableDatabaseFails() {
        test::TempWorkdir wd;
        test::LogCapture log;
        const auto kept = filter_terms(TermMap(), WORKING_DB);  // no table `data`
        QVERIFY(!kept.ok());
        QVERIFY(kept.errorMessage().contains(QStringLiteral("data")));
        QVERIFY(log.containsPrefix(LogLevel::Error, QStringLiteral("Error filtering terms: ")));
    }
};

QTEST_GUILESS_MAIN(TestTermFilter)
#include "tst_term_filter.moc"
