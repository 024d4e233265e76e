/*
 * Drives a text editor with its completion popup as a user would, by sending key events and
 * reading back the text, the popup and the cursor. Typing makes the editor refresh the completer's
 * candidates from the word before the cursor and open the popup; an accepting key then replaces
 * that word with the target term. Other cases call insertCompletion, the context menu or the
 * completer directly, where no typing is needed. Source terms are the first half of each pair and
 * target terms the second.
 */
#include "table/auto_completer.h"
#include "table/fuzzy_completer.h"
#include "support/fake_prompts.h"

#include <QAbstractItemView>
#include <QMenu>
#include <QStringListModel>
#include <QtTest>

using namespace tess;

// Each test builds its own Editor, so no text, candidates or popup state carries over from one
// case to the next.
class TestAutoCompleter : public QObject {
    Q_OBJECT

    struct Editor {
        // Must stay declared before completer: members are built in declaration order, and the
        // completer's initializer hands &edit to its constructor.
        AutoCompleter edit;
        FuzzyCompleter* completer;
        explicit Editor(const lookup::TermPairs& terms) : completer(new FuzzyCompleter(terms, &edit)) {
            edit.setCompleter(completer);
            edit.resize(300, 100);
            // The popup and the focus depend on an active window, so the order is show, activate,
            // wait, then focus. The result of the wait is dropped, and a test goes on even if the
            // window was not activated in time.
            edit.show();
            edit.activateWindow();
            (void)QTest::qWaitForWindowActive(&edit);
            edit.setFocus();
        }
        QWidget* popup() const { return completer->popup(); }
        bool open() const { return popup()->isVisible(); }
        // Keys go where the user's keys would: to the popup while it is open.
        void key(Qt::Key k, const QString& text = {}) {
            // Looked up anew for each key, because the key before may have opened or closed the
            // popup. QCompleter filters the events of its popup and passes typed characters on to
            // the editor.
            QWidget* target = open() ? popup() : static_cast<QWidget*>(&edit);
            QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier, text);
            QApplication::sendEvent(target, &press);
        }
        void type(const QString& text) {
            // The editor inserts the event's text, not its key code, so Key_A can stand in for
            // every character but the blank, including digits and the signs of a tag.
            for (QChar c : text) key(c == u' ' ? Qt::Key_Space : Qt::Key_A, QString(c));
        }
        QStringList candidates() const { return completer->model->stringList(); }
    };

