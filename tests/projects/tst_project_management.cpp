/*
 * Drives a real main window through creating, loading, saving, closing, editing, deleting,
 * exporting and importing projects, and through autosave, replacing the table and leaving the
 * program. Tests queue answers in f->prompts before the action that opens the boxes, then read
 * back which boxes appeared. Projects are mostly built straight on disk by makeProject() and then
 * opened through pm(). Results are compared in up to three separate places: the visible grid, the
 * application's own store and the project's database file. init() builds a new fixture before a
 * test and cleanup() fails the test if a queued answer was never asked for.
 */
#include "app/core/header_config.h"
#include "export/core/style_map_file.h"
#include "importers/open_source_file.h"
#include "mainwindow/main_window.h"
#include "platform/sqlite.h"
#include "table/translation_page.h"
#include "table/translation_table.h"
#include "projects/core/project_store.h"
#include "projects/create_project.h"
#include "projects/project_management.h"
#include "support/core/temp_workdir.h"
#include "support/grid_helpers.h"
#include "support/project_helpers.h"
#include "support/main_window_fixture.h"

#include <QDateEdit>
#include <QFile>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QtTest>
#include <new>

using namespace tess;
using test::FakePrompts;
using test::TextRow;
using test::rowButton;
using test::rowOf;
using test::storedProjectRows;
using Rows = QList<TextRow>;

// Lets QTest::addColumn<Rows> and QFETCH carry row lists, since test data travels as QVariant.
Q_DECLARE_METATYPE(Rows)

namespace {

// Builds a project on disk without going through the window, so nothing is loaded and no box has
// been recorded when the test begins. The fixed details matter to later checks: "en-GB-x" is
// expected as the header of column 0 after a load, and the deadline 2020-01-01 is in the past,
// which the edit test relies on. Returns the project's folder.
QString makeProject(const QString& name, const Rows& rows, bool withStyles = false) {
    auto folder = projects::createProject(projects::storeFolder(),
                                          {name, QStringLiteral("Client"), QStringLiteral("2025-05-31"),
                                           QStringLiteral("2020-01-01"), QStringLiteral("en-GB-x"), QStringLiteral("de")});
    // QVERIFY cannot be used here because it returns without a value, and this function returns a
    // QString. qFatal ends the whole run instead.
    if (!folder) qFatal("%s", qPrintable(folder.errorMessage()));
    auto c = sql::Connection::open(projects::databasePathOf(*folder));
    // Rows go in one at a time in list order, because the tests compare whole lists in which order
    // counts.
    for (const auto& [s, t] : rows)
        (void)c->execute(QStringLiteral("INSERT INTO data (source, target) VALUES (?, ?)"), {s, t});
    // The one style has the ID 7, which the tests look for in w().styles.keys() to tell this
    // project's styles from leftovers. Without withStyles no styles file is written here.
    if (withStyles) {
        exporter::StyleMap styles;
        styles.insert(7, QStringLiteral("<w:rPr><w:b/></w:rPr>"));
        (void)exporter::saveStylesToFile(projects::stylesPathOf(*folder), styles, exporter::StyleMapLayout::Compact);
    }
    return *folder;
}

}  // namespace

class TestProjectManagement : public QObject {
    Q_OBJECT

    std::unique_ptr<test::MainWindowFixture> f;
    // Both accessors go through f each time, so they follow the fixture that init() made last. A
    // reference kept from one test would dangle in the next.
    MainWindow& w() { return f->window(); }
    ProjectManagement* pm() { return w().pm; }

    // Lists the projects before loading one, as the window does, so that the grid has the row
    // whose buttons and progress bar the tests use. A failed QCOMPARE here returns only from this
    // helper: the test is marked as failed, but its remaining lines still run.
    void loadFirst(const QString& folder) {
        pm()->load_projects();
        pm()->load_project(folder);
        QCOMPARE(pm()->current_project_db_path(), projects::databasePathOf(folder));
    }

private Q_SLOTS:
    void init() {
        f.reset();  // a failed cleanup left the last one: it must give back its working directory first
        f = std::make_unique<test::MainWindowFixture>();
        // This state is reached through a static call and is not renewed with the fixture, so it
        // is reset separately to keep one test's headers out of the next.
        HeaderConfig::reset();
    }
    // An unused answer means that a box the test expected never appeared, which the test's own
    // checks might miss. When this check fails it returns before the reset, so the old fixture
    // then lives until the next init().
    void cleanup() {
        QVERIFY2(f->prompts.allAnswersUsed(), "an answer was left unused");
        f.reset();
    }

