// Editing the pairing where the user does it (clicks in the table, the tool buttons), the
// language codes, and the save flow with its boxes and files.

#include "aligner_fixture.h"
#include "support/core/log_capture.h"
#include "support/core/schema_check.h"

#include <QLineEdit>

#include <QtTest>

// Drives the aligner page through its table and buttons and checks the rows, selection, prompts
// and files that result. A fixture fills the table, answers the dialogs from a queue and records
// each prompt, so answers have to be queued before the button that needs them is pressed. The page
// remembers a picked row per column apart from the visible selection, and many checks compare the
// two. Cells are read-only after a fill and become editable once an operation rebuilds them, which
// the tests use as a sign that a rebuild took place.
Q_DECLARE_METATYPE(std::optional<QString>)

using namespace tess;
using namespace tess::test;

namespace {

// The split is at the first bar, and everything behind it is the target: "|T2" has an empty
// source, and "a|b|c" would give a and "b|c". The expected rows in the tests use the same
// notation.
QList<std::pair<QString, QString>> pairs(const QStringList& rows) {
    QList<std::pair<QString, QString>> out;
    for (const QString& r : rows) out.append({r.section(u'|', 0, 0), r.section(u'|', 1)});
    return out;
}

}  // namespace

class TestAlignerEditing : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void clicksKeepOneCellPerColumn();
    void linkByClicks();
    void linkRefusedLogsAndKeepsTheTable();
    void unlinkByClicks();
    void structuralChangesForgetThePickedRows();
    void rowButtons();
    void moveLineUpTwice();
    void editLanguageCodes_data();
    void editLanguageCodes();
    void saveNeedsText();
    void saveFlow_data();
    void saveFlow();
    void cancelledSaveStillRebuilds();
    void failedSaveShowsItsError();
    void toolButtonsTakeTheOpenEditorsText_data();
    void toolButtonsTakeTheOpenEditorsText();
    void tbxWithoutFullRowWritesNothing();
    void tbxSaveAsksForCodesThatAreNotTags_data();
    void tbxSaveAsksForCodesThatAreNotTags();
    void longHalfEmptyWarningListsTwentyRows();
};

// The source click in row 2 replaces the one in row 0, while the target picked in row 0 stays,
// because the two columns are tracked separately.
void TestAlignerEditing::clicksKeepOneCellPerColumn() {
    AlignerFixture f;
    f.fill(pairs({"a|A", "b|B", "c|C"}));
    f.clickCell(0, 1);
    f.clickCell(0, 0);
    f.clickCell(2, 0);
    QVERIFY(!f.selected(0, 0));
    QVERIFY(f.selected(2, 0));
    QVERIFY(f.selected(0, 1));
    QCOMPARE(f.page->selected_source_segment, std::optional<int>(2));
    QCOMPARE(f.page->selected_target_segment, std::optional<int>(0));
    f.clickCell(2, 0);  // a second click deselects, the row stays remembered
    QVERIFY(!f.selected(2, 0));
    // The click that deselects also takes the focus away from the table.
    QVERIFY(!f.page->aligner_table->hasFocus());
    QCOMPARE(f.page->selected_source_segment, std::optional<int>(2));
}

// S5 has no target and T2 has no source, so they can be joined. T2 moves up to row 5, row 2 is
// left without any text and is removed, and the joined pair ends at index 4. The log still gives
// the rows as they were before, 5 and 2.
void TestAlignerEditing::linkByClicks() {
    AlignerFixture f;
    f.fill(pairs({"a|A", "b|B", "|T2", "d|D", "e|E", "S5|", "g|G"}));
    LogCapture log;
    f.clickCell(5, 0);
    f.clickCell(2, 1);
    f.press(f.page->link_button);
    QCOMPARE(f.rows(), (QStringList{"a|A", "b|B", "d|D", "e|E", "S5|T2", "g|G"}));
    QVERIFY(log.contains(LogLevel::Info, QStringLiteral("Executing link: source_segment=5, target_segment=2")));
    QVERIFY(!f.page->selected_source_segment && !f.page->selected_target_segment);
    QVERIFY(f.page->aligner_table->selectionModel()->selectedIndexes().isEmpty());
    QVERIFY(!(f.model().flags(f.model().index(4, 1)) & Qt::ItemIsEditable));  // the moved item stays read-only
}

