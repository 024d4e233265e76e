/*
 * Checks how clean_text reduces a grid text to its plain words: it drops tags and paired marks and
 * trims the ends. Each row gives a text and the exact result, and several rows hold near misses
 * that must come through unchanged.
 */
#include "table/core/clean_text.h"
#include "table/core/table_text.h"

#include <QtTest>

using namespace tess;

class TestCleanText : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void cleanText_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("tags, marks, ends") << QStringLiteral("Click <-3->Save<-3-> ˹now˺ ") << "Click Save now";
        // The blanks outside and inside the tags all go, so trimming has to work on the text left
        // once the tags are removed.
        QTest::newRow("inner blanks stay") << QStringLiteral(" <-2-> Hello <-2-> ") << "Hello";
        // U+0661 is the Arabic-Indic digit one.
        QTest::newRow("tag with other decimal digits") << QStringLiteral("a<-\u0661->b") << "ab";
        QTest::newRow("not a tag") << QStringLiteral("<--> <- 1-> <-a->") << QStringLiteral("<--> <- 1-> <-a->");
        // The begin mark pairs with the first end mark after it, which leaves the second one
        // without a partner and in the text.
        QTest::newRow("nearest end mark") << QStringLiteral("˹a˺ b˺") << QStringLiteral("a b˺");
        QTest::newRow("marks across a line feed stay") << QStringLiteral("˹a\nb˺") << QStringLiteral("˹a\nb˺");
        QTest::newRow("lone begin mark stays") << QStringLiteral("˹open") << QStringLiteral("˹open");
        QTest::newRow("Python white space trimmed") << QStringLiteral("\x1c\u3000x\u2028") << "x";
        QTest::newRow("only tags") << QStringLiteral("<-1-><-1->") << "";
    }

    void cleanText() {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(clean_text(text), expected);
    }

};

QTEST_GUILESS_MAIN(TestCleanText)
#include "tst_clean_text.moc"
