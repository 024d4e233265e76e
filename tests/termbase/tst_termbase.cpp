/*
 * Drives the termbase page both by calling its methods and by simulated clicks, then checks the
 * table, the file on disk, the stored terms and the prompts that came up. Each test builds its own
 * Page, so it starts from the default row and labels. Where dialogs are involved, answers are
 * queued in FakePrompts before the operation runs, and the recorded calls are read afterwards.
 * Tests that need files declare TempWorkdir ahead of the prompts and the page, so the directory is
 * destroyed last.
 */
#include "termbase_fixture.h"

#include "lookup/core/tbx_termbase.h"
#include "support/core/schema_check.h"
#include "support/core/temp_workdir.h"
#include "support/fake_prompts.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QToolButton>

using namespace tess;
using namespace tess::test;
using Kind = test::FakePrompts::Kind;

// Qt Test runs the private slots in the order they are declared. A slot ending in _data fills a
// table for the slot of the same name, which then runs once per row and reads its values with
// QFETCH. The names must therefore stay in pairs, and each column name must match its QFETCH
// variable.
class TestTermbase : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void freshPage() {
        Page p;
        // A new page is not empty: it holds one placeholder row. The tests for cancelled and
        // failed operations compare against this row and the two default labels to show that
        // nothing changed. The extra parentheses keep the commas inside the braces from splitting
        // the macro's arguments.
        QCOMPARE(p.rows(), (Rows{{"Term", "Term"}}));
        QCOMPARE(p.labels(), (QStringList{"Source", "Target"}));
        QCOMPARE(p.page.termbase_table->selectionBehavior(), QAbstractItemView::SelectRows);
        QCOMPARE(p.page.termbase_table->selectionMode(), QAbstractItemView::SingleSelection);
        QCOMPARE(p.page.termbase_table->horizontalHeader()->sectionResizeMode(0), QHeaderView::Stretch);
        QCOMPARE(p.page.termbase_bar_layout->count(), 9);  // eight buttons and the stretch
        QCOMPARE(p.page.sort_alphabetically_button->statusTip(), QStringLiteral("Sort alphabetically"));
    }

    void singleClickOpensEditor_data() {
        QTest::addColumn<Qt::MouseButton>("button");
        QTest::addColumn<bool>("withItem");
        QTest::addColumn<bool>("opens");
        QTest::newRow("left on a term") << Qt::LeftButton << true << true;
        // A click on a cell without an item leaves the editor closed, which is why typeIntoCell
        // presses F2 on such cells.
        QTest::newRow("left on a cell without item") << Qt::LeftButton << false << false;
        QTest::newRow("right on a term") << Qt::RightButton << true << false;
    }

    void singleClickOpensEditor() {
        QFETCH(Qt::MouseButton, button);
        QFETCH(bool, withItem);
        QFETCH(bool, opens);
        Page p;
        QVERIFY(p.shown());
        QTableWidget* t = p.page.termbase_table;
        // takeItem hands ownership to the caller, so the item has to be deleted here. The cell
        // itself remains, so its index still gives a rectangle to click in.
        if (!withItem) delete t->takeItem(0, 1);
        const QPoint at = t->visualRect(t->model()->index(0, 1)).center();
        QTest::mouseClick(t->viewport(), button, {}, at);
        auto* editor = t->findChild<QLineEdit*>();
        // No editor at all and a hidden one both count as not open; the null check has to come
        // first.
        QCOMPARE(editor != nullptr && editor->isVisible(), opens);
        if (opens) {
            QCOMPARE(editor->text(), QStringLiteral("Term"));
            // With this policy a right click emits customContextMenuRequested instead of showing
            // QLineEdit's built-in menu. contextMenuEditsTheCell emits that signal by hand.
            QCOMPARE(editor->contextMenuPolicy(), Qt::CustomContextMenu);
        }
    }

    // The editor's context menu offers the five editing entries, and the chosen one acts on the
    // cell's text.
    void contextMenuEditsTheCell() {
        test::FakePrompts prompts;
        Page p;
        QVERIFY(p.shown());
        QTableWidget* t = p.page.termbase_table;
        QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, t->visualRect(t->model()->index(0, 1)).center());
        auto* editor = t->findChild<QLineEdit*>();
        QVERIFY(editor && editor->isVisible());
        // Queued before the signal is emitted, because the menu is asked for and answered while
        // the emit is still running.
        prompts.answerMenu(QStringLiteral("Delete"));
        emit editor->customContextMenuRequested(QPoint(2, 2));
        QCOMPARE(prompts.calls.last().kind, test::FakePrompts::Kind::Menu);
        QCOMPARE(prompts.calls.last().text, QStringLiteral("Cut|Copy|Paste|Delete|Select All"));
        // The test makes no selection of its own, yet "Delete" has to take away the whole of
        // "Term".
        QCOMPARE(editor->text(), QString());
    }

    void openMirrorsAndBindsFile() {
        test::TempWorkdir dir;
        test::FakePrompts prompts;
        Page p;
        dir.writeFile(QStringLiteral("t.tbx"), kTwoTerms);
        prompts.answerOpenFile(dir.filePath(QStringLiteral("t.tbx")));
        p.page.open_termbase();
        QCOMPARE(p.rows(), (Rows{{"cat", "Katze"}, {"dog", "Hund"}}));
        QCOMPARE(p.labels(), (QStringList{"en", "de"}));
        // Opening alone fills the database with the same pairs; no save is needed for that.
        QCOMPARE(storedTerms(), p.rows());
        QCOMPARE(p.page.current_file, dir.filePath(QStringLiteral("t.tbx")));
        QCOMPARE(prompts.lastMessage().text, QStringLiteral("Termbase successfully imported and loaded."));
    }

    void failedOpenChangesNothing_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("message");
        // The message given here is only the common prefix, since the check uses startsWith. The
        // rows below also spell out the reason.
        QTest::newRow("empty file") << QByteArray() << QStringLiteral("Failed to read TBX file: ");
        QTest::newRow("no terms") << QByteArray("<tbx xmlns=\"urn:iso:std:iso:30042:ed-2\"><text/></tbx>")
                                  << QStringLiteral("Failed to read TBX file: No terms found in TBX file.");
        // "en-GB" and "en-gb" differ as strings but name the same language, so the pair is refused
        // even though both terms can be read.
        QTest::newRow("codes equal but for case")
            << QByteArray("<tbx xmlns=\"urn:iso:std:iso:30042:ed-2\"><text><body><conceptEntry>"
                          "<langSec xml:lang=\"en-GB\"><termSec><term>a</term></termSec></langSec>"
                          "<langSec xml:lang=\"en-gb\"><termSec><term>b</term></termSec></langSec>"
                          "</conceptEntry></body></text></tbx>")
            << QStringLiteral("Failed to read TBX file: The source and target language codes must differ.");
    }

    void failedOpenChangesNothing() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);
        test::TempWorkdir dir;
        test::FakePrompts prompts;
        Page p;
        // This file is never created; just the path matters. If a failed open changed it, the next
        // save would go to a different file from the one the translator was working on.
        p.page.current_file = dir.filePath(QStringLiteral("old.tbx"));
        dir.writeFile(QStringLiteral("bad.tbx"), bytes);
        prompts.answerOpenFile(dir.filePath(QStringLiteral("bad.tbx")));
        p.page.open_termbase();
        QVERIFY(prompts.lastMessage().text.startsWith(message));
        QCOMPARE(prompts.lastMessage().icon, QMessageBox::Critical);
        QCOMPARE(p.page.current_file, dir.filePath(QStringLiteral("old.tbx")));
        QCOMPARE(p.labels(), (QStringList{"Source", "Target"}));
        QCOMPARE(p.rows(), (Rows{{"Term", "Term"}}));
    }

    void createAsksEverythingFirst_data() {
        QTest::addColumn<int>("answered");  // how many of the four prompts are answered
        // The number is also the index of the first prompt left without a queued answer, which
        // then counts as cancelled.
        QTest::newRow("source code cancelled") << 0;
        QTest::newRow("target code cancelled") << 1;
        QTest::newRow("file cancelled") << 2;
        QTest::newRow("rows cancelled") << 3;
    }

    void createAsksEverythingFirst() {
        QFETCH(int, answered);
        test::TempWorkdir dir;
        test::FakePrompts prompts;
        Page p;
        // The conditions add up: with 2, both codes are answered and the file dialog is cancelled;
        // with 3, the path is given too and the row count is cancelled.
        if (answered > 0) prompts.answerText(QStringLiteral("en"));
        if (answered > 1) prompts.answerText(QStringLiteral("de"));
        if (answered > 2) prompts.answerSaveFile(dir.filePath(QStringLiteral("new.tbx")));
        p.page.create_termbase();
        QCOMPARE(p.rows(), (Rows{{"Term", "Term"}}));
        QCOMPARE(p.labels(), (QStringList{"Source", "Target"}));
        QVERIFY(p.page.current_file.isEmpty());
        // This matters most in the last row, where a path was already chosen: the file may not be
        // written until the row count is known as well.
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("new.tbx"))));
        QCOMPARE(prompts.count(Kind::Message), 0);
    }

    void createRefusesCodesEqualIgnoringCase() {
        test::TempWorkdir dir;
        test::FakePrompts prompts;
        Page p;
        prompts.answerText(QStringLiteral("en"));
        // Equal to "en" only once the spaces are trimmed and case is ignored, so both steps must
        // come before the comparison.
        prompts.answerText(QStringLiteral(" EN "));
        p.page.create_termbase();
        // The refusal comes before the file dialog, so the translator is not asked for a path that
        // would go unused.
        QCOMPARE(prompts.count(Kind::SaveFile), 0);
        QCOMPARE(prompts.lastMessage().icon, QMessageBox::Warning);
        QCOMPARE(p.labels(), (QStringList{"Source", "Target"}));
    }

    // A new termbase is an empty file the page can open, and it can be filled and saved.
    void createFillSaveReadBack() {
        test::TempWorkdir dir;
        test::FakePrompts prompts;
        Page p;
        const QString file = dir.filePath(QStringLiteral("new.tbx"));
        // The padding must be gone from the label checked below.
        prompts.answerText(QStringLiteral(" en "));
        prompts.answerText(QStringLiteral("de"));
        prompts.answerSaveFile(file);
        prompts.answerInt(0);
        p.page.create_termbase();
        QCOMPARE(prompts.lastMessage().text, QStringLiteral("New termbase created."));
        QCOMPARE(p.page.termbase_table->rowCount(), 0);
        QCOMPARE(p.labels(), (QStringList{"en", "de"}));
        QVERIFY(QFile::exists(file));

        p.page.add_row();  // no text needed
        QCOMPARE(p.page.termbase_table->rowCount(), 1);
        // The table takes ownership of the items passed to setItem.
        p.page.termbase_table->setItem(0, 0, new QTableWidgetItem(QStringLiteral("cat")));
        p.page.termbase_table->setItem(0, 1, new QTableWidgetItem(QStringLiteral("Katze")));
        p.page.save_termbase();
        QCOMPARE(prompts.count(Kind::SaveFile), 1);  // the created file is used without asking
        QCOMPARE(prompts.lastMessage().text, QStringLiteral("Termbase successfully saved to TBX file."));
        QCOMPARE(storedTerms(), (Rows{{"cat", "Katze"}}));

        // The termbase import reads what the page saved.
        const auto imported = lookup::readTermbase(file);
        QVERIFY2(imported.ok(), qPrintable(imported.errorMessage()));
        QCOMPARE(imported->pairs(), (QList<lookup::TermPair>{{"cat", "Katze"}}));
    }

    // New writes a file that opens again with its codes, and so does saving an empty table.
    void newAndEmptySaveOpenAgain() {
        test::TempWorkdir dir;
        test::FakePrompts prompts;
        Page p;
        const QString file = dir.filePath(QStringLiteral("new.tbx"));
        prompts.answerText(QStringLiteral("en"));
        prompts.answerText(QStringLiteral("pt-BR"));
        prompts.answerSaveFile(file);
        prompts.answerInt(3);
        p.page.create_termbase();
        // Round 0 opens the file as create wrote it, and the save at the end of that round
        // replaces it. Round 1 then opens what the save wrote from a table without terms.
        for (int round = 0; round < 2; ++round) {
            Page other;
            prompts.answerOpenFile(file);
            other.page.open_termbase();
            QCOMPARE(prompts.lastMessage().text, QStringLiteral("Termbase successfully imported and loaded."));
            // The code was entered as "pt-BR" and comes back in lower case, so codes do not keep
            // their case on the way through the file.
            QCOMPARE(other.labels(), (QStringList{"en", "pt-br"}));
            QCOMPARE(other.rows(), Rows{});
            // Where the schema check cannot run, it is skipped and the rest of the test still
            // counts.
            if (const QString why = test::schemaCheckUnavailable(); why.isEmpty())
                QCOMPARE(test::schemaErrors(file, test::Schema::TbxCore), QString());
            p.page.save_termbase();  // three rows without items: nothing to write but the codes
            QCOMPARE(prompts.lastMessage().text, QStringLiteral("Termbase successfully saved to TBX file."));
        }
    }

    // The translator types into a cell and presses a tool button without Enter: the button's
    // operation sees the typed text, and no editor stays open over a changed table.
    void toolButtonsTakeTheOpenEditorsText_data() {
        QTest::addColumn<QString>("button");
        QTest::newRow("save") << "save";
        QTest::newRow("sort") << "sort";
        QTest::newRow("add row") << "add";
        QTest::newRow("edit codes") << "codes";
        // Declining stops the operation, but the typed text must be in the cell all the same.
        QTest::newRow("clear, declined") << "clear";
    }

    void toolButtonsTakeTheOpenEditorsText() {
        QFETCH(QString, button);
        test::TempWorkdir dir;
        test::FakePrompts prompts;
        Page p;
        QVERIFY(p.shown());
        // "cat" comes second so that sorting visibly swaps the rows.
        p.page.load_terms({{"dog", "Hund"}, {"cat", "Katze"}});
        p.page.current_file = dir.filePath(QStringLiteral("t.tbx"));
        prompts.answerMessage(QMessageBox::No);  // declines clearing
        typeIntoCell(p.page.termbase_table, 1, 1, QStringLiteral("Mieze"));
        const QMap<QString, QToolButton*> buttons{{"save", p.page.save_termbase_button}, {"sort", p.page.sort_alphabetically_button},
                                                  {"add", p.page.add_row_button}, {"codes", p.page.edit_language_codes_button},
                                                  {"clear", p.page.clear_all_terms_button}};
        // A real click on the button, not a direct call, with the editor still open: that is the
        // path under test.
        QTest::mouseClick(buttons.value(button), Qt::LeftButton);
        QVERIFY(!editorOpen(p.page.termbase_table));
        // "Mieze" replaces "Katze" in the second row. Sorting by source then moves that row to the
        // top, while the other buttons leave the order alone.
        const Rows expected = button == u"sort" ? Rows{{"cat", "Mieze"}, {"dog", "Hund"}} : Rows{{"dog", "Hund"}, {"cat", "Mieze"}};
        // Adding a row makes the table longer, so just the first two rows are compared.
        QCOMPARE(p.rows().mid(0, 2), expected);
        if (button == u"save") {
            QVERIFY(dir.readFile(QStringLiteral("t.tbx")).contains("<term>Mieze</term>"));
            QCOMPARE(storedTerms(), (Rows{{"dog", "Hund"}, {"cat", "Mieze"}}));
        }
    }

    void createBoundsRowCount() {
        test::TempWorkdir dir;
        test::FakePrompts prompts;
        Page p;
        prompts.answerText(QStringLiteral("en"));
        prompts.answerText(QStringLiteral("de"));
        prompts.answerSaveFile(dir.filePath(QStringLiteral("n.tbx")));
        prompts.answerInt(2147483647);
        p.page.create_termbase();
        // The fourth call, after two codes and the file dialog. Checking its kind proves that the
        // row count was really asked for and that the limit below applies to that answer.
        QVERIFY(prompts.calls[3].kind == Kind::Int);
        QCOMPARE(p.page.termbase_table->rowCount(), 10000);
    }

    void saveMirrorsDistinctSourcesAndSkipsRowsWithoutItems() {
        test::TempWorkdir dir;
        test::FakePrompts prompts;
        Page p;
        p.page.load_terms({{"a", "1"}, {"b", "2"}, {"a", "3"}});
        p.page.termbase_table->insertRow(1);  // no items: left out, its number leaves a gap
        prompts.answerSaveFile(dir.filePath(QStringLiteral("s.tbx")));
        p.page.save_termbase();
        // The database holds one entry per source: "a" keeps its first position but takes its last
        // target, "3".
        QCOMPARE(storedTerms(), (Rows{{"a", "3"}, {"b", "2"}}));
        const QByteArray saved = dir.readFile(QStringLiteral("s.tbx"));
        // Ids are the row number plus one. After the insert the rows are a/1, an empty one, b/2
        // and a/3, giving T001, no T002, then T003 and T004. Both "a" rows are therefore in the
        // file, unlike in the database.
        QVERIFY(saved.contains("id=\"T001\"") && !saved.contains("id=\"T002\"") && saved.contains("id=\"T004\""));
        QVERIFY(saved.contains("xml:lang=\"source\""));
    }

    void saveFailingBeforeWriteShowsErrorAndKeepsFile() {
        test::TempWorkdir dir;
        test::FakePrompts prompts;
        Page p;
        dir.writeFile(QStringLiteral("keep.tbx"), "old");
        p.page.current_file = dir.filePath(QStringLiteral("keep.tbx"));
        // XML 1.0 does not allow the character U+0001, so the save fails before the file is
        // touched and the old bytes stay.
        p.page.load_terms({{QStringLiteral("bad\x01"), "x"}});
        p.page.save_termbase();
        QCOMPARE(prompts.lastMessage().icon, QMessageBox::Critical);
        QVERIFY(prompts.lastMessage().text.startsWith(QStringLiteral("Failed to save file: ")));
        QCOMPARE(dir.readFile(QStringLiteral("keep.tbx")), QByteArray("old"));
    }

    void pageAndImportNeverWriteTogether() {
        test::TempWorkdir dir;
        test::FakePrompts prompts;
        Page p;
        QVERIFY(store::claimTermbaseWriter(QStringLiteral("termbase import")));
        p.page.current_file = dir.filePath(QStringLiteral("x.tbx"));
        p.page.save_termbase();
        // Released before the checks, because a failing check returns from the test at once and
        // would leave the claim held for the tests that follow.
        store::releaseTermbaseWriter(QStringLiteral("termbase import"));
        QVERIFY(!QFile::exists(p.page.current_file));
        QCOMPARE(prompts.lastMessage().icon, QMessageBox::Warning);
        // The refused save must not leave a claim of its own behind either.
        QVERIFY(store::termbaseWriter().isEmpty());
    }

    void clearAsks_data() {
        QTest::addColumn<bool>("confirm");
        QTest::newRow("declined") << false;
        QTest::newRow("confirmed") << true;
    }

    void clearAsks() {
        QFETCH(bool, confirm);
        test::TempWorkdir dir;
        test::FakePrompts prompts;
        Page p;
        // The stored pair differs from the page's placeholder row, so the checks can tell clearing
        // the table from clearing the database.
        QVERIFY(store::replaceTermbase(TERMBASE_DB, {{"a", "b"}}).ok());
        prompts.answerMessage(confirm ? QMessageBox::Yes : QMessageBox::No);
        p.page.clear_all_terms();
        // The question is the first message; after a confirmed clear a closing notice follows,
        // which is why that one is read with lastMessage.
        QCOMPARE(prompts.messages().first().icon, QMessageBox::Question);
        QCOMPARE(p.page.termbase_table->rowCount(), confirm ? 0 : 1);
        QCOMPARE(storedTerms(), (confirm ? Rows{} : Rows{{"a", "b"}}));
        if (confirm)
            QCOMPARE(prompts.lastMessage().text, QStringLiteral("All terms have been cleared from the table and the termbase."));
    }

    void sortKeepsDuplicatesAndRefusesEmptyCells() {
        test::FakePrompts prompts;
        Page p;
        p.page.load_terms({{"banana", "B1"}, {"Apple", "A1"}, {"apple", "A2"}, {"banana", "B2"}});
        p.page.sort_alphabetically();
        // Rows with the same source all stay and keep their loaded order, B1 before B2. Sorting
        // through a map keyed by source would lose one of them.
        QCOMPARE(p.rows(), (Rows{{"Apple", "A1"}, {"apple", "A2"}, {"banana", "B1"}, {"banana", "B2"}}));
        p.page.add_row();
        p.page.sort_alphabetically();
        QCOMPARE(prompts.lastMessage().title, QStringLiteral("Empty Cells"));
        // Four loaded rows plus the added one: the refusal leaves the empty row in place.
        QCOMPARE(p.page.termbase_table->rowCount(), 5);
    }

    void editCodes_data() {
        QTest::addColumn<QStringList>("answers");  // "<cancel>" cancels
        QTest::addColumn<QStringList>("labels");
        // Padding is trimmed and the case typed is kept, while a blank answer leaves that label as
        // it was.
        QTest::newRow("padded and blank") << QStringList{"  en-US ", ""} << QStringList{"en-US", "Target"};
        // "fr" was accepted first but must not be applied by itself: the labels change after both
        // prompts or not at all.
        QTest::newRow("second cancelled") << QStringList{"fr", "<cancel>"} << QStringList{"Source", "Target"};
        QTest::newRow("same ignoring case") << QStringList{"de", "DE"} << QStringList{"Source", "Target"};
    }

    void editCodes() {
        QFETCH(QStringList, answers);
        QFETCH(QStringList, labels);
        test::FakePrompts prompts;
        Page p;
        // nullopt stands for a cancelled prompt, which differs from an empty string, an answer
        // that was confirmed blank.
        for (const QString& a : answers) prompts.answerText(a == u"<cancel>" ? std::nullopt : std::optional(a));
        p.page.edit_language_codes();
        QCOMPARE(p.labels(), labels);
    }

    void operationsRefuseWithoutText() {
        test::FakePrompts prompts;
        Page p;
        // Spaces alone count as no text, so this row is as good as empty although both items
        // exist.
        p.page.termbase_table->item(0, 0)->setText(QStringLiteral("  "));
        p.page.termbase_table->item(0, 1)->setText(QString());
        // Makes the row current, so that the refusal comes from the missing text and not from a
        // missing selection.
        p.page.termbase_table->setCurrentCell(0, 0);
        p.page.remove_row();
        QCOMPARE(prompts.lastMessage().text, QStringLiteral("No termbase found."));
        QCOMPARE(p.page.termbase_table->rowCount(), 1);
    }
};

TESS_TEST_MAIN(TestTermbase)
#include "tst_termbase.moc"