    // Covers one refused and one accepted name in the same dialog, then a second dialog whose name
    // differs from an existing project only in case.
    void createThroughTheDialog() {
        // The lambda stands in for the user while the dialog is open. It works on the dialog's
        // real widgets, so the validation behind the button runs as usual, and what it returns
        // counts as the dialog's result.
        f->prompts.answerExec([](QDialog& d) {
            auto& dialog = static_cast<CreateProject&>(d);
            dialog.project_name->setText(QStringLiteral("a/b"));
            dialog.client_name->setText(QStringLiteral("Client"));
            dialog.source_lang->setText(QStringLiteral("en"));
            dialog.target_lang->setText(QStringLiteral("de"));
            dialog.button->click();  // refused: not one folder name
            dialog.project_name->setText(QStringLiteral("Alpha"));
            dialog.button->click();
            return dialog.result();
        });
        pm()->create_project_button->click();
        const auto messages = f->prompts.messages();
        // Four boxes in this order: the refusal of "a/b", the database notice, the project notice,
        // and one titled "Load Project". Only the first comes from the first click.
        QCOMPARE(messages.size(), 4);
        QVERIFY(messages[0].text.startsWith(QStringLiteral("The project name must be a single folder name")));
        QVERIFY(messages[1].text.startsWith(QStringLiteral("Database created at ")));
        QVERIFY(messages[2].text.startsWith(QStringLiteral("Project created: Alpha in ")));
        QCOMPARE(messages[3].title, QStringLiteral("Load Project"));
        QVERIFY(QFile::exists(QStringLiteral("user_projects/Alpha/settings.json")));
        // Had "a/b" been used as a path, a folder "a" would now exist in the store.
        QVERIFY(!QFile::exists(QStringLiteral("user_projects/a")));
        // The test never calls load_projects() itself, so finding the name in row 0, column 1 also
        // shows that creating a project refreshes the list.
        auto* label = qobject_cast<QLabel*>(pm()->project_grid_layout->itemAtPosition(0, 1)->widget());
        QCOMPARE(label->text(), QStringLiteral("Alpha"));
        // With plain text a name that contains markup, such as "<b>x</b>", is shown literally.
        // QLabel's default would detect and render it.
        QCOMPARE(label->textFormat(), Qt::PlainText);

        // The same name in another case is refused without touching the project.
        f->prompts.calls.clear();
        // On a file system that ignores case, "ALPHA" and "Alpha" are the same folder. The other
        // details differ on purpose: if the settings were overwritten, "Client" would be gone from
        // the file checked below.
        f->prompts.answerExec([](QDialog& d) {
            auto& dialog = static_cast<CreateProject&>(d);
            dialog.project_name->setText(QStringLiteral("ALPHA"));
            dialog.client_name->setText(QStringLiteral("Other"));
            dialog.source_lang->setText(QStringLiteral("fr"));
            dialog.target_lang->setText(QStringLiteral("it"));
            dialog.button->click();
            return dialog.result();
        });
        pm()->create_project_button->click();
        QVERIFY(f->prompts.lastMessage().text.contains(QStringLiteral("already exists")));
        QVERIFY(f->workdir.readFile("user_projects/Alpha/settings.json").contains("\"Client\""));
    }

    // Lists three folders: a complete project, one with details but no database, and one whose
    // details cannot be parsed.
    void listingShowsProgressAndCreatesNothing() {
        const QString a = makeProject(QStringLiteral("A"), {{"one", "eins"}, {"two", ""}, {"three", "drei"}});
        // The database is removed after creation, which leaves a project folder with valid details
        // only.
        QFile::remove(projects::databasePathOf(makeProject(QStringLiteral("B"), {})));
        f->workdir.writeFile("user_projects/Broken/settings.json", "{not json");
        pm()->load_projects();
        QVERIFY(rowOf(pm(), "A") >= 0 && rowOf(pm(), "B") >= 0);
        // Two projects in rows 0 and 1 add up to 1 in either order, so the test does not depend on
        // how the list is sorted. The check above is needed first, because a negative row could
        // also lead to this sum.
        QCOMPARE(rowOf(pm(), "A") + rowOf(pm(), "B"), 1);  // IDs 1 and 2: the broken file uses none
        auto* bar = qobject_cast<QProgressBar*>(pm()->project_grid_layout->itemAtPosition(rowOf(pm(), "A"), 6)->widget());
        QVERIFY(bar);
        // Two of the three rows have a target: 2 * 100 / 3 is 66.67, shown as 66. The empty target
        // of "two" does not count as translated.
        QCOMPARE(bar->value(), 66);
        QVERIFY(!pm()->project_grid_layout->itemAtPosition(rowOf(pm(), "B"), 6));  // no database: no bar, no buttons
        // Opening a missing SQLite file normally creates it, so listing must notice the missing
        // database without opening it that way.
        QVERIFY(!QFile::exists(QStringLiteral("user_projects/B/B.db")));
        Q_UNUSED(a);
    }

    // A project whose grid rebuild fails (memory running out on a huge project): the translator
    // is told, the table before stays in the grid and the store, no project counts as loaded and
    // nothing is left locked; the next load goes through.
    void aProjectWhoseRebuildFailsLeavesTheTable() {
        const Rows before{{"kept", ""}, {"rows", ""}};
        test::seedTable(w(), before);
        const QString folder = makeProject(QStringLiteral("Huge"), {{"one", "eins"}});
        // The hook throws on its first call only: it sees 1, then 0, then negative numbers. It
        // stays installed for the second load, which therefore runs through the same path and
        // succeeds.
        int failures = 1;
        w().translation_table->during_rebuild = [&failures] {
            if (failures-- > 0) throw std::bad_alloc();
        };
        pm()->load_projects();
        pm()->load_project(folder);
        const auto box = f->prompts.lastMessage();
        QCOMPARE(box.icon, QMessageBox::Critical);
        // The exception's own what() text reaches the user, so the hook's std::bad_alloc is
        // recognisable in the box.
        QCOMPARE(box.text, QStringLiteral("Error loading state: std::bad_alloc"));
        QVERIFY(pm()->current_project_db_path().isEmpty());
        QCOMPARE(test::gridRows(w()), before);
        QCOMPARE(test::storedRows(), before);
        QCOMPARE(test::mirrorMismatch(w()), QString());
        QVERIFY(!w().conn.inTransaction());

        // Clears the recorded boxes so that the message checked next can only come from the second
        // load.
        f->prompts.calls.clear();
        loadFirst(folder);
        QCOMPARE(f->prompts.lastMessage().text,
                 QStringLiteral("Project loaded. When you're finished, click on the Save and Close buttons in the "
                                "project list to save your work."));
        QCOMPARE(test::gridRows(w()), (Rows{{"one", "eins"}}));
        QCOMPARE(test::storedRows(), (Rows{{"one", "eins"}}));
        // The hook refers to the local variable failures, so it must be removed before that
        // variable goes out of scope.
        w().translation_table->during_rebuild = nullptr;
    }

