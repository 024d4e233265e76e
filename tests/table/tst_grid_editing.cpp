// Editing a cell of the translation page's grid as the translator does: an editor opened by the
// grid's delegate, keys delivered the way the window system delivers them, text laid out in the
// painted cell and in the editor.
#include "lookup/core/term_map.h"
#include "lookup/import_termbase.h"
#include "mainwindow/main_window.h"
#include "support/grid_helpers.h"
#include "support/main_window_fixture.h"
#include "table/auto_completer.h"
#include "table/cell_delegate.h"
#include "table/core/table_text.h"

#include <QAbstractItemView>
#include <QTableWidget>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QtTest>

using namespace tess;

namespace {

enum class Route {
    Window,  // through the window, as the window system sends keys (to the open list, if any)
    Editor,  // straight at the editor widget
};

// Every line break of `doc` that falls inside a formatting tag, as "block:offset"; empty: none.
QStringList breaksInsideTags(const QTextDocument& doc) {
    (void)doc.size();  // lays the document out
    QStringList out;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        const QList<table::TextSpan> tags = table::formattingTags(b.text());
        const QTextLayout* layout = b.layout();
        for (int i = 0; i + 1 < layout->lineCount(); ++i) {
            const int end = layout->lineAt(i).textStart() + layout->lineAt(i).textLength();
            for (const table::TextSpan& t : tags)
                if (t.start < end && end < t.end()) out << QStringLiteral("%1:%2").arg(b.blockNumber()).arg(end);
        }
    }
    return out;
}

// The lines of `doc` as "start+length", block by block.
QStringList lineRanges(const QTextDocument& doc) {
    (void)doc.size();
    QStringList out;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        for (int i = 0; i < b.layout()->lineCount(); ++i)
            out << QStringLiteral("%1+%2").arg(b.position() + b.layout()->lineAt(i).textStart()).arg(b.layout()->lineAt(i).textLength());
    return out;
}

bool listOpen(const AutoCompleter* editor) { return editor->completer() && editor->completer()->popup()->isVisible(); }

const QString kTagged = QStringLiteral(
    "Press <-1->Start<-1-> and then <-12->Settings<-12->, choose <-3->Donaudampfschifffahrtsgesellschaft<-3-> "
    "and confirm with <-4->OK<-4-> before the <-5->dialog<-5-> closes again.");

}  // namespace

class TestGridEditing : public QObject {
    Q_OBJECT

    std::unique_ptr<test::MainWindowFixture> f;
    MainWindow& w() { return f->window(); }
    QTableWidget* grid() { return w().table; }
    CellDelegate* delegate(int column) { return static_cast<CellDelegate*>(grid()->itemDelegateForColumn(column)); }

    // Opens the editor of a cell the way the grid does when the translator starts editing it.
    AutoCompleter* openEditor(int row, int column) {
        w().activateWindow();
        if (!QTest::qWaitForWindowActive(&w())) return nullptr;
        grid()->setCurrentCell(row, column);
        grid()->editItem(grid()->item(row, column));
        QCoreApplication::processEvents();
        auto* editor = qobject_cast<AutoCompleter*>(QApplication::focusWidget());
        return editor && editor->isVisible() ? editor : nullptr;
    }

    void press(Route route, Qt::Key key, const QString& text = {}) {
        if (route == Route::Window) {
            QTest::sendKeyEvent(QTest::Click, w().windowHandle(), key, text, Qt::NoModifier);
        } else {
            QWidget* focus = QApplication::focusWidget();
            QVERIFY(focus);
            QTest::sendKeyEvent(QTest::Click, focus, key, text, Qt::NoModifier);
        }
    }

    void type(Route route, const QString& text) {
        for (QChar c : text) press(route, c == u' ' ? Qt::Key_Space : Qt::Key_A, QString(c));
    }

private Q_SLOTS:
    void initTestCase() {
        f = std::make_unique<test::MainWindowFixture>();
        w().resize(1080, 680);
        w().show();
        w().show_translation_page();
        QVERIFY(QTest::qWaitForWindowActive(&w()));
    }
    void cleanupTestCase() { f.reset(); }

    void init() {
        test::seedTable(w(), QList<test::TextRow>{{QStringLiteral("Hello world"), QString()},
                                                  {QStringLiteral("Second"), QString()},
                                                  {kTagged, kTagged}});
        lookup::TermMap terms;
        terms.insert(QStringLiteral("world"), QStringLiteral("Word"));
        w().import_termbase->update_table_terms(terms);
    }

