#include "app/core/header_config.h"
#include "export/core/style_map_file.h"
#include "importers/open_source_file.h"
#include "mainwindow/main_window.h"
#include "platform/sqlite.h"
#include "projects/core/project_store.h"
#include "projects/create_project.h"
#include "projects/project_management.h"
#include "support/grid_helpers.h"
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
#include <QtTest>

using namespace tess;
using test::TextRow;
using Rows = QList<TextRow>;

namespace {

QString makeProject(const QString& name, const Rows& rows, bool withStyles = false) {
    auto folder = projects::createProject(projects::storeFolder(),
                                          {name, QStringLiteral("Client"), QStringLiteral("2025-05-31"),
                                           QStringLiteral("2020-01-01"), QStringLiteral("en-GB-x"), QStringLiteral("de")});
    if (!folder) qFatal("%s", qPrintable(folder.errorMessage()));
    auto c = sql::Connection::open(projects::databasePathOf(*folder));
    for (const auto& [s, t] : rows)
        (void)c->execute(QStringLiteral("INSERT INTO data (source, target) VALUES (?, ?)"), {s, t});
    if (withStyles) {
        exporter::StyleMap styles;
        styles.insert(7, QStringLiteral("<w:rPr><w:b/></w:rPr>"));
        (void)exporter::saveStylesToFile(projects::stylesPathOf(*folder), styles, exporter::StyleMapLayout::Compact);
    }
    return *folder;
}

Rows storedProjectRows(const QString& folder) {
    auto c = sql::Connection::open(projects::databasePathOf(folder));
    auto rows = c->query(QStringLiteral("SELECT source, target FROM data ORDER BY id"));
    Rows out;
    for (const auto& r : *rows) out.append({sql::toText(r[0]), sql::toText(r[1])});
    return out;
}

QPushButton* rowButton(ProjectManagement* pm, int row, const QString& text) {
    QLayoutItem* item = pm->project_grid_layout->itemAtPosition(row, 7);
    if (!item || !item->widget()) return nullptr;
    for (auto* b : item->widget()->findChildren<QPushButton*>())
        if (b->text() == text) return b;
    return nullptr;
}

// The grid row showing the project of that name; -1 when none does.
int rowOf(ProjectManagement* pm, const QString& name) {
    for (int r = 0; r < pm->project_grid_layout->rowCount(); ++r) {
        QLayoutItem* item = pm->project_grid_layout->itemAtPosition(r, 1);
        if (item && item->widget() && static_cast<QLabel*>(item->widget())->text() == name) return r;
    }
    return -1;
}

}  // namespace

class TestProjectManagement : public QObject {
    Q_OBJECT

    std::unique_ptr<test::MainWindowFixture> f;
    MainWindow& w() { return f->window(); }
    ProjectManagement* pm() { return w().pm; }

    void loadFirst(const QString& folder) {
        pm()->load_projects();
        pm()->load_project(folder);
        QCOMPARE(pm()->current_project_db_path(), projects::databasePathOf(folder));
    }

private Q_SLOTS:
    void init() {
        f = std::make_unique<test::MainWindowFixture>();
        HeaderConfig::reset();
    }
    void cleanup() {
        QVERIFY2(f->prompts.allAnswersUsed(), "an answer was left unused");
        f.reset();
    }