    // Follows one project from load through edit and save to close, checking at each stage what is
    // in memory and what is on disk.
    void loadSaveCloseRoundTrip() {
        const QString folder = makeProject(QStringLiteral("Alpha"), {{"one", "eins"}, {"two", ""}}, true);
        // A style from before the load. Loading must replace the styles rather than add to them,
        // or the keys would be 7 and 99 instead of just 7.
        w().styles.insert(99, QStringLiteral("left over"));
        loadFirst(folder);
        QCOMPARE(test::gridRows(w()), (Rows{{"one", "eins"}, {"two", ""}}));
        QCOMPARE(test::storedRows(), (Rows{{"one", "eins"}, {"two", ""}}));
        QCOMPARE(w().table->horizontalHeaderItem(0)->text(), QStringLiteral("en-GB-x"));
        QCOMPARE(w().styles.keys(), QList<int>{7});
        // The grid text carries the marks U+02F9 and U+02FA around the word, but the project must
        // store the plain "zwei". This shows that saving strips them rather than copying the cell
        // text as it is.
        w().table->item(1, 1)->setText(QStringLiteral("\u02F9zwei\u02FA"));
        f->prompts.calls.clear();
        rowButton(pm(), 0, QStringLiteral("Save"))->click();
        QCOMPARE(f->prompts.lastMessage().text, QStringLiteral("State saved successfully."));
        QCOMPARE(storedProjectRows(folder), (Rows{{"one", "eins"}, {"two", "zwei"}}));
        // The file must begin directly with the root element and its first style, with no
        // declaration or line break between them.
        QVERIFY(f->workdir.readFile("user_projects/Alpha/styles.xml").startsWith("<Styles><Style id=\"7\">"));

        // No answer is queued, because the save just before left nothing unsaved to ask about.
        rowButton(pm(), 0, QStringLiteral("Close"))->click();
        QCOMPARE(f->prompts.lastMessage().text, QStringLiteral("Project closed successfully."));
        QVERIFY(pm()->current_project_db_path().isEmpty());
        // Closing empties the grid, the store and the styles together and puts the default header
        // back. Anything left behind would carry over into the next table.
        QCOMPARE(w().table->rowCount(), 0);
        QCOMPARE(test::storedRows(), Rows{});
        QVERIFY(w().styles.isEmpty());
        QCOMPARE(w().table->horizontalHeaderItem(0)->text(), QStringLiteral("Source"));
    }

    // Loads A with one style, then B without a styles file. A missing file must count as "no
    // styles", not as a reason to keep those of A.
    void projectWithoutStylesStartsEmpty() {
        const QString a = makeProject(QStringLiteral("A"), {{"x", ""}}, true);
        const QString b = makeProject(QStringLiteral("B"), {{"y", ""}});
        loadFirst(a);
        QCOMPARE(w().styles.size(), 1);
        pm()->load_project(b);
        QVERIFY(w().styles.isEmpty());
    }

    // Both ways out of a loaded project, loading another and closing, must ask about the edit
    // first. Cancel keeps A loaded with the edit still in the grid; Save at closing writes that
    // same edit to A's database.
    void unsavedEditsAreNotDroppedSilently() {
        const QString a = makeProject(QStringLiteral("A"), {{"x", ""}});
        const QString b = makeProject(QStringLiteral("B"), {{"y", ""}});
        loadFirst(a);
        w().table->item(0, 1)->setText(QStringLiteral("edited"));
        f->prompts.answerMessage(QMessageBox::Cancel);
        pm()->load_project(b);
        QCOMPARE(pm()->current_project_db_path(), projects::databasePathOf(a));
        QCOMPARE(test::gridRows(w()), (Rows{{"x", "edited"}}));
        f->prompts.answerMessage(QMessageBox::Save);
        pm()->close_state();
        QCOMPARE(storedProjectRows(a), (Rows{{"x", "edited"}}));
        QVERIFY(pm()->current_project_db_path().isEmpty());
    }

    void failedLoadKeepsWhatWasLoaded_data() {
        QTest::addColumn<bool>("previous");  // project A loaded (autosave on) before B is tried
        QTest::addColumn<QString>("damage");  // what is wrong with B
        QTest::newRow("none loaded, broken styles") << false << "styles";
        QTest::newRow("none loaded, no database") << false << "database";
        QTest::newRow("A loaded, broken styles") << true << "styles";
        QTest::newRow("A loaded, no database") << true << "database";
        QTest::newRow("A loaded, broken details") << true << "details";
    }

