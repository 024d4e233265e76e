/*
 * Drives a table column's delegate, its text editor, its highlighter and its long-text layout, and
 * checks what they draw, measure, colour and write back. Delegate checks build a small table
 * through grid() and call the delegate's methods directly, while the few that depend on focus or
 * on a view's own layout show a real window. Colours are compared as a string with one letter per
 * character, made by colourMap(), or by counting pixels in a painted image. Sizes are compared
 * with those of a document laid out from nothing. The tests share one main window, whose theme
 * cleanup() sets back to dark.
 */
#include "table/auto_completer.h"
#include "mainwindow/main_window.h"
#include "support/core/colour_contrast.h"
#include "support/grid_helpers.h"
#include "support/main_window_fixture.h"
#include "table/cell_delegate.h"
#include "table/cell_text_layout.h"
#include "table/highlighter.h"

#include <QAbstractItemView>
#include <QAbstractTextDocumentLayout>
#include <QHeaderView>
#include <QImage>
#include <QPainter>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QtTest>

using namespace tess;

namespace {

// B opens a marked term and E closes it. Each is a single QChar, so a mark takes exactly one
// letter in the colour maps below.
const QString B = QStringLiteral("\u02F9");
const QString E = QStringLiteral("\u02FA");
const QColor kTag(QStringLiteral("#00947B"));
const QColor kTerm(QStringLiteral("#FFD700"));
const QColor kLightTerm(QStringLiteral("#8A6D00"));

// The foreground the highlighter gives each character of a document's text (invalid: none), line
// feeds included (never coloured).
QList<QColor> colours(const QTextDocument& doc) {
    // characterCount() also counts the separator that ends the last block, so one is taken off to
    // match the plain text; an empty document gives an empty list. Entries start as invalid
    // colours, which stand for "not coloured".
    QList<QColor> out(doc.characterCount() - 1);
    // Format ranges count from the start of their block, so the block's position is added to reach
    // the place in the whole text. The bound keeps a range that covers the last block's end from
    // writing past the list.
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        for (const QTextLayout::FormatRange& r : b.layout()->formats())
            for (int i = r.start; i < r.start + r.length && b.position() + i < out.size(); ++i)
                out[b.position() + i] = r.format.foreground().color();
    return out;
}

// Characters coloured as tag (T), term (M) or left alone (.).
QString colourMap(const QTextDocument& doc) {
    QString map;
    // A colour outside the known three becomes '?', so an unexpected colour fails the comparison
    // instead of passing as uncoloured. The two term colours get different letters, M for dark and
    // L for light, which lets a map show the theme as well.
    for (const QColor& c : colours(doc))
        map += !c.isValid() ? u'.' : c == kTag ? u'T' : c == kTerm ? u'M' : c == kLightTerm ? u'L' : u'?';
    return map;
}

// The colours of `text`, by the highlighter's own pass or (`direct`) as the editor of a long
// text has them.
QString colourMap(const QString& text, bool direct = false) {
    // The pass is forced with rehighlight() because no event loop runs here to start one. The
    // switch to direct colouring comes afterwards, so with `direct` the map is read after the
    // colours have changed hands.
    QTextDocument doc;
    doc.setPlainText(text);
    Highlighter h(&doc, QStringLiteral("dark"));
    h.rehighlight();
    h.colourDirectly(direct);
    return colourMap(doc);
}

// Compares channel by channel and ignores alpha. The default tolerance of 12 lets pixels count
// whose colour was slightly blended when the glyph edges were smoothed.
bool near(QRgb a, const QColor& b, int tolerance = 12) {
    return qAbs(qRed(a) - b.red()) <= tolerance && qAbs(qGreen(a) - b.green()) <= tolerance && qAbs(qBlue(a) - b.blue()) <= tolerance;
}

// QRect's bottom() and right() are the last row and column inside the rectangle, hence the <= in
// both loops. Nothing is clipped, so `area` has to lie within the image.
int countNear(const QImage& img, const QRect& area, const QColor& c, int tolerance = 12) {
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) n += near(img.pixel(x, y), c, tolerance);
    return n;
}