// Neither press may change anything. The second one relies on the source row remembered from the
// first click, as only a target is clicked in between.
void TestAlignerEditing::linkRefusedLogsAndKeepsTheTable() {
    AlignerFixture f;
    f.fill(pairs({"a| ", "|B"}));
    LogCapture log;
    f.clickCell(0, 0);
    f.press(f.page->link_button);  // no target picked
    f.clickCell(1, 1);
    f.press(f.page->link_button);  // the source row's target holds a blank
    QCOMPARE(log.messages(LogLevel::Info).count(
                 QStringLiteral("Linking conditions not met: One of the selected segments must have an empty cell.")),
             2);
    QCOMPARE(f.rows(), (QStringList{"a| ", "|B"}));
    // A refusal leaves the picks and the selection in place, so the user can correct just one
    // side. A successful link clears both.
    QCOMPARE(f.page->selected_source_segment, std::optional<int>(0));
    QVERIFY(f.selected(0, 0));
}

void TestAlignerEditing::unlinkByClicks() {
    AlignerFixture f;
    f.fill(pairs({"a|A", "b|B", "c|C", "d|D", "e|E"}));
    f.clickCell(3, 0);
    f.clickCell(3, 1);
    f.press(f.page->unlink_button);
    // D moves into a new row directly below, and e, which stood in row 4, shifts to row 5. Both
    // target cells involved are editable afterwards.
    QCOMPARE(f.rows(), (QStringList{"a|A", "b|B", "c|C", "d|", "~|D", "e|E"}));
    QVERIFY(f.model().flags(f.model().index(4, 1)) & Qt::ItemIsEditable);
    QVERIFY(f.model().flags(f.model().index(3, 1)) & Qt::ItemIsEditable);
    QVERIFY(!f.page->selected_source_segment);
    // Different rows: nothing happens.
    f.clickCell(0, 0);
    f.clickCell(1, 1);
    f.press(f.page->unlink_button);
    // The count of 6 is the one reached by the split above. The refused attempt also keeps its
    // picks, whereas the successful one cleared them.
    QCOMPARE(f.model().rowCount(), 6);
    QCOMPARE(f.page->selected_source_segment, std::optional<int>(0));
}

// Picks are stored as row numbers, so an inserted row would make them point at other text. Here b
// moves from row 1 to row 2, and an unlink with the old numbers would work on the new empty row.
void TestAlignerEditing::structuralChangesForgetThePickedRows() {
    AlignerFixture f;
    f.fill(pairs({"a|A", "b|B", "c|C"}));
    f.clickCell(1, 0);
    f.clickCell(1, 1);
    // Adding goes by the current row and not by the picks: with row 0 current, the new row lands
    // at index 1.
    f.setCurrentRow(0);
    f.press(f.page->add_row_button);  // row 1 is now the empty row the user never picked
    QVERIFY(!f.page->selected_source_segment && !f.page->selected_target_segment);
    f.press(f.page->unlink_button);
    QCOMPARE(f.rows(), (QStringList{"a|A", "|", "b|B", "c|C"}));
}

