/*
 * Drives the PDF reader page through its own buttons and checks what a user would see: the loaded
 * document, the zoom factor, the files written and the boxes shown. A test creates its own page in
 * a temporary folder, queues the answer to the next file dialog, then clicks. The click runs the
 * page's handler before it returns, so the answer has to be queued first, and a click without one
 * counts as a cancelled dialog. Exports are read back from disk and compared entry by entry, and
 * the recorded prompts are checked for their number, text, icon and parent widget.
 */
#include "viewers/pdf_reader.h"

#include "app/workspace.h"
#include "importers/core/docx_reader.h"
#include "support/core/prerequisites.h"
#include "support/core/temp_workdir.h"
#include "support/fake_prompts.h"
#include "viewers/core/pdf_conversion.h"
#include "viewers/pdf_test_files.h"

#include <QGridLayout>
#include <QLabel>
#include <QPdfDocument>
#include <QPdfView>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QtTest>
#include <cmath>
#include <sys/stat.h>

using namespace tess;
using Kind = test::FakePrompts::Kind;
using Pages = QList<QStringList>;

namespace {

// The page on its own window, as the main window holds it, in a fresh working directory.
struct Page {
    // Declared first and so destroyed last: the folder outlives the window and the page that may
    // still hold a file in it.
    test::TempWorkdir wd;
    test::FakePrompts prompts;
    QWidget window;
    // Takes the address of `window`, so it must stay declared after it.
    Workspace workspace{&window};
    PDFReader* page = nullptr;

    // The layout hands the page to `window` as a child, which then deletes it; nothing here may
    // delete it as well. The window is sized and shown so that the buttons have a real place to be
    // clicked.
    Page() {
        page = new PDFReader(workspace);
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(page);
        window.resize(800, 600);
        window.show();
    }

    QString path(const QString& name) const { return wd.filePath(name); }

    // The path need not exist: tests pass missing or damaged files to reach the error box.
    void open(const QString& name) {
        prompts.answerOpenFile(path(name));
        QTest::mouseClick(page->load_button, Qt::LeftButton);
    }
    // Any format other than "txt" presses the DOCX button. The name goes to the dialog as given,
    // with no suffix added here.
    void exportAs(const QString& format, const QString& name) {
        prompts.answerSaveFile(path(name));
        QTest::mouseClick(format == "txt" ? page->export_txt_button : page->export_docx_button, Qt::LeftButton);
    }
    double zoom() const { return page->pdfView->zoomFactor(); }
    void click(QPushButton* button, int times) {
        for (int i = 0; i < times; ++i) QTest::mouseClick(button, Qt::LeftButton);
    }
};

// An unreadable file gives a marker instead of empty bytes, so it cannot pass for an empty file
// and the failed comparison shows the cause.
QByteArray fileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

// The exported entries as the user's tools would see them.
QStringList readBack(const QString& format, const QString& path) {
    if (format == "txt") {
        QStringList lines = QString::fromUtf8(fileBytes(path)).split(QStringLiteral("\r\n"));
        // Each entry ends with CRLF, so the split leaves one empty piece too many. "Text.\r\n\r\n"
        // splits into "Text.", "" and ""; dropping one leaves "Text." and "", the entries that
        // were exported. Dropping more would lose the blank entry that closes a paragraph.
        if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
        return lines;
    }
    auto docx = importers::DocxHandler::open(path, {}, 0);
    // A file that does not open becomes a single entry with the reason, which then appears in the
    // failed comparison.
    return docx ? docx->read_file() : QStringList{QStringLiteral("<error> ") + docx.errorMessage()};
}

// Repeated steps of 0.1 gather rounding errors, so three steps up from 1.0 need not equal the
// literal 1.3 exactly.
bool sameFactor(double a, double b) { return std::abs(a - b) < 1e-9; }

}  // namespace

