// The PDF text exports opened by LibreOffice, a word processor the users' colleagues use.

#include "viewers/core/pdf_conversion.h"

#include "importers/core/docx_reader.h"
#include "support/core/prerequisites.h"
#include "support/core/office_convert.h"
#include "support/core/temp_workdir.h"
#include "viewers/pdf_test_files.h"

#include <QtTest>

using namespace tess;

namespace {

// Page one has wrapped lines and page two continues its last paragraph, so joining has to work
// inside a page and across the page break. The accented letters test the encoding.
const QList<QStringList> kPages{{"Title", "This is a line", "that continues.", "Total:", "42 units"},
                                {QStringLiteral("\u00c9t\u00e9 \u00e0 Z\u00fcrich"), QStringLiteral("et \u00e0 Gen\u00e8ve.")}};
// What both directions must yield: lines joined into paragraphs, each followed by an empty entry.
// "Total:" and "42 units" become one entry, and the seven lines become four paragraphs.
const QStringList kEntries{"Title", "", "This is a line that continues.", "", "Total: 42 units", "",
                           QStringLiteral("\u00c9t\u00e9 \u00e0 Z\u00fcrich et \u00e0 Gen\u00e8ve."), ""};

QStringList officeTextLines(const QString& path) {
    QFile f(path);
    // The marker line can't equal the expected entries, so a file that fails to open fails the
    // comparison.
    if (!f.open(QIODevice::ReadOnly)) return {QStringLiteral("<unreadable>")};
    QString text = QString::fromUtf8(f.readAll());
    // A byte order mark would otherwise stick to the first line and make "Title" differ.
    if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QStringList lines = text.split(u'\n');
    // Text ending in a line feed splits into one extra empty string. Only that one goes: "ve.\n\n"
    // gives "ve.", "", "" and keeps the empty entry that ends kEntries.
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    return lines;
}

}  // namespace

class TestPdfConversionOffice : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() {
        if (test::officeProgram().isEmpty()) TESS_SKIP("LibreOffice is not installed");
    }

    void docxOpensInOffice() {
        test::TempWorkdir wd;
        QVERIFY(test::writeTextPdf(wd.filePath("in.pdf"), kPages));
        const auto entries = viewers::convertPdfText(wd.filePath("in.pdf"));
        QVERIFY2(entries.ok(), qPrintable(entries.errorMessage()));
        // Checked before saving, so a wrong extraction isn't mistaken for a fault in the DOCX.
        QCOMPARE(*entries, kEntries);
        QVERIFY(viewers::savePdfTextAsDocx(wd.filePath("out.docx"), *entries).ok());
        auto txt = test::convertWithOffice(wd.filePath("out.docx"), QStringLiteral("txt:Text (encoded):UTF8"), wd.filePath("office"));
        QVERIFY2(txt.ok(), qPrintable(txt.errorMessage()));
        QCOMPARE(officeTextLines(*txt), kEntries);
    }

    void txtOpensInOffice() {
        // LibreOffice reads the text file and makes one paragraph of each line; its DOCX of that is
        // read back by the program's own reader.
        test::TempWorkdir wd;
        QVERIFY(viewers::savePdfTextAsTxt(wd.filePath("out.txt"), kEntries).ok());
        auto docx = test::convertWithOffice(wd.filePath("out.txt"), QStringLiteral("docx:MS Word 2007 XML"), wd.filePath("office"));
        QVERIFY2(docx.ok(), qPrintable(docx.errorMessage()));
        auto read = importers::DocxHandler::open(*docx, {}, 0);
        QVERIFY2(read.ok(), qPrintable(read.errorMessage()));
        QStringList paragraphs = read->read_file();
        // LibreOffice gives every run its font: drop the formatting tags the reader adds for them.
        paragraphs.replaceInStrings(QRegularExpression(QStringLiteral("<-[0-9]+->")), QString());
        // kEntries itself ends in an empty entry, so a trailing empty paragraph is dropped only
        // when it is surplus, as a ninth after the expected eight.
        if (!paragraphs.isEmpty() && paragraphs.last().isEmpty() && paragraphs.size() > kEntries.size()) paragraphs.removeLast();
        QCOMPARE(paragraphs, kEntries);
    }
};

TESS_TEST_MAIN(TestPdfConversionOffice)
#include "tst_pdf_conversion_office.moc"
