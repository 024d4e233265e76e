/*
 * Pins down three text functions used on export texts: one unwraps term marks, one drops
 * formatting tags and one turns a tag's digits into a number. Each has a table of inputs with
 * expected results and a short method that runs one row, so a new rule is added as a new row. The
 * functions depend on nothing but their argument.
 */
#include "export/core/document_text.h"

#include <QtTest>

using namespace tess;
using namespace tess::exporter;

class TestDocumentText : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void unwrapping_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("one pair") << QStringLiteral("\u02F9term\u02FA list") << QStringLiteral("term list");
        QTest::newRow("two pairs") << QStringLiteral("\u02F9a\u02FA \u02F9b\u02FA") << QStringLiteral("a b");
        // The first closing mark ends the pair; the second has no partner left and stays in the
        // text.
        QTest::newRow("nearest closing mark") << QStringLiteral("\u02F9a\u02FAb\u02FA") << QStringLiteral("ab\u02FA");
        QTest::newRow("empty pair") << QStringLiteral("x\u02F9\u02FAy") << QStringLiteral("xy");
        QTest::newRow("pair across a line feed stays") << QStringLiteral("\u02F9a\nb\u02FA") << QStringLiteral("\u02F9a\nb\u02FA");
        // A line feed is the one break that keeps marks from pairing; a carriage return counts as
        // an ordinary character.
        QTest::newRow("pair across CR is unwrapped") << QStringLiteral("\u02F9a\rb\u02FA") << QStringLiteral("a\rb");
        QTest::newRow("unpaired opening") << QStringLiteral("\u02F9open") << QStringLiteral("\u02F9open");
        QTest::newRow("closing first") << QStringLiteral("\u02FAx\u02F9") << QStringLiteral("\u02FAx\u02F9");
        QTest::newRow("tags stay") << QStringLiteral("<-1->\u02F9t\u02FA<-1->") << QStringLiteral("<-1->t<-1->");
    }

    void unwrapping() {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(unwrapTermMarks(text), expected);
    }

    void tagRemoval_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("pair") << "<-1->a<-1-> b" << "a b";
        QTest::newRow("many digits") << "<-1234->x" << "x";
        // A digit is any Unicode decimal digit here, not just 0 to 9.
        QTest::newRow("Arabic-Indic digits") << QStringLiteral("<-\u0661\u0662->x") << "x";
        QTest::newRow("no digits") << "<-->x" << "<-->x";
        QTest::newRow("sign") << "<--1->x" << "<--1->x";
        QTest::newRow("blank inside") << "<- 1->x" << "<- 1->x";
        QTest::newRow("marks stay") << QStringLiteral("\u02F9<-2->\u02FA") << QStringLiteral("\u02F9\u02FA");
    }

    void tagRemoval() {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(removeFormattingTags(text), expected);
    }

    void numbers_data() {
        QTest::addColumn<QString>("digits");
        QTest::addColumn<int>("expected");  // -1: none
        QTest::newRow("one") << "1" << 1;
        QTest::newRow("leading zeros") << "007" << 7;
        QTest::newRow("Arabic-Indic") << QStringLiteral("\u0661\u0660") << 10;
        // Each digit takes two UTF-16 units, so reading the string unit by unit would miss them.
        // They stand for 2 and 3, giving 23.
        QTest::newRow("mathematical digits outside the BMP") << QStringLiteral("\U0001D7D0\U0001D7D1") << 23;
        QTest::newRow("largest int") << "2147483647" << 2147483647;
        // One above the largest int. It yields no number, neither a wrapped nor a clipped one.
        QTest::newRow("beyond int") << "2147483648" << -1;
        QTest::newRow("far beyond") << "99999999999999999999999" << -1;
        QTest::newRow("empty") << "" << -1;
        QTest::newRow("letter") << "1a" << -1;
    }

    void numbers() {
        QFETCH(QString, digits);
        QFETCH(int, expected);
        const auto n = tagNumber(digits);
        // -1 can stand for "none", as a sign is not part of a tag and no row expects a negative
        // number.
        QCOMPARE(n.value_or(-1), expected);
    }
};

QTEST_GUILESS_MAIN(TestDocumentText)
#include "tst_document_text.moc"
