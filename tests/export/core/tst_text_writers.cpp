/*
 * Checks the bytes of two plain text exports: txtBytes, which writes the target texts one per
 * line, and tabDelimitedBytes, which writes a header record and then source and target separated
 * by a tab. The data slots list rows with the exact bytes expected, and the slots of the same
 * names compare them. The two treat line breaks inside a text differently: the first keeps them as
 * lines, the second turns them into blanks so that a row stays one record.
 */
#include "export/core/text_writers.h"

#include <QtTest>

using namespace tess;
using namespace tess::exporter;

Q_DECLARE_METATYPE(tess::exporter::ExportRow)
Q_DECLARE_METATYPE(tess::exporter::HeaderLabels)

class TestTextWriters : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void txt_data() {
        QTest::addColumn<QList<ExportRow>>("rows");
        QTest::addColumn<QByteArray>("expected");
        // Without rows the output is empty, not a single line break.
        QTest::newRow("no rows") << QList<ExportRow>{} << QByteArray();
        // An empty target still takes a line, which keeps line numbers in step with rows.
        QTest::newRow("three rows, middle empty")
            << QList<ExportRow>{{"s1", "One"}, {"s2", ""}, {"s3", "Three"}} << QByteArray("One\r\n\r\nThree\r\n");
        QTest::newRow("only the target")
            << QList<ExportRow>{{"source", QStringLiteral("<-1->Hello<-1-> \u02F9world\u02FA")}} << QByteArray("Hello world\r\n");
        QTest::newRow("line feed becomes a line") << QList<ExportRow>{{"", "a\nb"}} << QByteArray("a\r\nb\r\n");
        // Only a line feed without a carriage return before it is expanded to CR LF.
        QTest::newRow("CR LF is not doubled") << QList<ExportRow>{{"", "a\r\nb"}} << QByteArray("a\r\nb\r\n");
        QTest::newRow("lone CR kept") << QList<ExportRow>{{"", "a\rb"}} << QByteArray("a\rb\r\n");
        QTest::newRow("blanks and tabs kept") << QList<ExportRow>{{"", " \tx\t "}} << QByteArray(" \tx\t \r\n");
        QTest::newRow("UTF-8 without BOM") << QList<ExportRow>{{"", QStringLiteral("a\u00e7\u00e3o \U0001F600")}}
                                           << QString(QStringLiteral("a\u00e7\u00e3o \U0001F600\r\n")).toUtf8();
    }

    void txt() {
        QFETCH(QList<ExportRow>, rows);
        QFETCH(QByteArray, expected);
        const auto bytes = txtBytes(rows);
        QVERIFY(bytes.ok());
        QCOMPARE(*bytes, expected);
    }

    void tabDelimited_data() {
        QTest::addColumn<HeaderLabels>("labels");
        QTest::addColumn<QList<ExportRow>>("rows");
        QTest::addColumn<QByteArray>("expected");
        const HeaderLabels enPt{QStringLiteral("EN"), QStringLiteral("pt-BR")};
        // The labels keep their case here, while the CSV header is lower-cased.
        QTest::newRow("header only, case kept") << enPt << QList<ExportRow>{} << QByteArray("EN\tpt-BR\r\n");
        QTest::newRow("rows cleaned") << enPt << QList<ExportRow>{{QStringLiteral("<-1->Save<-1->"), QStringLiteral("\u02F9Salvar\u02FA")}, {"", ""}}
                                      << QByteArray("EN\tpt-BR\r\nSave\tSalvar\r\n\t\r\n");
        QTest::newRow("blanks and quotes kept") << enPt << QList<ExportRow>{{" a \"b\" ", " c "}}
                                                << QByteArray("EN\tpt-BR\r\n a \"b\" \t c \r\n");
        // A tab or line break inside a text would add a field or a record when read back.
        QTest::newRow("tab inside a text") << enPt << QList<ExportRow>{{"a\tb", "c"}} << QByteArray("EN\tpt-BR\r\na b\tc\r\n");
        // CR LF counts as one break and gives one blank: "c\r\nd\re" becomes "c d e".
        QTest::newRow("line breaks inside a text") << enPt << QList<ExportRow>{{"a\nb", "c\r\nd\re"}}
                                                   << QByteArray("EN\tpt-BR\r\na b\tc d e\r\n");
        // A tab in a label would add a column and a line feed would split the header record.
        QTest::newRow("labels kept on one line") << HeaderLabels{QStringLiteral("E\tN"), QStringLiteral("D\nE")} << QList<ExportRow>{}
                                                 << QByteArray("E N\tD E\r\n");
    }

    void tabDelimited() {
        QFETCH(HeaderLabels, labels);
        QFETCH(QList<ExportRow>, rows);
        QFETCH(QByteArray, expected);
        const auto bytes = tabDelimitedBytes(labels, rows);
        QVERIFY(bytes.ok());
        QCOMPARE(*bytes, expected);
    }

    void brokenCharactersFail() {
        // A lone high surrogate cannot be written as UTF-8. It is tried in the target for one
        // writer and in the source for the other.
        const QString broken = QStringLiteral("x") + QChar(0xD800);
        QVERIFY(!txtBytes({{"", broken}}).ok());
        QVERIFY(!tabDelimitedBytes({QStringLiteral("en"), QStringLiteral("de")}, {{broken, ""}}).ok());
        // Control characters are plain text here.
        QCOMPARE(*txtBytes({{"", QStringLiteral("a\f\x01")}}), QByteArray("a\f\x01\r\n"));
    }
};

QTEST_GUILESS_MAIN(TestTextWriters)
#include "tst_text_writers.moc"
