/*
 * Checks the helpers behind a list of term rows: sorting by source, judging a pair of language
 * codes, turning a typed answer into a code and limiting a requested number of new rows. Each slot
 * ending in _data fills a table, and Qt Test then runs the slot of the same name once per table
 * row, so the names and types in QFETCH must match the columns declared there. No state passes
 * from one slot to another.
 */
#include "termbase/core/term_rows.h"

#include <QtTest>

using namespace tess;
using namespace tess::termbase;

using Rows = QList<QPair<QString, QString>>;

class TestTermRows : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void sortOrder_data() {
        QTest::addColumn<QStringList>("sources");
        QTest::addColumn<QStringList>("expected");
        // zebra and Zebra compare equal, so they keep their input order; a case-sensitive order
        // would put both capitals first.
        QTest::newRow("case ignored") << QStringList{"Zorro", "zebra", "Zebra", "apple"} << QStringList{"apple", "zebra", "Zebra", "Zorro"};
        // Text order, not number order: 10 stands before 9 because its first character does.
        QTest::newRow("digits by code point") << QStringList{"9", "10", "1"} << QStringList{"1", "10", "9"};
        QTest::newRow("leading blank first") << QStringList{"b", " z", "a"} << QStringList{" z", "a", "b"};
        QTest::newRow("accents after z") << QStringList{"éclair", "zebra", "eclair"} << QStringList{"eclair", "zebra", "éclair"};
        QTest::newRow("prefix first") << QStringList{"abc", "ab", "a"} << QStringList{"a", "ab", "abc"};
        // U+1F600 (a surrogate pair) is above U+FFFD, though its first unit is below it.
        QTest::newRow("beyond the BMP") << QStringList{QString::fromUtf8("\xF0\x9F\x98\x80"), QString::fromUtf8("\xEF\xBF\xBD"), "z"}
                                        << QStringList{"z", QString::fromUtf8("\xEF\xBF\xBD"), QString::fromUtf8("\xF0\x9F\x98\x80")};
        // Ignoring case does not remove the accent: U+00C4 and U+00E4 are both above b, U+0062.
        QTest::newRow("accented capital") << QStringList{"Ä", "b"} << QStringList{"b", "Ä"};
    }

    void sortOrder() {
        QFETCH(QStringList, sources);
        QFETCH(QStringList, expected);
        Rows rows;
        for (const QString& s : sources) rows.append({s, s + "-t"});
        sortBySource(rows);
        QStringList got;
        for (const auto& r : rows) {
            QCOMPARE(r.second, r.first + "-t");  // targets travel with their sources
            got.append(r.first);
        }
        QCOMPARE(got, expected);
    }

    void sortKeepsEveryRowStably() {
        // Equal keys arrive both in different case (Apple, apple) and identical (banana twice);
        // the targets A1, A2, B1 and B2 show which row is which after the sort.
        Rows rows{{"banana", "B1"}, {"Apple", "A1"}, {"apple", "A2"}, {"banana", "B2"}};
        sortBySource(rows);
        QCOMPARE(rows, (Rows{{"Apple", "A1"}, {"apple", "A2"}, {"banana", "B1"}, {"banana", "B2"}}));
    }

    void codes_data() {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("plain") << "en" << "de" << true;
        QTest::newRow("region and capitals") << "en-US" << "PT-BR" << true;
        QTest::newRow("defaults") << "Source" << "Target" << true;
        QTest::newRow("same after lower-casing") << "en" << "EN" << false;
        QTest::newRow("identical") << "de" << "de" << false;
        QTest::newRow("inner blank") << "en US" << "de" << false;
        QTest::newRow("underscore") << "en" << "pt_BR" << false;
        QTest::newRow("markup") << "en\"" << "de" << false;
        // In many pattern engines a closing $ also matches before a final line feed, so this row
        // demands that the whole code be examined.
        QTest::newRow("ends in a line feed") << "en" << "de\n" << false;
    }

    void codes() {
        QFETCH(QString, source);
        QFETCH(QString, target);
        QFETCH(bool, accepted);
        const Status s = checkCodes(source, target);
        QCOMPARE(s.ok(), accepted);
        if (!accepted) QVERIFY(!s.errorMessage().isEmpty());
    }

    void answers_data() {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("code");
        QTest::newRow("padded") << "  de \t" << "de";
        QTest::newRow("blank") << "   " << "Source";
        QTest::newRow("case kept") << "EN" << "EN";
    }

    void answers() {
        QFETCH(QString, answer);
        QFETCH(QString, code);
        QCOMPARE(codeFromAnswer(answer, QStringLiteral("Source")), code);
    }

    void rowBound_data() {
        QTest::addColumn<int>("requested");
        QTest::addColumn<int>("granted");
        QTest::newRow("negative") << -5 << 0;
        QTest::newRow("zero") << 0 << 0;
        QTest::newRow("some") << 12 << 12;
        // The largest 32-bit int is cut to the limit itself, not turned into a refusal or zero.
        QTest::newRow("huge") << 2147483647 << kMaxNewRows;
    }

    void rowBound() {
        QFETCH(int, requested);
        QFETCH(int, granted);
        QCOMPARE(boundedRowCount(requested), granted);
    }
};

QTEST_APPLESS_MAIN(TestTermRows)
#include "tst_term_rows.moc"
