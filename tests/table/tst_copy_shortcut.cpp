// The source-to-target copy's key, Ctrl+Shift+Z, pressed as the translator does: inside the
// grid's own cell editor it commits the cell and runs the copy; in every other text field of the
// window it stays Redo.
#include "mainwindow/main_window.h"
#include "mt/nmt.h"
#include "settings_page/settings.h"
#include "support/grid_helpers.h"
#include "support/main_window_fixture.h"
#include "table/auto_completer.h"

#include <QLineEdit>
#include <QPointer>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTextEdit>
#include <QtTest>

using namespace tess;
using test::FakePrompts;
using test::TextRow;
using Rows = QList<TextRow>;

// Lets Rows travel in a QVariant, which is how the data columns hold their values. It has to stand
// outside any namespace and before the first use of the type as a column.
Q_DECLARE_METATYPE(Rows)

namespace {

// Both targets are empty, so the copy has nothing to ask about unless a test types into the target
// column.
const Rows kRows{{"Hello world", ""}, {"Second", ""}};
const QString kReplace = QStringLiteral("Are you sure you want to replace the data in the target column?");

}  // namespace

// The window is shown once and stays open for all tests, because shortcuts and focus only work in
// an active window.
class TestCopyShortcut : public QObject {
    Q_OBJECT

    std::unique_ptr<test::MainWindowFixture> f;
    MainWindow& w() { return f->window(); }
    QTableWidget* grid() { return w().table; }

    // Keys as the window system delivers them: shortcuts first, then the focused widget.
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString& text = {}) {
        QTest::sendKeyEvent(QTest::Click, w().windowHandle(), key, text, modifiers);
    }
    void type(const QString& text) {
        // The same key code is sent for each character and only the text differs: "123" goes out
        // as three presses of A carrying "1", "2" and "3". The fields insert the text, so the key
        // does not matter.
        for (QChar c : text) press(Qt::Key_A, Qt::NoModifier, QString(c));
    }
    void pressCopyKey() { press(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier); }

    // False when the window does not become active in time or something else ends up with the
    // focus. Callers must check it, since press() would otherwise reach another widget.
    bool focusOn(QWidget* field) {
        w().activateWindow();
        if (!QTest::qWaitForWindowActive(&w())) return false;
        field->setFocus(Qt::OtherFocusReason);
        QCoreApplication::processEvents();
        return QApplication::focusWidget() == field;
    }