// The buttons act on the current row. Without one, removing and moving do nothing, while adding
// still works and puts the row on top.
void TestAlignerEditing::rowButtons() {
    AlignerFixture f;
    f.press(f.page->add_row_button);  // empty table: one empty read-only row
    QCOMPARE(f.rows(), (QStringList{"|"}));
    QVERIFY(!(f.model().flags(f.model().index(0, 0)) & Qt::ItemIsEditable));
    // Filling replaces the row added before and leaves no current row, which the next three
    // presses depend on.
    f.fill(pairs({"a|A", "b|B"}));
    f.press(f.page->remove_row_button);  // no current row
    f.press(f.page->move_line_up_button);
    QCOMPARE(f.rows(), (QStringList{"a|A", "b|B"}));
    f.press(f.page->add_row_button);  // no current row: on top
    QCOMPARE(f.rows(), (QStringList{"|", "a|A", "b|B"}));
    f.setCurrentRow(1);
    f.press(f.page->remove_row_button);
    QCOMPARE(f.rows(), (QStringList{"|", "b|B"}));
    f.setCurrentRow(1);
    f.press(f.page->move_line_down_button);  // the last row stays
    QCOMPARE(f.rows(), (QStringList{"|", "b|B"}));
}

// The line goes from 4 to 3 to 2 without another click, so the current row has to follow the moved
// line. If it stayed at 4, the second press would move a different line.
void TestAlignerEditing::moveLineUpTwice() {
    AlignerFixture f;
    f.fill(pairs({"0|0", "1|1", "2|2", "3|3", "4|4"}));
    f.clickCell(4, 0);
    f.press(f.page->move_line_up_button);
    f.press(f.page->move_line_up_button);
    QCOMPARE(f.rows(), (QStringList{"0|0", "1|1", "4|4", "2|2", "3|3"}));
    // Only the source cell was clicked, but after a move both cells of the line are selected, and
    // nothing else is.
    QVERIFY(f.selected(2, 0) && f.selected(2, 1));
    QCOMPARE(f.page->aligner_table->selectionModel()->selectedIndexes().size(), 2);
    // A row that was merely pushed down is editable too, so the move rebuilds more than the line
    // itself.
    QVERIFY(f.model().flags(f.model().index(3, 0)) & Qt::ItemIsEditable);
}

// In the answers, nullopt stands for a cancelled prompt, and the empty list means that no prompt
// may appear. Source and Target are the labels of a table whose codes have not been set.
void TestAlignerEditing::editLanguageCodes_data() {
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QList<std::optional<QString>>>("answers");
    QTest::addColumn<QStringList>("labels");
    QTest::addColumn<QStringList>("boxes");
    using A = QList<std::optional<QString>>;
    QTest::newRow("no text") << QStringList{" | "} << A{} << QStringList{"Source", "Target"}
                             << QStringList{"Warning: No files loaded."};
    // One cell with text anywhere is enough for the prompts to appear, here the target of the
    // second row.
    QTest::newRow("trimmed, case kept") << QStringList{"|", "|x"} << A{QStringLiteral(" de-DE "), QStringLiteral("EN")}
                                        << QStringList{"de-DE", "EN"} << QStringList{"Info: Source: de-DE, Target: EN"};
    QTest::newRow("blank answer stands as Source") << QStringList{"a|"} << A{QStringLiteral("  "), QStringLiteral("fr")}
                                                   << QStringList{"Source", "fr"}
                                                   << QStringList{"Info: Source: Source, Target: fr"};
    // The codes become xml:lang values: what is not a language tag is refused, labels unchanged.
    const QString notTag = QStringLiteral("Warning: \"%1\" is not a language code. Use letters, optionally followed by "
                                          "hyphen-separated letters or digits, such as en or pt-BR.");
    // Both answers are used although the first is already wrong, so the check comes after the
    // second prompt.
    QTest::newRow("inner blank refused") << QStringList{"a|"} << A{QStringLiteral("en US"), QStringLiteral("de")}
                                         << QStringList{"Source", "Target"} << QStringList{notTag.arg("en US")};
    QTest::newRow("underscore refused") << QStringList{"a|"} << A{QStringLiteral("en"), QStringLiteral("pt_BR")}
                                        << QStringList{"Source", "Target"} << QStringList{notTag.arg("pt_BR")};
    QTest::newRow("equal but for case refused") << QStringList{"a|"} << A{QStringLiteral("en-GB"), QStringLiteral("EN-gb")}
                                                << QStringList{"Source", "Target"}
                                                << QStringList{"Warning: The source and target language codes must differ."};
    QTest::newRow("cancel first") << QStringList{"a|"} << A{std::nullopt} << QStringList{"Source", "Target"}
                                  << QStringList{};
    // The first answer, fr, is thrown away with the cancelled second one. The labels change
    // together or not at all.
    QTest::newRow("cancel second") << QStringList{"a|"} << A{QStringLiteral("fr"), std::nullopt}
                                   << QStringList{"Source", "Target"} << QStringList{};
}