    // A Load that fails leaves the table and the loaded project (or none) as they were; the
    // project that failed is never recorded as loaded, and a tick while its box is open neither
    // writes nor shows a box of its own.
    void failedLoadKeepsWhatWasLoaded() {
        // B is created intact and damaged afterwards, so just one part of it is wrong. B's row
        // "keep, me" would reveal a tick that wrote the grid into the project that failed to load.
        QFETCH(bool, previous);
        QFETCH(QString, damage);
        const QString a = makeProject(QStringLiteral("A"), {{"a1", "x"}, {"a2", "y"}}, true);
        const QString b = makeProject(QStringLiteral("B"), {{"keep", "me"}});
        // A style element without its id, so the file is well-formed XML but not a usable style
        // map.
        if (damage == u"styles") f->workdir.writeFile("user_projects/B/styles.xml", "<Styles><Style>no id</Style></Styles>");
        if (damage == u"details") f->workdir.writeFile("user_projects/B/settings.json", "{not json");
        if (damage == u"database") QFile::remove(projects::databasePathOf(b));
        // The rows expected in grid and store after the failure, the same as just before the load.
        // With A loaded they include the edit that A's database does not have yet.
        const Rows shown = previous ? Rows{{"a1", "edited"}, {"a2", "y"}} : Rows{{"grid", "row"}};
        if (previous) {
            loadFirst(a);
            pm()->toggle_autosave_state();
            w().table->item(0, 1)->setText(QStringLiteral("edited"));
            // Discard allows the load to go on, but the load then fails, so the edit must still be
            // in the grid. It may be dropped only once B has really replaced A.
            f->prompts.answerMessage(QMessageBox::Discard);  // the unsaved edit, when loading B
        } else {
            test::seedTable(w(), shown);
            pm()->load_projects();
            f->prompts.answerMessage(QMessageBox::Yes);  // "Replace Table?": the grid's row is in no project
        }
        // Clears the record of boxes from the setup, not the answer queued just above, which the
        // load still needs.
        f->prompts.calls.clear();
        // Simulates an autosave tick at the moment a box opens, without waiting for the timer. It
        // runs for the question and for the error.
        f->prompts.beforeMessage = [this](const prompts::Message&) { pm()->autosave_state(); };
        pm()->load_project(b);
        f->prompts.beforeMessage = nullptr;

        QCOMPARE(f->prompts.lastMessage().title, QStringLiteral("Error"));
        QVERIFY(f->prompts.lastMessage().text.startsWith(QStringLiteral("Error loading state: ")));
        QCOMPARE(f->prompts.messages().size(), 2);  // the question and the error; no box of a tick
        // With no project loaded before, the path must stay empty. A path to B would let the next
        // tick write the old grid into B.
        QCOMPARE(pm()->current_project_db_path(), previous ? projects::databasePathOf(a) : QString());
        QCOMPARE(pm()->autosave_active(), previous);
        QCOMPARE(test::gridRows(w()), shown);
        QCOMPARE(test::storedRows(), shown);
        QCOMPARE(w().styles.keys(), previous ? QList<int>{7} : QList<int>{});
        QCOMPARE(storedProjectRows(a), (Rows{{"a1", "x"}, {"a2", "y"}}));  // the ticks in the box wrote nothing
        // With the boxes gone a tick works again. If A was loaded it now stores "edited" in A; if
        // nothing was loaded it must write nowhere, so A keeps "x".
        pm()->autosave_state();
        // A damaged B keeps its row, and a B without a database must not have got a new one from
        // the failed load or from the tick.
        if (damage != u"database") QCOMPARE(storedProjectRows(b), (Rows{{"keep", "me"}}));
        else QVERIFY(!QFile::exists(projects::databasePathOf(b)));
        QCOMPARE(storedProjectRows(a), previous ? shown : (Rows{{"a1", "x"}, {"a2", "y"}}));
    }

    // Relies on the real timer, unlike the tests that call autosave_state() directly. The interval
    // must be shorter than the 3000 ms allowed here.
    void autosaveWritesAndStops() {
        const QString folder = makeProject(QStringLiteral("A"), {{"one", ""}});
        loadFirst(folder);
        pm()->toggle_autosave_state();
        QCOMPARE(f->prompts.lastMessage().text, QStringLiteral("Autosave started."));
        QVERIFY(pm()->autosave_active());
        w().table->item(0, 1)->setText(QStringLiteral("eins"));
        QTRY_COMPARE_WITH_TIMEOUT(storedProjectRows(folder), (Rows{{"one", "eins"}}), 3000);
        auto* bar = qobject_cast<QProgressBar*>(pm()->project_grid_layout->itemAtPosition(0, 6)->widget());
        // One row of one is translated, so the bar reads 100. The list is not reloaded by the
        // test, so the tick itself must update the bar.
        QCOMPARE(bar->value(), 100);
        // Nothing is queued for this call: the tick has already stored the edit, so closing has no
        // question to ask.
        pm()->close_state();
        QVERIFY(!pm()->autosave_active());
        QVERIFY(storedProjectRows(folder) == (Rows{{"one", "eins"}}));  // close wrote nothing over it
    }