    void cleanup() {
        // Escape closes the list, then drops the edit.
        for (int i = 0; i < 2 && qobject_cast<AutoCompleter*>(QApplication::focusWidget()); ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QCoreApplication::processEvents();
        w().current_theme = QStringLiteral("dark");
    }

    void completionKeysInTheGrid_data() {
        QTest::addColumn<Route>("route");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("keyText");
        QTest::addColumn<QString>("edited");
        for (Route route : {Route::Window, Route::Editor}) {
            const char* via = route == Route::Window ? "window" : "editor";
            QTest::addRow("tab accepts (%s)", via) << route << int(Qt::Key_Tab) << "\t" << "Hello Word";
            QTest::addRow("return accepts (%s)", via) << route << int(Qt::Key_Return) << "\r" << "Hello Word";
            QTest::addRow("enter accepts (%s)", via) << route << int(Qt::Key_Enter) << "\r" << "Hello Word";
            QTest::addRow("escape closes the list only (%s)", via) << route << int(Qt::Key_Escape) << "" << "Hello wor";
            QTest::addRow("backtab closes the list only (%s)", via) << route << int(Qt::Key_Backtab) << "" << "Hello wor";
        }
    }

    // With the term list open its keys complete the word: the cell stays in editing, unchanged.
    void completionKeysInTheGrid() {
        QFETCH(Route, route);
        QFETCH(int, key);
        QFETCH(QString, keyText);
        QFETCH(QString, edited);
        QPointer<AutoCompleter> editor = openEditor(0, 1);
        QVERIFY(editor);
        type(route, QStringLiteral("Hello wor"));
        QVERIFY(listOpen(editor));
        press(route, Qt::Key(key), keyText);
        QCoreApplication::processEvents();
        QVERIFY2(editor, "the editor was closed");
        QVERIFY(!listOpen(editor));
        QCOMPARE(QApplication::focusWidget(), editor.data());
        QCOMPARE(editor->toPlainText(), edited);
        QCOMPARE(grid()->currentRow(), 0);
        QCOMPARE(grid()->currentColumn(), 1);
        QCOMPARE(grid()->item(0, 1)->text(), QString());  // nothing committed yet
    }

    void gridKeysWithoutTheList_data() {
        QTest::addColumn<Route>("route");
        QTest::newRow("window") << Route::Window;
        QTest::newRow("editor") << Route::Editor;
    }

    // Without the list Tab keeps the grid's meaning: commit the cell and move on.
    void gridKeysWithoutTheList() {
        QFETCH(Route, route);
        QPointer<AutoCompleter> editor = openEditor(0, 1);
        QVERIFY(editor);
        type(route, QStringLiteral("Hallo"));
        QVERIFY(!listOpen(editor));
        press(route, Qt::Key_Tab, QStringLiteral("\t"));
        QCoreApplication::processEvents();
        QCOMPARE(grid()->item(0, 1)->text(), QStringLiteral("Hallo"));
        QVERIFY(grid()->currentIndex() != grid()->model()->index(0, 1));
    }

    void editorUsesThePaintedFont_data() {
        QTest::addColumn<QString>("theme");
        QTest::addColumn<QFont>("applicationFont");  // what the rest of the program is set in
        QTest::newRow("dark") << "dark" << QApplication::font();
        QTest::newRow("light") << "light" << QApplication::font();
        QTest::newRow("light, large program font") << "light" << QFont(QStringLiteral("DejaVu Serif"), 20);
        QTest::newRow("dark, small program font") << "dark" << QFont(QStringLiteral("DejaVu Sans Mono"), 7);
    }

    void editorUsesThePaintedFont() {
        QFETCH(QString, theme);
        QFETCH(QFont, applicationFont);
        const QFont before = QApplication::font();
        QApplication::setFont(applicationFont);
        w().current_theme = theme;
        AutoCompleter* editor = openEditor(2, 0);
        QApplication::setFont(before);
        QVERIFY(editor);
        QTextDocument painted;
        delegate(0)->prepareDocument(painted, kTagged, true);
        const QFont cell = painted.defaultFont();
        const QFont edited = editor->document()->defaultFont();
        QCOMPARE(edited.pointSizeF(), cell.pointSizeF());
        QCOMPARE(edited.family(), cell.family());
        QCOMPARE(QFontInfo(edited).pixelSize(), QFontInfo(cell).pixelSize());
        QCOMPARE(QFontInfo(edited).family(), QFontInfo(cell).family());
    }

    // The editor shows the text exactly as the cell painted it: the same lines, and a row height
    // that an open editor does not change.
    void editorKeepsTheCellsLines_data() {
        QTest::addColumn<QString>("theme");
        QTest::newRow("dark") << "dark";
        QTest::newRow("light") << "light";
    }

    void editorKeepsTheCellsLines() {
        QFETCH(QString, theme);
        w().current_theme = theme;
        grid()->resizeRowToContents(2);
        QCoreApplication::processEvents();
        const int height = grid()->rowHeight(2);
        const QRect cell = grid()->visualRect(grid()->model()->index(2, 0));
        QTextDocument painted;
        delegate(0)->prepareDocument(painted, kTagged, true);
        painted.setTextWidth(cell.width() - 14);
        (void)painted.size();
        QVERIFY2(painted.firstBlock().layout()->lineCount() > 1, "the text must wrap in the cell");

        AutoCompleter* editor = openEditor(2, 0);
        QVERIFY(editor);
        QCOMPARE(editor->geometry(), cell);
        // Text starts where the painted text starts: 5 px margin and 2 px padding inside the cell.
        QCOMPARE(editor->viewport()->geometry(), QRect(QPoint(0, 0), cell.size()).adjusted(7, 7, -7, -7));
        QCOMPARE(lineRanges(*editor->document()), lineRanges(painted));
        grid()->resizeRowToContents(2);
        QCOMPARE(grid()->rowHeight(2), height);
    }

    // The editor's own layout answers clicks and line moves: a click on a wrapped line puts the
    // cursor there, Down goes to the next line, End to the end of the line.
    void cursorFollowsTheLines() {
        AutoCompleter* editor = openEditor(2, 0);
        QVERIFY(editor);
        const QTextLayout* layout = editor->document()->firstBlock().layout();
        QVERIFY(layout->lineCount() >= 3);
        const QTextLine second = layout->lineAt(1);
        const QPointF lineStart = layout->position() + QPointF(second.cursorToX(second.textStart()) + 1, second.y() + second.height() / 2);
        QTest::mouseClick(editor->viewport(), Qt::LeftButton, {}, lineStart.toPoint());
        QCOMPARE(editor->textCursor().position(), second.textStart());
        QTest::keyClick(editor, Qt::Key_Down);
        QCOMPARE(editor->textCursor().position(), layout->lineAt(2).textStart());
        QTest::keyClick(editor, Qt::Key_End);
        const QTextLine third = layout->lineAt(2);
        const int thirdEnd = third.textStart() + third.textLength();
        QVERIFY2(editor->textCursor().position() >= thirdEnd - 1 && editor->textCursor().position() <= thirdEnd,
                 qPrintable(QString::number(editor->textCursor().position())));
    }

    void tagsStayWhole_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("sentence with tags") << kTagged;
        QTest::newRow("long tagged word") << QStringLiteral("<-14->Donaudampfschifffahrtsgesellschaftskapitaen<-14->");
        QTest::newRow("tags only") << QStringLiteral("<-1-><-22-><-333-><-4444-><-5-><-66->");
        QTest::newRow("letters glued to tags") << QStringLiteral("abcdefghij<-4->klmnopqrst<-4->uvwxyz<-10->ab");
        QTest::newRow("beyond the basic plane") << QStringLiteral(
            "\U0001D401\U0001D428\U0001D425\U0001D41D<-7->\U0001D42D\U0001D41E\U0001D431\U0001D42D<-7->"
            "\U0001F600\U0001F600\U0001F600<-10->\U00020000\U00020001\U00020002<-10->");
        QTest::newRow("several lines") << QStringLiteral("first <-2->line<-2->\nsecond<-9->line<-9->longer<-9->");
    }

    // Wrapped at any width, painted or edited, a formatting tag never starts on one line and ends
    // on the next.
    void tagsStayWhole() {
        QFETCH(QString, text);
        for (int width : {12, 25, 40, 55, 70, 90, 120, 160, 230, 320}) {
            QTextDocument painted;
            delegate(0)->prepareDocument(painted, text, true);
            painted.setTextWidth(width);
            const QStringList cut = breaksInsideTags(painted);
            QVERIFY2(cut.isEmpty(), qPrintable(QStringLiteral("width %1: %2").arg(width).arg(cut.join(u' '))));
            AutoCompleter editor;
            editor.setPlainText(text);
            editor.document()->setDefaultFont(painted.defaultFont());
            editor.setLineWrapMode(QTextEdit::FixedPixelWidth);
            editor.setLineWrapColumnOrWidth(width);
            QCOMPARE(lineRanges(*editor.document()), lineRanges(painted));
        }
    }
};

QTEST_MAIN(TestGridEditing)
#include "tst_grid_editing.moc"