void TestAlignerEditing::editLanguageCodes() {
    QFETCH(QStringList, rows);
    QFETCH(QList<std::optional<QString>>, answers);
    QFETCH(QStringList, labels);
    QFETCH(QStringList, boxes);
    AlignerFixture f;
    f.fill(pairs(rows));
    for (const auto& a : answers) f.prompts.answerText(a);
    f.press(f.page->edit_language_codes_button);
    QCOMPARE(f.labels(), labels);
    QCOMPARE(f.boxes(), boxes);
    // The count is exact, so a prompt too many fails as well as one too few. After a first cancel,
    // for instance, no second question may follow.
    QCOMPARE(f.prompts.count(FakePrompts::Kind::Text), int(answers.size()));
    QVERIFY(f.prompts.allAnswersUsed());
    if (!boxes.isEmpty()) QCOMPARE(f.prompts.lastMessage().parent, f.host.get());
}

// A blank and a tab are not text. The check comes before the file dialog and before the rebuild,
// so a refused save leaves the cells read-only.
void TestAlignerEditing::saveNeedsText() {
    AlignerFixture f;
    f.fill(pairs({" |\t"}));
    for (QToolButton* b : {f.page->save_as_tmx_button, f.page->save_as_tbx_button, f.page->save_as_txt_button})
        f.press(b);
    QCOMPARE(f.boxes(), QStringList(3, QStringLiteral("Warning: No text found.")));
    QCOMPARE(f.prompts.count(FakePrompts::Kind::SaveFile), 0);
    QVERIFY(!(f.model().flags(f.model().index(0, 0)) & Qt::ItemIsEditable));  // not rebuilt
}

// The button column is an index into the array of save buttons in the test: 0 for TMX, 1 for TBX,
// 2 for text.
void TestAlignerEditing::saveFlow_data() {
    QTest::addColumn<int>("button");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QByteArray>("contains");
    QTest::addColumn<bool>("boxToWindow");
    QTest::addColumn<QString>("typed");  // the name typed into the dialog
    QTest::addColumn<QString>("file");   // the file written
    for (const char* typed : {"out.file", "out"}) {
        // A typed name that contains a dot is expected back unchanged, so out.file stays as it is,
        // while out becomes out.tmx, out.tbx or out.txt.
        const auto name = [typed](const char* suffixed) {
            return QString::fromLatin1(QByteArray(typed).contains('.') ? typed : suffixed);
        };
        QTest::addRow("tmx, %s", typed) << 0 << "Save TMX File" << "TMX Files (*.tmx)"
                                        << QByteArray("<seg>one</seg>") << true << typed << name("out.tmx");
        QTest::addRow("tbx, %s", typed) << 1 << "Save TBX File" << "TBX Files (*.tbx)"
                                        << QByteArray("<conceptEntry id=\"T001\">") << true << typed << name("out.tbx");
        // The text export writes cells untrimmed, separated by a tab and ended by CR LF, and
        // includes the row with an empty target. The TMX row above expects the same source trimmed
        // to "one".
        QTest::addRow("tab-delimited, %s", typed) << 2 << "Save TXT File" << "TXT Files (*.txt)"
                                                  << QByteArray(" one \teins\r\n two\t\r\n") << false << typed
                                                  << name("out.txt");
    }
}