// The size hint computed the slow way, straight from a fresh document.
QSize freshHint(const QString& text, int cellWidth) {
    QTextDocument doc;
    CellTextLayout::install(&doc);
    doc.setPlainText(text);
    doc.setDefaultFont(QFont(QStringLiteral("Segoe UI"), 13));
    QTextOption o;
    o.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    doc.setDefaultTextOption(o);
    // The text gets the cell's width less 14 pixels, and the same 14 are added back to both sides
    // of the result: a 600-pixel cell wraps at 586. Fractions are rounded up so that the hint is
    // not smaller than the text.
    doc.setTextWidth(cellWidth - 14);
    const QSizeF s = doc.documentLayout()->documentSize();
    return QSize(int(std::ceil(s.width())) + 14, int(std::ceil(s.height())) + 14);
}

}  // namespace

// Each slot ending in _data feeds the slot of the same name, which runs once per row. A failed
// QVERIFY or QCOMPARE returns from the slot at once, so anything that must be put back belongs in
// cleanup() or a scope guard, not at the end of a test.
class TestCellDelegate : public QObject {
    Q_OBJECT

    std::unique_ptr<test::MainWindowFixture> f;
    // Valid only between initTestCase() and cleanupTestCase(), since it dereferences the fixture.
    MainWindow& w() { return f->window(); }

    // Builds one row per source with the delegate on column 0 only; column 1 has no items. The
    // caller owns the table. The single word pair is the one whose first half
    // editorFollowsTheTheme() expects among the completer's words.
    QTableWidget* grid(const QStringList& sources) {
        auto* t = new QTableWidget(int(sources.size()), 2);
        for (int i = 0; i < sources.size(); ++i) t->setItem(i, 0, new QTableWidgetItem(sources[i]));
        t->setItemDelegateForColumn(0, new CellDelegate(w().workspace, {{QStringLiteral("term"), QStringLiteral("Begriff")}}));
        return t;
    }

private Q_SLOTS:
    void initTestCase() { f = std::make_unique<test::MainWindowFixture>(); }
    void cleanupTestCase() { f.reset(); }
    // Runs after each data row, a failed one included. Without it a row that assigned another
    // theme would leave it to the tests that follow.
    void cleanup() { w().current_theme = QStringLiteral("dark"); }

    void editorFollowsTheTheme_data() {
        QTest::addColumn<QString>("theme");
        QTest::addColumn<QString>("background");
        QTest::addColumn<QString>("border");
        QTest::newRow("light") << "light" << "#F5F5F5" << "#DE5246";
        QTest::newRow("dark") << "dark" << "#202229" << "#8BE9FD";
        // The capital letter matters: theme names are matched exactly, so "Light" is an unknown
        // name and gets the dark colours.
        QTest::newRow("anything else is dark") << "Light" << "#202229" << "#8BE9FD";
    }

    void editorFollowsTheTheme() {
        QFETCH(QString, theme);
        QFETCH(QString, background);
        QFETCH(QString, border);
        // Assigned before the delegate and the editor are made, so both see the theme under test.
        // This sets the field alone and does not go through applyTheme().
        w().current_theme = theme;
        std::unique_ptr<QTableWidget> t(grid({QStringLiteral("x")}));
        auto* d = static_cast<CellDelegate*>(t->itemDelegateForColumn(0));
        // Declared after the table, so the editor is destroyed first and leaves its parent
        // viewport before the table deletes its remaining children. The other order would delete
        // the editor twice.
        std::unique_ptr<QWidget> editor(d->createEditor(t->viewport(), QStyleOptionViewItem(), t->model()->index(0, 0)));
        auto* e = qobject_cast<AutoCompleter*>(editor.get());
        QVERIFY(e);
        QVERIFY(e->styleSheet().contains(QStringLiteral("background-color: ") + background));
        QVERIFY(e->styleSheet().contains(QStringLiteral("border-color: ") + border));
        e->ensurePolished();  // the style sheet's font
        QCOMPARE(e->font().pointSizeF(), CellDelegate::cellFont().pointSizeF());
        QCOMPARE(e->font().family(), CellDelegate::cellFont().family());
        QVERIFY(d->highlighter);
        QCOMPARE(d->highlighter->document(), e->document());
        // The highlighter keeps the theme name as it was given: in the third row it holds "Light",
        // although the colours are the dark ones.
        QCOMPARE(d->highlighter->theme, theme);
        QVERIFY(e->completer());
        QCOMPARE(e->completer()->source_words, QStringList{QStringLiteral("term")});
    }

