// A translator's first use of projects, walked through the real pages with scripted answers:
// create a project, load it, open a document into it, save or let autosave store it, close,
// load again; then replace the document, fail to read one, and fail to load another project.

#include "mainwindow/main_window.h"
#include "projects/core/project_archive.h"
#include "projects/core/project_store.h"
#include "projects/create_project.h"
#include "projects/project_management.h"
#include "platform/sqlite.h"
#include "support/core/temp_workdir.h"
#include "support/grid_helpers.h"
#include "support/main_window_fixture.h"
#include "support/project_fixtures.h"
#include "support/project_helpers.h"
#include "table/translation_page.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include <QtTest>

using namespace tess;
using test::FakePrompts;
using test::TextRow;
using test::rowButton;
using test::storedProjectRows;
using Rows = QList<TextRow>;

namespace {

const QString kProjectQuestion = QStringLiteral(
    "Project \"Alpha\" holds %1 segments. The new table will replace them when the project is saved. Continue?");

}  // namespace

class TestProjectWorkflow : public QObject {
    Q_OBJECT

    std::unique_ptr<test::MainWindowFixture> f;
    MainWindow& w() { return f->window(); }
    ProjectManagement* pm() { return w().pm; }
    FakePrompts& prompts() { return f->prompts; }

    // Through the Create Project button and its dialog; returns the new project's folder.
    QString createProject(const QString& name) {
        prompts().answerExec([name](QDialog& d) {
            auto& dialog = static_cast<CreateProject&>(d);
            dialog.project_name->setText(name);
            dialog.client_name->setText(QStringLiteral("Client"));
            dialog.source_lang->setText(QStringLiteral("en"));
            dialog.target_lang->setText(QStringLiteral("de"));
            dialog.button->click();
            return dialog.result();
        });
        pm()->create_project_button->click();
        return QDir(projects::storeFolder()).absoluteFilePath(name);
    }

    void click(const QString& project, const QString& button) {
        QPushButton* b = rowButton(pm(), project, button);
        QVERIFY2(b, qPrintable(project + QStringLiteral(": no ") + button));
        b->click();
    }

    // Through the translation page's "Open source file" button. `projectAnswer`: the answer to
    // the project's question, NoButton when none is due; Cancel ends the opening there.
    void openDocument(const QString& path, QMessageBox::StandardButton projectAnswer, bool readable = true) {
        prompts().answerOpenFile(path);
        prompts().answerExec(FakePrompts::runReally());
        if (readable && projectAnswer != QMessageBox::NoButton) prompts().answerMessage(projectAnswer);
        if (readable && projectAnswer != QMessageBox::Cancel) {
            prompts().answerMessage(QMessageBox::No);  // keep the language codes
            prompts().answerExec(FakePrompts::runReally());
        }
        w().translation_page->open_source_file_button->click();
    }

    QString copyFixture(const QString& fixture, const QString& name) {
        const QString path = f->workdir.filePath(name);
        QFile::remove(path);
        if (!QFile::copy(test::dataPath(fixture), path)) qFatal("no fixture %s", qPrintable(fixture));
        return path;
    }

    bool askedProjectQuestion(int segments) const {
        for (const auto& m : f->prompts.messages())
            if (m.text == kProjectQuestion.arg(segments)) return true;
        return false;
    }

private Q_SLOTS:
    void init() {
        f.reset();  // a failed cleanup left the last one: it must give back its working directory first
        f = std::make_unique<test::MainWindowFixture>();
    }
    void cleanup() {
        QVERIFY2(prompts().allAnswersUsed(), "an answer was left unused");
        QCOMPARE(test::mirrorMismatch(w()), QString());
        f.reset();
    }

