/*
 * Writes small CSV files into a temporary working directory, reads them with readCsvFile() and
 * compares the outcome with a table. Each test slot has a partner ending in _data that fills the
 * table, and Qt Test runs the slot once for each row. rule() covers input that must be read:
 * segments, language codes, the formatting flag and the Info log. failures() covers input that
 * must be refused: the error kind and whether the reader logged it. The log capture starts after
 * the file is written and just before the read.
 */
#include "importers/core/csv_file_reader.h"
#include "importers/core/import_error.h"
#include "support/core/log_capture.h"
#include "support/core/segments.h"
#include "support/core/temp_workdir.h"

#include <QtTest>

using namespace tess;
using namespace tess::importers;

class TestCsvFileReader : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void rule_data() {
        // The values streamed into a row must follow the order and types of these columns, because
        // QFETCH looks a column up by name and checks its type at run time.
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("useHeader");
        QTest::addColumn<QStringList>("sources");
        QTest::addColumn<QStringList>("targets");
        QTest::addColumn<QString>("codes");  // "source|target"
        QTest::addColumn<bool>("issues");
        const QStringList none;
        // A file without bytes is a success with no segments, even when a header is asked for; the
        // codes then fall back to Source and Target.
        QTest::newRow("empty file") << QByteArray() << true << none << none << "Source|Target" << false;
        QTest::newRow("three header fields") << QByteArray("en-US,de-DE,fr-FR\r\nHello,Hallo,Bonjour\r\n") << true
                                             << QStringList{"Hello"} << QStringList{"Hallo"} << "en-US|de-DE" << false;
        // A header with one field cannot name both languages, so neither code is taken from it.
        // The line is still used up as the header and "English" does not become a segment.
        QTest::newRow("header of one field") << QByteArray("English\nHello,Hallo\n") << true << QStringList{"Hello"}
                                             << QStringList{"Hallo"} << "Source|Target" << false;
        // The empty line is used up as the header, so it does not count as a dropped empty line
        // and the formatting flag stays false.
        QTest::newRow("empty first line as header") << QByteArray("\nHello,Hallo\n") << true << QStringList{"Hello"}
                                                    << QStringList{"Hallo"} << "Source|Target" << false;
        QTest::newRow("header only") << QByteArray("en,de\n") << true << none << none << "en|de" << false;
        QTest::newRow("no header") << QByteArray("en,de\n") << false << QStringList{"en"} << QStringList{"de"} << "Source|Target"
                                   << false;
        QTest::newRow("header blanks kept") << QByteArray(" en , de \n") << true << none << none << " en | de " << false;
        QTest::newRow("quoted header") << QByteArray("\"en,GB\",\"de\"\n") << true << none << none << "en,GB|de" << false;
        QTest::newRow("byte order mark dropped") << QByteArray("\xef\xbb\xbfHello,Hallo\n") << false << QStringList{"Hello"}
                                                 << QStringList{"Hallo"} << "Source|Target" << false;
        // The literal is split after \xbf because a hex escape takes in every hex digit that
        // follows, and the "e" of "en" is one. The row above needs no split, since "H" is not a
        // hex digit.
        QTest::newRow("byte order mark not in the code") << QByteArray("\xef\xbb\xbf" "en,de\n") << true << none << none << "en|de"
                                                         << false;
        QTest::newRow("third field dropped") << QByteArray("a,b,c\n") << false << QStringList{"a"} << QStringList{"b"}
                                             << "Source|Target" << false;
        // The quoted fourth field runs over the line break, so the first record ends after f" and
        // the next one is g,h. Stopping at the second field and skipping to the next line would
        // turn the rest of the quoted field into a row of its own.
        QTest::newRow("later fields still read, quoted line break included")
            << QByteArray("a,b,c,\"d\ne,f\"\ng,h\n") << false << QStringList{"a", "g"} << QStringList{"b", "h"} << "Source|Target"
            << false;
        // A missing target becomes an empty string, which keeps both lists the same length.
        QTest::newRow("one field") << QByteArray("alone\n") << false << QStringList{"alone"} << QStringList{""} << "Source|Target"
                                   << false;
        QTest::newRow("only a comma") << QByteArray(",\n") << false << QStringList{""} << QStringList{""} << "Source|Target" << false;
        // Three blanks make one field, so this line is kept as a segment and raises no flag,
        // unlike a line with nothing in it.
        QTest::newRow("blank line is a field") << QByteArray("   \n") << false << QStringList{"   "} << QStringList{""}
                                               << "Source|Target" << false;
        QTest::newRow("empty lines dropped with one warning") << QByteArray("a,1\n\nb,2\n\n\nc,3\n") << false
                                                              << QStringList{"a", "b", "c"} << QStringList{"1", "2", "3"}
                                                              << "Source|Target" << true;
        // The first break ends the row and the second leaves an empty line behind it, which sets
        // the flag even at the end of the file.
        QTest::newRow("two final line breaks") << QByteArray("a,1\n\n") << false << QStringList{"a"} << QStringList{"1"}
                                               << "Source|Target" << true;
        // Inside quotes a doubled quote becomes one, the comma is plain text and \r\n arrives as
        // \n.
        QTest::newRow("quoted comma, quotes and line break")
            << QByteArray("\"x, \"\"y\"\"\r\nz\",t\n") << false << QStringList{"x, \"y\"\nz"} << QStringList{"t"} << "Source|Target"
            << false;
    }

    void rule() {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, useHeader);
        QFETCH(QStringList, sources);
        QFETCH(QStringList, targets);
        QFETCH(QString, codes);
        QFETCH(bool, issues);
        test::TempWorkdir wd;
        wd.writeFile("pairs.csv", bytes);
        test::LogCapture log;
        auto out = readCsvFile("pairs.csv", useHeader);
        // QVERIFY2 leaves the slot on failure, so the lines below touch the result only when there
        // is one.
        QVERIFY2(out.ok(), qPrintable(out.errorMessage()));
        QCOMPARE(test::shown(out->result.source_segments), sources);
        QCOMPARE(test::shown(out->result.target_segments), targets);
        QCOMPARE(out->result.source_lang + "|" + out->result.target_lang, codes);
        QCOMPARE(out->formatting_issues, issues);
        // The whole Info list is compared, so an extra message fails too. The total counts the
        // segments kept: the row with three empty lines between a, b and c must log 3.
        QCOMPARE(log.messages(LogLevel::Info),
                 (QStringList{"Reading CSV file...", QStringLiteral("Total segments read: %1").arg(sources.size())}));
    }

    void failures_data() {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("logged");
        // Errors in the content are returned without a log entry, while failures to get at the
        // file are logged as well as returned.
        QTest::newRow("not UTF-8") << "latin1" << int(ImportErrorKind::Content) << false;
        QTest::newRow("field over the parser's limit") << "long" << int(ImportErrorKind::Parse) << false;
        QTest::newRow("missing file") << "missing" << int(ImportErrorKind::FileMissing) << true;
        QTest::newRow("folder") << "folder" << int(ImportErrorKind::FileUnreadable) << true;
    }

    void failures() {
        QFETCH(QString, setup);
        QFETCH(int, kind);
        QFETCH(bool, logged);
        test::TempWorkdir wd;
        // In UTF-8 the byte e9 opens a three-byte sequence, and the comma after it cannot continue
        // one, so decoding must fail.
        if (setup == "latin1") wd.writeFile("pairs.csv", "caf\xe9,x\n");
        if (setup == "long") wd.writeFile("pairs.csv", "a," + QByteArray(200000, 'x') + "\n");
        // The "missing" setup matches none of these conditions, so no file exists when the read
        // starts.
        if (setup == "folder") QDir().mkdir("pairs.csv");
        test::LogCapture log;
        auto out = readCsvFile("pairs.csv", false);
        QVERIFY(!out.ok());
        QCOMPARE(out.error().code, kind);
        const QStringList errors = log.messages(LogLevel::Error);
        // The log line is the fixed prefix plus the very message the caller gets back.
        if (logged)
            QCOMPARE(errors, QStringList{"Failed to read CSV file: " + out.errorMessage()});
        else
            QVERIFY(errors.isEmpty());
    }
};

// The guiless main needs no display. The .moc file has to be included below because the Q_OBJECT
// class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestCsvFileReader)
#include "tst_csv_file_reader.moc"
