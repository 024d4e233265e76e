// Archive import and export through the project page: where the project lands, what the list
// shows afterwards, and what becomes of the loaded project and its unsaved edits.

#include "projects/core/project_archive.h"
#include "projects/core/project_details.h"
#include "projects/core/project_store.h"
#include "projects/project_management.h"
#include "support/core/prerequisites.h"
#include "support/core/interrupted_save.h"
#include "support/core/zip_builder.h"
#include "support/main_window_fixture.h"
#include "support/core/file_size_limit.h"
#include "support/project_fixtures.h"
#include "support/project_helpers.h"
#include "table/progress_bar_thread.h"

#include <QDir>
#include <QFile>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>
#include <optional>
#include <sched.h>
#include <sys/mount.h>

using namespace tess;

namespace {

// The project every archive of these tests carries: "Alpha" with the single row "new".
QString sourceProject(const QString& store) { return test::makeFilledProject(QStringLiteral("Alpha"), {"new"}, store); }

// A file that cannot be opened reads as empty, just like an empty file, so a wrong path shows up
// only in the archive or comparison that uses the bytes.
QByteArray fileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Creates the missing parent folders first. A QVERIFY that fails in a helper returns from the
// helper alone: the test is marked as failed, but its caller goes on with the next statement.
void writeBytes(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Writes the archive of one kind at `path`.
void makeArchive(const QString& kind, const QString& path, const QString& scratch) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    // The project is built in the scratch folder, outside the store, so that making an archive
    // never adds a project to the list under test or creates the store.
    const QString folder = sourceProject(scratch);
    if (kind == u"project") {
        // Archives the project folder itself, so settings.json and Alpha.db are at the top of the
        // ZIP; the next kind archives the folder above it instead.
        QVERIFY(projects::writeProjectArchive(folder, path).ok());
    } else if (kind == u"top folder") {
        QVERIFY(projects::writeProjectArchive(scratch, path).ok());  // members "Alpha/..."
    } else if (kind == u"not a zip") {
        writeBytes(path, "PK but not a zip at all");
    } else if (kind == u"oversized") {
        const QByteArray zip = test::makeZip({{"settings.json", fileBytes(projects::detailsPathOf(folder))},
                                              {"Alpha.db", fileBytes(projects::databasePathOf(folder))},
                                              {"big.bin", QByteArray(100000, 'a')}});
        // The header of big.bin claims 10 bytes while the member holds 100,000. The details and
        // the database are in order, so the import has no reason to refuse before it meets the
        // data of this member.
        writeBytes(path, test::withDeclaredSize(zip, "big.bin", 10));
    } else if (kind == u"no details") {
        writeBytes(path, test::makeZip({{"Alpha.db", fileBytes(projects::databasePathOf(folder))}}));
    } else if (kind == u"two databases") {
        // Both members are the same valid database, so nothing but their number can be the reason
        // for the refusal.
        const QByteArray db = fileBytes(projects::databasePathOf(folder));
        writeBytes(path, test::makeZip({{"settings.json", fileBytes(projects::detailsPathOf(folder))},
                                        {"Alpha.db", db},
                                        {"Copy.db", db}}));
    } else if (kind == u"large member") {
        // The 1 MiB member is four times the 256 KiB that the small file system and the file size
        // limit allow in importThatCannotWriteNamesTheCause, so unpacking it has to fail there.
        writeBytes(path, test::makeZip({{"settings.json", fileBytes(projects::detailsPathOf(folder))},
                                        {"Alpha.db", fileBytes(projects::databasePathOf(folder))},
                                        {"big.bin", QByteArray(1 << 20, 'a')}}));
    }
}

// A small file system mounted on a folder for one scope; needs the mount namespace of our own
// that main() sets up.
class SmallFileSystem {
public:
    // The folder must exist before something can be mounted on it. A failed mount does not throw;
    // it is kept in m_mounted, which the test has to check, since otherwise it would write to the
    // ordinary file system and never run out of room.
    SmallFileSystem(const QString& folder, const QByteArray& options) : m_folder(QFile::encodeName(folder)) {
        QDir().mkpath(folder);
        m_mounted = ::mount("tmpfs", m_folder.constData(), "tmpfs", 0, options.constData()) == 0;
    }
    // Unmounts only what this object mounted. The object must go before the working directory is
    // removed, because the mount point lies inside it.
    ~SmallFileSystem() {
        if (m_mounted) ::umount(m_folder.constData());
    }
    bool mounted() const { return m_mounted; }

private:
    QByteArray m_folder;
    bool m_mounted = false;
};

// Set once at the start of main(). While it is false, no test may mount anything, as the mount
// could be seen by the rest of the system.
bool g_privateMounts = false;

const QString kImporting = QStringLiteral("A project is being imported. Please wait until it has finished.");

}  // namespace