void TestAlignerEditing::saveFlow() {
    QFETCH(int, button);
    QFETCH(QString, caption);
    QFETCH(QString, filter);
    QFETCH(QByteArray, contains);
    QFETCH(bool, boxToWindow);
    QFETCH(QString, typed);
    QFETCH(QString, file);
    AlignerFixture f;
    f.fill(pairs({" one |eins", " two|"}));
    f.model().setLabels(QStringLiteral("EN"), QStringLiteral("De"));
    f.prompts.answerSaveFile(typed);
    QToolButton* buttons[] = {f.page->save_as_tmx_button, f.page->save_as_tbx_button, f.page->save_as_txt_button};
    f.press(buttons[button]);
    QCOMPARE(f.boxes(), (QStringList{"Warning: Rows 2 have either source or target empty.",
                                     "Info: File saved successfully!"}));
    QCOMPARE(f.prompts.messages().first().parent, f.page);
    // The warning about half-empty rows belongs to the page for every format. The closing box
    // belongs to the window for TMX and TBX, and to the page for text.
    QCOMPARE(f.prompts.lastMessage().parent, boxToWindow ? f.host.get() : static_cast<QWidget*>(f.page));
    // Call 0 is the warning about row 2, so the file dialog is call 1. Without a half-empty row in
    // the table this index would be off by one.
    const auto dialog = f.prompts.calls[1];
    QCOMPARE(dialog.title, caption);
    QCOMPARE(dialog.text, filter);
    // The listing must hold this one file, so a leftover temporary file or a second file under the
    // typed name would fail here.
    QCOMPARE(QDir(f.dir.path()).entryList(QDir::Files), QStringList{file});  // a name without its suffix gets it
    const QByteArray written = f.dir.readFile(file);
    QVERIFY2(written.contains(contains), written.constData());
    // The labels EN and De are written in lower case. The text format carries no codes and is left
    // out.
    if (button != 2) QVERIFY(written.contains("xml:lang=\"en\"") && written.contains("xml:lang=\"de\""));
}

// No answer is queued, and the dialog counts as cancelled. The cells are editable and the
// selection is gone nevertheless, so the rebuild does not wait for a file name. The remembered
// source row survives it.
void TestAlignerEditing::cancelledSaveStillRebuilds() {
    AlignerFixture f;
    f.fill(pairs({"a|b"}));
    f.clickCell(0, 0);
    f.press(f.page->save_as_tmx_button);
    QCOMPARE(f.prompts.count(FakePrompts::Kind::SaveFile), 1);
    QCOMPARE(f.prompts.messages().size(), 0);
    QVERIFY(f.model().flags(f.model().index(0, 0)) & Qt::ItemIsEditable);
    QVERIFY(f.page->aligner_table->selectionModel()->selectedIndexes().isEmpty());
    QCOMPARE(f.page->selected_source_segment, std::optional<int>(0));
}

void TestAlignerEditing::failedSaveShowsItsError() {
    AlignerFixture f;
    f.dir.writeFile(QStringLiteral("old.tmx"), "old");
    // U+0001 is not allowed in XML 1.0, so the export fails on the content. The existing file must
    // keep its old bytes, which rules out emptying it before the new content is known to be good.
    f.fill(pairs({"bad\u0001|x"}));
    f.prompts.answerSaveFile(QStringLiteral("old.tmx"));
    f.press(f.page->save_as_tmx_button);
    QVERIFY(f.boxes().last().startsWith(QStringLiteral("Error: Failed to save file: ")));
    QCOMPARE(f.dir.readFile(QStringLiteral("old.tmx")), QByteArray("old"));
    // The second failure is of another kind: the target folder does not exist.
    f.prompts.answerSaveFile(QStringLiteral("missing/folder/x.txt"));
    f.press(f.page->save_as_txt_button);
    QVERIFY(f.boxes().last().startsWith(QStringLiteral("Error: Failed to save file: ")));
    QCOMPARE(f.prompts.lastMessage().icon, QMessageBox::Critical);
}