    void saveByHand() {
        const QString alpha = createProject(QStringLiteral("Alpha"));
        click(QStringLiteral("Alpha"), QStringLiteral("Load"));
        QCOMPARE(pm()->current_project_db_path(), projects::databasePathOf(alpha));
        QCOMPARE(w().table->rowCount(), 0);

        // An empty project asks nothing before the document replaces its (empty) table.
        prompts().calls.clear();
        openDocument(copyFixture(QStringLiteral("importers/word_sample.docx"), QStringLiteral("letter.docx")),
                     QMessageBox::NoButton);
        const Rows document = test::gridRows(w());
        QCOMPARE(document.size(), 6);
        QCOMPARE(document.first().first, QStringLiteral("<-1->Hello <-1-><-2->world<-2->"));
        QCOMPARE(pm()->current_project_db_path(), projects::databasePathOf(alpha));

        click(QStringLiteral("Alpha"), QStringLiteral("Save"));
        QCOMPARE(prompts().lastMessage().text, QStringLiteral("State saved successfully."));
        QCOMPARE(storedProjectRows(alpha), document);
        click(QStringLiteral("Alpha"), QStringLiteral("Close"));
        QCOMPARE(w().table->rowCount(), 0);
        QVERIFY(w().styles.isEmpty());
        click(QStringLiteral("Alpha"), QStringLiteral("Load"));
        QCOMPARE(test::gridRows(w()), document);
        QCOMPARE(w().styles.size(), 11);  // the document's run properties came back with it

        // A second document: Cancel at the project's question changes nothing.
        f->workdir.writeFile("second.txt", "one\ntwo\n");
        const QString second = f->workdir.filePath("second.txt");
        prompts().calls.clear();
        openDocument(second, QMessageBox::Cancel);
        QVERIFY(askedProjectQuestion(6));
        QCOMPARE(test::gridRows(w()), document);
        QCOMPARE(storedProjectRows(alpha), document);
        QCOMPARE(w().styles.size(), 11);
        QCOMPARE(pm()->current_project_db_path(), projects::databasePathOf(alpha));

        // Yes: the project holds the second document after the next tick.
        click(QStringLiteral("Alpha"), QStringLiteral("Autosave"));
        QCOMPARE(prompts().lastMessage().text, QStringLiteral("Autosave started."));
        openDocument(second, QMessageBox::Yes);
        const Rows secondRows{{"one", ""}, {"two", ""}};
        QCOMPARE(test::gridRows(w()), secondRows);
        QTRY_COMPARE_WITH_TIMEOUT(storedProjectRows(alpha), secondRows, 5000);

        // A document that cannot be read leaves the project's rows and the table alone.
        f->workdir.writeFile("broken.docx", "just text");
        prompts().calls.clear();
        openDocument(f->workdir.filePath("broken.docx"), QMessageBox::Yes, false);
        QCOMPARE(prompts().lastMessage().title, QStringLiteral("Error"));
        QVERIFY(!askedProjectQuestion(2));
        QCOMPARE(test::gridRows(w()), secondRows);
        QTest::qWait(1200);  // a tick has run since
        QCOMPARE(storedProjectRows(alpha), secondRows);

        // Another project that fails to load: Alpha stays loaded, the other's rows untouched.
        const QString beta = createProject(QStringLiteral("Beta"));
        {
            auto c = sql::Connection::open(projects::databasePathOf(beta));
            QVERIFY(c && c->execute(QStringLiteral("INSERT INTO data (source, target) VALUES ('beta', 'row')")));
        }
        f->workdir.writeFile("user_projects/Beta/styles.xml", "<Styles><Style>no id</Style></Styles>");
        prompts().calls.clear();
        click(QStringLiteral("Beta"), QStringLiteral("Load"));
        QCOMPARE(prompts().messages().size(), 1);
        QVERIFY(prompts().lastMessage().text.startsWith(QStringLiteral("Error loading state: ")));
        QCOMPARE(pm()->current_project_db_path(), projects::databasePathOf(alpha));
        QVERIFY(pm()->autosave_active());
        QCOMPARE(test::gridRows(w()), secondRows);
        w().table->item(0, 1)->setText(QStringLiteral("eins"));
        const Rows edited{{"one", "eins"}, {"two", ""}};
        QTRY_COMPARE_WITH_TIMEOUT(storedProjectRows(alpha), edited, 5000);
        QCOMPARE(storedProjectRows(beta), (Rows{{"beta", "row"}}));
    }