// Runs each test against a fresh main window in a working directory of its own. The fixture f is
// made in init() and dropped in cleanup(), so pm(), grid() and store() are meant for use between
// the two. Tests queue the answers to coming prompts before they start an action, then read the
// recorded boxes, the list and the files on disk.
class TestProjectArchives : public QObject {
    Q_OBJECT

    std::unique_ptr<test::MainWindowFixture> f;
    ProjectManagement& pm() { return *f->window().pm; }
    QTableWidget* grid() { return pm().workspace.table; }
    QString store() { return projects::storeFolder(); }

private Q_SLOTS:
    void init() {
        f.reset();  // a failed cleanup left the last one: it must give back its working directory first
        f = std::make_unique<test::MainWindowFixture>();
    }
    // An unused answer means that an expected question was never asked. If the check fails, the
    // function returns before the reset, which is why init() resets the fixture as well.
    void cleanup() {
        QVERIFY2(f->prompts.allAnswersUsed(), "an answer was left unused");
        f.reset();
    }

    void import_data() {
        QTest::addColumn<QString>("where");    // "outside", "store" or "Alpha" (in that project folder)
        QTest::addColumn<QString>("file");     // the archive's file name
        QTest::addColumn<QString>("kind");     // see makeArchive
        QTest::addColumn<int>("answer");       // to the replace question; 0: none asked
        QTest::addColumn<QString>("message");  // the last box begins so
        QTest::addColumn<QStringList>("listed");
        QTest::addColumn<QString>("target");   // the folder that holds the archive's rows; empty: none
        QTest::addColumn<bool>("betaLoaded");  // Beta still loaded with its unsaved edit

        const QString ok = QStringLiteral("Project imported successfully.");
        const QString failed = QStringLiteral("Failed to import project: ");
        const QStringList two{"Alpha", "Beta"};
        const QStringList three{"Alpha", "Beta", "Gamma"};
        const int yes = QMessageBox::Yes, cancel = QMessageBox::Cancel;
        // The folder is named after the archive file, not after the project inside: Gamma.zip
        // carries "Alpha" but lands in the folder Gamma, so the existing Alpha is untouched and no
        // question is asked.
        QTest::newRow("outside the store") << "outside" << "Gamma.zip" << "project" << 0 << ok << three << "Gamma" << true;
        QTest::newRow("inside the store") << "store" << "Gamma.zip" << "project" << 0 << ok << three << "Gamma" << true;
        // The archive lies in the very folder it replaces. It has to be readable until the import
        // is done and still be there afterwards, although the rest of the old folder goes.
        QTest::newRow("inside a project folder") << "Alpha" << "Alpha.zip" << "project" << yes << ok << two << "Alpha" << true;
        // Only the suffix is taken off, so the name is "Alpha (1)". It does not clash with Alpha,
        // and a third project appears without a question.
        QTest::newRow("renamed archive") << "outside" << "Alpha (1).zip" << "project" << 0 << ok
                                         << QStringList{"Alpha", "Alpha (1)", "Beta"} << "Alpha (1)" << true;
        QTest::newRow("single top folder") << "outside" << "Gamma.zip" << "top folder" << 0 << ok << three << "Gamma" << true;
        QTest::newRow("not a ZIP") << "outside" << "Gamma.zip" << "not a zip" << 0 << failed << two << "" << true;
        // Without its suffix this file name leaves nothing to call the folder, so the import is
        // refused with no question.
        QTest::newRow(".zip") << "outside" << ".zip" << "project" << 0 << failed + "the file name \".zip\"" << two << ""
                              << true;
        QTest::newRow("no project inside") << "outside" << "Gamma.zip" << "no details" << 0 << "Invalid project file." << two
                                           << "" << true;
        QTest::newRow("existing folder: replace") << "store" << "Alpha.zip" << "project" << yes << ok << two << "Alpha" << true;
        QTest::newRow("existing folder: cancel") << "store" << "Alpha.zip" << "project" << cancel
                                                 << "The project folder '" << two << "" << true;
        // The user has already agreed to the replacement when the unpacking fails, so this row
        // shows that Alpha is given up only for a complete import: it must still hold "old" and
        // stale.txt.
        QTest::newRow("member larger than declared") << "store" << "Alpha.zip" << "oversized" << yes
                                                     << failed + "The member 'big.bin' holds more data" << two << ""
                                                     << true;
        // Beta is the loaded project here, so replacing it closes it: no database path remains,
        // the table is empty and the unsaved edit is gone.
        QTest::newRow("replacing the loaded project") << "outside" << "Beta.zip" << "project" << yes << ok << two << "Beta"
                                                      << false;
        // Refused before the question, before anything is closed or written.
        QTest::newRow("two databases") << "store" << "Alpha.zip" << "two databases" << 0
                                       << failed + "The archive holds more than one project database." << two << ""
                                       << true;
        QTest::newRow("staging prefix") << "outside" << ".import-mine.zip" << "project" << 0
                                        << failed + "The project name must be a single folder name: no path separators, drive prefixes, "
                                                    "control characters or any of < > : \" | ? *, not \".\" or \"..\", no dot "
                                                    "or blank at its end, and it must not begin with \".import-\"."
                                        << two << "" << true;
    }
    void import() {
        QFETCH(QString, where);
        QFETCH(QString, file);
        QFETCH(QString, kind);
        QFETCH(int, answer);
        QFETCH(QString, message);
        QFETCH(QStringList, listed);
        QFETCH(QString, target);
        QFETCH(bool, betaLoaded);

        const QString alpha = test::makeFilledProject(QStringLiteral("Alpha"), {"old"});
        // This file is not in any of the archives. If it is still there after a replacement, the
        // new project was merged into the old folder instead of taking its place.
        f->workdir.writeFile("user_projects/Alpha/stale.txt", "stale");
        f->workdir.writeFile("user_projects/Alpha/backup.zip", "backup");
        const QString beta = test::makeFilledProject(QStringLiteral("Beta"), {"b"});
        pm().load_projects();
        pm().load_project(beta);
        QCOMPARE(pm().current_project_db_path(), projects::databasePathOf(beta));
        // Changes the table only; the database still holds "b". Later this tells a project that
        // was left alone from one that was saved or reloaded on the way.
        grid()->item(0, 1)->setText(QStringLiteral("edited"));  // an unsaved edit

        const QString folder = where == u"outside" ? f->workdir.filePath("elsewhere")
                               : where == u"store" ? store()
                                                   : alpha;
        const QString archive = folder + u'/' + file;
        // Made after the list was loaded and Beta opened, because for "store" and "Alpha" the
        // archive itself is placed among the projects.
        makeArchive(kind, archive, f->workdir.filePath("scratch"));
        // Drops the calls recorded during the setup, so that the counts and the last message below
        // belong to the import alone.
        f->prompts.calls.clear();
        f->prompts.answerOpenFile(archive);
        if (answer) f->prompts.answerMessage(QMessageBox::StandardButton(answer));
        pm().import_project();

        QVERIFY2(f->prompts.lastMessage().text.startsWith(message), qPrintable(f->prompts.lastMessage().text));
        int questions = 0;
        // The comparison adds 1 for each box with this title. With answer 0 there must be none,
        // and no answer was queued for one either.
        for (const auto& m : f->prompts.messages()) questions += m.title == u"Replace Project";
        QCOMPARE(questions, answer ? 1 : 0);
        QCOMPARE(test::listedFolders(pm()).join(" | "), listed.join(" | "));
        // Nothing of a refused or finished import stays behind, and the archive itself is kept.
        QCOMPARE(QDir(store()).entryList({".import*"}, QDir::AllEntries | QDir::Hidden), QStringList{});
        QVERIFY(QFileInfo::exists(archive));
        if (!target.isEmpty()) {
            const QString placed = store() + u'/' + target;
            QCOMPARE(test::storedSources(placed), QStringList{"new"});
            QVERIFY(QFileInfo::exists(projects::databasePathOf(placed)));
        }
        // Alpha is replaced whole, except for the archives in it, or not touched at all.
        const bool alphaReplaced = target == u"Alpha";
        // For the cancelled import target is empty, so alphaReplaced is false and Alpha must read
        // "old" and keep stale.txt. For a confirmed one target is "Alpha", the rows read "new" and
        // stale.txt is gone.
        QCOMPARE(test::storedSources(alpha), alphaReplaced ? QStringList{"new"} : QStringList{"old"});
        QCOMPARE(QFileInfo::exists(alpha + "/stale.txt"), !alphaReplaced);
        QCOMPARE(f->workdir.readFile("user_projects/Alpha/backup.zip"), QByteArray("backup"));
        if (betaLoaded) {
            QCOMPARE(pm().current_project_db_path(), projects::databasePathOf(beta));
            QCOMPARE(grid()->item(0, 1)->text(), QStringLiteral("edited"));
            QCOMPARE(test::storedSources(beta), QStringList{"b"});  // nothing was saved
        } else {
            QCOMPARE(pm().current_project_db_path(), QString());
            QCOMPARE(grid()->rowCount(), 0);
        }
    }