    void autosaveBoxesDoNotStack() {
        const QString folder = makeProject(QStringLiteral("A"), {{"one", ""}});
        loadFirst(folder);
        // Removing the file of a loaded project makes a tick fail and report it, which is the box
        // this test needs.
        QFile::remove(projects::databasePathOf(folder));
        int nested = 0;
        f->prompts.beforeMessage = [&](const prompts::Message&) {
            // Only the first box triggers a further tick. Without the counter, boxes that did
            // stack would each open another and the test would recurse without end instead of
            // failing on the count.
            if (nested++ == 0) pm()->autosave_state();  // a tick while the box is open
        };
        f->prompts.calls.clear();
        pm()->autosave_state();
        f->prompts.beforeMessage = nullptr;
        QCOMPARE(f->prompts.messages().size(), 1);
        QCOMPARE(f->prompts.lastMessage().text,
                 QStringLiteral("The project database path does not exist. Please load a valid project."));
        QVERIFY(!QFile::exists(projects::databasePathOf(folder)));
    }

    void tableReplacementKeepsTheProject_data() {
        QTest::addColumn<QString>("flow");
        QTest::addColumn<QMessageBox::StandardButton>("answer");  // to the project's question
        QTest::addColumn<QStringList>("titles");                  // every box, in order
        QTest::addColumn<Rows>("replaced");                       // the project's rows after Yes and a tick
        const auto yes = QMessageBox::Yes;
        const auto cancel = QMessageBox::Cancel;
        const Rows document{{"first line", ""}, {"second line", ""}};
        const Rows pair{{"x", "y"}};
        const Rows created{{"", ""}, {"", ""}};
        // The first "Question" is about replacing the project's rows and the second about the
        // language codes, which is why Cancel shows only one. For the Cancel rows the last column
        // is unused, since the project must keep its original rows.
        QTest::newRow("document, Yes") << "document" << yes << QStringList{"Question", "Question"} << document;
        QTest::newRow("document, Cancel") << "document" << cancel << QStringList{"Question"} << Rows{};
        QTest::newRow("bilingual, Yes") << "bilingual" << yes << QStringList{"Header Option", "Question"} << pair;
        QTest::newRow("bilingual, Cancel") << "bilingual" << cancel << QStringList{"Header Option", "Question"} << Rows{};
        QTest::newRow("create, Yes") << "create" << yes << QStringList{"Question", "Info"} << created;
        QTest::newRow("create, Cancel") << "create" << cancel << QStringList{"Question"} << Rows{};
        QTest::newRow("clear, Yes") << "clear" << yes << QStringList{"Question", "Info"} << Rows{};
        QTest::newRow("clear, Cancel") << "clear" << cancel << QStringList{"Question"} << Rows{};
    }

    // With a project holding segments loaded (autosave on), each way of replacing the table asks
    // one question, after the file is read or the row count given and before the codes. Cancel
    // changes nothing; Yes keeps the project loaded, and the next tick stores the new table in it.
    void tableReplacementKeepsTheProject() {
        QFETCH(QString, flow);
        QFETCH(QMessageBox::StandardButton, answer);
        QFETCH(QStringList, titles);
        QFETCH(Rows, replaced);
        const Rows stored{{"one", "eins"}, {"two", "zwei"}};
        const QString folder = makeProject(QStringLiteral("A"), stored, true);
        loadFirst(folder);
        pm()->toggle_autosave_state();
        f->prompts.calls.clear();
        const bool yes = answer == QMessageBox::Yes;
        // Answers are queued in the order the boxes open. Those behind the project's question are
        // queued for Yes only, because after Cancel they would stay unused and cleanup() would
        // fail the test.
        if (flow == u"document") {
            f->workdir.writeFile("doc.txt", "first line\nsecond line\n");
            f->prompts.answerOpenFile(f->workdir.filePath("doc.txt"));
            // Lets the dialog do its real work instead of faking its result. The first run reads
            // the file; the second, queued after a Yes, belongs to storing the rows.
            f->prompts.answerExec(FakePrompts::runReally());
            f->prompts.answerMessage(answer);
            if (yes) f->prompts.answerMessage(QMessageBox::No);  // keep the language codes
            if (yes) f->prompts.answerExec(FakePrompts::runReally());
            w().translation_page->open_source_file_button->click();
        } else if (flow == u"bilingual") {
            f->workdir.writeFile("pairs.txt", "x\ty\n");
            f->prompts.answerOpenFile(f->workdir.filePath("pairs.txt"));
            f->prompts.answerMessage(QMessageBox::No);  // no header line
            f->prompts.answerExec(FakePrompts::runReally());
            f->prompts.answerMessage(answer);
            if (yes) f->prompts.answerExec(FakePrompts::runReally());
            w().translation_page->open_source_target_file_button->click();
        } else if (flow == u"create") {
            // The row count is given before the project's question, and the two language codes are
            // asked for after it. Two rows give the two empty pairs expected in the data.
            f->prompts.answerInt(2);
            f->prompts.answerMessage(answer);
            if (yes) f->prompts.answerText(QStringLiteral("en"));
            if (yes) f->prompts.answerText(QStringLiteral("de"));
            w().translation_page->create_table_button->click();
        } else {
            f->prompts.answerMessage(answer);
            w().translation_page->clear_table_button->click();
        }

        QStringList shown;
        for (const auto& m : f->prompts.messages()) shown << m.title;
        QCOMPARE(shown, titles);
        // The bilingual flow asks about a header line first, so there the project's question is
        // the second box.
        const auto question = f->prompts.messages().at(flow == u"bilingual" ? 1 : 0);
        QCOMPARE(question.text, QStringLiteral("Project \"A\" holds 2 segments. The new table will replace them when "
                                               "the project is saved. Continue?"));
        QCOMPARE(question.buttons, QMessageBox::Yes | QMessageBox::Cancel);
        QCOMPARE(pm()->current_project_db_path(), projects::databasePathOf(folder));
        QVERIFY(pm()->autosave_active());
        // The styles belong to the project that stays loaded, so they survive a Yes as well as a
        // Cancel.
        QCOMPARE(w().styles.keys(), QList<int>{7});
        if (!yes) {
            QCOMPARE(test::gridRows(w()), stored);
            QCOMPARE(test::storedRows(), stored);
            QCOMPARE(w().table->horizontalHeaderItem(0)->text(), QStringLiteral("en-GB-x"));
        }
        // Calls the tick directly so the result does not depend on timing. After a Yes to "clear"
        // it stores an empty table; after a Cancel it writes back the rows the project already
        // had.
        pm()->autosave_state();
        QCOMPARE(storedProjectRows(folder), yes ? replaced : stored);
    }