    // The whole task with the translator's last words still in an open cell editor each time:
    // save takes them, the load before any project asks for them, and an archive imported over
    // the loaded project replaces it and leaves a project that loads.
    void wholeTaskWithOpenEditors() {
        // Typed before any project exists: the first Load asks for it.
        QVERIFY(test::typeIntoOpenEditor(w(), 0, 1, QStringLiteral("Mein Entwurf")));
        const QString alpha = createProject(QStringLiteral("Alpha"));
        prompts().calls.clear();
        prompts().answerMessage(QMessageBox::Yes);
        click(QStringLiteral("Alpha"), QStringLiteral("Load"));
        QCOMPARE(prompts().messages().first().title, QStringLiteral("Replace Table?"));
        QCOMPARE(pm()->current_project_db_path(), projects::databasePathOf(alpha));
        QCOMPARE(w().table->rowCount(), 0);

        f->workdir.writeFile("doc.txt", "one\ntwo\n");
        openDocument(f->workdir.filePath("doc.txt"), QMessageBox::NoButton);
        QVERIFY(test::typeIntoOpenEditor(w(), 0, 1, QStringLiteral("eins")));
        const Rows saved{{"one", "eins"}, {"two", ""}};
        click(QStringLiteral("Alpha"), QStringLiteral("Save"));
        QCOMPARE(prompts().lastMessage().text, QStringLiteral("State saved successfully."));
        QCOMPARE(storedProjectRows(alpha), saved);
        click(QStringLiteral("Alpha"), QStringLiteral("Close"));
        QCOMPARE(prompts().lastMessage().text, QStringLiteral("Project closed successfully."));
        QCOMPARE(w().table->rowCount(), 0);
        click(QStringLiteral("Alpha"), QStringLiteral("Load"));
        QCOMPARE(test::gridRows(w()), saved);

        // An archive of another "Alpha" replaces the loaded one, which closes without saving.
        QVERIFY(test::typeIntoOpenEditor(w(), 1, 1, QStringLiteral("zwei")));
        const QString other = test::makeFilledProject(QStringLiteral("Alpha"), {"new"}, f->workdir.filePath("scratch"));
        const QString archive = f->workdir.filePath("elsewhere/Alpha.zip");
        QVERIFY(QDir().mkpath(QFileInfo(archive).absolutePath()));
        QVERIFY(projects::writeProjectArchive(other, archive).ok());
        prompts().calls.clear();
        prompts().answerOpenFile(archive);
        prompts().answerMessage(QMessageBox::Yes);
        pm()->import_project_button->click();
        QCOMPARE(prompts().messages().first().title, QStringLiteral("Replace Project"));
        QVERIFY(prompts().messages().first().text.endsWith(
            QStringLiteral("It holds the loaded project, which will be closed without saving.")));
        QCOMPARE(prompts().lastMessage().text, QStringLiteral("Project imported successfully."));
        QCOMPARE(pm()->current_project_db_path(), QString());
        QCOMPARE(w().table->rowCount(), 0);
        QCOMPARE(test::listedFolders(*pm()), QStringList{"Alpha"});
        QCOMPARE(storedProjectRows(alpha), (Rows{{"new", "new t"}}));

        prompts().calls.clear();
        click(QStringLiteral("Alpha"), QStringLiteral("Load"));
        for (const auto& m : prompts().messages()) QCOMPARE(m.title, QStringLiteral("Info"));  // nothing to replace
        QCOMPARE(pm()->current_project_db_path(), projects::databasePathOf(alpha));
        QCOMPARE(test::gridRows(w()), (Rows{{"new", "new t"}}));
        w().hide();
    }

    void loadOverTranslationsInNoProject_data() {
        QTest::addColumn<QString>("table");   // what the grid holds before Load
        QTest::addColumn<QString>("answer");  // to "Replace Table?"; empty: not asked
        QTest::newRow("start-up row") << "placeholder" << "";
        QTest::newRow("start-up row edited, Cancel") << "placeholder edited" << "1 segment|Cancel";
        QTest::newRow("document without translations") << "document" << "";
        QTest::newRow("translated document, Cancel") << "translated" << "3 segments|Cancel";
        QTest::newRow("translated document, Yes") << "translated" << "3 segments|Yes";
        QTest::newRow("translation still in its editor, Cancel") << "typing" << "3 segments|Cancel";
    }

