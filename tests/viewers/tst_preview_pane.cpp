#include "support/core/rich_text_render.h"
#include "support/grid_helpers.h"
#include "support/main_window_fixture.h"
#include "viewers/core/preview_document.h"
#include "viewers/core/preview_layout.h"
#include "viewers/preview_pane.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextEdit>
#include <QTimer>
#include <QtTest>
#include <functional>

using namespace tess;
using namespace tess::test;

namespace {

const QString kDecl = QStringLiteral("xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"");

QString rPr(const QString& children) { return QStringLiteral("<w:rPr %1>%2</w:rPr>").arg(kDecl, children); }

// Only the test's own calls refresh: every timer of the window stands still.
void holdTimers(MainWindow& w) {
    for (QTimer* t : w.findChildren<QTimer*>()) t->stop();
}

// Waits end when the work is done, told by a signal (or, for work that ends without it, by a look
// every 100 ms); the bound only catches a hang, never a slow build, and ends before QTest's own
// watchdog would. Once the test has failed, QSignalSpy::wait returns at once without running the
// event loop: waiting on would only spin.
constexpr int kHangBoundMs = 240000;

template <typename Sender, typename Signal, typename Done>
bool waitUntil(const Sender* sender, Signal signal, Done done) {
    QSignalSpy spy(sender, signal);
    QDeadlineTimer deadline(kHangBoundMs);
    while (!done()) {
        if (deadline.hasExpired() || QTest::currentTestFailed()) return false;
        spy.wait(100);
    }
    return true;
}

// Runs the event loop until a running build has been put in place (or given up).
bool settle(PreviewPane& pane) {
    return waitUntil(&pane, &PreviewPane::preview_updated, [&] { return !pane.isBuilding(); });
}

viewers::PreviewLayout& layoutOf(const PreviewPane& pane) {
    return *qobject_cast<viewers::PreviewLayout*>(pane.preview_text->document()->documentLayout());
}

// Runs the event loop until every paragraph is laid out for the text box's width and font.
bool laidOut(const PreviewPane& pane) {
    const viewers::PreviewLayout& layout = layoutOf(pane);
    return waitUntil(&layout, &viewers::PreviewLayout::settled, [&] { return layout.waitingBlocks() == 0; });
}

// The paragraph at the top of the text box, as a click there finds it.
int topParagraph(const QTextEdit* box) { return box->cursorForPosition(QPoint(1, 1)).blockNumber(); }

int paragraphsInView(const QTextEdit* box) {
    const int top = box->verticalScrollBar()->value();
    int inView = 0;
    for (QTextBlock block = box->document()->begin(); block.isValid(); block = block.next()) {
        const QRectF rect = box->document()->documentLayout()->blockBoundingRect(block).translated(0, -top);
        if (rect.bottom() >= 0 && rect.top() <= box->viewport()->height()) ++inView;
    }
    return inView;
}

// Looks at the reader's place (the paragraph at the top, or the end) after every report of the
// layout's size, connected after the pane so that it sees what the reader sees, and on every pass
// of the event loop; notes how many paragraphs were laid out when the text box was first painted.
class PlaceWatch : public QObject {
public:
    PlaceWatch(QTextEdit* box, viewers::PreviewLayout& layout, bool end)
        : expectedTop(topParagraph(box)), m_box(box), m_layout(layout), m_end(end) {
        m_pass.setInterval(0);
        connect(&m_pass, &QTimer::timeout, this, [this] {
            look("pass");
            if (onPass) onPass(++m_passes);
        });
    }
    void start() {
        m_reports = connect(&m_layout, &QAbstractTextDocumentLayout::documentSizeChanged, this, [this] { look("size report"); });
        m_box->viewport()->installEventFilter(this);
        m_pass.start();
    }
    void stop() {
        m_pass.stop();
        disconnect(m_reports);
        m_box->viewport()->removeEventFilter(this);
    }

    int expectedTop;
    std::function<void(int)> onPass;
    QStringList slips;
    int looks = 0;
    qsizetype laidOutBeforePaint = -1;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint && laidOutBeforePaint < 0)
            laidOutBeforePaint = m_box->document()->blockCount() - m_layout.waitingBlocks();
        return false;
    }

private:
    void look(const char* when) {
        ++looks;
        const QScrollBar* bar = m_box->verticalScrollBar();
        const int top = topParagraph(m_box);
        if (m_end ? bar->value() != bar->maximum() : top != expectedTop)
            slips << QStringLiteral("%1: top %2 at %3 of %4").arg(QLatin1String(when)).arg(top).arg(bar->value()).arg(bar->maximum());
    }