// QtTest runs each private slot as a test, once per row where a slot of the same name ending in
// `_data` supplies rows. No state passes between runs, since each builds a new Page.
class TestPdfReaderPage : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void freshPage() {
        Page p;
        QCOMPARE(p.page->pdf_reader_label->text(), QStringLiteral("PDF Reader"));
        QCOMPARE(p.page->scroll_area->widget(), p.page->pdfView);
        QCOMPARE(p.page->pdfView->document(), p.page->pdfDocument);
        QCOMPARE(p.page->pdfView->pageMode(), QPdfView::PageMode::MultiPage);
        QCOMPARE(p.zoom(), 1.0);
        const QList<QPair<QPushButton*, QString>> buttons{{p.page->load_button, "Load PDF"},
                                                          {p.page->zoom_in_button, "Zoom In"},
                                                          {p.page->zoom_out_button, "Zoom Out"},
                                                          {p.page->export_txt_button, "Export to TXT"},
                                                          {p.page->export_docx_button, "Export to DOCX"}};
        for (const auto& [button, text] : buttons) QCOMPARE(button->text(), text);
        int row, column, rowSpan, columnSpan;
        auto* grid = p.page->pdf_reader_layout;
        grid->getItemPosition(grid->indexOf(p.page->zoom_out_button), &row, &column, &rowSpan, &columnSpan);
        // Row 3, column 1, one cell in size. The status label below starts at row 5, column 0 and
        // spans both columns.
        QCOMPARE(QList<int>({row, column, rowSpan, columnSpan}), QList<int>({3, 1, 1, 1}));
        grid->getItemPosition(grid->indexOf(p.page->status_label), &row, &column, &rowSpan, &columnSpan);
        QCOMPARE(QList<int>({row, column, rowSpan, columnSpan}), QList<int>({5, 0, 1, 2}));
        QVERIFY(p.page->status_label->text().isEmpty());
    }

    // Uses a two-page and a one-page file so that the page count tells which document is loaded.
    void openingReplacesAndCancelKeeps() {
        Page p;
        QVERIFY(test::writeTextPdf(p.path("two.pdf"), {{"First page."}, {"Second page."}}));
        QVERIFY(test::writeTextPdf(p.path("one.pdf"), {{"Only page."}}));
        p.open("two.pdf");
        QCOMPARE(p.prompts.count(Kind::OpenFile), 1);
        QCOMPARE(p.prompts.calls.first().title, QStringLiteral("Open File"));
        QCOMPARE(p.prompts.calls.first().text, QStringLiteral("PDF Files (*.pdf)"));
        QCOMPARE(p.prompts.calls.first().parent, p.page);
        QCOMPARE(p.page->pdfDocument->pageCount(), 2);
        QCOMPARE(p.page->pdf_path, p.path("two.pdf"));

        QTest::mouseClick(p.page->load_button, Qt::LeftButton);  // the dialog is cancelled
        QCOMPARE(p.page->pdfDocument->pageCount(), 2);
        QCOMPARE(p.page->pdf_path, p.path("two.pdf"));

        p.open("one.pdf");
        QCOMPARE(p.page->pdfDocument->pageCount(), 1);
        QCOMPARE(p.page->pdf_path, p.path("one.pdf"));
        // Covers the whole test: neither the two loads nor the cancelled dialog may raise a box.
        // The file dialogs are recorded in `calls` but do not count as messages.
        QCOMPARE(p.prompts.messages().size(), 0);
    }

    void unloadableFileIsReported_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::newRow("missing") << "missing.pdf" << "Failed to load PDF: The file does not exist or cannot be read.";
        QTest::newRow("cut off") << "cut.pdf" << "Failed to load PDF: The file is not a PDF document or is damaged.";
        QTest::newRow("no PDF at all") << "text.pdf" << "Failed to load PDF: The file is not a PDF document or is damaged.";
        QTest::newRow("password-protected") << "locked.pdf" << "Failed to load PDF: The document is protected by a password.";
        QTest::newRow("folder") << "folder.pdf" << "Failed to load PDF: The file does not exist or cannot be read.";
        // Read as a file it would never end: the window would hang.
        QTest::newRow("FIFO") << "fifo.pdf" << "Failed to load PDF: The file does not exist or cannot be read.";
    }

    // All the bad files except the locked one are made for every row, and the row's name picks the
    // one to open. "missing.pdf" is simply never created.
    void unloadableFileIsReported() {
        QFETCH(QString, name);
        QFETCH(QString, text);
        Page p;
        QVERIFY(test::writeTextPdf(p.path("good.pdf"), {{"Some text."}}));
        QVERIFY(test::truncatePdf(p.path("good.pdf"), p.path("cut.pdf"), 300));
        p.wd.writeFile("text.pdf", "just some text\n");
        // Relative names land in the same folder that `path()` points to, because the temporary
        // folder is the working directory.
        QDir().mkdir("folder.pdf");
        QCOMPARE(::mkfifo("fifo.pdf", 0600), 0);
        // Made only for its own row, so a machine without qpdf skips that row and still runs the
        // others.
        if (name == "locked.pdf") {
            if (test::qpdfProgram().isEmpty()) TESS_SKIP("the qpdf program is not installed");
            QVERIFY(test::encryptPdf(p.path("good.pdf"), p.path("locked.pdf")));
        }
        // A good document is loaded first; otherwise the page count of 0 checked below would hold
        // even if a failed load left the old document in place.
        p.open("good.pdf");
        QCOMPARE(p.prompts.messages().size(), 0);

        p.open(name);
        QCOMPARE(p.prompts.messages().size(), 1);
        const auto& box = p.prompts.lastMessage();
        QCOMPARE(box.icon, QMessageBox::Critical);
        QCOMPARE(box.title, QStringLiteral("Error"));
        QCOMPARE(box.text, text);
        QCOMPARE(box.parent, p.page);
        QCOMPARE(p.page->pdfDocument->pageCount(), 0);
        // Still the export's source, so that an export says why it cannot read the file either.
        QCOMPARE(p.page->pdf_path, p.path(name));
    }

    // The factor starts at 1.0 and moves by 0.1 a click: three clicks in give 1.3, one out gives
    // 1.2.
    void zoomButtonsStayWithinBounds() {
        Page p;
        p.click(p.page->zoom_in_button, 3);
        QVERIFY(sameFactor(p.zoom(), 1.3));
        p.click(p.page->zoom_out_button, 1);
        QVERIFY(sameFactor(p.zoom(), 1.2));

        // Set before any file and kept by the file loaded later.
        QVERIFY(test::writeTextPdf(p.path("a.pdf"), {{"Text."}}));
        p.open("a.pdf");
        QVERIFY(sameFactor(p.zoom(), 1.2));

        // Thirty steps down from 1.2 would pass below zero without the lower bound.
        p.click(p.page->zoom_out_button, 30);
        QVERIFY(sameFactor(p.zoom(), viewers::kMinZoom));
        // One click has to leave the bound at once: the surplus clicks before it must not have
        // been counted up.
        p.click(p.page->zoom_in_button, 1);
        QVERIFY(sameFactor(p.zoom(), viewers::kMinZoom + viewers::kZoomStep));
        p.click(p.page->zoom_in_button, 100);
        QVERIFY(sameFactor(p.zoom(), viewers::kMaxZoom));
    }

    // The paragraph rule as the user meets it: a PDF opened on the page, exported, read back.
    void exportRebuildsParagraphs_data() {
        QTest::addColumn<QString>("format");
        QTest::addColumn<Pages>("pages");
        QTest::addColumn<QStringList>("entries");
        // "This is a line" joins the next line, and "Total:" takes "42 units" after it. "The
        // sentence goes on" has no full stop, yet stays apart from the following text because a
        // page break ends a paragraph. Each paragraph is followed by an empty entry.
        const Pages report{{"Title", "This is a line", "that continues.", "Total:", "42 units", "The sentence goes on"},
                           {"across the page break."}};
        const QStringList reportEntries{"Title", "", "This is a line that continues.", "", "Total: 42 units", "",
                                        "The sentence goes on", "", "across the page break.", ""};
        const Pages accents{{QStringLiteral("\u00c9t\u00e9 \u00e0 Z\u00fcrich"), QStringLiteral("et \u00e0 Gen\u00e8ve.")}};
        const QStringList accentEntries{QStringLiteral("\u00c9t\u00e9 \u00e0 Z\u00fcrich et \u00e0 Gen\u00e8ve."), ""};
        for (const QString format : {"txt", "docx"}) {
            QTest::addRow("%s: joins, breaks and a page break", qPrintable(format)) << format << report << reportEntries;
            QTest::addRow("%s: letters beyond ASCII", qPrintable(format)) << format << accents << accentEntries;
        }
    }

    void exportRebuildsParagraphs() {
        QFETCH(QString, format);
        QFETCH(Pages, pages);
        QFETCH(QStringList, entries);
        Page p;
        QVERIFY(test::writeTextPdf(p.path("in.pdf"), pages));
        // Old bytes left behind would break the comparisons below.
        p.wd.writeFile("out." + format, "an older file that is replaced entirely");
        p.open("in.pdf");
        p.exportAs(format, "out." + format);

        QCOMPARE(p.prompts.count(Kind::SaveFile), 1);
        // Call 0 is the open dialog, call 1 the save dialog; the message box comes after both.
        const auto& dialog = p.prompts.calls.at(1);
        QCOMPARE(dialog.title, format == "txt" ? QStringLiteral("Save as TXT") : QStringLiteral("Save as DOCX"));
        QCOMPARE(dialog.text, format == "txt" ? QStringLiteral("Text Files (*.txt)")
                                              : QStringLiteral("Microsoft Word documents (*.docx)"));
        QCOMPARE(dialog.parent, p.page);
        QCOMPARE(p.prompts.messages().size(), 1);
        const auto& box = p.prompts.lastMessage();
        QCOMPARE(box.icon, QMessageBox::Information);
        QCOMPARE(box.title, QStringLiteral("Info"));
        QCOMPARE(box.text, QStringLiteral("The PDF has been successfully exported to %1.").arg(format.toUpper()));
        QCOMPARE(box.parent, &p.window);
        QCOMPARE(readBack(format, p.path("out." + format)), entries);
        // `readBack` splits the line ends away, so the exact bytes are compared here too.
        if (format == "txt") QCOMPARE(fileBytes(p.path("out.txt")), viewers::pdfTextTxtBytes(entries));

        // A second export of the same PDF gives the same file.
        const QByteArray first = fileBytes(p.path("out." + format));
        p.exportAs(format, "again." + format);
        // Text files must match byte for byte; for DOCX only the entries are compared, so the
        // container's bytes may differ.
        if (format == "txt") QCOMPARE(fileBytes(p.path("again.txt")), first);
        else QCOMPARE(readBack(format, p.path("again.docx")), entries);
    }

    // A name typed without an extension is written with the format's: the dialog adds it, so its
    // replace question covers the file that is written.
    void exportAddsTheFormatsSuffix_data() {
        QTest::addColumn<QString>("format");
        QTest::newRow("txt") << "txt";
        QTest::newRow("docx") << "docx";
    }

    void exportAddsTheFormatsSuffix() {
        QFETCH(QString, format);
        Page p;
        QVERIFY(test::writeTextPdf(p.path("in.pdf"), {{"Text."}}));
        p.open("in.pdf");
        p.exportAs(format, "out");
        QCOMPARE(p.prompts.lastMessage().text,
                 QStringLiteral("The PDF has been successfully exported to %1.").arg(format.toUpper()));
        // Lists the whole folder, which also proves that no file named plain "out" was left beside
        // the export.
        QCOMPARE(QDir(p.wd.path()).entryList(QDir::Files), (QStringList{"in.pdf", "out." + format}));
        QCOMPARE(readBack(format, p.path("out." + format)), (QStringList{"Text.", ""}));
    }

    void exportNeedsAFileAndAPath() {
        Page p;
        QTest::mouseClick(p.page->export_txt_button, Qt::LeftButton);
        QTest::mouseClick(p.page->export_docx_button, Qt::LeftButton);
        QCOMPARE(p.prompts.calls.size(), 0);  // no file chosen yet: no dialog, no box

        QVERIFY(test::writeTextPdf(p.path("in.pdf"), {{"Text."}}));
        p.open("in.pdf");
        QTest::mouseClick(p.page->export_txt_button, Qt::LeftButton);  // the save dialog is cancelled
        QTest::mouseClick(p.page->export_docx_button, Qt::LeftButton);
        QCOMPARE(p.prompts.count(Kind::SaveFile), 2);
        QCOMPARE(p.prompts.messages().size(), 0);
        QCOMPARE(QDir(p.wd.path()).entryList(QDir::Files), QStringList{"in.pdf"});
    }

    // The icon is carried as an int and compared as one. A PDF that cannot be read is reported on
    // the page, while an empty result or a failed write is reported on the window.
    void failedExportsAreReported_data() {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("failure");
        QTest::addColumn<int>("icon");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("textStart");
        QTest::addColumn<bool>("onPage");  // parented to the page, else to the window
        for (const QString format : {"txt", "docx"}) {
            QTest::addRow("%s: PDF deleted after loading", qPrintable(format))
                << format << "deleted" << int(QMessageBox::Critical) << "Error" << "Conversion failed: " << true;
            QTest::addRow("%s: PDF without text", qPrintable(format))
                << format << "no text" << int(QMessageBox::Warning) << "Warning"
                << "The PDF contains no extractable text (it may be scanned images). Nothing was exported." << false;
            QTest::addRow("%s: output folder missing", qPrintable(format))
                << format << "no folder" << int(QMessageBox::Critical) << "Error" << "Export failed: " << false;
        }
    }

    void failedExportsAreReported() {
        QFETCH(QString, format);
        QFETCH(QString, failure);
        QFETCH(int, icon);
        QFETCH(QString, title);
        QFETCH(QString, textStart);
        QFETCH(bool, onPage);
        Page p;
        // Two pages without a single line: the PDF loads, but there is nothing to extract.
        const Pages pages = failure == "no text" ? Pages{{}, {}} : Pages{{"Some text."}};
        QVERIFY(test::writeTextPdf(p.path("in.pdf"), pages));
        p.open("in.pdf");
        // Removed only after loading, so the page still has its document and the export fails on
        // reading the source again.
        if (failure == "deleted") QVERIFY(QFile::remove(p.path("in.pdf")));
        const QString out = (failure == "no folder" ? "missing/out." : "out.") + format;
        // Written for every row: a failed export must leave an existing file as it was.
        p.wd.writeFile("out." + format, "old content");

        p.exportAs(format, out);
        QCOMPARE(p.prompts.messages().size(), 1);
        const auto& box = p.prompts.lastMessage();
        QCOMPARE(int(box.icon), icon);
        QCOMPARE(box.title, title);
        QVERIFY2(box.text.startsWith(textStart), qPrintable(box.text));
        // A start that ends in ": " must be followed by a cause. The warning about missing text is
        // a full sentence and may end there.
        QVERIFY2(box.text.size() > textStart.size() || !textStart.endsWith(": "), "the box names the cause");
        QCOMPARE(box.parent, onPage ? static_cast<QWidget*>(p.page) : &p.window);
        QCOMPARE(fileBytes(p.path("out." + format)), QByteArray("old content"));
        // The export must not create the missing folder itself.
        QVERIFY(!QFileInfo::exists(p.path("missing")));
    }
};

TESS_TEST_MAIN(TestPdfReaderPage)
#include "tst_pdf_reader.moc"