// F2 and typing in a cell, then a tool button without Enter: the operation sees the typed text.
void TestAlignerEditing::toolButtonsTakeTheOpenEditorsText_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<QByteArray>("written");  // in the saved file; empty: nothing saved
    QTest::addColumn<int>("typedRow");        // where the typed text stands afterwards
    QTest::newRow("save as TMX") << "tmx" << QByteArray("<seg>typed</seg>") << 1;
    QTest::newRow("save as TBX") << "tbx" << QByteArray("<term>typed</term>") << 1;
    QTest::newRow("save as text") << "txt" << QByteArray("two\ttyped\r\n") << 1;
    QTest::newRow("add row") << "add" << QByteArray() << 1;
    // The edited cell is in row 1 of two rows. Moving up takes the text to row 0, while moving
    // down leaves it at 1, since that is already the last row.
    QTest::newRow("move up") << "up" << QByteArray() << 0;
    QTest::newRow("move down") << "down" << QByteArray() << 1;
    // No rows are picked for link and unlink, so they change nothing themselves. The typed text
    // must be taken over even so.
    QTest::newRow("link") << "link" << QByteArray() << 1;
    QTest::newRow("unlink") << "unlink" << QByteArray() << 1;
    QTest::newRow("edit codes") << "codes" << QByteArray() << 1;
}

void TestAlignerEditing::toolButtonsTakeTheOpenEditorsText() {
    QFETCH(QString, button);
    QFETCH(QByteArray, written);
    QFETCH(int, typedRow);
    AlignerFixture f;
    f.fill(pairs({"one|eins", "two|zwei"}));
    // Filled cells are read-only and F2 would open no editor on them, so they are made editable
    // first.
    f.model().rebuildEditable();
    AlignerTableView* view = f.page->aligner_table;
    view->setCurrentIndex(f.model().index(1, 1));
    QTest::keyClick(view, Qt::Key_F2);
    auto* editor = view->viewport()->findChild<QLineEdit*>();
    QVERIFY(editor && editor->isVisible());
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("typed"));
    // The name is queued on every row, though only the save buttons ask for one. The other rows
    // leave it unused, and for this reason unused answers are not checked here.
    f.prompts.answerSaveFile(QStringLiteral("out.file"));
    const QMap<QString, QToolButton*> buttons{
        {"tmx", f.page->save_as_tmx_button}, {"tbx", f.page->save_as_tbx_button}, {"txt", f.page->save_as_txt_button},
        {"add", f.page->add_row_button}, {"up", f.page->move_line_up_button}, {"down", f.page->move_line_down_button},
        {"link", f.page->link_button}, {"unlink", f.page->unlink_button}, {"codes", f.page->edit_language_codes_button}};
    f.press(buttons.value(button));
    // A view may keep a closed editor for a while before deleting it, so the check is for
    // visibility and not for existence.
    for (QLineEdit* e : view->viewport()->findChildren<QLineEdit*>()) QVERIFY(!e->isVisible());
    QCOMPARE(f.model().text(typedRow, 1), QStringLiteral("typed"));
    if (!written.isEmpty()) QVERIFY2(f.dir.readFile(QStringLiteral("out.file")).contains(written), written.constData());
}

// TBX wants an entry in its body: without a row that has both sides nothing is written, as the
// export does it, and no file name is asked for.
void TestAlignerEditing::tbxWithoutFullRowWritesNothing() {
    AlignerFixture f;
    f.fill(pairs({"one|", "|zwei"}));
    // The queued name makes the count of zero below meaningful: a dialog would have been answered
    // and a file written.
    f.prompts.answerSaveFile(QStringLiteral("out.tbx"));
    f.press(f.page->save_as_tbx_button);
    QCOMPARE(f.boxes(), (QStringList{"Warning: Rows 1, 2 have either source or target empty.",
                                     "Warning: There is nothing to export: no row has both a source and a target text."}));
    QCOMPARE(f.prompts.count(FakePrompts::Kind::SaveFile), 0);
    QVERIFY(!QFile::exists(f.dir.filePath(QStringLiteral("out.tbx"))));
}

