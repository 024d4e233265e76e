/*
 * Checks the arithmetic and wording of the usage report, and how source text is prepared before it
 * is sent. Each translated row feeds its character count into UsageCounters, from which the
 * clipboard text, summary, progress label and log line are all written. The expected sizes follow
 * from two bytes per character and 1,024 bytes per KB. The later tests cover cutting by code
 * points and the removal of tags and term marks.
 */
#include "mt/core/text_limit.h"
#include "mt/core/usage_report.h"
#include "table/core/clean_text.h"

#include <QtTest>

using namespace tess;
using namespace tess::mt;

class TestUsageReport : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void kbRoundsHalfToEven_data() {
        QTest::addColumn<qint64>("characters");
        QTest::addColumn<QString>("text");
        QTest::newRow("nothing") << qint64(0) << "0.00";
        // 64 x 2 / 1024 is exactly 0.125, a tie, and goes to the even digit: 0.12. The next row,
        // 0.375, is a tie as well and goes up to 0.38.
        QTest::newRow("64 chars: 0.125") << qint64(64) << "0.12";
        QTest::newRow("192 chars: 0.375") << qint64(192) << "0.38";
        QTest::newRow("120 chars: 0.234375") << qint64(120) << "0.23";
        QTest::newRow("512 chars: one KB") << qint64(512) << "1.00";
        QTest::newRow("large") << qint64(512 * 100000 + 64) << "100000.12";
    }
    void kbRoundsHalfToEven() {
        QFETCH(qint64, characters);
        QFETCH(QString, text);
        UsageCounters c;
        // A call with 0 would still count a row and a request, so the "nothing" row formats
        // untouched counters.
        if (characters) c.addTranslatedRow(characters);
        QCOMPARE(formatKb(c.kb_consumed), text);
    }

    void kbOfSeveralRowsAddsUp() {
        // 125 "bytes" of 1,000 is the same tie: 0.125.
        QCOMPARE(formatKb(125.0 / 1000), QStringLiteral("0.12"));
        UsageCounters c;
        for (int i = 0; i < 4; ++i) c.addTranslatedRow(128);  // 4 x 0.25
        QCOMPARE(formatKb(c.kb_consumed), QStringLiteral("1.00"));
    }

    void texts() {
        UsageCounters c;
        c.total_rows = 5;
        c.addTranslatedRow(100);
        c.addTranslatedRow(10);
        c.addTranslatedRow(10);
        QCOMPARE(c.translated_rows, 3);
        // Each translated row stands for one request, so both counters rise together.
        QCOMPARE(c.total_requests, c.translated_rows);
        QCOMPARE(clipboardReport(c),
                 QStringLiteral("Translated 3 content segments out of 5 total segments.\nApprox. 0.23 KB consumed.\n"
                                "Total characters translated: 120.\nTotal API requests made: 3."));
        QCOMPARE(summaryText(c),
                 QStringLiteral("Content segments translated: 3.\n\nTotal segments: 5.\n\nKB consumed: 0.23.\n\n"
                                "Total characters translated: 120.\n\nTotal API requests: 3."));
        QCOMPARE(progressLabel(c), QStringLiteral("Translating segment 3 of 5..."));
        QCOMPARE(completionLogLine(c), QStringLiteral("Translation completed: 3 content segments, 0.23 KB consumed, "
                                                      "120 characters translated, 3 API requests made."));
        // Only the row total is set. No thousands separator may appear in 12000, and zero
        // consumption still shows two decimals.
        const UsageCounters none{12000, 0, 0, 0, 0};
        QCOMPARE(clipboardReport(none).section(u'\n', 0, 1),
                 QStringLiteral("Translated 0 content segments out of 12000 total segments.\nApprox. 0.00 KB consumed."));
    }

    void cutKeepsSurrogatePairs() {
        const QString smile = QString::fromUcs4(U"\U0001F600");
        // That is 5,121 code points but 5,122 UTF-16 units, as the smile takes two. A cut after
        // 5,120 units would split the pair and leave half a character at the end.
        const QString text = QString(5119, u'a') + smile + QStringLiteral("b");
        QCOMPARE(codePointCount(text), 5121);
        QCOMPARE(firstCodePoints(text, SOURCE_TEXT_LIMIT), QString(5119, u'a') + smile);
        QCOMPARE(firstCodePoints(QString(5120, u'x'), SOURCE_TEXT_LIMIT).size(), 5120);
        QCOMPARE(firstCodePoints(smile + smile, 1), smile);
        QCOMPARE(codePointCount(smile + smile), 2);
        // A lone surrogate counts as one character and is kept or dropped alone.
        const QString lone = QString(QChar(0xD800)) + QStringLiteral("x");
        QCOMPARE(codePointCount(lone), 2);
        QCOMPARE(firstCodePoints(lone, 1), QString(QChar(0xD800)));
    }

    // What the pre-translation sends is the cleaned text, counted in code points.
    void cleaningBeforeSending_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("cleaned");
        QTest::newRow("tag, term, blanks") << QStringLiteral("<-3->Hello<-3-> ˹world˺ ") << "Hello world";
        QTest::newRow("adjacent marks") << QStringLiteral("˹a˺˹b˺") << "ab";
        QTest::newRow("empty pair") << QStringLiteral("x˹˺y") << "xy";
        // The first opening mark pairs with the first closing one. Removing these two leaves the
        // inner opening and the last closing mark: "a˹bc˺".
        QTest::newRow("nested mark") << QStringLiteral("˹a˹b˺c˺") << QStringLiteral("a˹bc˺");
        // Tags inside a marked term go as well, so neither kind shields the other.
        QTest::newRow("mark enclosing tags") << QStringLiteral("˹<-1->a<-1->˺") << "a";
        QTest::newRow("only tags and marks") << QStringLiteral(" <-1->˹˺<-1-> ") << "";
        QTest::newRow("astral kept") << QString::fromUcs4(U" \U0001F600 ") << QString::fromUcs4(U"\U0001F600");
    }
    void cleaningBeforeSending() {
        QFETCH(QString, text);
        QFETCH(QString, cleaned);
        QCOMPARE(clean_text(text), cleaned);
    }
};

QTEST_GUILESS_MAIN(TestUsageReport)
#include "tst_usage_report.moc"