    void createThroughTheDialog() {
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
        QCOMPARE(messages.size(), 4);
        QVERIFY(messages[0].text.startsWith(QStringLiteral("The project name must be a single folder name")));
        QVERIFY(messages[1].text.startsWith(QStringLiteral("Database created at ")));
        QVERIFY(messages[2].text.startsWith(QStringLiteral("Project created: Alpha in ")));
        QCOMPARE(messages[3].title, QStringLiteral("Load Project"));
        QVERIFY(QFile::exists(QStringLiteral("user_projects/Alpha/settings.json")));
        QVERIFY(!QFile::exists(QStringLiteral("user_projects/a")));
        auto* label = qobject_cast<QLabel*>(pm()->project_grid_layout->itemAtPosition(0, 1)->widget());
        QCOMPARE(label->text(), QStringLiteral("Alpha"));
        QCOMPARE(label->textFormat(), Qt::PlainText);

        // The same name in another case is refused without touching the project.
        f->prompts.calls.clear();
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

    void listingShowsProgressAndCreatesNothing() {
        const QString a = makeProject(QStringLiteral("A"), {{"one", "eins"}, {"two", ""}, {"three", "drei"}});
        QFile::remove(projects::databasePathOf(makeProject(QStringLiteral("B"), {})));
        f->workdir.writeFile("user_projects/Broken/settings.json", "{not json");
        pm()->load_projects();
        QVERIFY(rowOf(pm(), "A") >= 0 && rowOf(pm(), "B") >= 0);
        QCOMPARE(rowOf(pm(), "A") + rowOf(pm(), "B"), 1);  // IDs 1 and 2: the broken file uses none
        auto* bar = qobject_cast<QProgressBar*>(pm()->project_grid_layout->itemAtPosition(rowOf(pm(), "A"), 6)->widget());
        QVERIFY(bar);
        QCOMPARE(bar->value(), 66);
        QVERIFY(!pm()->project_grid_layout->itemAtPosition(rowOf(pm(), "B"), 6));  // no database: no bar, no buttons
        QVERIFY(!QFile::exists(QStringLiteral("user_projects/B/B.db")));
        Q_UNUSED(a);
    }

    void loadSaveCloseRoundTrip() {
        const QString folder = makeProject(QStringLiteral("Alpha"), {{"one", "eins"}, {"two", ""}}, true);
        w().styles.insert(99, QStringLiteral("left over"));
        loadFirst(folder);
        QCOMPARE(test::gridRows(w()), (Rows{{"one", "eins"}, {"two", ""}}));
        QCOMPARE(test::storedRows(), (Rows{{"one", "eins"}, {"two", ""}}));
        QCOMPARE(w().table->horizontalHeaderItem(0)->text(), QStringLiteral("en-GB-x"));
        QCOMPARE(w().styles.keys(), QList<int>{7});
        w().table->item(1, 1)->setText(QStringLiteral("\u02F9zwei\u02FA"));
        f->prompts.calls.clear();
        rowButton(pm(), 0, QStringLiteral("Save"))->click();
        QCOMPARE(f->prompts.lastMessage().text, QStringLiteral("State saved successfully."));
        QCOMPARE(storedProjectRows(folder), (Rows{{"one", "eins"}, {"two", "zwei"}}));
        QVERIFY(f->workdir.readFile("user_projects/Alpha/styles.xml").startsWith("<Styles><Style id=\"7\">"));

        rowButton(pm(), 0, QStringLiteral("Close"))->click();
        QCOMPARE(f->prompts.lastMessage().text, QStringLiteral("Project closed successfully."));
        QVERIFY(pm()->current_project_db_path().isEmpty());
        QCOMPARE(w().table->rowCount(), 0);
        QCOMPARE(test::storedRows(), Rows{});
        QVERIFY(w().styles.isEmpty());
        QCOMPARE(w().table->horizontalHeaderItem(0)->text(), QStringLiteral("Source"));
    }

    void projectWithoutStylesStartsEmpty() {
        const QString a = makeProject(QStringLiteral("A"), {{"x", ""}}, true);
        const QString b = makeProject(QStringLiteral("B"), {{"y", ""}});
        loadFirst(a);
        QCOMPARE(w().styles.size(), 1);
        pm()->load_project(b);
        QVERIFY(w().styles.isEmpty());
    }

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

    void failedLoadLeavesNothingLoaded() {
        const QString a = makeProject(QStringLiteral("A"), {{"keep", "me"}});
        f->workdir.writeFile("user_projects/A/styles.xml", "<Styles><Style>no id</Style></Styles>");
        test::seedTable(w(), Rows{{"grid", "row"}});
        pm()->load_projects();
        pm()->load_project(a);
        QCOMPARE(f->prompts.lastMessage().title, QStringLiteral("Error"));
        QVERIFY(pm()->current_project_db_path().isEmpty());
        QCOMPARE(test::gridRows(w()), (Rows{{"grid", "row"}}));  // the table was not touched
        pm()->autosave_state();
        QCOMPARE(storedProjectRows(a), (Rows{{"keep", "me"}}));
    }

    void autosaveWritesAndStops() {
        const QString folder = makeProject(QStringLiteral("A"), {{"one", ""}});
        loadFirst(folder);
        pm()->toggle_autosave_state();
        QCOMPARE(f->prompts.lastMessage().text, QStringLiteral("Autosave started."));
        QVERIFY(pm()->autosave_active());
        w().table->item(0, 1)->setText(QStringLiteral("eins"));
        QTRY_COMPARE_WITH_TIMEOUT(storedProjectRows(folder), (Rows{{"one", "eins"}}), 3000);
        auto* bar = qobject_cast<QProgressBar*>(pm()->project_grid_layout->itemAtPosition(0, 6)->widget());
        QCOMPARE(bar->value(), 100);
        pm()->close_state();
        QVERIFY(!pm()->autosave_active());
        QVERIFY(storedProjectRows(folder) == (Rows{{"one", "eins"}}));  // close wrote nothing over it
    }

    void autosaveBoxesDoNotStack() {
        const QString folder = makeProject(QStringLiteral("A"), {{"one", ""}});
        loadFirst(folder);
        QFile::remove(projects::databasePathOf(folder));
        int nested = 0;
        f->prompts.beforeMessage = [&](const prompts::Message&) {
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

    void tableReplacementClosesTheProject() {
        const QString folder = makeProject(QStringLiteral("A"), {{"one", "eins"}});
        loadFirst(folder);
        pm()->toggle_autosave_state();
        f->prompts.answerMessage(QMessageBox::Cancel);
        w().table->item(0, 1)->setText(QStringLiteral("edited"));
        QVERIFY(!pm()->release_table(QStringLiteral("opening a document")));
        QVERIFY(!pm()->current_project_db_path().isEmpty());
        f->prompts.answerMessage(QMessageBox::Discard);
        QVERIFY(pm()->release_table(QStringLiteral("opening a document")));
        QVERIFY(pm()->current_project_db_path().isEmpty());
        QVERIFY(!pm()->autosave_active());
        test::seedTable(w(), Rows{{"other", "document"}});
        pm()->autosave_state();
        QCOMPARE(storedProjectRows(folder), (Rows{{"one", "eins"}}));
    }

    void openingADocumentKeepsTheProjectsRows() {
        const QString folder = makeProject(QStringLiteral("A"), {{"one", "eins"}, {"two", "zwei"}});
        loadFirst(folder);
        pm()->toggle_autosave_state();
        f->workdir.writeFile("doc.txt", "first line\nsecond line\nthird line\n");
        f->prompts.calls.clear();
        f->prompts.answerMessage(QMessageBox::Yes);  // clear the table
        f->prompts.answerOpenFile(f->workdir.filePath("doc.txt"));
        f->prompts.answerMessage(QMessageBox::No);  // keep the language codes
        f->prompts.answerExec([](QDialog& d) { return d.exec(); });
        w().open_source_file->open_source_file();
        QCOMPARE(w().table->rowCount(), 3);
        QVERIFY(pm()->current_project_db_path().isEmpty());
        QVERIFY(!pm()->autosave_active());
        QTest::qWait(1200);  // a second of ticks, had the timer kept running
        QCOMPARE(storedProjectRows(folder), (Rows{{"one", "eins"}, {"two", "zwei"}}));
    }

    void editKeepsWhatWasNotTouched() {
        const QString folder = makeProject(QStringLiteral("A"), {});
        const QByteArray before = f->workdir.readFile("user_projects/A/settings.json");
        bool readOnly = false;
        f->prompts.answerExec([&readOnly](QDialog& d) {
            auto& dialog = static_cast<CreateProject&>(d);
            readOnly = dialog.project_name->isReadOnly();
            dialog.button->click();
            return dialog.result();
        });
        pm()->edit_project(folder);
        QVERIFY(readOnly);
        QCOMPARE(f->prompts.lastMessage().text, QStringLiteral("Project updated: A"));
        QCOMPARE(f->workdir.readFile("user_projects/A/settings.json"), before);  // past deadline, 7-char code kept

        f->workdir.writeFile("user_projects/A/settings.json", "{\"Project Name\": \"A\"}");
        pm()->edit_project(folder);
        QCOMPARE(f->prompts.lastMessage().text,
                 QStringLiteral("Error reading ") + projects::detailsPathOf(folder) + QStringLiteral(": 'Client Name'"));
    }

    void deleteRemovesOnlyTheProject() {
        const QString a = makeProject(QStringLiteral("A"), {});
        makeProject(QStringLiteral("B"), {});
        pm()->load_projects();
        f->prompts.answerMessage(QMessageBox::No);
        pm()->delete_project(a);
        QVERIFY(QFile::exists(a));
        QVERIFY(f->prompts.lastMessage().text.contains(QStringLiteral("every file in it will be deleted")));
        f->prompts.answerMessage(QMessageBox::Yes);
        pm()->delete_project(a);
        QVERIFY(!QFile::exists(a));
        QCOMPARE(f->prompts.lastMessage().text, QStringLiteral("Project entry deleted successfully."));
        auto* label = qobject_cast<QLabel*>(pm()->project_grid_layout->itemAtPosition(0, 1)->widget());
        QCOMPARE(label->text(), QStringLiteral("B"));
    }

    void exportAndImport() {
        const QString a = makeProject(QStringLiteral("Alpha"), {{"s", "t"}});
        pm()->load_projects();
        f->prompts.answerText(QStringLiteral("9"));
        f->prompts.answerText(QStringLiteral("1"));
        pm()->export_project();
        QCOMPARE(f->prompts.messages()[0].text, QStringLiteral("Project ID not found. Please enter a valid ID."));
        QCOMPARE(f->prompts.lastMessage().text,
                 QStringLiteral("Project exported successfully as Alpha.zip in user_projects/Alpha."));
        QVERIFY(QFile::copy(a + "/Alpha.zip", projects::storeFolder() + "/Alpha.zip"));
        // Unpacking over the existing project asks first; No leaves it as it was.
        f->workdir.writeFile("user_projects/Alpha/Alpha.db", "changed");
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

QTEST_MAIN(TestProjectManagement)
#include "tst_project_management.moc"