private Q_SLOTS:
    void popupOpensForTheStartOfASourceTerm_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("open");
        QTest::newRow("start of the term") << "trans" << true;
        QTest::newRow("one letter") << "t" << true;
        QTest::newRow("capital letter") << "T" << true;
        // "mem" begins the second word of the source term, not the term itself, and that is not
        // enough to open the popup.
        QTest::newRow("inside the term") << "mem" << false;
        QTest::newRow("blank after a word") << "trans " << false;
        QTest::newRow("after a tag") << "Hello <-1->tra" << true;
        QTest::newRow("word then tag") << "tra<-1->" << true;
    }

    void popupOpensForTheStartOfASourceTerm() {
        QFETCH(QString, typed);
        QFETCH(bool, open);
        Editor e({{QStringLiteral("translation memory"), QStringLiteral("Translationsspeicher")}});
        e.type(typed);
        QCOMPARE(e.open(), open);
        // Compared only for an open popup, since the candidates behind a closed one are of no
        // consequence to the user.
        if (open) QCOMPARE(e.candidates(), QStringList{QStringLiteral("Translationsspeicher")});
    }

    void withoutTermsNothingOpens() {
        Editor e({});
        e.type(QStringLiteral("anything at all"));
        QVERIFY(!e.open());
        QCOMPARE(e.edit.toPlainText(), QStringLiteral("anything at all"));
    }

    void acceptingKeysInsertTheCurrentCandidate_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("result");
        // Only the word being typed is replaced: "Hello wor" becomes "Hello Word", with the
        // capital of the target term, and the cursor ends at 10.
        QTest::newRow("return") << int(Qt::Key_Return) << "Hello Word";
        QTest::newRow("enter") << int(Qt::Key_Enter) << "Hello Word";
        QTest::newRow("tab") << int(Qt::Key_Tab) << "Hello Word";
        QTest::newRow("escape closes only the popup") << int(Qt::Key_Escape) << "Hello wor";
    }

    void acceptingKeysInsertTheCurrentCandidate() {
        QFETCH(int, key);
        QFETCH(QString, result);
        Editor e({{QStringLiteral("world"), QStringLiteral("Word")}});
        e.type(QStringLiteral("Hello wor"));
        QVERIFY(e.open());
        // Tab and Return carry the text a real keyboard sends. If the popup let such a key
        // through, the editor would insert a tab or a line break and the comparison below would
        // fail.
        e.key(Qt::Key(key), key == Qt::Key_Tab ? QStringLiteral("\t") : key == Qt::Key_Escape ? QString() : QStringLiteral("\r"));
        QVERIFY(!e.open());
        QCOMPARE(e.edit.toPlainText(), result);
        QCOMPARE(e.edit.textCursor().position(), int(result.size()));
        // Matters most for Escape, which must close the popup without also closing the editor.
        QVERIFY(e.edit.isVisible());
    }

    void cursorKeysLeaveThePopupAlone() {
        Editor e({{QStringLiteral("world"), QStringLiteral("Word")}});
        e.type(QStringLiteral("wo"));
        QVERIFY(e.open());
        e.key(Qt::Key_Left);
        QVERIFY(e.open());
        QCOMPARE(e.candidates(), QStringList{QStringLiteral("Word")});
    }

    void termAfterATagIsWrappedInTags() {
        Editor e({});
        e.edit.setPlainText(QStringLiteral("Hello <-3->"));
        QTextCursor c = e.edit.textCursor();
        // setPlainText leaves the cursor at the start, so it has to be moved behind the tag before
        // the insertion.
        c.movePosition(QTextCursor::End);
        e.edit.setTextCursor(c);
        e.edit.insertCompletion(QStringLiteral("Word"));
        QCOMPARE(e.edit.toPlainText(), QStringLiteral("Hello <-3-><-1->Word<-1->"));
        // The 11 characters of "Hello <-3->" plus 5 + 4 + 5 inserted ones make 25, so the cursor
        // stands behind the closing tag.
        QCOMPARE(e.edit.textCursor().position(), 25);
        QVERIFY(!e.edit.textCursor().hasSelection());
    }

    void contextMenu() {
        Editor e({});
        e.edit.setPlainText(QStringLiteral("abc"));
        // The caller owns the menu that buildContextMenu returns, hence the unique_ptr.
        std::unique_ptr<QMenu> menu(e.edit.buildContextMenu());
        QStringList entries;
        for (QAction* a : menu->actions()) {
            entries << a->text();
            // Entries stay enabled even with nothing selected, so each action has to cope with an
            // empty selection by itself.
            QVERIFY(a->isEnabled());
        }
        QCOMPARE(entries, (QStringList{"Cut", "Copy", "Paste", "Delete", "Select All"}));
        menu->actions()[3]->trigger();  // Delete without a selection
        QCOMPARE(e.edit.toPlainText(), QStringLiteral("abc"));
        // The entries are addressed by position: 4 is Select All and 3 is Delete, in the order
        // compared above.
        menu->actions()[4]->trigger();
        menu->actions()[3]->trigger();
        QCOMPARE(e.edit.toPlainText(), QString());
    }

    // The menu the translator opens with a right click, through the prompts seam: the chosen entry
    // runs, a dismissed menu changes nothing, and every opening is recorded with its entries.
    void contextMenuThroughPrompts() {
        // Declared before the editor so that it is destroyed after it.
        test::FakePrompts prompts;
        Editor e({});
        e.edit.setPlainText(QStringLiteral("abc"));
        Q_EMIT e.edit.customContextMenuRequested(QPoint(1, 1));  // not scripted: dismissed
        QCOMPARE(e.edit.toPlainText(), QStringLiteral("abc"));
        prompts.answerMenu(QStringLiteral("Select All"));
        Q_EMIT e.edit.customContextMenuRequested(QPoint(1, 1));
        QVERIFY(e.edit.textCursor().hasSelection());
        // Works on the selection that Select All left in the editor; without it Delete would
        // change nothing.
        prompts.answerMenu(QStringLiteral("Delete"));
        Q_EMIT e.edit.customContextMenuRequested(QPoint(1, 1));
        QCOMPARE(e.edit.toPlainText(), QString());
        // The dismissed opening counts as well: one without an answer and two with one.
        QCOMPARE(prompts.count(test::FakePrompts::Kind::Menu), 3);
        QVERIFY(!prompts.calls.first().scripted);
        QCOMPARE(prompts.calls.last().text, QStringLiteral("Cut|Copy|Paste|Delete|Select All"));
        QVERIFY(prompts.allAnswersUsed());
    }

    // Connecting a second completer must cut the connection to the first, or a choice in either
    // would be inserted. The first must stay alive after the switch, as the test still emits from
    // it.
    void rebindingLeavesTheOldCompleterSilent() {
        Editor e({{QStringLiteral("world"), QStringLiteral("Word")}});
        FuzzyCompleter* old = e.completer;
        auto* other = new FuzzyCompleter({{QStringLiteral("x"), QStringLiteral("y")}}, &e.edit);
        e.edit.setCompleter(other);
        e.edit.setPlainText(QStringLiteral("wor"));
        QTextCursor c = e.edit.textCursor();
        c.movePosition(QTextCursor::End);
        e.edit.setTextCursor(c);
        emit old->activated(QStringLiteral("Word"));
        QCOMPARE(e.edit.toPlainText(), QStringLiteral("wor"));
        emit other->activated(QStringLiteral("Word"));
        QCOMPARE(e.edit.toPlainText(), QStringLiteral("Word"));
    }

    void candidateListIsReplacedEachTime() {
        FuzzyCompleter c({{QStringLiteral("data base"), QStringLiteral("Datenbank")}, {QStringLiteral("base"), QStringLiteral("Basis")}});
        QCOMPARE(c.completionMode(), QCompleter::PopupCompletion);
        QCOMPARE(c.caseSensitivity(), Qt::CaseInsensitive);
        QCOMPARE(c.target_words, (QStringList{"Datenbank", "Basis"}));
        c.update_completions(QStringLiteral("bas"));
        // "bas" finds both pairs, although in "data base" it begins only the second word. The
        // candidate list is thus wider than the rule by which the editor opens the popup.
        QCOMPARE(c.completionModel()->rowCount(), 2);
        // The first row is made current at once, so an accepting key has a candidate to insert
        // without any arrow key.
        QCOMPARE(c.popup()->currentIndex().row(), 0);
        c.update_completions(QStringLiteral("data"));
        QCOMPARE(c.model->stringList(), QStringList{QStringLiteral("Datenbank")});
        c.update_completions(QStringLiteral(" "));
        // Blank input empties the list, and the old current row must go with it, or a candidate no
        // longer listed could be accepted.
        QCOMPARE(c.completionModel()->rowCount(), 0);
        QVERIFY(!c.popup()->currentIndex().isValid());
    }
};

// Widgets need a full QApplication, so the variant without a GUI will not do here.
QTEST_MAIN(TestAutoCompleter)
#include "tst_auto_completer.moc"
