// The grammar page without the service: building, the key, the length limit, the check while
// switched off, the menu while switched off, and Save.

#include "grammar_page_fixture.h"

#include "importers/core/docx_reader.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTextEdit>
#include <QtTest>

using namespace tess;
using test::FakePrompts;
using test::GrammarPageFixture;
using test::MenuEntry;

namespace {

// Drives the page through its editor, buttons and right clicks and compares the widgets, the
// recorded prompts, the log and the documents read back from disk. The switch stays off
// throughout, so a check ends in a log line or a box and no request goes out. Prompts are answered
// by the fixture: the file name or menu entry has to be set before the click that opens the dialog
// or menu. Save tests depend on the order of their clicks, since the page remembers the path of a
// successful save.
const QString kFace = QString::fromUtf8("\U0001F600");

// Reads the document with the application's own DOCX reader, one string for each paragraph. A file
// that cannot be opened gives a marker entry, so the comparison fails with a readable difference
// and no null handler is used.
QStringList readBack(const QString& path) {
    auto handler = importers::DocxHandler::open(path, {}, 0);
    return handler ? handler->read_file() : QStringList{QStringLiteral("<unreadable>")};
}

}  // namespace

// Each test function builds its own fixture, so no log, prompt or saved path passes from one test,
// or one data row, to the next.
class TestGrammarChecker : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void construction() {
        GrammarPageFixture f;
        GrammarChecker& p = *f.page;
        // The page object itself stays hidden; what the user sees is the separate widget it holds.
        QVERIFY(!p.isVisible());
        QVERIFY(p.grammar_checker_widget->isVisible());
        QCOMPARE(p.grammar_check_language_combobox->count(), 17);
        QCOMPARE(p.grammar_check_language_combobox->currentText(), QStringLiteral("English (US)"));
        QCOMPARE(p.current_language, QStringLiteral("us-variety"));  // what the selector shows
        QCOMPARE(p.sapling_api_key, QStringLiteral("test-key"));
        QVERIFY(p.toggle_grammar_check_button->isCheckable());
        QVERIFY(!p.toggle_grammar_check_button->isChecked());
        QVERIFY(!p.grammar_check_enabled);
        QCOMPARE(p.grammar_checker_text_edit->placeholderText(), QStringLiteral("Revise your text here..."));
        QCOMPARE(p.grammar_checker_text_edit->contextMenuPolicy(), Qt::CustomContextMenu);
        // The client has its own key field, which must agree with the key the page loaded, or
        // requests would go out under another one.
        QCOMPARE(p.sapling_client->api_key, QStringLiteral("test-key"));
        QVERIFY(f.prompts.calls.isEmpty());
    }

    void settingsFileIsNeverOverwritten_data() {
        QTest::addColumn<QByteArray>("content");  // null: no file
        // A null array stands for a missing file and is not the same as an empty one, which is why
        // the test asks isNull.
        QTest::newRow("missing") << QByteArray();
        // The broken text still contains a key the user could rescue, so replacing the file with
        // defaults would destroy it.
        QTest::newRow("not JSON") << QByteArray("{\"sapling_api_key\": \"k\", broken");
        // This parses as JSON, so it reaches the check on the kind of document and not the
        // parser's error.
        QTest::newRow("not an object") << QByteArray("[1, 2]");
    }
    void settingsFileIsNeverOverwritten() {
        QFETCH(QByteArray, content);
        GrammarPageFixture f(content);
        QVERIFY(f.page->sapling_api_key.isEmpty());
        QVERIFY(f.log.containsPrefix(LogLevel::Error, QStringLiteral("Error loading settings file: ")));
        const QString path = f.workdir.filePath(QStringLiteral("settings/settings.json"));
        if (content.isNull()) {
            // A missing file must not be created either; the page goes on with an empty key.
            QVERIFY(!QFile::exists(path));
        } else {
            QCOMPARE(f.workdir.readFile(QStringLiteral("settings/settings.json")), content);
        }
    }

    void languageChoice() {
        GrammarPageFixture f;
        // Index 0 is selected at the start, so 1 is a real change and the combo box emits its
        // signal.
        f.page->grammar_check_language_combobox->setCurrentIndex(1);
        QCOMPARE(f.page->current_language, QStringLiteral("gb-variety"));
        QVERIFY(f.log.contains(LogLevel::Info, QStringLiteral("Grammar Check Language changed to gb-variety")));
        QVERIFY(f.prompts.calls.isEmpty());  // switched off: nothing is checked
    }

    void lengthLimit_data() {
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<QString>("kept");  // empty: kept whole without a box
        QTest::newRow("5120 stays") << QString(5120, QLatin1Char('a')) << QString();
        QTest::newRow("5121 is cut") << QString(5121, QLatin1Char('a')) << QString(5120, QLatin1Char('a'));
        // These are 10240 UTF-16 units, so a limit that used QString's size would cut this text in
        // half.
        QTest::newRow("5120 emoji are 5120 characters") << kFace.repeated(5120) << QString();
        // Two emoji after 5119 letters make 5121 characters. The kept text has 5120 characters but
        // 5121 units; a cut at unit 5120 would split the surrogate pair and leave half an emoji.
        QTest::newRow("an emoji at the limit stays whole")
            << QString(5119, QLatin1Char('a')) + kFace + kFace << QString(5119, QLatin1Char('a')) + kFace;
    }
    void lengthLimit() {
        QFETCH(QString, pasted);
        QFETCH(QString, kept);
        GrammarPageFixture f;
        // Inserting at the cursor acts like a paste and leaves the cursor behind the new text,
        // which the last comparison relies on.
        f.edit()->insertPlainText(pasted);
        if (kept.isEmpty()) {
            QCOMPARE(f.edit()->toPlainText(), pasted);
            QCOMPARE(f.prompts.count(FakePrompts::Kind::Message), 0);
            return;
        }
        // The cut changes the text a second time, and that change must not bring up a second box.
        QCOMPARE(f.prompts.count(FakePrompts::Kind::Message), 1);
        QCOMPARE(f.prompts.lastMessage().text,
                 QStringLiteral("The source text box has a limit of 5120 characters. The text will be truncated."));
        QCOMPARE(f.prompts.lastMessage().icon, QMessageBox::Warning);
        QCOMPARE(f.prompts.lastMessage().parent, f.window.get());
        QCOMPARE(f.edit()->toPlainText(), kept);
        // Cursor positions count UTF-16 units as QString's size does, so the emoji row expects
        // 5121 here.
        QCOMPARE(f.edit()->textCursor().position(), int(kept.size()));
    }

    void checkWhileSwitchedOff() {
        GrammarPageFixture f;
        f.edit()->setFocus();
        QTest::keyClicks(f.edit(), QStringLiteral("   "));
        // A fixed wait that outlasts the check's timer. The test also has to show that no box
        // came, and polling cannot prove an absence.
        QTest::qWait(1300);
        QVERIFY(f.log.contains(LogLevel::Info, QStringLiteral("Text is empty, skipping error check.")));
        QCOMPARE(f.prompts.count(FakePrompts::Kind::Message), 0);

        // The box now holds "   abc". Blank text is sorted out before the switch is looked at, so
        // only this second round may complain that checking is off.
        QTest::keyClicks(f.edit(), QStringLiteral("abc"));
        QTest::qWait(1300);
        const QString disabled = QStringLiteral("Grammar check is disabled. Please select \"Toggle Grammar Check.\"");
        // Three key presses end in one box: the check runs for the pause after typing, not for
        // each letter.
        QCOMPARE(f.prompts.count(FakePrompts::Kind::Message), 1);
        QCOMPARE(f.prompts.lastMessage().text, disabled);
        QVERIFY(f.log.contains(LogLevel::Error, disabled));
        QVERIFY(!f.page->requestInFlight());
    }

    void menuWhileSwitchedOffHasOnlyEditingEntries() {
        GrammarPageFixture f;
        f.edit()->setPlainText(QStringLiteral("He go to school."));
        f.rightClickAt(4);
        QVERIFY(!f.page->requestInFlight());  // no request while checking is off
        QTRY_COMPARE(f.prompts.menusOpened, 1);
        QCOMPARE(f.prompts.lastMenu, GrammarPageFixture::editingEntries());

        f.edit()->clear();
        // The menu must also open on an empty document, where there is no word under the click.
        // menusOpened keeps counting, so 2 is expected.
        f.rightClickAt(0);
        QTRY_COMPARE(f.prompts.menusOpened, 2);
        QCOMPARE(f.prompts.lastMenu, GrammarPageFixture::editingEntries());
    }

    void menuEditingEntriesAct() {
        GrammarPageFixture f;
        f.edit()->setPlainText(QStringLiteral("one two"));
        f.prompts.pickEntry = QStringLiteral("Select All");
        f.rightClickAt(1);
        QTRY_COMPARE(f.prompts.menusOpened, 1);
        QCOMPARE(f.edit()->textCursor().selectedText(), QStringLiteral("one two"));
        f.prompts.pickEntry = QStringLiteral("Delete");
        // This click lands inside the selection made by the first menu and must not clear it.
        // Delete acts on the selection, so an empty editor shows that all seven characters were
        // still selected.
        f.rightClickAt(1);
        QTRY_COMPARE(f.prompts.menusOpened, 2);
        QCOMPARE(f.edit()->toPlainText(), QString());
    }

    void save() {
        GrammarPageFixture f;
        const QString path = f.workdir.filePath(QStringLiteral("checked.docx"));
        f.edit()->setPlainText(QStringLiteral("  first  \n\nthird ") + kFace);

        // No file name has been supplied yet, and the fake dialog then behaves as if the user had
        // closed it.
        f.page->grammar_checker_save_button->click();  // cancelled: nothing at all
        QCOMPARE(f.prompts.count(FakePrompts::Kind::SaveFile), 1);
        QCOMPARE(f.prompts.count(FakePrompts::Kind::Message), 0);
        QVERIFY(f.page->saved_file_path.isEmpty());

        f.prompts.answerSaveFile(path);
        f.page->grammar_checker_save_button->click();
        // The success box is the last recorded call, so the file dialog is the one before it.
        const auto& dialog = f.prompts.calls[f.prompts.calls.size() - 2];
        QCOMPARE(dialog.kind, FakePrompts::Kind::SaveFile);
        QCOMPARE(dialog.title, QStringLiteral("Save document"));
        QCOMPARE(dialog.text, QStringLiteral("Microsoft Word documents (*.docx);;All Files (*)"));
        QCOMPARE(f.prompts.lastMessage().text, QStringLiteral("Document saved successfully."));
        QCOMPARE(f.prompts.lastMessage().icon, QMessageBox::Information);
        QCOMPARE(f.page->saved_file_path, path);
        // Each line becomes one paragraph: outer spaces survive, the blank line is an empty
        // paragraph, and the emoji comes back whole.
        QCOMPARE(readBack(path), (QStringList{QStringLiteral("  first  "), QString(), QStringLiteral("third ") + kFace}));
        QVERIFY(f.log.contains(LogLevel::Info, QStringLiteral("Document saved as ") + path));

        f.edit()->setPlainText(QStringLiteral("second version"));
        f.page->grammar_checker_save_button->click();  // no second dialog
        // The two dialogs are the cancelled one and the answered one; the remembered path makes a
        // third unnecessary.
        QCOMPARE(f.prompts.count(FakePrompts::Kind::SaveFile), 2);
        QCOMPARE(readBack(path), QStringList{QStringLiteral("second version")});

        // A character XML cannot carry is refused with a message; the file keeps its content.
        f.edit()->setPlainText(QStringLiteral("bell ") + QChar(0x0007));
        // U+0007 is outside the characters XML 1.0 allows. The old file can survive only if this
        // is found before its content is replaced.
        f.page->grammar_checker_save_button->click();
        QCOMPARE(f.prompts.lastMessage().icon, QMessageBox::Critical);
        QVERIFY(f.prompts.lastMessage().text.startsWith(QStringLiteral("Failed to save document: ")));
        QVERIFY(f.log.containsPrefix(LogLevel::Error, QStringLiteral("Error saving document: ")));
        QCOMPARE(readBack(path), QStringList{QStringLiteral("second version")});
        // A failed later save does not forget the path, so the next click tries the same file
        // again.
        QCOMPARE(f.page->saved_file_path, path);
    }

    // A name typed without an extension is saved as a DOCX file of that name plus ".docx", which
    // later saves write again; a user who picked "All Files (*)" gets the name as typed.
    void saveAddsTheDocxSuffix_data() {
        QTest::addColumn<QString>("filter");  // the filter picked; empty: the first, left as it opens
        QTest::addColumn<QString>("written");
        // The name given to the dialog is "checked" in both rows; only the chosen filter decides
        // whether the suffix is added.
        QTest::newRow("first filter") << "" << "checked.docx";
        QTest::newRow("all files picked") << "All Files (*)" << "checked";
    }

    void saveAddsTheDocxSuffix() {
        QFETCH(QString, filter);
        QFETCH(QString, written);
        GrammarPageFixture f;
        const QString path = f.workdir.filePath(written);
        f.edit()->setPlainText(QStringLiteral("first"));
        f.prompts.answerSaveFile(f.workdir.filePath(QStringLiteral("checked")), filter);
        f.page->grammar_checker_save_button->click();
        QCOMPARE(f.prompts.lastMessage().text, QStringLiteral("Document saved successfully."));
        // The page must remember the name with its suffix. If it kept the typed name, the second
        // save would write to another file.
        QCOMPARE(f.page->saved_file_path, path);
        QVERIFY(f.log.contains(LogLevel::Info, QStringLiteral("Document saved as ") + path));
        // The content is DOCX in both rows, even where the file name has no extension.
        QCOMPARE(readBack(path), QStringList{QStringLiteral("first")});

        f.edit()->setPlainText(QStringLiteral("second"));
        f.page->grammar_checker_save_button->click();  // the same file again, no dialog
        QCOMPARE(f.prompts.count(FakePrompts::Kind::SaveFile), 1);
        QCOMPARE(readBack(path), QStringList{QStringLiteral("second")});
        // The listing catches a stray second file, such as "checked" beside "checked.docx", which
        // the paragraph comparison would not notice.
        QCOMPARE(QDir(f.workdir.path()).entryList({QStringLiteral("checked*")}, QDir::Files), QStringList{written});
    }

    void failedFirstSaveAsksAgain() {
        GrammarPageFixture f;
        f.edit()->setPlainText(QStringLiteral("text"));
        // The folders do not exist, so the write fails although the dialog returned a name.
        f.prompts.answerSaveFile(f.workdir.filePath(QStringLiteral("missing/folder/x.docx")));
        f.page->grammar_checker_save_button->click();
        QVERIFY(f.prompts.lastMessage().text.startsWith(QStringLiteral("Failed to save document: ")));
        // The path is stored only after a successful write. Otherwise the second click would skip
        // the dialog and fail on the same unusable path.
        QVERIFY(f.page->saved_file_path.isEmpty());
        f.page->grammar_checker_save_button->click();
        QCOMPARE(f.prompts.count(FakePrompts::Kind::SaveFile), 2);
    }
};

// QTEST_MAIN sets up the application object that the widgets need before any fixture is built.
QTEST_MAIN(TestGrammarChecker)
#include "tst_grammar_checker.moc"
