/*
 * Fixes how readTabDelimitedFile turns the bytes of a file into source segments, target segments
 * and two language codes. Each row of the rule table is written to a file, read with or without a
 * header line, and compared in both lists, both codes and the info log. The order of the steps
 * shows in the results: a line is trimmed first and cut at its tabs afterwards, and only the first
 * two fields count. The failure table separates errors the reader logs from the one it only
 * returns.
 */
#include "importers/core/import_error.h"
#include "importers/core/tab_delimited_reader.h"
#include "support/core/log_capture.h"
#include "support/core/segments.h"
#include "support/core/temp_workdir.h"

#include <QtTest>

using namespace tess;
using namespace tess::importers;

class TestTabDelimitedReader : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void rule_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("useHeader");
        QTest::addColumn<QStringList>("sources");
        QTest::addColumn<QStringList>("targets");
        QTest::addColumn<QString>("sourceLang");
        QTest::addColumn<QString>("targetLang");
        const QStringList none;
        // "Source" and "Target" are the codes used when no header supplies any.
        QTest::newRow("empty file, header") << QByteArray() << true << none << none << "Source" << "Target";
        QTest::newRow("empty file, no header") << QByteArray() << false << none << none << "Source" << "Target";
        QTest::newRow("three header fields") << QByteArray("en-US\tde-DE\tfr-FR\nHello\tHallo\n") << true << QStringList{"Hello"}
                                             << QStringList{"Hallo"} << "en-US" << "de-DE";
        // Without a tab the header gives no codes, but its line is still used up and does not
        // become a segment.
        QTest::newRow("header without tab is skipped") << QByteArray("English\nHello\tHallo") << true << QStringList{"Hello"}
                                                       << QStringList{"Hallo"} << "Source" << "Target";
        QTest::newRow("header only") << QByteArray("en\tde\n") << true << none << none << "en" << "de";
        QTest::newRow("first line is data without header") << QByteArray("en\tde\nHello\tHallo") << false
                                                           << QStringList{"en", "Hello"} << QStringList{"de", "Hallo"} << "Source"
                                                           << "Target";
        // An empty field counts as a given code, so the target code is empty and not the default.
        // "de" is the third field and is ignored.
        QTest::newRow("header with empty second field") << QByteArray("en\t\tde\n") << true << none << none << "en" << "";
        // Trimming the line leaves "en", blank, tab, blank, "de". The blanks beside the tab are
        // inside the line by then and stay in the codes.
        QTest::newRow("header: the line trimmed, each code kept") << QByteArray(" en \t de \n") << true << none << none << "en "
                                                                 << " de";
        QTest::newRow("header keeps case") << QByteArray("EN-gb\tDe\n") << true << none << none << "EN-gb" << "De";
        // The literal is split after \xbf because a hex escape takes in all hex digits that
        // follow, and the "e" of "en" is one. The same split is needed before "A", "a" and "b"
        // further down.
        QTest::newRow("byte order mark not in the code") << QByteArray("\xef\xbb\xbf" "en\tde\nA\tB") << true << QStringList{"A"}
                                                         << QStringList{"B"} << "en" << "de";
        QTest::newRow("byte order mark not in the first segment") << QByteArray("\xef\xbb\xbf" "A\tB") << false << QStringList{"A"}
                                                                  << QStringList{"B"} << "Source" << "Target";
        QTest::newRow("third field dropped") << QByteArray("a\tb\tc") << false << QStringList{"a"} << QStringList{"b"} << "Source"
                                             << "Target";
        // A line without a tab still adds a target entry, so the two lists stay equally long and
        // pair up by index.
        QTest::newRow("no tab") << QByteArray("just text") << false << QStringList{"just text"} << QStringList{""} << "Source"
                                << "Target";
        QTest::newRow("ends in a tab") << QByteArray("a\t") << false << QStringList{"a"} << QStringList{""} << "Source" << "Target";
        // The tab is white space at the start of the line and goes with the trimming, so text
        // meant for the target column arrives as the source.
        QTest::newRow("begins with a tab: the tab trimmed away") << QByteArray("\tTarget only") << false
                                                                << QStringList{"Target only"} << QStringList{""} << "Source"
                                                                << "Target";
        // Trimming removes tab and blank together and leaves "a", tab, "b", an ordinary pair.
        QTest::newRow("blank before the source, tab first") << QByteArray("\t a\tb") << false << QStringList{"a"}
                                                           << QStringList{"b"} << "Source" << "Target";
        // The first line has over 100,000 fields, of which two are kept. Its second field keeps
        // the blank before "b", and the next line is read as usual.
        QTest::newRow("many fields, only two taken") << QByteArray("a \t b\t") + QByteArray(100000, '\t') + "c\nd" << false
                                                     << QStringList{"a ", "d"} << QStringList{" b", ""} << "Source" << "Target";
        QTest::newRow("empty middle field") << QByteArray("a\t\tc") << false << QStringList{"a"} << QStringList{""} << "Source"
                                            << "Target";
        // Empty and blank lines each give a pair of empty segments, so rows keep step with the
        // lines of the file. The last line feed ends the second line and does not begin a third.
        QTest::newRow("empty and blank lines") << QByteArray("\n   \n") << false << QStringList{"", ""} << QStringList{"", ""}
                                               << "Source" << "Target";
        QTest::newRow("two final line breaks") << QByteArray("a\tb\n\n") << false << QStringList{"a", ""} << QStringList{"b", ""}
                                               << "Source" << "Target";
        // The three kinds of line end are mixed in one file: CR alone after the first line, CR LF
        // after the second, none after the third.
        QTest::newRow("CR alone ends lines") << QByteArray("a\tb\rc\td\r\ne\tf") << false << QStringList{"a", "c", "e"}
                                             << QStringList{"b", "d", "f"} << "Source" << "Target";
        // The bytes C2 A0 are a no-break space. The one at the end of the line is trimmed as white
        // space, while the one after the tab is inside the line and stays.
        QTest::newRow("line trimmed, blanks next to the tab kept") << QByteArray("  a  b \t\xc2\xa0 c d \xc2\xa0") << false
                                                                   << QStringList{"a  b "} << QStringList{"\u00a0 c d"} << "Source"
                                                                   << "Target";
        // U+200B is a format character in Unicode, not a space, so trimming leaves it in the
        // source.
        QTest::newRow("zero-width space is no white space") << QByteArray("\xe2\x80\x8b" "a\tb") << false
                                                            << QStringList{QStringLiteral("\u200ba")} << QStringList{"b"} << "Source"
                                                            << "Target";
        // Quotation marks have no meaning here as they have in CSV: they stay in the segments, and
        // the comma separates nothing.
        QTest::newRow("quotes are text") << QByteArray("\"a, b\"\t\"c\"") << false << QStringList{"\"a, b\""} << QStringList{"\"c\""}
                                         << "Source" << "Target";
        // The vertical tab stays inside the source segment.
        QTest::newRow("vertical tab is not a line end") << QByteArray("a\x0b" "b\tc") << false << QStringList{"a\x0b" "b"}
                                                        << QStringList{"c"} << "Source" << "Target";
    }

    void rule() {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, useHeader);
        QFETCH(QStringList, sources);
        QFETCH(QStringList, targets);
        QFETCH(QString, sourceLang);
        QFETCH(QString, targetLang);
        test::TempWorkdir wd;
        wd.writeFile("pairs.txt", bytes);
        test::LogCapture log;
        auto result = readTabDelimitedFile("pairs.txt", useHeader);
        QVERIFY2(result.ok(), qPrintable(result.errorMessage()));
        QCOMPARE(test::shown(result->source_segments), sources);
        QCOMPARE(test::shown(result->target_segments), targets);
        QCOMPARE(result->source_lang, sourceLang);
        QCOMPARE(result->target_lang, targetLang);
        // The whole list is compared, so an extra, missing or reordered message fails. The total
        // counts the pairs, empty ones included, and not the header line.
        QCOMPARE(log.messages(LogLevel::Info),
                 (QStringList{"Reading Tab-Delimited Text file...", "Opening file: pairs.txt",
                              QStringLiteral("Total segments read: %1").arg(sources.size())}));
    }

    void failures_data() {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("logged");
        // The byte E9 opens a three-byte sequence in UTF-8, but a tab follows it, so the file
        // cannot be decoded. This error is returned without a log entry.
        QTest::newRow("not UTF-8") << "latin1" << int(ImportErrorKind::Content) << false;
        // No branch of the test handles "missing": the file is simply not created.
        QTest::newRow("missing file") << "missing" << int(ImportErrorKind::FileMissing) << true;
        QTest::newRow("folder") << "folder" << int(ImportErrorKind::FileUnreadable) << true;
    }

    void failures() {
        QFETCH(QString, setup);
        QFETCH(int, kind);
        QFETCH(bool, logged);
        test::TempWorkdir wd;
        if (setup == "latin1") wd.writeFile("pairs.txt", "caf\xe9\tcaf\xe9\n");
        if (setup == "folder") QDir().mkdir("pairs.txt");
        test::LogCapture log;
        auto result = readTabDelimitedFile("pairs.txt", true);
        QVERIFY(!result.ok());
        QCOMPARE(result.error().code, kind);
        const QStringList errors = log.messages(LogLevel::Error);
        // Exactly one error entry is expected, the returned message behind a fixed prefix.
        if (logged)
            QCOMPARE(errors, QStringList{"Failed to read Tab-Delimited Text file: " + result.errorMessage()});
        else
            QVERIFY(errors.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestTabDelimitedReader)
#include "tst_tab_delimited_reader.moc"