    QTextEdit* m_box;
    viewers::PreviewLayout& m_layout;
    bool m_end;
    QTimer m_pass;
    int m_passes = 0;
    QMetaObject::Connection m_reports;
};

// What the screen shows of the text box equals a fresh paint of it: the scroll that keeps the
// reader's place moved the picture along with the text.
bool screenMatchesPaint(QTextEdit* box) {
    QWidget* view = box->viewport();
    QCoreApplication::processEvents();
    const QPoint at = view->mapTo(view->window(), QPoint(0, 0));
    const QImage screen = view->screen()->grabWindow(view->window()->winId(), at.x(), at.y(), view->width(), view->height())
                              .toImage().convertToFormat(QImage::Format_RGB32);
    const QImage painted = view->grab().toImage().convertToFormat(QImage::Format_RGB32);
    return screen == painted;
}

// One refresh as the timer makes it; true when it rebuilt the preview.
bool refresh(PreviewPane& pane) {
    QSignalSpy updated(&pane, &PreviewPane::preview_updated);
    pane.update_preview();
    const bool started = pane.isBuilding() || !updated.isEmpty();
    settle(pane);
    return started;
}

QString shown(const PreviewPane& pane) { return renderRichText(*pane.preview_text->document()); }

// The preview the grid's column and style map call for, written whole into a document of its own.
QString expectedFor(const MainWindow& w) {
    viewers::PreviewSnapshot snapshot;
    for (int row = 0; row < w.table->rowCount(); ++row) {
        const QTableWidgetItem* item = w.table->item(row, 1);
        snapshot.rows.append(item ? std::optional<QString>(item->text()) : std::nullopt);
    }
    snapshot.styles = w.workspace->styles;
    QTextDocument document;
    viewers::buildPreview(&document, snapshot);
    return renderRichText(document);
}

QList<TextRow> numberedRows(int n, const QString& words) {
    QList<TextRow> rows;
    for (int i = 0; i < n; ++i)
        rows.append({QStringLiteral("s%1").arg(i), QStringLiteral("Row %1 %2").arg(i).arg(words)});
    return rows;
}

// Paragraphs of one to four pieces in Latin, Arabic, Chinese, Devanagari and Cyrillic script,
// some of them bold.
QList<TextRow> mixedScriptRows(int n) {
    const QStringList pieces = {
        QStringLiteral("The quick brown fox jumps over the lazy dog"),
        QStringLiteral("مرحبا بالعالم، هذه فقرة من اليمين إلى اليسار"),
        QStringLiteral("敏捷的棕色狐狸跳过了那只懒狗，然后跑进了森林"),
        QStringLiteral("तेज़ भूरी लोमड़ी आलसी कुत्ते के ऊपर कूदती है"),
        QStringLiteral("Съешь же ещё этих мягких <-1->французских<-1-> булок"),
    };
    QList<TextRow> rows;
    for (int i = 0; i < n; ++i) {
        QStringList text{QString::number(i)};
        for (int k = 0; k <= i % 4; ++k) text.append(pieces.at((i * 3 + k * 2) % pieces.size()));
        rows.append({QStringLiteral("s%1").arg(i), text.join(u' ')});
    }
    return rows;
}

}  // namespace