private Q_SLOTS:
    void initTestCase() {
        f = std::make_unique<test::MainWindowFixture>();
        w().resize(1080, 680);
        w().show();
        QVERIFY(QTest::qWaitForWindowActive(&w()));
    }
    void cleanupTestCase() { f.reset(); }

    void init() {
        w().show_translation_page();
        test::seedTable(w(), kRows);
        // Cleared after seeding, so a test sees only the prompts it caused itself.
        f->prompts.calls.clear();
    }

    void cleanup() {
        QVERIFY2(f->prompts.allAnswersUsed(), "an answer was left unused");
        // The copy's worker must be gone before the next row seeds the table again.
        QTRY_VERIFY(!w().thread_);
    }

    void copyKeyInTheCellEditor_data() {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QMessageBox::StandardButton>("replace");  // NoButton: not asked
        QTest::addColumn<Rows>("rows");

        QTest::newRow("typed source is copied") << 0 << 0 << "Fresh source" << QMessageBox::NoButton
                                                << Rows{{"Fresh source", "Fresh source"}, {"Second", "Second"}};
        // The typed "mine" has to be committed first: only then is there a target to ask about.
        // Yes overwrites it with "Second"; No leaves it in place and the first target empty.
        QTest::newRow("typed target asked about, Yes") << 1 << 1 << "mine" << QMessageBox::Yes
                                                       << Rows{{"Hello world", "Hello world"}, {"Second", "Second"}};
        QTest::newRow("typed target asked about, No") << 1 << 1 << "mine" << QMessageBox::No
                                                      << Rows{{"Hello world", ""}, {"Second", "mine"}};
    }

    void copyKeyInTheCellEditor() {
        QFETCH(int, row);
        QFETCH(int, column);
        QFETCH(QString, typed);
        QFETCH(QMessageBox::StandardButton, replace);
        QFETCH(Rows, rows);
        // Answers are queued before the key is pressed, because the prompts open while it is being
        // handled. On No the copy does not run, so no answer for a dialog is queued; cleanup()
        // fails on one left over.
        if (replace != QMessageBox::NoButton) f->prompts.answerMessage(replace);
        if (replace != QMessageBox::No) f->prompts.answerExec(FakePrompts::runReally());

        // The editor the grid opens when the translator starts typing in a cell.
        w().activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w()));
        grid()->setCurrentCell(row, column);
        grid()->editItem(grid()->item(row, column));
        QCoreApplication::processEvents();
        // A QPointer, since the copy key closes the editor and may delete it. The check after the
        // key accepts either a deleted or a hidden one.
        QPointer<AutoCompleter> editor = qobject_cast<AutoCompleter*>(QApplication::focusWidget());
        QVERIFY(editor);
        press(Qt::Key_A, Qt::ControlModifier);  // select the cell's text
        type(typed);
        QCOMPARE(editor->toPlainText(), typed);

        pressCopyKey();
        QCoreApplication::processEvents();

        QVERIFY2(!editor || !editor->isVisible(), "the editor is still open");
        QVERIFY(!grid()->indexWidget(grid()->model()->index(row, column)));
        QStringList asked;
        for (const auto& m : f->prompts.messages()) asked << m.text;
        QCOMPARE(asked, replace == QMessageBox::NoButton ? QStringList{} : QStringList{kReplace});
        QCOMPARE(test::gridRows(w()), rows);
        QCOMPARE(test::storedRows(), rows);
    }

    void otherFieldsKeepRedo_data() {
        QTest::addColumn<QString>("field");
        QTest::newRow("machine translation text") << "nmt";
        QTest::newRow("settings line edit") << "settings";
    }

    void otherFieldsKeepRedo() {
        QFETCH(QString, field);
        QWidget* page = field == u"nmt" ? w().nmt_page : w().settings_page;
        w().stacked_widget->setCurrentWidget(page);
        QWidget* edit = field == u"nmt" ? static_cast<QWidget*>(w().nmt_pane->source_text)
                                        : static_cast<QWidget*>(w().settings->window_width_input);
        // Reads the field whichever kind it is. The cast is right only because the field is either
        // a line edit or a QTextEdit.
        const auto text = [edit] {
            if (auto* line = qobject_cast<QLineEdit*>(edit)) return line->text();
            return static_cast<QTextEdit*>(edit)->toPlainText();
        };
        QVERIFY(focusOn(edit));
        press(Qt::Key_A, Qt::ControlModifier);
        press(Qt::Key_Delete);
        type(QStringLiteral("123"));
        const QString typed = text();
        // Only the end is compared, so the test does not rely on the field being empty before the
        // digits. What it holds now is what Redo has to bring back.
        QVERIFY(typed.endsWith(QStringLiteral("123")));
        press(Qt::Key_Z, Qt::ControlModifier);  // Undo
        QVERIFY(text() != typed);

        pressCopyKey();
        QCoreApplication::processEvents();

        QCOMPARE(text(), typed);  // Redo
        // Checked along with the rows, so a copy that started and was then declined would be
        // noticed too.
        QCOMPARE(f->prompts.calls.size(), 0);  // no copy was started
        QCOMPARE(test::gridRows(w()), kRows);
        QCOMPARE(test::storedRows(), kRows);
    }
};

QTEST_MAIN(TestCopyShortcut)
#include "tst_copy_shortcut.moc"