    // With no segments in the project there is nothing to warn about, so the ordinary "Clear
    // Table?" appears although a project is loaded. Cancel must end the flow before a file is
    // asked for, as no file is queued.
    void emptyProjectKeepsTheUsualQuestion() {
        const QString folder = makeProject(QStringLiteral("A"), {});
        loadFirst(folder);
        test::seedTable(w(), Rows{{"typed", ""}});
        f->prompts.calls.clear();
        f->prompts.answerMessage(QMessageBox::Cancel);
        w().translation_page->open_source_file_button->click();
        QCOMPARE(f->prompts.lastMessage().title, QStringLiteral("Clear Table?"));
        QCOMPARE(f->prompts.messages().size(), 1);
        QCOMPARE(pm()->current_project_db_path(), projects::databasePathOf(folder));
    }

    void ticksWaitForALoad_data() {
        QTest::addColumn<QString>("failure");
        QTest::newRow("unreadable document") << "read";
        QTest::newRow("store refuses the rows") << "store";
        QTest::newRow("stored") << "";
    }

    // From the load's first box to its last, a tick neither writes nor shows a box; a load that
    // fails leaves the project's rows, the grid and the store as they were.
    void ticksWaitForALoad() {
        QFETCH(QString, failure);
        const QString folder = makeProject(QStringLiteral("A"), {{"one", "eins"}});
        loadFirst(folder);
        pm()->toggle_autosave_state();
        w().table->item(0, 1)->setText(QStringLiteral("edited"));  // not stored yet
        const Rows shown{{"one", "edited"}};
        const QString doc = f->workdir.filePath("doc.docx");
        // Plain text under a .docx name fails when read, because a .docx file is a ZIP archive.
        // The other cases use a real sample document.
        if (failure == u"read") f->workdir.writeFile("doc.docx", "just text");
        else QVERIFY(QFile::copy(test::dataPath("importers/word_sample.docx"), doc));
        // The trigger makes the application's store reject inserts, so the load fails after the
        // document was read and the questions were answered. It does not stop deletions, so rows
        // removed earlier in the load must come back for the storedRows() check below to hold.
        if (failure == u"store")
            QVERIFY(test::runOnStore(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON data "
                                                    "BEGIN SELECT RAISE(ABORT, 'injected failure'); END;")));
        f->prompts.calls.clear();
        f->prompts.answerOpenFile(doc);
        f->prompts.answerExec(FakePrompts::runReally());
        // An unreadable document ends the load before the project's question, so these answers
        // would never be used.
        if (failure != u"read") {
            f->prompts.answerMessage(QMessageBox::Yes);  // the project's question
            f->prompts.answerMessage(QMessageBox::No);   // keep the codes
            f->prompts.answerExec(FakePrompts::runReally());
        }
        f->prompts.beforeMessage = [this](const prompts::Message&) { pm()->autosave_state(); };
        w().open_source_file->open_source_file();
        f->prompts.beforeMessage = nullptr;
        // IF EXISTS lets this run for the cases that never made the trigger.
        test::runOnStore(QStringLiteral("DROP TRIGGER IF EXISTS refuse"));

