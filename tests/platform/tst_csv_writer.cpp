/*
 * Checks the text that csv::formatRecord and csv::formatRecords produce for given fields. The
 * cases settle when a field needs quotes, how quotes inside it are written, and that a record ends
 * with CR LF unless the options say otherwise.
 */
#include "platform/csv_writer.h"

#include <QtTest>

using namespace tess;

// Expected records are what Python's csv.writer produces with its default dialect.
class TestCsvWriter : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void record_data() {
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<QString>("expected");
        QTest::newRow("bare") << QStringList{"a", "b"} << "a,b\r\n";
        QTest::newRow("comma quoted") << QStringList{"a,b", "c"} << "\"a,b\",c\r\n";
        // The field holds quotes, so it is wrapped and each inner quote doubled. The empty second
        // field adds just the comma.
        QTest::newRow("quote doubled") << QStringList{"say \"hi\"", ""} << "\"say \"\"hi\"\"\",\r\n";
        QTest::newRow("only a quote") << QStringList{QStringLiteral("\u00e9\U0001F600"), "\""} << QStringLiteral("\u00e9\U0001F600,\"\"\"\"\r\n");
        QTest::newRow("LF and CR kept inside quotes") << QStringList{"line\nbreak", "cr\rx"} << "\"line\nbreak\",\"cr\rx\"\r\n";
        QTest::newRow("CR LF kept inside quotes") << QStringList{"a\r\nb", "c"} << "\"a\r\nb\",c\r\n";
        QTest::newRow("two empty fields") << QStringList{"", ""} << ",\r\n";
        // Unquoted, one empty field would look the same as a record without fields, which is a
        // bare line end.
        QTest::newRow("one empty field is quoted") << QStringList{""} << "\"\"\r\n";
        QTest::newRow("tab and blanks stay bare") << QStringList{"tab\there", " lead "} << "tab\there, lead \r\n";
        QTest::newRow("no fields") << QStringList{} << "\r\n";
    }

    void record() {
        QFETCH(QStringList, fields);
        QFETCH(QString, expected);
        QCOMPARE(csv::formatRecord(fields), expected);
    }

    void otherDelimiter() {
        csv::WriteOptions o;
        o.delimiter = QLatin1Char(';');
        o.lineTerminator = QStringLiteral("\n");
        // Quoting follows the chosen delimiter: a;b now needs quotes, while c,d stays bare.
        QCOMPARE(csv::formatRecords({{"a;b", "c,d"}, {"e"}}, o), QStringLiteral("\"a;b\";c,d\ne\n"));
    }
};

QTEST_GUILESS_MAIN(TestCsvWriter)
#include "tst_csv_writer.moc"
