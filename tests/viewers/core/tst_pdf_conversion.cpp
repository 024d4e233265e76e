/*
 * Checks the way from a PDF to a saved text: `convertPdfText()` turns the lines of a PDF into
 * paragraph entries, and the two save functions write such entries as TXT or DOCX. The tests do
 * not chain these steps; the save tests start from entries given in their rows, so a fault shows
 * up in the step that has it. An entry list holds each paragraph followed by an empty entry, and
 * both output formats must keep those empty entries. Failures must come back as an error with a
 * message and leave existing files as they were. The stepping of the zoom factor is tested
 * separately, with plain numbers.
 */
#include "viewers/core/pdf_conversion.h"

#include "importers/core/docx_reader.h"
#include "support/core/prerequisites.h"
#include "support/core/temp_workdir.h"
#include "viewers/pdf_test_files.h"

#include <QtTest>
#include <cmath>

using namespace tess;
using Pages = QList<QStringList>;

namespace {

// A failed open becomes a single marked entry instead of an assertion, so the comparison in the
// caller fails and shows the reader's message.
QStringList readDocxBack(const QString& path) {
    auto docx = importers::DocxHandler::open(path, {}, 0);
    if (!docx) return {QStringLiteral("<error> ") + docx.errorMessage()};
    return docx->read_file();
}

// The marker keeps a file that cannot be opened apart from an empty one; otherwise the "nothing"
// row of `txtLayout()`, which expects no bytes, would pass with no file at all.
QByteArray fileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

}  // namespace