// Codes read from a TMX ("en US", "pt_BR") are not language tags: a TBX save asks for codes
// first, prefilled; a TMX save takes them as they are.
void TestAlignerEditing::tbxSaveAsksForCodesThatAreNotTags_data() {
    QTest::addColumn<int>("button");
    QTest::addColumn<QList<std::optional<QString>>>("answers");
    QTest::addColumn<QByteArray>("written");  // empty: no file
    using A = QList<std::optional<QString>>;
    // The corrected codes are written in lower case, pt-BR as pt-br, as with the labels in the
    // ordinary save.
    QTest::newRow("tbx, corrected") << 1 << A{QStringLiteral("en-US"), QStringLiteral("pt-BR")}
                                    << QByteArray("<langSec xml:lang=\"pt-br\">");
    QTest::newRow("tbx, cancelled") << 1 << A{std::nullopt} << QByteArray();
    // Wrong answers are not asked for again. The save ends there, just as after a cancel.
    QTest::newRow("tbx, still not tags") << 1 << A{QStringLiteral("en US"), QStringLiteral("pt_BR")} << QByteArray();
    QTest::newRow("tmx takes any text") << 0 << A{} << QByteArray("<tuv xml:lang=\"pt_br\">");
}

void TestAlignerEditing::tbxSaveAsksForCodesThatAreNotTags() {
    QFETCH(int, button);
    QFETCH(QList<std::optional<QString>>, answers);
    QFETCH(QByteArray, written);
    AlignerFixture f;
    f.fill(pairs({"one|eins"}));
    f.model().setLabels(QStringLiteral("en US"), QStringLiteral("pt_BR"));
    for (const auto& a : answers) f.prompts.answerText(a);
    f.prompts.answerSaveFile(QStringLiteral("out.file"));
    QToolButton* buttons[] = {f.page->save_as_tmx_button, f.page->save_as_tbx_button};
    f.press(buttons[button]);
    // When nothing is saved, the queued file name is left over, so full use of the answers is
    // required only on rows that write a file.
    QVERIFY(f.prompts.allAnswersUsed() || written.isEmpty());
    // The first code prompt is call 1, after one other call, and offers the current source label
    // for correction.
    if (!answers.isEmpty()) QCOMPARE(f.prompts.calls[1].prefill, QStringLiteral("en US"));
    const QByteArray file = f.dir.readFile(QStringLiteral("out.file"));
    // Without a file the bytes read are empty, so this compares whether a file was written. The
    // next check then passes on such rows, because an empty text is contained in anything.
    QCOMPARE(file.isEmpty(), written.isEmpty());
    QVERIFY2(file.contains(written), file.constData());
    if (written.isEmpty() || button != 1) return;
    QCOMPARE(f.boxes().last(), QStringLiteral("Info: File saved successfully!"));
    // A missing schema checker gives a reason text, and the validation is then skipped, not
    // failed. On a machine without it only the checks above apply.
    if (const QString why = test::schemaCheckUnavailable(); why.isEmpty())
        QCOMPARE(test::schemaErrors(f.dir.filePath(QStringLiteral("out.file")), test::Schema::TbxCore), QString());
}

// A box sizes itself to its text: 100,000 half-empty rows must not give a box 200,000 px high.
void TestAlignerEditing::longHalfEmptyWarningListsTwentyRows() {
    AlignerFixture f;
    // All 100000 rows lack a target. The first twenty are listed by number, and the rest are
    // counted: 100000 - 20 = 99980.
    f.fill(QList<std::pair<QString, QString>>(100000, {QStringLiteral("one"), QString()}));
    f.press(f.page->save_as_txt_button);
    const QString expected = QStringLiteral("Warning: Rows 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, "
                                            "20 \u2026 and 99980 more have either source or target empty.");
    // The warning is the first box, ahead of the file dialog, for which no answer is queued.
    QCOMPARE(f.boxes().first(), expected);
}

TESS_TEST_MAIN(TestAlignerEditing)
#include "tst_aligner_editing.moc"
