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
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>
#include <QtTest>

using namespace tess;
using namespace tess::test;

namespace {

const QString kDecl = QStringLiteral("xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"");

QString rPr(const QString& children) { return QStringLiteral("<w:rPr %1>%2</w:rPr>").arg(kDecl, children); }

// Only the test's own calls refresh: every timer of the window stands still.
void holdTimers(MainWindow& w) {
    for (QTimer* t : w.findChildren<QTimer*>()) t->stop();
}

// Runs the event loop until a running build has been put in place.
bool settle(PreviewPane& pane) {
    return QTest::qWaitFor([&] { return !pane.isBuilding(); }, 10000);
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
        QVERIFY(QTest::qWaitFor([&] { return bar->maximum() > 2000; }, 10000));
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

    // The text box draws, selects and copies as it did with Qt's own layout: a twin text box over
    // a copy of the document, scrolled, selected and dragged over alike, looks and copies the same.
    void paintsSelectsAndCopiesAsBefore() {
        MainWindowFixture f;
        MainWindow& w = f.window();
        holdTimers(w);
        PreviewPane& pane = *w.preview_pane;
        w.workspace->styles.insert(1, rPr(QStringLiteral("<w:b/>")));
        seedTable(w, numberedRows(300, QStringLiteral("with <-1->words<-1-> enough to make the preview taller than its box")));
        w.show();
        w.preview_page_action->trigger();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        refresh(pane);
        w.table->item(150, 1)->setText(QStringLiteral("Edited row, <-1->longer<-1-> than before, so that it wraps "
                                                      "onto a second line of the box and moves every row below"));
        QVERIFY(refresh(pane));
        QTextEdit* box = pane.preview_text;
        auto* layout = qobject_cast<viewers::PreviewLayout*>(box->document()->documentLayout());
        QVERIFY(layout);
        QTRY_COMPARE(layout->waitingBlocks(), 0);

        auto* twin = new QTextEdit(pane.preview_widget);
        twin->setStyleSheet(box->styleSheet());
        twin->setReadOnly(true);
        twin->setDocument(box->document()->clone(twin));
        twin->setGeometry(box->geometry());
        twin->show();
        QVERIFY(QTest::qWaitForWindowExposed(twin));
        QTRY_COMPARE(twin->verticalScrollBar()->maximum(), box->verticalScrollBar()->maximum());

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
        QVERIFY(copied.at(0).contains(QStringLiteral("Edited row, longer than before")));
        QCOMPARE(box->grab().toImage(), twin->grab().toImage());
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