    void completerEndsWithItsEditor() {
        std::unique_ptr<QTableWidget> t(grid({QStringLiteral("x")}));
        auto* d = t->itemDelegateForColumn(0);
        QWidget* editor = d->createEditor(t->viewport(), QStyleOptionViewItem(), t->model()->index(0, 0));
        // QPointer turns null when its object is destroyed, which is how the test sees what went
        // with the editor. The popup has to be fetched while the completer still lives.
        QPointer<QCompleter> completer = static_cast<AutoCompleter*>(editor)->completer();
        QPointer<QWidget> popup = completer->popup();
        QPointer<Highlighter> highlighter = static_cast<CellDelegate*>(d)->highlighter;
        // A plain delete, not deleteLater(), so the three checks below hold at once without an
        // event loop.
        delete editor;
        QVERIFY(!completer);
        QVERIFY(!popup);
        QVERIFY(!highlighter);
    }

    // These are texts that a QTextDocument does not give back unchanged: toPlainText() turns a
    // no-break space into a space and both Unicode separators into line feeds, and a CR LF pair
    // becomes one block break. Writing the editor's text back blindly would alter the cell.
    void untouchedTextComesBackExactly_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("no-break space") << QStringLiteral("a\u00A0b");
        QTest::newRow("line separator") << QStringLiteral("a\u2028b");
        QTest::newRow("paragraph separator") << QStringLiteral("a\u2029b");
        QTest::newRow("carriage return line feed") << QStringLiteral("a\r\nb");
        QTest::newRow("tags and marks") << QStringLiteral("<-1->Press the ") + B + QStringLiteral("start button") + E + QStringLiteral("<-1->");
        QTest::newRow("empty") << QString();
    }

    void untouchedTextComesBackExactly() {
        QFETCH(QString, text);
        std::unique_ptr<QTableWidget> t(grid({text}));
        // Counts changes from here on, after the table was filled. Opening and committing an
        // editor nobody typed in must not report the cell as changed.
        QSignalSpy changed(t.get(), &QTableWidget::itemChanged);
        auto* d = t->itemDelegateForColumn(0);
        const QModelIndex idx = t->model()->index(0, 0);
        std::unique_ptr<QWidget> editor(d->createEditor(t->viewport(), QStyleOptionViewItem(), idx));
        d->setEditorData(editor.get(), idx);
        d->setModelData(editor.get(), t->model(), idx);
        QCOMPARE(t->item(0, 0)->text(), text);
        QCOMPARE(changed.count(), 0);
    }

    void editedTextKeepsSpecialSpaces() {
        const QString text = QStringLiteral("a\u00A0b\u2028c");
        std::unique_ptr<QTableWidget> t(grid({text}));
        auto* d = t->itemDelegateForColumn(0);
        const QModelIndex idx = t->model()->index(0, 0);
        std::unique_ptr<QWidget> editor(d->createEditor(t->viewport(), QStyleOptionViewItem(), idx));
        d->setEditorData(editor.get(), idx);
        auto* e = static_cast<AutoCompleter*>(editor.get());
        // Editing through a cursor marks the document as modified, so the commit has to take the
        // text from the editor and cannot fall back on the original cell text.
        QTextCursor c = e->textCursor();
        c.movePosition(QTextCursor::End);
        c.insertText(QStringLiteral("!"));
        // The new block must come back as a line feed while the U+2028 already in the text stays
        // itself, so the two kinds of line break have to be told apart when the text is read.
        c.insertBlock();
        c.insertText(QStringLiteral("d"));
        d->setModelData(editor.get(), t->model(), idx);
        QCOMPARE(t->item(0, 0)->text(), QStringLiteral("a\u00A0b\u2028c!\nd"));
    }

    void gridKeysInAnOpenEditor_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("column");  // current column afterwards
        QTest::newRow("tab commits and moves on") << int(Qt::Key_Tab) << "typed" << 1;
        QTest::newRow("escape drops the edit") << int(Qt::Key_Escape) << "old" << 0;
    }

    void gridKeysInAnOpenEditor() {
        QFETCH(int, key);
        QFETCH(QString, text);
        QFETCH(int, column);
        std::unique_ptr<QTableWidget> t(grid({QStringLiteral("old")}));
        // grid() leaves column 1 empty; this gives Tab a real cell to move to.
        t->setItem(0, 1, new QTableWidgetItem);
        t->setEditTriggers(QAbstractItemView::AllEditTriggers);
        t->show();
        // The editor is looked up through the focus widget below, and that is only set once the
        // window is active.
        QVERIFY(QTest::qWaitForWindowActive(t.get()));
        t->setCurrentCell(0, 0);
        t->editItem(t->item(0, 0));
        auto* editor = qobject_cast<AutoCompleter*>(QApplication::focusWidget());
        QVERIFY(editor);
        // Selecting first makes the typed text replace "old". Without it the expected "typed"
        // would depend on where the editor puts its cursor.
        editor->selectAll();
        QTest::keyClicks(editor, QStringLiteral("typed"));
        QTest::keyClick(editor, Qt::Key(key));
        // Lets any queued part of closing the editor and moving on finish before the cell and the
        // current column are read.
        QCoreApplication::processEvents();
        QCOMPARE(t->item(0, 0)->text(), text);
        QCOMPARE(t->currentColumn(), column);
    }

    void highlighterColours_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("map");
        // Five letters for <-1->, a dot for the plain a, six letters for <-12->: digits may
        // repeat, and the brackets and dashes are coloured along with them.
        QTest::newRow("tags") << "<-1->a<-12->" << "TTTTT.TTTTTT";
        QTest::newRow("not tags") << "<--> <- 1-> <-a->" << ".................";
        // U+0661 is a digit in Unicode but not one of 0 to 9, so it makes no tag. A digit test
        // that accepts any Unicode digit would break this row.
        QTest::newRow("other digits") << QStringLiteral("<-\u0661->") << ".....";
        QTest::newRow("term with its marks") << B + "mt" + E << "MMMM";
        QTest::newRow("empty pair, lone mark") << B + E + " " + B << "....";
        // An opening mark is dropped when another follows before a closing one. The first mark,
        // "a" and the blank stay plain, the pair round "b" is coloured, and the last closing mark
        // has no partner left.
        QTest::newRow("only the inner pair") << B + "a " + B + "b" + E + " c" + E << "...MMM...";
        // All eight characters, both marks, the five of the tag and the t, take the term colour,
        // so terms win over tags where they overlap.
        QTest::newRow("tags inside a term take the term colour") << B + "<-1->t" + E << "MMMMMMMM";
    }

    void highlighterColours() {
        QFETCH(QString, text);
        QFETCH(QString, map);
        QCOMPARE(colourMap(text), map);
        QCOMPARE(colourMap(text, true), map);
        // Line by line: a term never runs across a line break.
        const QString lines = text + u'\n' + text + u'\n' + B + u'\n' + E + text;
        QCOMPARE(colourMap(lines, true), colourMap(lines));
        // The four dots are the second line's line feed, the lone opening mark, its line feed and
        // the closing mark that starts the last line. Those two marks must not pair up across the
        // break.
        QCOMPARE(colourMap(lines, true), map + u'.' + map + QStringLiteral("....") + map);
    }

    // Coloured directly, the colours follow edits and theme switches, and the highlighter's own
    // pass takes over again as it was.
    void directColoursFollowTheText() {
        QTextDocument doc;
        doc.setPlainText(QStringLiteral("<-1->a\nb"));
        Highlighter h(&doc, QStringLiteral("dark"));
        h.colourDirectly(true);
        // While colouring directly the highlighter is detached from the document, so it has to
        // follow edits by its own means and not through the usual pass.
        QCOMPARE(h.document(), nullptr);
        QCOMPARE(colourMap(doc), QStringLiteral("TTTTT..."));
        QTextCursor cursor(&doc);
        cursor.movePosition(QTextCursor::End);
        cursor.insertText(B + QStringLiteral("t") + E);
        // After the insertion the text is "<x-1->a", a line feed and "b" with the term behind it:
        // nine plain characters, then three of the term. The old tag colours must be removed as
        // well as the new term coloured.
        cursor.setPosition(1);
        cursor.insertText(QStringLiteral("x"));  // the tag is a tag no more
        QCOMPARE(colourMap(doc), QStringLiteral(".........MMM"));
        h.setTheme(QStringLiteral("light"));
        QCOMPARE(colourMap(doc), QStringLiteral(".........LLL"));
        h.colourDirectly(false);
        QCOMPARE(h.document(), &doc);
        // Attached again, the highlighter may leave its pass to the event loop, so the map is
        // polled until it matches instead of being read once.
        QTRY_COMPARE(colourMap(doc), QStringLiteral(".........LLL"));
        cursor.movePosition(QTextCursor::End);
        cursor.insertText(QStringLiteral("\n<-2->"));
        QTRY_COMPARE(colourMap(doc), QStringLiteral(".........LLL.TTTTT"));
    }

    // Marked terms stay readable on the grid of each theme; the dark theme keeps its yellow.
    void termColourPerTheme_data() {
        QTest::addColumn<QString>("theme");
        QTest::addColumn<QColor>("background");
        QTest::addColumn<QColor>("term");
        QTest::newRow("light") << "light" << QColor(QStringLiteral("#F5F5F5")) << kLightTerm;
        QTest::newRow("dark") << "dark" << QColor(QStringLiteral("#202229")) << kTerm;
    }

    void termColourPerTheme() {
        QFETCH(QString, theme);
        QFETCH(QColor, background);
        QFETCH(QColor, term);
        QTextDocument doc;
        const Highlighter h(&doc, theme);
        // Reads the colour from the format itself; no text needs to be highlighted for that.
        const QColor used = h.highlighter_format.foreground().color();
        QCOMPARE(used, term);
        QVERIFY2(test::contrastRatio(used.rgb(), background.rgb()) >= 4.5, qPrintable(used.name()));
    }

    // An editor left open while the theme is switched takes the new theme's colours: its own
    // background and border, and the term colour of its highlighter.
    void openEditorFollowsAThemeSwitch_data() {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("background");  // after the switch
        QTest::addColumn<QColor>("term");
        QTest::newRow("dark to light") << "dark" << "#F5F5F5" << kLightTerm;
        QTest::newRow("light to dark") << "light" << "#202229" << kTerm;
    }

    void openEditorFollowsAThemeSwitch() {
        QFETCH(QString, from);
        QFETCH(QString, background);
        QFETCH(QColor, term);
        // Goes through applyTheme() and not the bare field, so that the window really is in the
        // starting theme before it is switched.
        w().applyTheme(from);
        w().show_translation_page();
        w().show();
        QVERIFY(QTest::qWaitForWindowExposed(&w()));
        test::seedTable(w(), QList<test::TextRow>{{QStringLiteral("cat"), B + QStringLiteral("Mieze") + E + QStringLiteral(" schläft")}});
        QTableWidget* table = w().table;
        table->setCurrentCell(0, 1);
        table->editItem(table->item(0, 1));
        // Asks the view for the cell's editor and not the application for its focus, because the
        // window was only waited for until exposed and may not be active.
        auto* editor = qobject_cast<AutoCompleter*>(table->indexWidget(table->model()->index(0, 1)));
        QVERIFY(editor);
        // Set up as soon as the editor is known, so it also runs when a check below fails and
        // returns. The editor is cancelled first, while its window is still shown.
        const auto restore = qScopeGuard([&] {
            QTest::keyClick(editor, Qt::Key_Escape);  // leaves the cell as it was
            w().hide();
            w().applyTheme(QStringLiteral("dark"));
        });

        w().switch_theme();
        QCoreApplication::processEvents();
        // The same pointer is expected: the switch has to restyle the open editor, not close it or
        // put a new one in its place.
        QCOMPARE(table->indexWidget(table->model()->index(0, 1)), editor);  // still open
        QVERIFY2(editor->styleSheet().contains(QStringLiteral("background-color: ") + background), qPrintable(editor->styleSheet()));
        const auto formats = editor->document()->firstBlock().layout()->formats();
        // The size is checked before formats[0] is used. The one range covers the two marks and
        // the five letters of Mieze, 7 characters from 0; the rest of the text has no format.
        QCOMPARE(formats.size(), 1);
        QCOMPARE(formats[0].start, 0);
        QCOMPARE(formats[0].length, 7);
        QCOMPARE(formats[0].format.foreground().color(), term);
    }

    // A cell document re-applies its width, font or text option as a change of everything; only a
    // real change lays a long text out again, and the size it reports is that of a fresh layout.
    void longDocumentsAreLaidOutAgainOnlyWhenSomethingChanged_data() {
        // `step` selects one change in the test. The first two set a value the document already
        // has, and these must not cost a new layout.
        QTest::addColumn<QString>("step");
        QTest::addColumn<bool>("laidOutAgain");
        QTest::newRow("the same width") << "same width" << false;
        QTest::newRow("the same font") << "same font" << false;
        QTest::newRow("a new width") << "new width" << true;
        QTest::newRow("a new font") << "new font" << true;
        QTest::newRow("a new wrap mode") << "new wrap" << true;
        QTest::newRow("a new margin") << "new margin" << true;
        // Only the letter case changes here, so the length stays the same. A check that compared
        // character counts would miss it and keep the old size.
        QTest::newRow("all the text replaced by as much") << "new text" << true;
        QTest::newRow("a new format") << "format" << true;
    }

    void longDocumentsAreLaidOutAgainOnlyWhenSomethingChanged() {
        QFETCH(QString, step);
        QFETCH(bool, laidOutAgain);
        // 2000 times "word " is 10,000 characters; with the line feed and 11 repeats the text has
        // 110,011. The isLong() check below makes sure this still counts as long, as the counter
        // is about long layouts.
        const QString text = (QStringLiteral("word ").repeated(2000) + u'\n').repeated(11);
        QTextDocument doc;
        CellTextLayout* layout = CellTextLayout::install(&doc);
        doc.setPlainText(text);
        QVERIFY(CellTextLayout::isLong(&doc));
        doc.setDefaultFont(CellDelegate::cellFont());
        doc.setTextWidth(300);
        (void)layout->documentSize();
        // The baseline: setting the text, the font and the width has cost a single layout between
        // them.
        QCOMPARE(layout->longLayoutsDone(), 1);
        QTextOption option = doc.defaultTextOption();
        if (step == u"same width") doc.setTextWidth(300);
        if (step == u"same font") doc.setDefaultFont(CellDelegate::cellFont());
        if (step == u"new width") doc.setTextWidth(200);
        if (step == u"new font") doc.setDefaultFont(QFont(QStringLiteral("Segoe UI"), 20));
        // The comma joins both calls into the body of the if. Changing the local copy alone would
        // do nothing, as the document only sees the option once it is set.
        if (step == u"new wrap") option.setWrapMode(QTextOption::WrapAnywhere), doc.setDefaultTextOption(option);
        if (step == u"new margin") doc.setDocumentMargin(30);
        if (step == u"new text") doc.setPlainText(QString(text).replace(u'w', u'W'));
        if (step == u"format") {
            QTextCharFormat bold;
            bold.setFontWeight(QFont::Bold);
            QTextCursor all(&doc);
            all.select(QTextCursor::Document);
            all.mergeCharFormat(bold);
        }
        // The size is asked for before the counter is read, so a layout put off until then is
        // counted too.
        const QSizeF size = layout->documentSize();
        QCOMPARE(layout->longLayoutsDone(), laidOutAgain ? 2 : 1);
        // A second document takes over the first one's font, text option, margin, text and width
        // and is laid out once. Equal sizes show that skipping a layout did not leave an outdated
        // size behind.
        QTextDocument fresh;
        CellTextLayout* freshLayout = CellTextLayout::install(&fresh);
        fresh.setDefaultFont(doc.defaultFont());
        fresh.setDefaultTextOption(doc.defaultTextOption());
        fresh.setDocumentMargin(doc.documentMargin());
        fresh.setPlainText(doc.toPlainText());
        if (step == u"format") QTextCursor(&fresh).mergeCharFormat(QTextCursor(&doc).charFormat());
        fresh.setTextWidth(doc.textWidth());
        QCOMPARE(size, freshLayout->documentSize());
    }

    void highlighterColoursEachLineOnItsOwn() {
        QTextDocument doc;
        // The opening mark is on the first line and its partner on the second, so neither line
        // holds a whole term and no block may get a format.
        doc.setPlainText(B + QStringLiteral("a\nb") + E);
        Highlighter h(&doc, QStringLiteral("light"));
        h.rehighlight();
        for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) QVERIFY(b.layout()->formats().isEmpty());
    }

    void painting_data() {
        QTest::addColumn<QString>("theme");
        QTest::addColumn<bool>("selected");
        QTest::addColumn<QString>("fill");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QColor>("term");
        QTest::newRow("dark") << "dark" << false << "#202229" << "#F5F5F5" << kTerm;
        QTest::newRow("light") << "light" << false << "#F5F5F5" << "#202229" << kLightTerm;
        QTest::newRow("selected") << "dark" << true << "#3399FF" << "#F5F5F5" << kTerm;
    }

    void painting() {
        QFETCH(QString, theme);
        QFETCH(bool, selected);
        QFETCH(QString, fill);
        QFETCH(QString, text);
        QFETCH(QColor, term);
        w().current_theme = theme;
        std::unique_ptr<QTableWidget> t(grid({QStringLiteral("<-1->TAG<-1-> plain ") + B + QStringLiteral("TERM") + E}));
        auto* d = t->itemDelegateForColumn(0);
        QImage img(420, 90, QImage::Format_RGB32);
        // Magenta is none of the colours expected from the delegate, so a pixel that still has it
        // was not painted.
        const QColor outside(Qt::magenta);
        img.fill(outside);
        QStyleOptionViewItem option;
        option.rect = QRect(0, 0, 420, 90);
        option.state = selected ? QStyle::State_Selected : QStyle::State_None;
        {
            // The inner scope ends the painter before the image is read.
            QPainter p(&img);
            d->paint(&p, option, t->model()->index(0, 0));
        }
        QCOMPARE(QColor(img.pixel(2, 2)), outside);      // the 5-pixel band stays unpainted
        QCOMPARE(QColor(img.pixel(417, 87)), outside);
        QCOMPARE(QColor(img.pixel(6, 6)), QColor(fill));  // the filled rectangle, outside the text
        // The image is 420 by 90, so 5 unpainted pixels on each side leave x 5 to 414 and y 5 to
        // 84 filled. The points 6,6 and 413,83 lie one pixel inside that, and 417,87 lies in the
        // band.
        QCOMPARE(QColor(img.pixel(413, 83)), QColor(fill));
        const QRect textArea(9, 9, 400, 40);
        // The counts only ask for a handful of pixels, because smoothed glyphs have few at full
        // colour and their number depends on the font.
        QVERIFY2(countNear(img, textArea, kTag) > 5, "no tag-coloured glyphs");
        QVERIFY2(countNear(img, textArea, term) > 5, "no term-coloured glyphs");
        QVERIFY2(countNear(img, textArea, QColor(text)) > 5, "no text-coloured glyphs");
        if (selected) {
            // The characters keep the theme's text background: the blue shows beside them only.
            const QColor dark(QStringLiteral("#202229"));
            // A tolerance of 2 accepts little but the flat background itself, so blended glyph
            // edges do not make up the count.
            QVERIFY(countNear(img, textArea, dark, 2) > 50);
        }
    }

    void longWordsWrapInsteadOfBeingCut() {
        const QString word(300, QChar(u'w'));
        std::unique_ptr<QTableWidget> t(grid({word, QStringLiteral("w")}));
        auto* d = t->itemDelegateForColumn(0);
        QStyleOptionViewItem option;
        option.rect = QRect(0, 0, 200, 30);
        const int longHeight = d->sizeHint(option, t->model()->index(0, 0)).height();
        const int shortHeight = d->sizeHint(option, t->model()->index(1, 0)).height();
        // Taking the 14 pixels of padding off the short hint leaves the height of a one-line text.
        // The 300 letters have no place to break at, so they must be split anywhere to come out
        // more than three times as high.
        QVERIFY2(longHeight > 3 * (shortHeight - 14), qPrintable(QStringLiteral("%1 vs %2").arg(longHeight).arg(shortHeight)));
        QCOMPARE(d->sizeHint(option, t->model()->index(0, 0)).width(), 200);
    }

    void sizeHintsMatchAFreshLayout_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << QString();
        QTest::newRow("short") << QStringLiteral("Hello");
        QTest::newRow("sentence") << QStringLiteral("The quick brown fox jumps over the lazy dog and keeps on running far away.");
        QTest::newRow("lines") << QStringLiteral("one\ntwo\n\nfour");
        QTest::newRow("long word") << QString(120, QChar(u'x'));
    }

    void sizeHintsMatchAFreshLayout() {
        QFETCH(QString, text);
        std::unique_ptr<QTableWidget> t(grid({text}));
        auto* d = t->itemDelegateForColumn(0);
        QStyleOptionViewItem option;
        // One delegate serves all widths, and 300 and 600 come round again after narrower ones, so
        // a remembered size used at the wrong width would show. At 14 the text width is 0; at 5 it
        // would be negative, so only the height is compared.
        for (int width : {600, 300, 120, 60, 14, 5, 300, 600, 1200}) {
            option.rect = QRect(0, 0, width, 30);
            const QSize hint = d->sizeHint(option, t->model()->index(0, 0));
            if (width >= 14) QCOMPARE(hint, freshHint(text, width));
            else QCOMPARE(hint.height(), freshHint(text, 0).height());  // no width to wrap at
        }
    }

    void resizingDoesNotLayOutEveryCellAgain() {
        QStringList texts;
        for (int i = 0; i < 200; ++i) texts << QStringLiteral("Segment %1 with a few words in it").arg(i);
        std::unique_ptr<QTableWidget> t(grid(texts));
        t->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
        t->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
        t->setWordWrap(true);
        t->resize(800, 400);
        t->show();
        QVERIFY(QTest::qWaitForWindowExposed(t.get()));
        // The baseline is read after this resize, so layouts done while the columns find their
        // width are not blamed on the later steps.
        t->resize(800, 450);  // the stretched columns settle at their width
        QCoreApplication::processEvents();
        auto* d = static_cast<CellDelegate*>(t->itemDelegateForColumn(0));
        const int first = d->layoutsComputed();
        QVERIFY(first >= 200);
        t->resize(800, 700);  // taller: the column keeps its width
        QCoreApplication::processEvents();
        // The column does get a new width here. The counter must stay put all the same, because a
        // text that already fits on its line keeps its height when given more room.
        t->resize(1000, 700);  // wider: every text still fits on its line
        QCoreApplication::processEvents();
        QCOMPARE(d->layoutsComputed(), first);
        t->item(5, 0)->setText(QStringLiteral("changed"));
        QCoreApplication::processEvents();
        // Exactly one more: the changed cell is measured again and the other 199 keep their
        // remembered sizes.
        QCOMPARE(d->layoutsComputed(), first + 1);
    }
};

// The class is defined in a .cpp file, so the code moc generates for it has to be included at the
// end, after the class is complete.
QTEST_MAIN(TestCellDelegate)
#include "tst_cell_delegate.moc"