    // With no project loaded, translations in the table belong to no project: Load asks before
    // it reads anything, and Cancel (or closing the box) keeps them.
    void loadOverTranslationsInNoProject() {
        QFETCH(QString, table);
        QFETCH(QString, answer);
        const QString alpha = createProject(QStringLiteral("Alpha"));
        if (table == u"placeholder edited") {
            w().table->item(0, 1)->setText(QStringLiteral("Das ist ein Zielsegment."));
        } else if (table != u"placeholder") {
            f->workdir.writeFile("doc.txt", "one\ntwo\nthree\n");
            openDocument(f->workdir.filePath("doc.txt"), QMessageBox::Yes);  // "Clear Table?": the start-up row
            QCOMPARE(w().table->rowCount(), 3);
        }
        if (table == u"translated") w().table->item(1, 1)->setText(QStringLiteral("zwei"));
        if (table == u"typing") QVERIFY(test::typeIntoOpenEditor(w(), 2, 1, QStringLiteral("drei")));
        const Rows before = test::gridRows(w());
        const QString segments = answer.section(u'|', 0, 0);
        const bool yes = answer.isEmpty() || answer.endsWith(u"Yes");
        prompts().calls.clear();
        if (!answer.isEmpty()) prompts().answerMessage(yes ? QMessageBox::Yes : QMessageBox::Cancel);
        click(QStringLiteral("Alpha"), QStringLiteral("Load"));
        w().hide();

        const auto messages = prompts().messages();
        QCOMPARE(messages.isEmpty() ? QString() : messages.first().title,
                 answer.isEmpty() ? QStringLiteral("Info") : QStringLiteral("Replace Table?"));
        if (!answer.isEmpty()) {
            const auto& question = messages.first();
            QCOMPARE(question.text, QStringLiteral("The table holds %1 that are not saved in a project. Loading \"Alpha\" "
                                                   "replaces them. Continue?").arg(segments));
            QCOMPARE(question.icon, QMessageBox::Warning);
            QCOMPARE(question.buttons, QMessageBox::Yes | QMessageBox::Cancel);
            QCOMPARE(question.defaultButton, QMessageBox::Cancel);
        }
        if (!yes) {
            QCOMPARE(messages.size(), 1);
            QCOMPARE(pm()->current_project_db_path(), QString());
            if (table == u"typing") QCOMPARE(w().table->item(2, 1)->text(), QStringLiteral("drei"));  // kept, and counted
            else QCOMPARE(test::gridRows(w()), before);
            QCOMPARE(test::storedRows(), test::gridRows(w()));
            return;
        }
        QCOMPARE(pm()->current_project_db_path(), projects::databasePathOf(alpha));
        QCOMPARE(w().table->rowCount(), 0);  // the new project's empty table
        QCOMPARE(prompts().lastMessage().text.left(15), QStringLiteral("Project loaded."));
    }

    // A project name the store keeps for an import's staging folder is refused, by the dialog and
    // by an archive's file name alike.
    void stagingNamesAreRefused() {
        createProject(QStringLiteral(".import-x"));
        const QString rule = prompts().lastMessage().text;
        QVERIFY(rule.endsWith(QStringLiteral("and it must not begin with \".import-\".")));
        f->workdir.writeFile("elsewhere/.import-mine.zip", "PK");
        prompts().answerOpenFile(f->workdir.filePath("elsewhere/.import-mine.zip"));
        pm()->import_project_button->click();
        QCOMPARE(prompts().lastMessage().text, QStringLiteral("Failed to import project: ") + rule);  // the same rule
        QVERIFY(!QFileInfo::exists(projects::storeFolder()) || QDir(projects::storeFolder()).isEmpty());
    }

    void autosaveOnly() {
        const QString alpha = createProject(QStringLiteral("Alpha"));
        click(QStringLiteral("Alpha"), QStringLiteral("Load"));
        click(QStringLiteral("Alpha"), QStringLiteral("Autosave"));
        openDocument(copyFixture(QStringLiteral("importers/word_sample.docx"), QStringLiteral("letter.docx")),
                     QMessageBox::NoButton);
        const Rows document = test::gridRows(w());
        QCOMPARE(document.size(), 6);
        QTRY_COMPARE_WITH_TIMEOUT(storedProjectRows(alpha), document, 5000);  // no Save: a tick stored it
        click(QStringLiteral("Alpha"), QStringLiteral("Close"));
        QCOMPARE(prompts().lastMessage().text, QStringLiteral("Project closed successfully."));
        QVERIFY(!pm()->autosave_active());
        click(QStringLiteral("Alpha"), QStringLiteral("Load"));
        QCOMPARE(test::gridRows(w()), document);
    }
};

QTEST_MAIN(TestProjectWorkflow)
#include "tst_project_workflow.moc"
