/*
 * Pins down how the CSV reader splits text into records and fields, and how its options change
 * that. Most tests are tables of input text and expected records run through csv::readAll, which
 * gathers everything or fails. Two tests use csv::readEach instead, which hands records one by one
 * to a callback, to see how many records get out and how the callback can stop the read. Limits
 * are set to tiny values so that each boundary can be checked with a few characters.
 */
#include "platform/csv_reader.h"

#include <QtTest>

using namespace tess;
using Records = QList<QStringList>;

class TestCsvReader : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void dialect_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<Records>("expected");
        QTest::newRow("two fields") << "a,b\n" << Records{{"a", "b"}};
        QTest::newRow("no final line end") << "a,b" << Records{{"a", "b"}};
        QTest::newRow("empty input") << "" << Records{};
        // A record without fields, QStringList{}, differs from a record with one empty field,
        // {""}, which takes a pair of quotes to write.
        QTest::newRow("empty line is a record without fields") << "\n" << Records{QStringList{}};
        QTest::newRow("empty line between records") << "a\n\nb\n" << Records{{"a"}, QStringList{}, {"b"}};
        // The first line feed ends "a" and the second ends a record without fields. Nothing
        // follows it, so there is no third record.
        QTest::newRow("two final line ends") << "a\n\n" << Records{{"a"}, QStringList{}};
        QTest::newRow("only a comma") << "," << Records{{"", ""}};
        QTest::newRow("blanks belong to fields") << " a , b \n" << Records{{" a ", " b "}};
        QTest::newRow("blank line") << "   \n" << Records{{"   "}};
        QTest::newRow("comma inside quotes") << "\"x,y\",z" << Records{{"x,y", "z"}};
        QTest::newRow("doubled quotes") << "\"he said \"\"hi\"\"\",2" << Records{{"he said \"hi\"", "2"}};
        QTest::newRow("CR LF inside quotes reads as LF") << "\"line1\r\nline2\",x\r\n" << Records{{"line1\nline2", "x"}};
        QTest::newRow("CR inside quotes reads as LF") << "\"a\rb\"" << Records{{"a\nb"}};
        QTest::newRow("CR ends records") << "a\rb\r" << Records{{"a"}, {"b"}};
        // Each CR LF counts as one line end. Taken as two, the pair after "b" would already add an
        // empty record and the result would have more than three.
        QTest::newRow("CR LF blank line") << "a,\"b\"\r\n\r\nc" << Records{{"a", "b"}, QStringList{}, {"c"}};
        QTest::newRow("empty quoted field") << "x,\"\"\n" << Records{{"x", ""}};
        QTest::newRow("only quotes") << "\"\"" << Records{{""}};
        // A quote opens quoting only at the start of a field. Here it comes after "ab", so both
        // quotes stay as text and the comma after them still separates.
        QTest::newRow("quote inside unquoted field") << "ab\"c\",d" << Records{{"ab\"c\"", "d"}};
        // Text after the closing quote joins the same field: "ab" and then c give abc.
        QTest::newRow("text after closing quote") << "\"ab\"c,d" << Records{{"abc", "d"}};
        // With the quote never closed, the comma and the line feed are both content, and the end
        // of the input closes the field without an error.
        QTest::newRow("quote open at end of input") << "\"open,x\nmore" << Records{{"open,x\nmore"}};
        QTest::newRow("lone quote at end") << "a,\"" << Records{{"a", ""}};
        // The two quotes after a stand for one literal quote and leave the field open, so the
        // input ends inside it with a" as its value.
        QTest::newRow("doubled quote at end of open field") << "\"a\"\"" << Records{{"a\""}};
        QTest::newRow("byte order mark is text here") << QStringLiteral("\ufeffa,b") << Records{{QStringLiteral("\ufeffa"), "b"}};
    }

    void dialect() {
        QFETCH(QString, text);
        QFETCH(Records, expected);
        auto records = csv::readAll(text);
        QVERIFY2(records.ok(), qPrintable(records.errorMessage()));
        QCOMPARE(*records, expected);
    }

    // Fields past the kept ones are still read by the rules (quotes, line ends, the size limit)
    // but not stored; a record without fields stays apart from one empty field.
    void keptFields_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("kept");
        QTest::addColumn<Records>("expected");  // empty with "refused" set: the read fails
        QTest::addColumn<bool>("refused");
        QTest::newRow("third field dropped") << "a,b,c\nd,e,f,g" << 2 << Records{{"a", "b"}, {"d", "e"}} << false;
        QTest::newRow("fewer fields than kept") << "a\n,\n" << 2 << Records{{"a"}, {"", ""}} << false;
        QTest::newRow("empty line and empty field") << "\n\"\"\n" << 2 << Records{QStringList{}, {""}} << false;
        // The line feed belongs to the dropped third field. A reader that skipped dropped fields
        // without following their quotes would end the record there and start the next one with
        // d".
        QTest::newRow("quoted line break in a dropped field") << "a,b,\"c\nd\"\ne" << 2 << Records{{"a", "b"}, {"e"}} << false;
        // The count of kept fields starts afresh with each record, so d is stored although b and c
        // before it were dropped.
        QTest::newRow("the next record keeps its fields again") << "a,b,c\nd,e" << 1 << Records{{"a"}, {"d"}} << false;
        // The third field is not kept, yet its five characters still break the limit of 4 that the
        // test sets.
        QTest::newRow("dropped field over the size limit") << "a,b,cdefg" << 2 << Records{} << true;
        QTest::newRow("every field") << "a,b,c" << int(csv::kAllFields) << Records{{"a", "b", "c"}} << false;
    }

    void keptFields() {
        QFETCH(QString, text);
        QFETCH(int, kept);
        QFETCH(Records, expected);
        QFETCH(bool, refused);
        csv::ReadOptions options;
        options.keptFields = kept;
        options.fieldSizeLimit = 4;
        auto records = csv::readAll(text, options);
        QCOMPARE(!records.ok(), refused);
        // A refused read has no records to look at, so they are compared only in the accepted
        // rows.
        if (!refused) QCOMPARE(*records, expected);
    }

    void untranslatedLineEndsStayInQuotedFields() {
        csv::ReadOptions options;
        options.translateNewlines = false;
        auto records = csv::readAll(u"\"a\r\nb\",c\r\nd", options);
        QVERIFY(records.ok());
        // Only the CR LF inside the quotes is left as it is. The one after c still ends the
        // record.
        QCOMPARE(*records, (Records{{"a\r\nb", "c"}, {"d"}}));
    }

    void fieldSizeLimit_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("at the limit") << "abc" << true;
        QTest::newRow("over the limit") << "abcd" << false;
        QTest::newRow("quoted at the limit") << "\"abc\"" << true;
        QTest::newRow("quoted over the limit") << "\"abcd\"" << false;
        // Each emoji takes two UTF-16 units, so this text has size 6 as a QString but counts as 3
        // characters, just at the limit.
        QTest::newRow("counts characters, not UTF-16 units") << QStringLiteral("\U0001F600\U0001F600\U0001F600") << true;
        QTest::newRow("four emoji") << QStringLiteral("\U0001F600\U0001F600\U0001F600\U0001F600") << false;
        // The first record is fine, but defg in the second has four characters and fails the whole
        // read.
        QTest::newRow("later field over the limit") << "a,b\nc,defg" << false;
    }

    void fieldSizeLimit() {
        QFETCH(QString, text);
        QFETCH(bool, accepted);
        csv::ReadOptions options;
        options.fieldSizeLimit = 3;
        auto records = csv::readAll(text, options);
        QCOMPARE(records.ok(), accepted);
        if (!accepted) QCOMPARE(records.errorMessage(), QStringLiteral("field larger than field limit (3)"));
    }

    // Records are counted as the reader makes them: empty ones count, line ends inside quotes do
    // not, and a last record without a line end counts.
    void recordLimit_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("at the limit") << "a\nb\nc\n" << true;
        QTest::newRow("over the limit") << "a\nb\nc\nd\n" << false;
        QTest::newRow("last record without a line end") << "a\nb\nc\nd" << false;
        // Four line feeds make four records, "a" and three empty ones, which is one over the
        // limit.
        QTest::newRow("empty records count") << "a\n\n\n\n" << false;
        QTest::newRow("a final line end adds none") << "a\n\nc\n" << true;
        // The three line feeds inside the quotes are content. The records are the quoted one with
        // e, then f, then g, so the limit of 3 holds.
        QTest::newRow("line ends inside quotes") << "\"a\nb\nc\nd\",e\nf\ng\n" << true;
        QTest::newRow("CR LF is one end") << "a\r\nb\r\nc\r\n" << true;
        // The open quote takes in everything up to the end, so the third record is the last.
        QTest::newRow("a quote left open ends the text") << "a\nb\n\"c\nd\ne" << true;
    }

    void recordLimit() {
        QFETCH(QString, text);
        QFETCH(bool, accepted);
        csv::ReadOptions options;
        options.recordLimit = 3;
        // Counts the records handed over. Accepted rows must match the size of an unlimited read,
        // and refused rows must stay at 0, so the limit has to be settled before the first call.
        int handed = 0;
        const Status read = csv::readEach(text, options, [&](QStringList&&) -> Status {
            ++handed;
            return {};
        });
        QCOMPARE(read.ok(), accepted);
        // A refused text hands over no record at all.
        QCOMPARE(handed, accepted ? int(csv::readAll(text)->size()) : 0);
        if (!accepted) {
            QCOMPARE(read.error().code, csv::kTooManyRecords);
            QCOMPARE(read.errorMessage(), QStringLiteral("more than 3 records"));
        }
    }

    // Whichever comes first in the text decides, as in one pass.
    void recordLimitAndFieldLimitInTextOrder() {
        csv::ReadOptions options;
        options.recordLimit = 2;
        options.fieldSizeLimit = 3;
        // The field abcd is over 3 characters in the first record, before a third record exists.
        // Code 0 tells this failure apart from kTooManyRecords.
        QCOMPARE(csv::readAll(u"abcd\nb\nc\n", options).error().code, 0);
        // Here the third record, c, passes the limit of 2 before the long field is reached.
        QCOMPARE(csv::readAll(u"a\nb\nc\nabcd\n", options).error().code, csv::kTooManyRecords);
        QVERIFY(csv::readAll(u"a\nb\nc\n").ok());  // no limit unless asked
    }

    // A failure of the receiver ends the read with that failure.
    void receiverStopsTheRead() {
        QStringList seen;
        const Status read = csv::readEach(u"a\nb\nc\n", {}, [&](QStringList&& record) -> Status {
            seen << record.first();
            // The second call returns the failure, so c must never arrive.
            return seen.size() == 2 ? Status(makeError(QStringLiteral("enough"))) : Status();
        });
        QCOMPARE(read.errorMessage(), QStringLiteral("enough"));
        QCOMPARE(seen, (QStringList{"a", "b"}));
    }

    void defaultLimitRefusesHugeField() {
        const QString big(csv::kDefaultFieldSizeLimit + 1, u'x');
        QVERIFY(!csv::readAll(big).ok());
        // A field of exactly the default size is still accepted; one more character, as above, is
        // refused.
        QVERIFY(csv::readAll(big.left(csv::kDefaultFieldSizeLimit)).ok());
    }
};

QTEST_GUILESS_MAIN(TestCsvReader)
#include "tst_csv_reader.moc"