        // A read failure shows only its error. A store failure shows the project's question, the
        // codes question and the error, so three; a success shows just the two questions.
        QCOMPARE(f->prompts.messages().size(), failure == u"read" ? 1 : failure == u"store" ? 3 : 2);
        // An edit was pending and a tick ran at each box, yet the project still holds "eins":
        // ticks were held back while the load was under way.
        QCOMPARE(storedProjectRows(folder), (Rows{{"one", "eins"}}));
        QCOMPARE(pm()->current_project_db_path(), projects::databasePathOf(folder));
        QVERIFY(pm()->autosave_active());
        if (!failure.isEmpty()) {
            QCOMPARE(f->prompts.lastMessage().title, QStringLiteral("Error"));
            QCOMPARE(test::gridRows(w()), shown);
            QCOMPARE(test::storedRows(), shown);
        }
        pm()->autosave_state();  // the load has ended: the grid is the project's again
        // After a failure the tick stores the edit that was waiting. After a success it stores the
        // new document's rows, read from the grid because they depend on the sample file.
        QCOMPARE(storedProjectRows(folder), failure.isEmpty() ? test::gridRows(w()) : shown);
    }

    // The document opens into the loaded project, which stays loaded with autosave on and
    // receives the document at the next tick.
    void openingADocumentKeepsTheProjectLoaded() {
        const QString folder = makeProject(QStringLiteral("A"), {{"one", "eins"}, {"two", "zwei"}});
        loadFirst(folder);
        pm()->toggle_autosave_state();
        f->workdir.writeFile("doc.txt", "first line\nsecond line\nthird line\n");
        f->prompts.calls.clear();
        f->prompts.answerOpenFile(f->workdir.filePath("doc.txt"));
        f->prompts.answerExec(FakePrompts::runReally());
        f->prompts.answerMessage(QMessageBox::Yes);  // the project's question
        f->prompts.answerMessage(QMessageBox::No);   // keep the language codes
        f->prompts.answerExec(FakePrompts::runReally());
        w().open_source_file->open_source_file();
        QCOMPARE(w().table->rowCount(), 3);
        QCOMPARE(pm()->current_project_db_path(), projects::databasePathOf(folder));
        QVERIFY(pm()->autosave_active());
        // Nothing calls autosave_state() here: the timer that was running before the document was
        // opened must still be running and store the new rows.
        QTRY_COMPARE_WITH_TIMEOUT(storedProjectRows(folder),
                                  (Rows{{"first line", ""}, {"second line", ""}, {"third line", ""}}), 3000);
    }

    void exitAsksAboutUnsavedEdits_data() {
        QTest::addColumn<bool>("restart");
        QTest::addColumn<bool>("edited");
        QTest::addColumn<QMessageBox::StandardButton>("answer");  // to "Unsaved Changes"
        QTest::addColumn<bool>("saveFails");
        QTest::addColumn<bool>("ends");
        const auto save = QMessageBox::Save;
        QTest::newRow("exit, Save") << false << true << save << false << true;
        QTest::newRow("exit, Discard") << false << true << QMessageBox::Discard << false << true;
        QTest::newRow("exit, Cancel") << false << true << QMessageBox::Cancel << false << false;
        QTest::newRow("exit, Save fails") << false << true << save << true << false;
        // NoButton means that no question about unsaved changes is expected, so the test queues no
        // answer for one.
        QTest::newRow("exit, nothing edited") << false << false << QMessageBox::NoButton << false << true;
        QTest::newRow("restart, Save") << true << true << save << false << true;
        QTest::newRow("restart, Cancel") << true << true << QMessageBox::Cancel << false << false;
    }

    // Before the usual exit question, the loaded project's unsaved edits are settled; Cancel, or a
    // Save that fails, keeps the program open.
    void exitAsksAboutUnsavedEdits() {
        QFETCH(bool, restart);
        QFETCH(bool, edited);
        QFETCH(QMessageBox::StandardButton, answer);
        QFETCH(bool, saveFails);
        QFETCH(bool, ends);
        const QString folder = makeProject(QStringLiteral("A"), {{"one", "eins"}});
        loadFirst(folder);
        if (edited) w().table->item(0, 1)->setText(QStringLiteral("edited"));
        // Without its database file the project cannot be saved, so the Save answer leads to an
        // error box and the exit must stop there.
        if (saveFails) QFile::remove(projects::databasePathOf(folder));
        f->prompts.calls.clear();
        if (answer != QMessageBox::NoButton) f->prompts.answerMessage(answer);
        // Queued only when the exit should get this far. In the other cases the program must stay
        // open without showing "Confirm Exit".
        if (ends) f->prompts.answerMessage(QMessageBox::Yes);  // "Confirm Exit"
        const bool closed = restart ? w().restartApplication() : w().close();

        QStringList shown;
        for (const auto& m : f->prompts.messages()) shown << m.title;
        QStringList expected;
        if (edited) expected << QStringLiteral("Unsaved Changes");
        if (saveFails) expected << QStringLiteral("Error");
        if (ends) expected << QStringLiteral("Confirm Exit");
        QCOMPARE(shown, expected);
        QCOMPARE(closed, ends);
        // The fixture records exit codes and new instances instead of ending the test program. A
        // stopped exit must leave no code at all, and a restart that goes through adds exactly one
        // new instance to the code 0.
        QCOMPARE(f->exitCodes, ends ? QList<int>{0} : QList<int>{});
        QCOMPARE(f->newInstances, ends && restart ? 1 : 0);
        // After a failed save there is no database to read. In the other cases only Save may
        // change the stored target; Discard, Cancel and an untouched table leave "eins".
        if (!saveFails)
            QCOMPARE(storedProjectRows(folder).at(0).second,
                     answer == QMessageBox::Save ? QStringLiteral("edited") : QStringLiteral("eins"));
        if (!ends) QCOMPARE(pm()->current_project_db_path(), projects::databasePathOf(folder));
    }

    void saveTakesTheOpenEditorsText_data() {
        QTest::addColumn<bool>("byExit");
        QTest::newRow("Save button") << false;
        QTest::newRow("exit, Save") << true;
    }

    // Text typed into a cell whose editor is still open belongs to a save by hand and to the
    // question at exit: the translator never pressed Enter, yet expects it stored.
    void saveTakesTheOpenEditorsText() {
        QFETCH(bool, byExit);
        const QString folder = makeProject(QStringLiteral("A"), {{"one", "eins"}});
        loadFirst(folder);
        // Leaves the cell's editor open with the text uncommitted, so the grid item may still hold
        // "eins". Both ways of saving have to take in the editor's text before they compare or
        // store anything.
        QVERIFY(test::typeIntoOpenEditor(w(), 0, 1, QStringLiteral("getippt")));
        f->prompts.calls.clear();
        if (byExit) {
            f->prompts.answerMessage(QMessageBox::Save);  // "Unsaved Changes"
            f->prompts.answerMessage(QMessageBox::Yes);   // "Confirm Exit"
            QVERIFY(w().close());
        } else {
            pm()->save_state();
            w().hide();
        }
        QCOMPARE(storedProjectRows(folder).at(0).second, QStringLiteral("getippt"));
    }

    // Accepts the edit dialog without changing a field and expects the settings file to stay the
    // same byte for byte. That also rules out a new key order or spacing.
    void editKeepsWhatWasNotTouched() {
        const QString folder = makeProject(QStringLiteral("A"), {});
        const QByteArray before = f->workdir.readFile("user_projects/A/settings.json");
        bool readOnly = false;
        f->prompts.answerExec([&readOnly](QDialog& d) {
            auto& dialog = static_cast<CreateProject&>(d);
            // The name must not be editable here: the project's folder and its database file are
            // both named after it, as in Alpha/Alpha.db.
            readOnly = dialog.project_name->isReadOnly();
            dialog.button->click();
            return dialog.result();
        });
        pm()->edit_project(folder);
        QVERIFY(readOnly);
        QCOMPARE(f->prompts.lastMessage().text, QStringLiteral("Project updated: A"));
        QCOMPARE(f->workdir.readFile("user_projects/A/settings.json"), before);  // past deadline, 7-char code kept

        // The file is valid JSON but lacks the other details. No dialog answer is queued, so the
        // edit must stop at reading, and the error names the missing key 'Client Name'.
        f->workdir.writeFile("user_projects/A/settings.json", "{\"Project Name\": \"A\"}");
        pm()->edit_project(folder);
        QCOMPARE(f->prompts.lastMessage().text,
                 QStringLiteral("Error reading ") + projects::detailsPathOf(folder) + QStringLiteral(": 'Client Name'"));
    }

    void deleteRemovesOnlyTheProject() {
        const QString a = makeProject(QStringLiteral("A"), {});
        makeProject(QStringLiteral("B"), {});
        pm()->load_projects();
        // The first attempt is declined and must leave the folder in place; the second is
        // confirmed and removes it.
        f->prompts.answerMessage(QMessageBox::No);
        pm()->delete_project(a);
        QVERIFY(QFile::exists(a));
        QVERIFY(f->prompts.lastMessage().text.contains(QStringLiteral("every file in it will be deleted")));
        f->prompts.answerMessage(QMessageBox::Yes);
        pm()->delete_project(a);
        QVERIFY(!QFile::exists(a));
        QCOMPARE(f->prompts.lastMessage().text, QStringLiteral("Project entry deleted successfully."));
        // B has moved up to row 0, so the list was rebuilt after the deletion and B itself was
        // left alone.
        auto* label = qobject_cast<QLabel*>(pm()->project_grid_layout->itemAtPosition(0, 1)->widget());
        QCOMPARE(label->text(), QStringLiteral("B"));
    }

    void exportAndImport() {
        const QString a = makeProject(QStringLiteral("Alpha"), {{"s", "t"}});
        pm()->load_projects();
        // "9" matches no project, so the export reports that and asks again; "1" is the ID of the
        // only listed project. The list must be loaded first for the IDs to exist.
        f->prompts.answerText(QStringLiteral("9"));
        f->prompts.answerText(QStringLiteral("1"));
        pm()->export_project();
        QCOMPARE(f->prompts.messages()[0].text, QStringLiteral("Project ID not found. Please enter a valid ID."));
        QCOMPARE(f->prompts.lastMessage().text,
                 QStringLiteral("Project exported successfully as Alpha.zip in user_projects/Alpha."));
        // The archive is written inside the project's own folder. The import uses a copy outside
        // it, so the source does not lie in the folder being replaced.
        QVERIFY(QFile::copy(a + "/Alpha.zip", projects::storeFolder() + "/Alpha.zip"));
        // Unpacking over the existing project asks first; No leaves it as it was.
        f->workdir.writeFile("user_projects/Alpha/Alpha.db", "changed");
        // The database now holds plain text, so the two answers can be told apart: after No the
        // text is still there, and after Yes the row "s, t" can be read again from the archived
        // database.
        f->prompts.answerOpenFile(projects::storeFolder() + "/Alpha.zip");
        f->prompts.answerMessage(QMessageBox::No);
        pm()->import_project();
        QCOMPARE(f->workdir.readFile("user_projects/Alpha/Alpha.db"), QByteArray("changed"));
        f->prompts.answerOpenFile(projects::storeFolder() + "/Alpha.zip");
        f->prompts.answerMessage(QMessageBox::Yes);
        pm()->import_project();
        QCOMPARE(f->prompts.lastMessage().text, QStringLiteral("Project imported successfully."));
        QCOMPARE(storedProjectRows(a), (Rows{{"s", "t"}}));
    }
};

// Supplies a main() with a QApplication, which the widgets need. The .moc include after it is
// required because a class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestProjectManagement)
#include "tst_project_management.moc"