class TestPreviewPane : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void pageAndControls() {
        MainWindowFixture f;
        PreviewPane& pane = *f->preview_pane;
        QCOMPARE(f->preview_page_layout->itemAtPosition(0, 0)->widget(), pane.preview_widget.data());
        QCOMPARE(pane.preview_label->text(), QStringLiteral("Preview Pane"));
        QCOMPARE(pane.toggle_button->text(), QStringLiteral("Stop Auto-Refresh"));
        QVERIFY(pane.status_label->text().isEmpty());
        QVERIFY(pane.timer->isActive());
        QCOMPARE(pane.timer->interval(), 1000);
        QVERIFY(f.log.contains(LogLevel::Info, QStringLiteral("PreviewPane initialized")));
        QCOMPARE(pane.preview_text->contextMenuPolicy(), Qt::NoContextMenu);

        // What the user types does not reach the preview, before or after a rebuild.
        f->show();
        f->preview_page_action->trigger();
        for (int pass = 0; pass < 2; ++pass) {
            refresh(pane);
            const QString before = shown(pane);
            pane.preview_text->setFocus();
            QTest::keyClicks(pane.preview_text, QStringLiteral("typed"));
            QCOMPARE(shown(pane), before);
            f->table->item(0, 1)->setText(QStringLiteral("changed"));
        }
    }

    void toggleButtonSwitchesTheAutoRefresh() {
        MainWindowFixture f;
        PreviewPane& pane = *f->preview_pane;
        f->show();
        f->preview_page_action->trigger();
        QTest::mouseClick(pane.toggle_button, Qt::LeftButton);
        QCOMPARE(pane.toggle_button->text(), QStringLiteral("Start Auto-Refresh"));
        QVERIFY(!pane.timer->isActive());
        QTest::mouseClick(pane.toggle_button, Qt::LeftButton);
        QCOMPARE(pane.toggle_button->text(), QStringLiteral("Stop Auto-Refresh"));
        QVERIFY(pane.timer->isActive());
    }

    // The grid's target column, tags read through the style map.
    void showsTheTargetColumn() {
        MainWindowFixture f;
        MainWindow& w = f.window();
        holdTimers(w);
        w.workspace->styles.insert(1, rPr(QStringLiteral("<w:b/><w:i w:val=\"true\"/>")));
        w.workspace->styles.insert(2, rPr(QStringLiteral("<w:b w:val=\"0\"/><w:u w:val=\"none\"/><w:bCs/>")));
        w.workspace->styles.insert(3, rPr(QStringLiteral("<w:u w:val=\"single\"/>")));
        seedTable(w, QList<TextRow>{{QStringLiteral("a"), QStringLiteral("Plain <-1->strong<-1-> end")},
                                    {QStringLiteral("b"), QString()},
                                    {QStringLiteral("c"), QStringLiteral("<-2->off<-2-> the ˹term˺ <-3->u<-9->")},
                                    {QStringLiteral("d"), QStringLiteral("before")}});
        delete w.table->takeItem(1, 1);
        settle(*w.preview_pane);
        w.table->item(3, 1)->setText(QStringLiteral("lone <-3-> tag"));
        // With the auto-refresh off, a change of the grid's selection still rebuilds. The grid
        // takes selections only while a tool allows them; select as such a tool does.
        QTest::mouseClick(w.preview_pane->toggle_button, Qt::LeftButton);
        QSignalSpy updated(w.preview_pane, &PreviewPane::preview_updated);
        w.table->setSelectionMode(QAbstractItemView::MultiSelection);
        w.table->selectRow(2);
        QVERIFY(settle(*w.preview_pane));
        QCOMPARE(updated.count(), 1);
        QCOMPARE(shown(*w.preview_pane), QStringLiteral("Plain */strong/* end\n\noff the term _u_\nlone <-3-> tag\n"));
    }

    void rebuildsOnlyWhenTheTargetColumnChanges_data() {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("rebuilds");
        QTest::addColumn<QString>("expected");
        const QString same = QStringLiteral("one\n*two*\n");
        QTest::newRow("nothing") << "nothing" << false << same;
        QTest::newRow("selection") << "selection" << false << same;
        QTest::newRow("source edited") << "source" << false << same;
        QTest::newRow("equal style map") << "equal styles" << false << same;
        QTest::newRow("target edited") << "target" << true << QStringLiteral("uno\n*two*\n");
        QTest::newRow("target item removed") << "take" << true << QStringLiteral("\n*two*\n");
        QTest::newRow("target item replaced") << "set" << true << QStringLiteral("new\n*two*\n");
        QTest::newRow("row inserted") << "insert" << true << QStringLiteral("\none\n*two*\n");
        QTest::newRow("row removed") << "remove" << true << QStringLiteral("*two*\n");
        QTest::newRow("style changed") << "style" << true << QStringLiteral("one\n/two/\n");
        QTest::newRow("table reloaded") << "reload" << true << QStringLiteral("one\n*two*\n");
    }
    void rebuildsOnlyWhenTheTargetColumnChanges() {
        QFETCH(QString, change);
        QFETCH(bool, rebuilds);
        QFETCH(QString, expected);
        MainWindowFixture f;
        MainWindow& w = f.window();
        holdTimers(w);
        PreviewPane& pane = *w.preview_pane;
        seedTable(w, QList<TextRow>{{QStringLiteral("a"), QStringLiteral("one")},
                                    {QStringLiteral("b"), QStringLiteral("<-1->two<-1->")}});
        refresh(pane);
        QCOMPARE(shown(pane), QStringLiteral("one\ntwo\n"));
        // A style that arrives later is a change of the preview too.
        w.workspace->styles.insert(1, rPr(QStringLiteral("<w:b/>")));
        QVERIFY(refresh(pane));
        QVERIFY(!refresh(pane));

        QTableWidget* t = w.table;
        if (change == u"selection") {
            t->setSelectionMode(QAbstractItemView::MultiSelection);
            t->selectRow(1);
        }
        else if (change == u"source") t->item(0, 0)->setText(QStringLiteral("eins"));
        else if (change == u"equal styles") w.workspace->styles = StyleMap{{1, rPr(QStringLiteral("<w:b/>"))}};
        else if (change == u"target") t->item(0, 1)->setText(QStringLiteral("uno"));
        else if (change == u"take") delete t->takeItem(0, 1);
        else if (change == u"set") t->setItem(0, 1, new QTableWidgetItem(QStringLiteral("new")));
        else if (change == u"insert") t->insertRow(0);
        else if (change == u"remove") t->removeRow(0);
        else if (change == u"style") w.workspace->styles.insert(1, rPr(QStringLiteral("<w:i/>")));
        else if (change == u"reload") w.workspace->load_table();
        settle(pane);
        QCOMPARE(refresh(pane), rebuilds);
        QCOMPARE(shown(pane), expected);
        QVERIFY(!refresh(pane));
    }

    void keepsTheScrollPosition_data() {
        QTest::addColumn<bool>("restyle");
        QTest::newRow("one row edited") << false;
        QTest::newRow("every row rewritten") << true;
    }
    void keepsTheScrollPosition() {
        QFETCH(bool, restyle);
        MainWindowFixture f;
        MainWindow& w = f.window();
        holdTimers(w);
        PreviewPane& pane = *w.preview_pane;
        seedTable(w, numberedRows(300, QStringLiteral("with words enough to make the preview taller than its box")));
        w.show();
        w.preview_page_action->trigger();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        refresh(pane);
        QScrollBar* bar = pane.preview_text->verticalScrollBar();
        QVERIFY(laidOut(pane));
        QVERIFY(bar->maximum() > 2000);
        bar->setValue(bar->maximum() / 2);
        const int kept = bar->value();
        QVERIFY(kept > 0);

        w.table->item(150, 1)->setText(QStringLiteral("Edited row"));
        if (restyle) w.workspace->styles.insert(1, rPr(QStringLiteral("<w:b/>")));
        pane.setSliceBudget(restyle ? 0 : 12);
        QVERIFY(refresh(pane));
        QVERIFY(shown(pane).contains(QStringLiteral("\nEdited row\n")));
        QCOMPARE(bar->value(), kept);
        QTest::qWait(50);
        QCOMPARE(bar->value(), kept);
    }

    // The pane re-reads only the rows whose target cell changed, unless rows were added, removed
    // or moved. Each change is made once after a finished refresh and once while a rebuild of
    // every row runs; either way the next refresh must show the grid as it is.
    void followsEveryKindOfChange_data() {
        QTest::addColumn<QString>("change");
        for (const char* change : {"edit cells", "edit a cell twice", "delete an item",
                                   "take an item", "replace an item", "insert a row", "remove rows",
                                   "sort", "clear contents", "fewer rows", "restyle and edit",
                                   "edit a wide range"})
            QTest::newRow(change) << QString::fromLatin1(change);
    }
    void followsEveryKindOfChange() {
        QFETCH(QString, change);
        MainWindowFixture f;
        MainWindow& w = f.window();
        holdTimers(w);
        PreviewPane& pane = *w.preview_pane;
        w.workspace->styles.insert(1, rPr(QStringLiteral("<w:b/>")));
        QList<QPair<QString, std::optional<QString>>> rows;
        for (const TextRow& row : numberedRows(1500, QStringLiteral("<-1->bold<-1-> words")))
            rows.append({row.first, row.second});
        rows[7].second.reset();
        seedTable(w, rows);
        QTableWidget* t = w.table;
        const auto makeChange = [&](int round) {
            const QString tag = QStringLiteral(" (%1)").arg(round);
            if (change == u"edit cells") {
                t->item(3, 1)->setText(QStringLiteral("third") + tag);
                t->item(1400, 1)->setText(QStringLiteral("far <-1->down<-1->") + tag);
                t->setItem(7, 1, new QTableWidgetItem(QStringLiteral("was missing") + tag));
            } else if (change == u"edit a cell twice") {
                t->item(10, 1)->setText(QStringLiteral("first") + tag);
                t->item(10, 1)->setText(QStringLiteral("second") + tag);
            } else if (change == u"delete an item") {
                delete t->item(20 + round, 1);
            } else if (change == u"take an item") {
                delete t->takeItem(30 + round, 1);
            } else if (change == u"replace an item") {
                t->setItem(40, 1, new QTableWidgetItem(QStringLiteral("new item") + tag));
            } else if (change == u"insert a row") {
                t->insertRow(2);
                t->setItem(2, 1, new QTableWidgetItem(QStringLiteral("inserted") + tag));
                t->item(3, 1)->setText(QStringLiteral("below the new row") + tag);
            } else if (change == u"remove rows") {
                t->removeRow(0);
                t->removeRow(999);
                t->item(1, 1)->setText(QStringLiteral("moved up") + tag);
            } else if (change == u"sort") {
                t->sortItems(0, round == 0 ? Qt::DescendingOrder : Qt::AscendingOrder);
            } else if (change == u"clear contents") {
                t->clearContents();
                t->setItem(1, 1, new QTableWidgetItem(QStringLiteral("alone") + tag));
            } else if (change == u"fewer rows") {
                t->setRowCount(1000 - round);
            } else if (change == u"restyle and edit") {
                w.workspace->styles.insert(1, rPr(round == 0 ? QStringLiteral("<w:i/>") : QStringLiteral("<w:u/>")));
                t->item(100, 1)->setText(QStringLiteral("<-1->restyled<-1->") + tag);
            } else if (change == u"edit a wide range") {
                // A bulk change reported as one range, wider than the pane notes row by row.
                QAbstractItemModel* model = t->model();
                model->blockSignals(true);
                for (int row = round; row < t->rowCount(); ++row) t->item(row, 1)->setText(QStringLiteral("many") + tag);
                model->blockSignals(false);
                Q_EMIT model->dataChanged(model->index(round, 0), model->index(t->rowCount() - 1, 1));
            }
        };

        refresh(pane);
        QCOMPARE(shown(pane), expectedFor(w));
        makeChange(0);
        QVERIFY(refresh(pane));
        QCOMPARE(shown(pane), expectedFor(w));

        // The same kind of change again, this time while every row is being rewritten.
        w.workspace->styles.insert(1, rPr(QStringLiteral("<w:b/><w:i/>")));
        pane.setSliceBudget(0);
        pane.update_preview();
        QVERIFY(pane.isBuilding());
        makeChange(1);
        QVERIFY(settle(pane));
        pane.setSliceBudget(12);
        QVERIFY(refresh(pane));
        QCOMPARE(shown(pane), expectedFor(w));
        QVERIFY(!refresh(pane));
    }

    // A new width or font lays every paragraph out again, a slice at a time, each slice changing
    // heights above the reader. The reader's place stays: the paragraph at the top of the view (or
    // the end, when it is in view) is looked at after every report of the layout's size and on
    // every pass of the event loop until the layout is done, and never changes; a scroll of the
    // reader's own meanwhile is the new place. Before the first paint only what is in view is
    // laid out, and the screen shows what a fresh paint shows.
    void keepsTheReadersPlaceThroughARelayout_data() {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("place");
        QTest::newRow("narrower, middle") << "narrower" << "middle";
        QTest::newRow("wider, middle") << "wider" << "middle";
        QTest::newRow("larger font, middle") << "larger font" << "middle";
        QTest::newRow("narrower, end") << "narrower" << "end";
        QTest::newRow("wider, end") << "wider" << "end";
        QTest::newRow("narrower, reader scrolls meanwhile") << "narrower" << "scrolled";
    }
    void keepsTheReadersPlaceThroughARelayout() {
        QFETCH(QString, change);
        QFETCH(QString, place);
        MainWindowFixture f;
        MainWindow& w = f.window();
        holdTimers(w);
        PreviewPane& pane = *w.preview_pane;
        w.workspace->styles.insert(1, rPr(QStringLiteral("<w:b/>")));
        seedTable(w, mixedScriptRows(1500));
        w.show();
        w.preview_page_action->trigger();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QTextEdit* box = pane.preview_text;
        viewers::PreviewLayout& layout = layoutOf(pane);
        // Fixed widths: the page's layout would give the box its own width again.
        box->setFixedWidth(change == u"wider" ? 350 : 700);
        QVERIFY(refresh(pane));
        QVERIFY(laidOut(pane));
        QScrollBar* bar = box->verticalScrollBar();
        bar->setValue(place == u"end" ? bar->maximum() : bar->maximum() / 2);
        QVERIFY(bar->value() > 0);
        // Many small slices, so that the place has many chances to slip.
        layout.setIdleBudget(1);

        PlaceWatch watch(box, layout, place == u"end");
        watch.onPass = [&](int pass) {
            if (pass == 20 && place == u"scrolled") {
                bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
                watch.expectedTop = topParagraph(box);
            }
        };
        watch.start();
        if (change == u"narrower") box->setFixedWidth(350);
        else if (change == u"wider") box->setFixedWidth(700);
        else box->setStyleSheet(box->styleSheet().replace(QStringLiteral("16px"), QStringLiteral("21px")));
        QVERIFY(layout.waitingBlocks() > 1000);
        QVERIFY(laidOut(pane));
        QTest::qWait(50);
        watch.stop();

        QVERIFY2(watch.slips.isEmpty(), qPrintable(watch.slips.mid(0, 5).join(QStringLiteral("; "))));
        QVERIFY(watch.looks > 50);
        if (place == u"end") {
            QCOMPARE(bar->value(), bar->maximum());
        } else {
            QCOMPARE(topParagraph(box), watch.expectedTop);
        }
        // What the view showed first, and no more than a screenful besides, was laid out first.
        const int inView = paragraphsInView(box);
        QVERIFY2(watch.laidOutBeforePaint >= 1 && watch.laidOutBeforePaint <= 2 * inView + 2,
                 qPrintable(QStringLiteral("%1 laid out, %2 in view").arg(watch.laidOutBeforePaint).arg(inView)));
        QVERIFY(screenMatchesPaint(box));
        QCOMPARE(shown(pane), expectedFor(w));
    }

    // The text box draws, selects and copies as it did with Qt's own layout: a twin text box over
    // a copy of the document, scrolled, selected and dragged over alike, looks and copies the same;
    // also when the box is narrower than a tab stop, where Qt widens the lines and the document.
    void paintsSelectsAndCopiesAsBefore_data() {
        QTest::addColumn<int>("width");
        QTest::newRow("as the page places it") << 0;
        QTest::newRow("narrower than a tab stop") << 90;
    }
    void paintsSelectsAndCopiesAsBefore() {
        QFETCH(int, width);
        MainWindowFixture f;
        MainWindow& w = f.window();
        holdTimers(w);
        PreviewPane& pane = *w.preview_pane;
        w.workspace->styles.insert(1, rPr(QStringLiteral("<w:b/>")));
        // Lines that start with a tab, and two tabs in a row, cannot break before the tab stop.
        QList<TextRow> rows = numberedRows(300, QStringLiteral("with\t\t<-1->words<-1-> enough to make the preview taller than its box"));
        for (TextRow& row : rows) row.second.prepend(u'\t');
        seedTable(w, rows);
        w.show();
        w.preview_page_action->trigger();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // A fixed width: the page's layout would give the box its own width again.
        if (width > 0) pane.preview_text->setFixedWidth(width);
        refresh(pane);
        w.table->item(150, 1)->setText(QStringLiteral("Edited row, <-1->longer<-1-> than before, so that it wraps "
                                                      "onto a second line of the box and moves every row below"));
        QVERIFY(refresh(pane));
        QTextEdit* box = pane.preview_text;
        QVERIFY(laidOut(pane));

        auto* twin = new QTextEdit(pane.preview_widget);
        twin->setStyleSheet(box->styleSheet());
        twin->setReadOnly(true);
        twin->setDocument(box->document()->clone(twin));
        twin->setGeometry(box->geometry());
        if (width > 0) QVERIFY(box->horizontalScrollBar()->maximum() > 0);
        twin->show();
        QVERIFY(QTest::qWaitForWindowExposed(twin));
        // Qt lays the twin's document out in its own idle time, reporting its size as it grows.
        QVERIFY(waitUntil(twin->document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, [&] {
            return twin->verticalScrollBar()->maximum() == box->verticalScrollBar()->maximum();
        }));
        QCOMPARE(twin->horizontalScrollBar()->maximum(), box->horizontalScrollBar()->maximum());

        const int middle = box->document()->findBlockByNumber(149).position() + 5;
        for (QTextEdit* edit : {box, twin}) {
            edit->verticalScrollBar()->setValue(edit->verticalScrollBar()->maximum() / 2);
            QTextCursor cursor(edit->document());
            cursor.setPosition(middle);
            cursor.setPosition(middle + 90, QTextCursor::KeepAnchor);
            edit->setTextCursor(cursor);
        }
        QCOMPARE(box->verticalScrollBar()->value(), twin->verticalScrollBar()->value());
        QCOMPARE(box->grab().toImage(), twin->grab().toImage());

        // A drag over the middle of the box selects and copies the same text.
        QStringList copied;
        for (QTextEdit* edit : {box, twin}) {
            QWidget* view = edit->viewport();
            QTest::mousePress(view, Qt::LeftButton, {}, QPoint(30, 40));
            QTest::mouseMove(view, QPoint(view->width() / 2, view->height() - 30));
            QTest::mouseRelease(view, Qt::LeftButton, {}, QPoint(view->width() / 2, view->height() - 30));
            QVERIFY(edit->textCursor().hasSelection());
            edit->copy();
            copied << QGuiApplication::clipboard()->text();
        }
        QCOMPARE(copied.at(0), copied.at(1));
        QVERIFY(copied.at(0).contains(width > 0 ? QStringLiteral("\t") : QStringLiteral("Edited row, longer than before")));
        QCOMPARE(box->grab().toImage(), twin->grab().toImage());
    }

    // A row of a megabyte would be laid out whole on every layout: the preview shows a long row
    // as short paragraphs, with its formats, and a copy gives the row's text without the added
    // breaks. `rendered` is the row as the preview draws it (see renderRichText), `copied` what
    // Select All and Copy give.
    void showsALongRowInShortParagraphs_data() {
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("rendered");
        QTest::addColumn<QString>("copied");
        QString digits;
        for (int i = 0; i < 5000; ++i) digits += QChar(u'0' + i % 10);
        QString pairs = QString(2047, u'a');
        for (int i = 0; i < 1500; ++i) pairs += QStringLiteral("\U0001F600");
        QString words;
        for (int i = 0; i < 1000; ++i) words += QStringLiteral("wort%1 ").arg(i % 10);
        QTest::newRow("digits") << digits << digits << digits;
        QTest::newRow("a tagged span across the cuts")
            << QStringLiteral("a <-1->") + digits + QStringLiteral("<-1-> end")
            << QStringLiteral("a *") + digits + QStringLiteral("* end") << QStringLiteral("a ") + digits + QStringLiteral(" end");
        QTest::newRow("surrogate pair at a cut") << pairs << pairs << pairs;
        QTest::newRow("a line feed, then a long line")
            << QStringLiteral("short\n") + digits << QStringLiteral("short\n") + digits << QStringLiteral("short\n") + digits;
        QTest::newRow("words") << words << words << words;
    }

    void showsALongRowInShortParagraphs() {
        QFETCH(QString, row);
        QFETCH(QString, rendered);
        QFETCH(QString, copied);
        MainWindowFixture f;
        MainWindow& w = f.window();
        holdTimers(w);
        PreviewPane& pane = *w.preview_pane;
        w.workspace->styles.insert(1, rPr(QStringLiteral("<w:b/>")));
        seedTable(w, QList<TextRow>{{QStringLiteral("s"), row}});
        w.show();
        w.preview_page_action->trigger();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QVERIFY(refresh(pane));
        QVERIFY(laidOut(pane));

        for (QTextBlock block = pane.preview_text->document()->begin(); block.isValid(); block = block.next()) {
            QVERIFY2(block.length() <= 2050, qPrintable(QString::number(block.length())));
            QVERIFY(!block.text().endsWith(QChar(0xD83D)));
        }
        // The preview as drawn, each added break taken out again.
        std::unique_ptr<QTextDocument> joined(pane.preview_text->document()->clone());
        for (QTextBlock block = joined->lastBlock(); block.isValid(); block = block.previous()) {
            if (!block.blockFormat().boolProperty(viewers::kContinuationProperty)) continue;
            QTextCursor added(joined.get());
            added.setPosition(block.position() - 1);
            added.deleteChar();
        }
        const QString drawn = renderRichText(*joined);
        QCOMPARE(drawn, rendered + u'\n');

        QGuiApplication::clipboard()->clear();
        pane.preview_text->selectAll();
        pane.preview_text->copy();
        QCOMPARE(QGuiApplication::clipboard()->text(), copied + u'\n');
    }

    // A large column is rewritten a slice at a time from a snapshot: edits made meanwhile reach
    // the preview with the next refresh.
    void buildsInSlicesFromASnapshot() {
        MainWindowFixture f;
        MainWindow& w = f.window();
        holdTimers(w);
        PreviewPane& pane = *w.preview_pane;
        seedTable(w, numberedRows(3, QStringLiteral("old")));
        refresh(pane);
        pane.setSliceBudget(0);
        seedTable(w, numberedRows(400, QStringLiteral("new")));

        pane.update_preview();
        QVERIFY(pane.isBuilding());
        w.table->setRowCount(2);
        w.table->item(0, 1)->setText(QStringLiteral("edited meanwhile"));
        QVERIFY(settle(pane));
        QVERIFY(shown(pane).startsWith(QStringLiteral("Row 0 new\nRow 1 new\n")));
        QCOMPARE(shown(pane).count(u'\n'), 400);

        QVERIFY(refresh(pane));
        QCOMPARE(shown(pane), QStringLiteral("edited meanwhile\nRow 1 new\n"));
    }
};

QTEST_MAIN(TestPreviewPane)
#include "tst_preview_pane.moc"