    // The first project of a new installation may come from an archive; a refused one leaves
    // not even the store behind.
    void importIntoAMissingStore_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("imported");
        QTest::newRow("project") << "project" << true;
        QTest::newRow("member larger than declared") << "oversized" << false;
    }
    void importIntoAMissingStore() {
        QFETCH(QString, kind);
        QFETCH(bool, imported);
        // Makes sure that the fixture itself did not create the store; otherwise the check after a
        // refused import would prove nothing.
        QVERIFY(!QFileInfo::exists(store()));
        const QString archive = f->workdir.filePath("elsewhere/Gamma.zip");
        makeArchive(kind, archive, f->workdir.filePath("scratch"));
        f->prompts.answerOpenFile(archive);
        pm().import_project();
        QCOMPARE(QFileInfo::exists(store()), imported);
        if (imported) QCOMPARE(test::listedFolders(pm()), QStringList{"Gamma"});
    }

    // "Good" and "good" side by side: the archive replaces the folder of exactly its name and
    // leaves the other alone.
    void importReplacesTheFolderOfTheExactName_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("other");
        QTest::newRow("Good.zip") << "Good" << "good";
        QTest::newRow("good.zip") << "good" << "Good";
    }
    void importReplacesTheFolderOfTheExactName() {
        QFETCH(QString, name);
        QFETCH(QString, other);
        test::makeFilledProject(QStringLiteral("Good"), {"upper"});
        // Creation refuses a name in another case; a second folder can come from elsewhere.
        const QString moved = test::makeFilledProject(QStringLiteral("good"), {"lower"}, f->workdir.filePath("scratch2"));
        QVERIFY(QDir().rename(moved, store() + "/good"));
        const QString scratch = f->workdir.filePath("scratch");
        const QString archive = f->workdir.filePath("elsewhere/" + name + ".zip");
        QDir().mkpath(f->workdir.filePath("elsewhere"));
        // The archived project has the same name as the folder to be replaced but the row "new",
        // so the rows alone show which folder received it.
        QVERIFY(projects::writeProjectArchive(test::makeFilledProject(name, {"new"}, scratch), archive).ok());
        pm().load_projects();
        f->prompts.calls.clear();
        f->prompts.answerOpenFile(archive);
        f->prompts.answerMessage(QMessageBox::Yes);
        pm().import_project();
        const auto messages = f->prompts.messages();
        QCOMPARE(messages.size(), 2);
        QVERIFY2(messages.first().text.startsWith("The project folder '" + store() + "/" + name + "' already exists."),
                 qPrintable(messages.first().text));
        QCOMPARE(messages.last().text, QStringLiteral("Project imported successfully."));
        QCOMPARE(test::storedSources(store() + "/" + name), QStringList{"new"});
        // Good starts with "upper" and good with "lower". After Good.zip, Good reads "new" and
        // good must still read "lower"; after good.zip it is the other way round.
        QCOMPARE(test::storedSources(store() + "/" + other), QStringList{name == u"Good" ? "lower" : "upper"});
        QCOMPARE(test::listedFolders(pm()), (QStringList{"Good", "good"}));
    }

    // A write that fails names its cause, as a project save does, never the hidden folder it
    // unpacks into, and leaves nothing behind.
    void importThatCannotWriteNamesTheCause_data() {
        QTest::addColumn<QByteArray>("smallFileSystem");  // its mount options; empty: a file size limit
        QTest::addColumn<QString>("cause");              // %1: the store
        QTest::newRow("full file system") << QByteArray("size=256k") << "No space left on device";
        // There is 1 MiB of space but only three inodes, one of them taken by the root of the
        // mount. The expected text is about a folder, so the import must fail for want of an inode
        // before big.bin can fill the space.
        QTest::newRow("out of inodes") << QByteArray("size=1m,nr_inodes=3")
                                       << "Cannot create a folder in '%1': No space left on device";
        QTest::newRow("file size limit") << QByteArray() << "File too large";
    }
    void importThatCannotWriteNamesTheCause() {
        QFETCH(QByteArray, smallFileSystem);
        QFETCH(QString, cause);
        if (!smallFileSystem.isEmpty() && !g_privateMounts) TESS_SKIP("no mount namespace of our own here to mount a small file system");
        // The archive is written before the small file system is mounted or the size limit set,
        // and outside the store, so neither can spoil the archive itself.
        const QString archive = f->workdir.filePath("elsewhere/Gamma.zip");
        makeArchive("large member", archive, f->workdir.filePath("scratch"));
        // Lives until the test function returns: the store can still be inspected below, and it is
        // unmounted before cleanup() gives back the working directory.
        std::optional<SmallFileSystem> full;
        if (!smallFileSystem.isEmpty()) {
            full.emplace(store(), smallFileSystem);
            QVERIFY(full->mounted());
        }
        f->prompts.answerOpenFile(archive);
        {
            // The block confines the limit to the import, so nothing written afterwards, such as
            // test output, runs into it.
            std::optional<test::FileSizeLimit> limit;
            if (smallFileSystem.isEmpty()) limit.emplace(rlim_t(256 * 1024));
            pm().import_project();
        }
        // Only the inode row has a %1 to fill in; the other two causes come back from arg()
        // unchanged.
        QCOMPARE(f->prompts.lastMessage().text, QStringLiteral("Failed to import project: ") + cause.arg(store()));
        QCOMPARE(QDir(store()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{});
    }

    // While an import runs, every button of the page only says so, and autosave waits; the
    // import still ends as it should, under a progress dialog that reaches the whole.
    void buttonsWaitWhileAnImportRuns() {
        test::makeFilledProject(QStringLiteral("Alpha"), {"a"});
        const QString beta = test::makeFilledProject(QStringLiteral("Beta"), {"b"});
        const QString archive = f->workdir.filePath("elsewhere/Gamma.zip");
        makeArchive("project", archive, f->workdir.filePath("scratch"));
        pm().load_projects();
        test::rowButton(&pm(), QStringLiteral("Beta"), QStringLiteral("Load"))->click();
        test::rowButton(&pm(), QStringLiteral("Beta"), QStringLiteral("Autosave"))->click();
        grid()->item(0, 1)->setText(QStringLiteral("edited"));  // for the ticks to store, once they may
        f->prompts.calls.clear();
        f->log.clear();

        f->prompts.answerOpenFile(archive);
        // These values remain if the handler below never runs, so the later comparisons with 9 and
        // 100 also prove that the dialog was opened.
        int clicks = 0, progress = -1;
        // The handler runs in place of the dialog's own exec(), while import_project() is still on
        // the stack. The clicks therefore fall in the middle of the import, before dialog.exec()
        // blocks until the unpacking is over.
        f->prompts.answerExec([&](QDialog& dialog) {
            QList<QPushButton*> buttons{pm().create_project_button, pm().export_project_button, pm().import_project_button};
            for (const char* text : {"Load", "Save", "Autosave", "Close", "Edit", "Delete"})
                buttons << test::rowButton(&pm(), QStringLiteral("Alpha"), QString::fromLatin1(text));
            for (QPushButton* button : buttons) {
                button->click();
                ++clicks;
            }
            // Called directly, so that the log entry checked below does not depend on the autosave
            // timer firing during a short import.
            pm().autosave_state();
            const int result = dialog.exec();  // until the unpacking has ended
            progress = static_cast<ProgressBarThread&>(dialog).progress_bar->value();
            return result;
        });
        pm().import_project_button->click();

        QCOMPARE(clicks, 9);
        QCOMPARE(progress, 100);
        QStringList texts;
        for (const auto& m : f->prompts.messages()) texts << m.text;
        // Three page buttons and six row buttons give nine identical refusals, and the success
        // message must come after all of them.
        QCOMPARE(texts, QStringList(9, kImporting) << QStringLiteral("Project imported successfully."));
        // The import button was clicked a second time during the import; a count of one shows that
        // this click did not ask for a file.
        QCOMPARE(f->prompts.count(test::FakePrompts::Kind::OpenFile), 1);
        // Export asks for its project in a text prompt, so zero shows that the click on its button
        // got no further than the message.
        QCOMPARE(f->prompts.count(test::FakePrompts::Kind::Text), 0);
        QCOMPARE(f->prompts.count(test::FakePrompts::Kind::Exec), 2);  // the progress dialogs alone
        QVERIFY(f->log.containsPrefix(LogLevel::Info, QStringLiteral("Autosave skipped while a project is being imported.")));
        QCOMPARE(test::storedProjectRows(beta).value(0).second, QStringLiteral("b t"));  // no tick wrote
        QCOMPARE(test::listedFolders(pm()), (QStringList{"Alpha", "Beta", "Gamma"}));
        QCOMPARE(pm().current_project_db_path(), projects::databasePathOf(beta));
        // Once it has ended, the page works again.
        QTRY_COMPARE_WITH_TIMEOUT(test::storedProjectRows(beta).value(0).second, QStringLiteral("edited"), 5000);
        // The answer No keeps Alpha. What matters is that Delete asks its own question again
        // instead of showing the import message.
        f->prompts.answerMessage(QMessageBox::No);
        test::rowButton(&pm(), QStringLiteral("Alpha"), QStringLiteral("Delete"))->click();
        QVERIFY(f->prompts.lastMessage().text.startsWith(QStringLiteral("Are you sure you want to delete")));
    }

    // Export archives the last save, not a save that was killed half-way.
    void exportRecoversAnInterruptedSave() {
        const QString alpha = test::makeFilledProject(QStringLiteral("Alpha"), {"old 1", "old 2"});
        pm().load_projects();  // before the interruption: the list would recover it
        test::leaveInterruptedSave(projects::databasePathOf(alpha), 3000);
        f->prompts.calls.clear();
        // The typed 1 picks Alpha, the only project in the list.
        f->prompts.answerText(QStringLiteral("1"));
        pm().export_project();
        QCOMPARE(f->prompts.lastMessage().text,
                 QStringLiteral("Project exported successfully as Alpha.zip in user_projects/Alpha."));
        QVERIFY(projects::unpackArchive(alpha + "/Alpha.zip", f->workdir.filePath("check")).ok());
        QVERIFY(!QFileInfo::exists(f->workdir.filePath("check/Alpha.db-journal")));
        // storedSources() looks for a database named after its folder, and the archive was
        // unpacked into "check", so Alpha.db has to become check.db first.
        QFile::rename(f->workdir.filePath("check/Alpha.db"), f->workdir.filePath("check/check.db"));
        QCOMPARE(test::storedSources(f->workdir.filePath("check")), (QStringList{"old 1", "old 2"}));
    }

    void deleteNamesTheBackupsItTakes_data() {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QString>("note");  // empty: the question names nothing more
        QTest::newRow("plain project") << QStringList{} << "";
        QTest::newRow("exported") << QStringList{"Alpha.zip"}
                                  << " These archives and project folders inside it will be deleted too: Alpha.zip.";
        // The nested folder holds both the details and a database. It is named once, as a folder,
        // and its files are not listed one by one.
        QTest::newRow("archive and nested project")
            << QStringList{"Alpha.zip", "Alpha/settings.json", "Alpha/Alpha.db"}
            << " These archives and project folders inside it will be deleted too: Alpha, Alpha.zip.";
    }
    void deleteNamesTheBackupsItTakes() {
        QFETCH(QStringList, files);
        QFETCH(QString, note);
        const QString alpha = test::makeFilledProject(QStringLiteral("Alpha"), {});
        // The content "{}" is neither a ZIP nor a database, so the question must name these
        // backups without being able to open them.
        for (const QString& file : files) f->workdir.writeFile("user_projects/Alpha/" + file, "{}");
        pm().load_projects();
        f->prompts.calls.clear();
        // With No the folder must survive, which the last check confirms; only the wording of the
        // question is under test.
        f->prompts.answerMessage(QMessageBox::No);
        pm().delete_project(alpha);
        QCOMPARE(f->prompts.lastMessage().text, QStringLiteral("Are you sure you want to delete the project in ") + alpha +
                                                    QStringLiteral("? Its folder and every file in it will be deleted.") +
                                                    note);
        QVERIFY(QFileInfo::exists(alpha));
    }
};

// Stands in for QTEST_MAIN because the namespace has to exist before QApplication: unshare() moves
// only the calling thread, and threads started later inherit its namespace. Making all mounts
// private keeps a test's mount from spreading back to the system. Where the process lacks the
// rights, g_privateMounts stays false and the two rows that need a small file system are skipped.
int main(int argc, char** argv) {
    // Before any thread starts: a mount namespace of our own, in which a test may mount a small
    // file system that nobody else sees.
    g_privateMounts = ::unshare(CLONE_NEWNS) == 0 && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    TestProjectArchives test;
    const int result = QTest::qExec(&test, argc, argv);
    // The result of qExec() counts failures, and a skipped test is not one, so a missing
    // prerequisite is passed on separately for the exit code.
    return test::exitCodeReportingSkips(result, test::prerequisiteMissing());
}
#include "tst_project_archives.moc"
