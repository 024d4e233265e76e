/*
 * Takes PDF text from raw page strings to finished segments and compares each stage with literal
 * values. The text stages are called directly: page text is normalised, split into lines, joined
 * into paragraphs, and laid out as segments with an empty one after each paragraph. Sample files
 * then go through extractPdfPageTexts and convertPdfToTable, which shows that the stages work
 * together on real pages. The last slot feeds convertPdfToTable files it has to refuse and checks
 * the kind of error.
 */
#include "importers/core/import_error.h"
#include "importers/core/pdf_reader.h"
#include "support/core/temp_workdir.h"

#include <QtTest>

using namespace tess;
using namespace tess::importers;

// QtTest fills the table of a slot from the slot of the same name with _data, then calls the slot
// once per row. QFETCH finds a column by its name, so the names in addColumn and the variables
// must stay equal.
class TestPdfReader : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The rows fix where a paragraph ends: at a blank line, after a line whose last character ends
    // a sentence, or before a line whose first character is upper case. Other lines are joined
    // with one blank.
    void paragraphRule_data() {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QStringList>("paragraphs");
        // The full stop after "mat" stands inside its line and ends nothing, because only the end
        // of a line is looked at.
        QTest::newRow("cat example") << QStringList{"The cat sat on", "the mat. It was", "happy.", "", "Then it left"}
                                     << QStringList{"The cat sat on the mat. It was happy.", "Then it left"};
        QTest::newRow("one line without punctuation") << QStringList{"Only line"} << QStringList{"Only line"};
        QTest::newRow("question ends a sentence") << QStringList{"Is it?", "yes it is"} << QStringList{"Is it?", "yes it is"};
        QTest::newRow("exclamation ends a sentence") << QStringList{"Stop!", "now"} << QStringList{"Stop!", "now"};
        QTest::newRow("capital starts a paragraph") << QStringList{"no end here", "Capital start"}
                                                    << QStringList{"no end here", "Capital start"};
        // The capital is looked for in the untrimmed line. The blank in front hides the "C", so
        // the line is a continuation, and it is trimmed only for joining.
        QTest::newRow("leading blank joins whatever follows") << QStringList{"no end", " Capital after blank"}
                                                             << QStringList{"no end Capital after blank"};
        QTest::newRow("blanks, tabs and no-break spaces make blank lines")
            << QStringList{"a", QStringLiteral(" \t\u00a0 "), "b"} << QStringList{"a", "b"};
        // QChar::isSpace does not count U+001F, so QString::trimmed would leave this line
        // non-blank and join all three lines into one paragraph.
        QTest::newRow("information separator is white space") << QStringList{"a", "\x1f", "b"} << QStringList{"a", "b"};
        // Blank lines at the start and the end add no empty paragraphs.
        QTest::newRow("runs of blank lines make one break") << QStringList{"", "", "a", "", "", "", "b", ""}
                                                            << QStringList{"a", "b"};
        // The last character of the first line is the quotation mark, not the full stop before it.
        QTest::newRow("quote after full stop does not end a sentence") << QStringList{"He said \"stop.\"", "then left"}
                                                                      << QStringList{"He said \"stop.\" then left"};
        QTest::newRow("ellipsis character and colon do not end") << QStringList{QStringLiteral("Wait\u2026"), "then a note:", "this"}
                                                                 << QStringList{QStringLiteral("Wait\u2026 then a note: this")};
        // A word broken at a hyphen is not put together again: hyphen and joining blank both stay.
        QTest::newRow("hyphen stays") << QStringList{"inter-", "national"} << QStringList{"inter- national"};
        QTest::newRow("digit is not upper case") << QStringList{"Total", "42 items"} << QStringList{"Total 42 items"};
        // U+01C5 is a title case letter, a Unicode category apart from upper case.
        QTest::newRow("title case is not upper case") << QStringList{"abc", QStringLiteral("\u01c5x")}
                                                      << QStringList{QStringLiteral("abc \u01c5x")};
        QTest::newRow("Greek and Cyrillic capitals") << QStringList{"one", QStringLiteral("\u0394elta"), QStringLiteral("\u0416uk")}
                                                     << QStringList{"one", QStringLiteral("\u0394elta"), QStringLiteral("\u0416uk")};
        // U+24B6 is a symbol by category but has the Unicode property Uppercase, so a test for the
        // category of upper case letters alone would miss it.
        QTest::newRow("circled capital counts") << QStringList{"list", QStringLiteral("\u24b6 item")}
                                                << QStringList{"list", QStringLiteral("\u24b6 item")};
        // U+1D400 takes two UTF-16 units. Looking at the first QChar alone would find a surrogate,
        // which has no case.
        QTest::newRow("capital outside the BMP") << QStringList{"math", QStringLiteral("\U0001D400 bold")}
                                                 << QStringList{"math", QStringLiteral("\U0001D400 bold")};
        QTest::newRow("lines trimmed") << QStringList{"  Hello  ", "  world  "} << QStringList{"Hello world"};
        QTest::newRow("carriage return is white space at line ends") << QStringList{"abc\r", "def\r"} << QStringList{"abc def"};
        QTest::newRow("nothing") << QStringList{} << QStringList{};
    }

    void paragraphRule() {
        QFETCH(QStringList, lines);
        QFETCH(QStringList, paragraphs);
        QCOMPARE(rebuildParagraphs(lines), paragraphs);
    }

    void linesSplitAtLineFeedOnly() {
        // The carriage return stays in the first line, and the line feed at the end leaves an
        // empty last line.
        QCOMPARE(splitPdfLines(u"a\rb\nc\n"), (QStringList{"a\rb", "c", ""}));
        QCOMPARE(splitPdfLines(QStringLiteral("x\u2028y")), QStringList{QStringLiteral("x\u2028y")});
    }

    void paragraphsDoNotRunAcrossPages() {
        const QStringList pages{"A sentence goes on", "and ends here.\n\n  \nNext one", ""};
        // "and ends here." would continue the sentence by the paragraph rule, but the page end
        // closes the paragraph first. The empty third page adds nothing, not even an empty
        // segment.
        QCOMPARE(segmentsFromPageTexts(pages),
                 (QStringList{"A sentence goes on", "", "and ends here.", "", "Next one", ""}));
    }

    void realPdf() {
        // Written by LibreOffice from sources/pdf_sample.fodt: two small pages.
        auto pages = extractPdfPageTexts(test::dataPath("importers/pdf_sample.pdf"));
        QVERIFY2(pages.ok(), qPrintable(pages.errorMessage()));
        QCOMPARE(pages->size(), 2);
        // Lines are split at line feeds only, so a carriage return left in the page text would end
        // up inside the lines.
        QVERIFY(!pages->at(0).contains(u'\r'));
        auto segments = convertPdfToTable(test::dataPath("importers/pdf_sample.pdf"));
        QVERIFY2(segments.ok(), qPrintable(segments.errorMessage()));
        const QStringList expected{
            // The heading has no full stop and the next line starts in lower case: one paragraph.
            "Introduction the workbench splits every document into segments and keeps each one in a table row until it is "
            "exported again.",
            "",
            "Is it ready?",
            "",
            "yes, after the check.",
            "",
            "This sentence goes on across the page break and its end stands",
            "",
            "on the second page without a capital letter.",
            "",
        };
        QCOMPARE(*segments, expected);
    }

    void pageTextNormalised_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("normalised");
        // Qt Pdf (pdfium) gives a hyphen that ends a line as U+FFFE and drops the line break.
        QTest::newRow("hyphen at a line end") << QStringLiteral("client\uFFFEvendor state\uFFFEof-the-art")
                                              << "client-\nvendor state-\nof-the-art";
        // A CR LF pair becomes one line feed, while the lone CR two rows below is kept: only the
        // pair counts as a line end.
        QTest::newRow("CR LF line ends") << "one\r\ntwo\r\n" << "one\ntwo\n";
        QTest::newRow("page-end form feed") << "last line\n\f" << "last line\n";
        QTest::newRow("lone CR stays") << "a\rb" << "a\rb";
    }

    void pageTextNormalised() {
        QFETCH(QString, text);
        QFETCH(QString, normalised);
        QCOMPARE(normalisePageText(text), normalised);
    }

    void hyphenatedLinesKeepTheirHyphen() {
        // Written by LibreOffice from sources/hyphen_column.fodt: a column so narrow that
        // "client-vendor state-of-the-art MS-DOS" breaks after three of its hyphens.
        auto pages = extractPdfPageTexts(test::dataPath("importers/hyphen_column.pdf"));
        QVERIFY2(pages.ok(), qPrintable(pages.errorMessage()));
        QCOMPARE(pages->size(), 1);
        QVERIFY(!pages->at(0).contains(QChar(0xFFFE)));
        // Only the first four lines are compared, which leaves open whether the page text ends in
        // a line feed and so gives an empty fifth line.
        QCOMPARE(splitPdfLines(pages->at(0)).mid(0, 4), (QStringList{"client-", "vendor state-", "of-the-art", "MS-DOS"}));
        // The rule joins a line that ends in "-" like any other continuation, hyphen kept.
        auto segments = convertPdfToTable(test::dataPath("importers/hyphen_column.pdf"));
        QVERIFY2(segments.ok(), qPrintable(segments.errorMessage()));
        // "of-the-art" has no sentence end, but "MS-DOS" starts with a capital and so opens the
        // second paragraph.
        QCOMPARE(*segments, (QStringList{"client- vendor state- of-the-art", "", "MS-DOS", ""}));
    }

    void failures_data() {
        QTest::addColumn<QString>("path");  // relative names are made in the working directory
        QTest::addColumn<int>("kind");
        QTest::newRow("no text in the document") << test::dataPath("importers/blank_page.pdf") << int(ImportErrorKind::NoText);
        QTest::newRow("not a PDF") << test::dataPath("importers/word_sample.docx") << int(ImportErrorKind::Content);
        QTest::newRow("truncated PDF") << "cut.pdf" << int(ImportErrorKind::Content);
        QTest::newRow("missing file") << "missing.pdf" << int(ImportErrorKind::FileMissing);
        QTest::newRow("folder") << "folder.pdf" << int(ImportErrorKind::FileUnreadable);
    }

    // Folder and cut file are made for each row, whichever path it uses. "missing.pdf" is the one
    // relative name that is never made.
    void failures() {
        QFETCH(QString, path);
        QFETCH(int, kind);
        test::TempWorkdir wd;
        QDir().mkdir("folder.pdf");
        // The first 400 bytes keep the PDF header but lose the cross-reference data, which a PDF
        // has at its end.
        wd.writeFile("cut.pdf", test::readData("importers/pdf_sample.pdf").left(400));
        auto segments = convertPdfToTable(path);
        QVERIFY(!segments.ok());
        QCOMPARE(segments.error().code, kind);
        QVERIFY(!segments.errorMessage().isEmpty());
    }
};

// The guiless main creates a QCoreApplication, so the text must be extractable without a GUI
// application.
QTEST_GUILESS_MAIN(TestPdfReader)
#include "tst_pdf_reader.moc"
