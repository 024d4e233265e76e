// The pages the window fills in after its first frame (termbase, aligner, PDF reader): they are
// complete whenever anything reaches them, built once, and in their place in the page stack. The
// title bar's information windows are made after the first frame too.
#include "aligner/aligner.h"
#include "support/main_window_fixture.h"
#include "termbase/termbase.h"
#include "viewers/info_dialogs.h"
#include "viewers/pdf_reader.h"

#include <QAction>
#include <QStackedWidget>
#include <QTableWidget>
#include <QtTest>

using namespace tess;
using test::MainWindowFixture;

namespace {

QWidget* content(MainWindow& w, const QString& page) {
    if (page == QLatin1String("termbase")) return w.termbasePage();
    if (page == QLatin1String("aligner")) return w.alignerPage();
    return w.pdfReaderPage();
}

// The page's content as the stack holds it, without asking the window to build it.
QList<QWidget*> placed(MainWindow& w, int index, const QString& page) {
    QList<QWidget*> found;
    for (QWidget* child : w.stacked_widget->widget(index)->findChildren<QWidget*>()) {
        const bool match = page == QLatin1String("termbase") ? child->inherits("tess::Termbase")
                           : page == QLatin1String("aligner") ? child->inherits("tess::Aligner")
                                                              : child->inherits("tess::PDFReader");
        if (match) found << child;
    }
    return found;
}

QAction* navigation(MainWindow& w, const QString& page) {
    if (page == QLatin1String("termbase")) return w.termbase_page_action;
    if (page == QLatin1String("aligner")) return w.aligner_page_action;
    return w.pdf_reader_page_action;
}

// The information window as the window holds it, without asking the window to make it.
QWidget* made(MainWindow& w, const QString& window) {
    if (window == QLatin1String("about")) return w.about;
    if (window == QLatin1String("system info")) return w.system_info;
    if (window == QLatin1String("licence agreement")) return w.license_agreement;
    return w.shortcuts;
}

QAction* titleAction(MainWindow& w, const QString& window) {
    if (window == QLatin1String("about")) return w.about_action;
    if (window == QLatin1String("system info")) return w.system_info_action;
    if (window == QLatin1String("licence agreement")) return w.license_agreement_action;
    return w.shortcuts_action;
}

}  // namespace

void addWindowRows() {
    QTest::addColumn<QString>("window");
    for (const char* window : {"about", "system info", "licence agreement", "shortcuts"})
        QTest::newRow(window) << QString::fromLatin1(window);
}

void addPageRows() {
    QTest::addColumn<QString>("page");
    QTest::addColumn<int>("index");
    QTest::newRow("termbase") << QStringLiteral("termbase") << 4;
    QTest::newRow("aligner") << QStringLiteral("aligner") << 6;
    QTest::newRow("PDF reader") << QStringLiteral("pdf reader") << 9;
}

class TestLaterPages : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Shown through its navigation action, the page is complete and on screen at once.
    void filledWhenShown_data() { addPageRows(); }
    void filledWhenShown() {
        QFETCH(QString, page);
        QFETCH(int, index);
        MainWindowFixture f;
        MainWindow& w = f.window();
        QVERIFY(placed(w, index, page).isEmpty());  // nothing of it is built with the window
        navigation(w, page)->trigger();
        QCOMPARE(w.stacked_widget->currentIndex(), index);
        QCOMPARE(placed(w, index, page).size(), 1);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QVERIFY(placed(w, index, page).first()->isVisible());
        QCOMPARE(content(w, page), placed(w, index, page).first());
    }

    // After the first frame every later page fills in without being asked, each once.
    void filledAfterTheFirstFrame_data() { addPageRows(); }
    void filledAfterTheFirstFrame() {
        QFETCH(QString, page);
        QFETCH(int, index);
        MainWindowFixture f;
        MainWindow& w = f.window();
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QTRY_COMPARE(placed(w, index, page).size(), 1);
        QCOMPARE(content(w, page), placed(w, index, page).first());
        QCOMPARE(w.stacked_widget->currentIndex(), 0);
        QTest::qWait(50);
        QCOMPARE(placed(w, index, page).size(), 1);
    }

    // A window that is never shown builds a page when code asks for it, and only once.
    void builtOnFirstAccess_data() { addPageRows(); }
    void builtOnFirstAccess() {
        QFETCH(QString, page);
        QFETCH(int, index);
        MainWindowFixture f;
        MainWindow& w = f.window();
        QWidget* first = content(w, page);
        QVERIFY(first);
        QCOMPARE(content(w, page), first);
        QCOMPARE(placed(w, index, page), QList<QWidget*>{first});
        w.stacked_widget->setCurrentIndex(index);
        QCOMPARE(placed(w, index, page), QList<QWidget*>{first});
    }

    // Asked for before the first frame, an information window is made then, shown, and kept.
    void informationWindowShownWhenAsked_data() { addWindowRows(); }
    void informationWindowShownWhenAsked() {
        QFETCH(QString, window);
        MainWindowFixture f;
        MainWindow& w = f.window();
        QVERIFY(!made(w, window));
        titleAction(w, window)->trigger();
        QWidget* shown = made(w, window);
        QVERIFY(shown);
        QVERIFY(shown->isVisible());
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QTRY_VERIFY(w.shortcuts && w.about && w.system_info && w.license_agreement);
        QCOMPARE(made(w, window), shown);
        QVERIFY(shown->isVisible());
        shown->close();
    }

    // After the first frame every information window is made without being asked, and stays hidden.
    void informationWindowsMadeAfterTheFirstFrame_data() { addWindowRows(); }
    void informationWindowsMadeAfterTheFirstFrame() {
        QFETCH(QString, window);
        MainWindowFixture f;
        MainWindow& w = f.window();
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QTRY_VERIFY(made(w, window));
        QVERIFY(!made(w, window)->isVisible());
        QWidget* first = made(w, window);
        titleAction(w, window)->trigger();
        QCOMPARE(made(w, window), first);
        QVERIFY(first->isVisible());
        first->close();
    }

    // A termbase loaded before its page was built still reaches the page.
    void termbaseLoadedBeforeItsPage() {
        MainWindowFixture f;
        MainWindow& w = f.window();
        QVERIFY(placed(w, 4, QStringLiteral("termbase")).isEmpty());
        QVERIFY(w.workspace->termbaseListened());
        Q_EMIT w.workspace->termbase_loaded({{QStringLiteral("cat"), QStringLiteral("Katze")}});
        QTableWidget* table = w.termbasePage()->termbase_table;
        QCOMPARE(table->rowCount(), 1);
        QCOMPARE(table->item(0, 0)->text(), QStringLiteral("cat"));
        QCOMPARE(table->item(0, 1)->text(), QStringLiteral("Katze"));
    }
};

QTEST_MAIN(TestLaterPages)
#include "tst_later_pages.moc"
