// The PDF reader page where the user meets it: behind the left tool bar's PDF Reader button.

#include "support/main_window_fixture.h"
#include "viewers/pdf_reader.h"
#include "viewers/pdf_test_files.h"

#include <QAction>
#include <QPdfDocument>
#include <QPushButton>
#include <QStackedWidget>
#include <QtTest>

using namespace tess;
using test::MainWindowFixture;

class TestPdfReaderInWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Goes through the main window's own action, so it also covers the wiring between tool bar,
    // page stack and reader.
    void openAndExportFromTheWindow() {
        MainWindowFixture f;
        MainWindow& w = f.window();
        w.show();
        w.pdf_reader_page_action->trigger();
        // The reader's fixed place in the stack; adding a page before it changes this number.
        QCOMPARE(w.stacked_widget->currentIndex(), 9);
        QVERIFY(w.pdfReaderPage()->isVisible());

        QVERIFY(test::writeTextPdf(f.workdir.filePath("in.pdf"), {{"Heading", "Body text that", "goes on."}}));
        f.prompts.answerOpenFile(f.workdir.filePath("in.pdf"));
        QTest::mouseClick(w.pdfReaderPage()->load_button, Qt::LeftButton);
        QCOMPARE(w.pdfReaderPage()->pdfDocument->pageCount(), 1);

        f.prompts.answerSaveFile(f.workdir.filePath("out.txt"));
        QTest::mouseClick(w.pdfReaderPage()->export_txt_button, Qt::LeftButton);
        // "Heading" stays alone, while the next two lines join into one sentence. Each paragraph
        // is followed by an empty entry, hence two line ends after each.
        QCOMPARE(f.workdir.readFile("out.txt"), QByteArray("Heading\r\n\r\nBody text that goes on.\r\n\r\n"));
        QCOMPARE(f.prompts.messages().size(), 1);
        QCOMPARE(f.prompts.lastMessage().text, QStringLiteral("The PDF has been successfully exported to TXT."));
        // The success box belongs to the main window, unlike the load error below, whose parent is
        // the page.
        QCOMPARE(f.prompts.lastMessage().parent, &w);

        // A file that cannot be loaded is reported on the page, inside the window.
        f.prompts.answerOpenFile(f.workdir.filePath("gone.pdf"));
        QTest::mouseClick(w.pdfReaderPage()->load_button, Qt::LeftButton);
        // Messages add up over the test: the export's box and this error make two.
        QCOMPARE(f.prompts.messages().size(), 2);
        QCOMPARE(f.prompts.lastMessage().parent, w.pdfReaderPage());
        QCOMPARE(w.pdfReaderPage()->pdfDocument->pageCount(), 0);
    }
};

QTEST_MAIN(TestPdfReaderInWindow)
#include "tst_pdf_reader_in_window.moc"