class TestPdfConversion : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // PDFs written here, read back through the import's reader: what the export sees.
    void paragraphsOfRealPdfs_data() {
        // The outer list holds the pages, the inner lists the text lines of each page.
        QTest::addColumn<Pages>("pages");
        QTest::addColumn<QStringList>("entries");
        // `This` starts with a capital and so closes `Title`, though that line has no full stop.
        // `that` is lower case and is joined with a blank; the stop after `continues.` ends the
        // paragraph.
        QTest::newRow("capital starts, lower case continues, full stop ends")
            << Pages{{"Title", "This is a line", "that continues.", "Next sentence starts", "on this line"}}
            << QStringList{"Title", "", "This is a line that continues.", "", "Next sentence starts on this line", ""};
        // Only a capital opens a new paragraph, so `42` is joined to `Total:`, while `Report.`
        // stands alone.
        QTest::newRow("a digit continues the paragraph") << Pages{{"Total:", "42 units", "Report."}}
                                                        << QStringList{"Total: 42 units", "", "Report.", ""};
        // `yes` is lower case and would continue the line before, but the question mark has
        // already closed it. The last paragraph, `now`, has no end mark and must still be
        // delivered.
        QTest::newRow("question and exclamation marks end it") << Pages{{"Ready?", "yes", "Stop!", "now"}}
                                                              << QStringList{"Ready?", "", "yes", "", "Stop!", "", "now", ""};
        // Lower case at the top of a page does not continue the previous page's paragraph.
        QTest::newRow("a page break ends the paragraph") << Pages{{"The sentence goes on"}, {"across the page break."}}
                                                        << QStringList{"The sentence goes on", "", "across the page break.", ""};
        QTest::newRow("a page without text adds nothing") << Pages{{"First page."}, {}, {"Third page."}}
                                                         << QStringList{"First page.", "", "Third page.", ""};
        QTest::newRow("upper case beyond ASCII") << Pages{{QStringLiteral("\u00dcberblick"), QStringLiteral("\u00fcber alles"),
                                                           QStringLiteral("\u0394elta")}}
                                                 << QStringList{QStringLiteral("\u00dcberblick \u00fcber alles"), "",
                                                                QStringLiteral("\u0394elta"), ""};
        // A PDF without text is converted successfully to an empty list, unlike the files in
        // `unreadablePdfs()`, which give an error.
        QTest::newRow("no text at all is an empty result") << Pages{{}, {}} << QStringList{};
    }

    void paragraphsOfRealPdfs() {
        QFETCH(Pages, pages);
        QFETCH(QStringList, entries);
        test::TempWorkdir wd;
        QVERIFY(test::writeTextPdf(wd.filePath("in.pdf"), pages));
        const auto result = viewers::convertPdfText(wd.filePath("in.pdf"));
        QVERIFY2(result.ok(), qPrintable(result.errorMessage()));
        QCOMPARE(*result, entries);
    }

    void unreadablePdfs_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("missing") << "missing.pdf";
        QTest::newRow("folder") << "folder.pdf";
        QTest::newRow("not a PDF") << "text.pdf";
        QTest::newRow("cut off") << "cut.pdf";
        QTest::newRow("password-protected") << "locked.pdf";
    }

    void unreadablePdfs() {
        QFETCH(QString, name);
        test::TempWorkdir wd;
        // Must come first: the cut and the encrypted PDF are both made from this file.
        // `missing.pdf` is not created at all.
        QVERIFY(test::writeTextPdf(wd.filePath("good.pdf"), {{"Some text."}}));
        // The relative name lands in the test folder because TempWorkdir makes that folder the
        // current one.
        QDir().mkdir("folder.pdf");
        wd.writeFile("text.pdf", "just some text\n");
        QVERIFY(test::truncatePdf(wd.filePath("good.pdf"), wd.filePath("cut.pdf"), 300));
        if (name == "locked.pdf") {
            // Only this row needs the external program, so the check sits inside the branch and
            // the other rows run without it.
            if (test::qpdfProgram().isEmpty()) TESS_SKIP("the qpdf program is not installed");
            QVERIFY(test::encryptPdf(wd.filePath("good.pdf"), wd.filePath("locked.pdf")));
        }
        const auto result = viewers::convertPdfText(wd.filePath(name));
        QVERIFY(!result.ok());
        QVERIFY(!result.errorMessage().isEmpty());
    }

    void txtLayout_data() {
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QByteArray>("bytes");
        // Every entry is written with its own CR LF, so `One.` and the empty entry after it give
        // `One.\r\n\r\n`: the text and then a blank line.
        QTest::newRow("paragraphs and their empty entries") << QStringList{"One.", "", "Two", ""}
                                                           << QByteArray("One.\r\n\r\nTwo\r\n\r\n");
        // The emoji is a surrogate pair in the QString and must become the four bytes F0 9F 98 80.
        // The expected literal is split before `e`, which would otherwise be read as a further
        // digit of `\x9f`.
        QTest::newRow("UTF-8 without byte order mark")
            << QStringList{QStringLiteral("Gr\u00fc\u00dfe \U0001F600"), ""} << QByteArray("Gr\xc3\xbc\xc3\x9f" "e \xf0\x9f\x98\x80\r\n\r\n");
        QTest::newRow("nothing") << QStringList{} << QByteArray();
    }

    void txtLayout() {
        QFETCH(QStringList, entries);
        QFETCH(QByteArray, bytes);
        test::TempWorkdir wd;
        // The old file is longer than any expected output, so writing over it without truncating
        // would leave its tail behind.
        wd.writeFile("out.txt", "an older and much longer file that must disappear entirely\r\n");
        QVERIFY(viewers::savePdfTextAsTxt(wd.filePath("out.txt"), entries).ok());
        QCOMPARE(fileBytes(wd.filePath("out.txt")), bytes);
    }

    void docxReadBack_data() {
        QTest::addColumn<QStringList>("entries");
        QTest::newRow("paragraphs and empty entries") << QStringList{"Title", "", "This is a line that continues.", ""};
        // Leading and double blanks are easily lost in XML, so they are checked here. `&amp;` must
        // return as these five characters: if it were written unescaped, the reader would give
        // back a single `&`.
        QTest::newRow("blanks, markup characters and non-ASCII kept")
            << QStringList{"  two  blanks ", "", "<b>&amp;</b> \"quoted\"", "", QStringLiteral("\u0416\u00fc \U0001F600"), ""};
    }

    void docxReadBack() {
        QFETCH(QStringList, entries);
        test::TempWorkdir wd;
        QVERIFY(viewers::savePdfTextAsDocx(wd.filePath("out.docx"), entries).ok());
        QCOMPARE(readDocxBack(wd.filePath("out.docx")), entries);
    }

    void failedWritesKeepTheOldFile_data() {
        QTest::addColumn<bool>("docx");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QStringList>("entries");
        // XML 1.0 does not allow U+0007, not even as a character reference, so saving has to fail.
        // The target exists already, which makes this the row where the old content is really at
        // stake.
        QTest::newRow("DOCX with a character XML cannot carry")
            << true << "old.docx" << QStringList{QStringLiteral("bell \u0007 here"), ""};
        QTest::newRow("TXT into a missing folder") << false << "missing/out.txt" << QStringList{"text", ""};
        QTest::newRow("DOCX into a missing folder") << true << "missing/out.docx" << QStringList{"text", ""};
        QTest::newRow("TXT onto a folder") << false << "folder" << QStringList{"text", ""};
    }

    void failedWritesKeepTheOldFile() {
        QFETCH(bool, docx);
        QFETCH(QString, path);
        QFETCH(QStringList, entries);
        test::TempWorkdir wd;
        wd.writeFile("old.docx", "old content");
        QDir().mkdir("folder");
        const Status s = docx ? viewers::savePdfTextAsDocx(wd.filePath(path), entries)
                              : viewers::savePdfTextAsTxt(wd.filePath(path), entries);
        QVERIFY(!s.ok());
        QVERIFY(!s.errorMessage().isEmpty());
        QCOMPARE(fileBytes(wd.filePath("old.docx")), QByteArray("old content"));
        // Saving must report a missing folder, not create it.
        QVERIFY(!QFileInfo::exists(wd.filePath("missing")));
        QVERIFY(QFileInfo(wd.filePath("folder")).isDir());
    }

    void zoomSteps_data() {
        QTest::addColumn<double>("start");
        QTest::addColumn<int>("steps");  // positive: zoom in, negative: zoom out
        QTest::addColumn<double>("factor");
        QTest::newRow("three in") << 1.0 << 3 << 1.3;
        QTest::newRow("one out") << 1.3 << -1 << 1.2;
        // One step is 0.1, so nine steps down from 1.0 arrive at 0.1, just at the floor; the next
        // row goes on and must not move any further.
        QTest::newRow("nine out reach the floor") << 1.0 << -9 << viewers::kMinZoom;
        QTest::newRow("more out stay at the floor, above zero") << 1.0 << -30 << viewers::kMinZoom;
        QTest::newRow("in from the floor") << viewers::kMinZoom << 1 << 0.2;
        // 4.95 plus 0.1 would be 5.05, so the result is held at the ceiling.
        QTest::newRow("a step past the ceiling stops at it") << 4.95 << 1 << viewers::kMaxZoom;
        QTest::newRow("many in stay at the ceiling") << 1.0 << 100 << viewers::kMaxZoom;
        // The start is already out of range and the step leads further away, to -0.09; the result
        // is still the floor.
        QTest::newRow("a factor below the floor comes back up") << 0.01 << -1 << viewers::kMinZoom;
        // Every ordered comparison with NaN is false, so limiting alone could let it through. The
        // step is taken from 1.0 instead, giving 1.1. Infinity in the next row likewise gives 0.9,
        // not the ceiling.
        QTest::newRow("not a number starts again from one") << std::nan("") << 1 << 1.1;
        QTest::newRow("infinity starts again from one") << HUGE_VAL << -1 << 0.9;
    }

    void zoomSteps() {
        QFETCH(double, start);
        QFETCH(int, steps);
        QFETCH(double, factor);
        double z = start;
        // Each result is fed into the next call, as with repeated zooming, so rounding errors add
        // up and the limits are met on the way. The sign of `steps` picks the direction.
        for (int i = 0; i < std::abs(steps); ++i) z = viewers::steppedZoom(z, steps > 0 ? viewers::kZoomStep : -viewers::kZoomStep);
        // 0.1 has no exact binary form, so sums of steps are compared with a small tolerance.
        QVERIFY2(std::abs(z - factor) < 1e-9, qPrintable(QString::number(z, 'g', 17)));
        // The limits get no tolerance: a factor even slightly outside them fails, and so does NaN.
        QVERIFY(z >= viewers::kMinZoom && z <= viewers::kMaxZoom);
    }
};

TESS_TEST_MAIN(TestPdfConversion)
#include "tst_pdf_conversion.moc"
