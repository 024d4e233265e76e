// Archive import and export through the project page: where the project lands, what the list
// shows afterwards, and what becomes of the loaded project and its unsaved edits.

#include "projects/core/project_archive.h"
#include "projects/core/project_details.h"
#include "projects/core/project_store.h"
#include "projects/project_management.h"
#include "support/core/interrupted_save.h"
#include "support/core/zip_builder.h"
#include "support/main_window_fixture.h"
#include "support/project_fixtures.h"

#include <QDir>
#include <QFile>
#include <QTableWidget>
#include <QtTest>

using namespace tess;

namespace {

// The project every archive of these tests carries: "Alpha" with the single row "new".
QString sourceProject(const QString& store) { return test::makeFilledProject(QStringLiteral("Alpha"), {"new"}, store); }

QByteArray fileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeBytes(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Writes the archive of one kind at `path`.
void makeArchive(const QString& kind, const QString& path, const QString& scratch) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    const QString folder = sourceProject(scratch);
    if (kind == u"project") {
        QVERIFY(projects::writeProjectArchive(folder, path).ok());
    } else if (kind == u"top folder") {
        QVERIFY(projects::writeProjectArchive(scratch, path).ok());  // members "Alpha/..."
    } else if (kind == u"not a zip") {
        writeBytes(path, "PK but not a zip at all");
    } else if (kind == u"oversized") {
        const QByteArray zip = test::makeZip({{"settings.json", fileBytes(projects::detailsPathOf(folder))},
                                              {"Alpha.db", fileBytes(projects::databasePathOf(folder))},
                                              {"big.bin", QByteArray(100000, 'a')}});
        writeBytes(path, test::withDeclaredSize(zip, "big.bin", 10));
    } else if (kind == u"no details") {
        writeBytes(path, test::makeZip({{"Alpha.db", fileBytes(projects::databasePathOf(folder))}}));
    }
}

}  // namespace

class TestProjectArchives : public QObject {
    Q_OBJECT

    std::unique_ptr<test::MainWindowFixture> f;
    ProjectManagement& pm() { return *f->window().pm; }
    QTableWidget* grid() { return pm().workspace.table; }
    QString store() { return projects::storeFolder(); }

private Q_SLOTS:
    void init() { f = std::make_unique<test::MainWindowFixture>(); }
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
        QTest::newRow("outside the store") << "outside" << "Gamma.zip" << "project" << 0 << ok << three << "Gamma" << true;
        QTest::newRow("inside the store") << "store" << "Gamma.zip" << "project" << 0 << ok << three << "Gamma" << true;
        QTest::newRow("inside a project folder") << "Alpha" << "Alpha.zip" << "project" << yes << ok << two << "Alpha" << true;
        QTest::newRow("renamed archive") << "outside" << "Alpha (1).zip" << "project" << 0 << ok
                                         << QStringList{"Alpha", "Alpha (1)", "Beta"} << "Alpha (1)" << true;
        QTest::newRow("single top folder") << "outside" << "Gamma.zip" << "top folder" << 0 << ok << three << "Gamma" << true;
        QTest::newRow("not a ZIP") << "outside" << "Gamma.zip" << "not a zip" << 0 << failed << two << "" << true;
        QTest::newRow(".zip") << "outside" << ".zip" << "project" << 0 << failed + "the file name \".zip\"" << two << ""
                              << true;
        QTest::newRow("no project inside") << "outside" << "Gamma.zip" << "no details" << 0 << "Invalid project file." << two
                                           << "" << true;
        QTest::newRow("existing folder: replace") << "store" << "Alpha.zip" << "project" << yes << ok << two << "Alpha" << true;
        QTest::newRow("existing folder: cancel") << "store" << "Alpha.zip" << "project" << cancel
                                                 << "The project folder '" << two << "" << true;
        QTest::newRow("member larger than declared") << "store" << "Alpha.zip" << "oversized" << yes
                                                     << failed + "The member 'big.bin' holds more data" << two << ""
                                                     << true;
        QTest::newRow("replacing the loaded project") << "outside" << "Beta.zip" << "project" << yes << ok << two << "Beta"
                                                      << false;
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
        f->workdir.writeFile("user_projects/Alpha/stale.txt", "stale");
        f->workdir.writeFile("user_projects/Alpha/backup.zip", "backup");
        const QString beta = test::makeFilledProject(QStringLiteral("Beta"), {"b"});
        pm().load_projects();
        pm().load_project(beta);
        QCOMPARE(pm().current_project_db_path(), projects::databasePathOf(beta));
        grid()->item(0, 1)->setText(QStringLiteral("edited"));  // an unsaved edit

        const QString folder = where == u"outside" ? f->workdir.filePath("elsewhere")
                               : where == u"store" ? store()
                                                   : alpha;
        const QString archive = folder + u'/' + file;
        makeArchive(kind, archive, f->workdir.filePath("scratch"));
        f->prompts.calls.clear();
        f->prompts.answerOpenFile(archive);
        if (answer) f->prompts.answerMessage(QMessageBox::StandardButton(answer));
        pm().import_project();

        QVERIFY2(f->prompts.lastMessage().text.startsWith(message), qPrintable(f->prompts.lastMessage().text));
        int questions = 0;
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
        QVERIFY(!QFileInfo::exists(store()));
        const QString archive = f->workdir.filePath("elsewhere/Gamma.zip");
        makeArchive(kind, archive, f->workdir.filePath("scratch"));
        f->prompts.answerOpenFile(archive);
        pm().import_project();
        QCOMPARE(QFileInfo::exists(store()), imported);
        if (imported) QCOMPARE(test::listedFolders(pm()), QStringList{"Gamma"});
    }

    // Export archives the last save, not a save that was killed half-way.
    void exportRecoversAnInterruptedSave() {
        const QString alpha = test::makeFilledProject(QStringLiteral("Alpha"), {"old 1", "old 2"});
        pm().load_projects();  // before the interruption: the list would recover it
        test::leaveInterruptedSave(projects::databasePathOf(alpha), 3000);
        f->prompts.calls.clear();
        f->prompts.answerText(QStringLiteral("1"));
        pm().export_project();
        QCOMPARE(f->prompts.lastMessage().text,
                 QStringLiteral("Project exported successfully as Alpha.zip in user_projects/Alpha."));
        QVERIFY(projects::unpackArchive(alpha + "/Alpha.zip", f->workdir.filePath("check")).ok());
        QVERIFY(!QFileInfo::exists(f->workdir.filePath("check/Alpha.db-journal")));
        QFile::rename(f->workdir.filePath("check/Alpha.db"), f->workdir.filePath("check/check.db"));
        QCOMPARE(test::storedSources(f->workdir.filePath("check")), (QStringList{"old 1", "old 2"}));
    }

    void deleteNamesTheBackupsItTakes_data() {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QString>("note");  // empty: the question names nothing more
        QTest::newRow("plain project") << QStringList{} << "";
        QTest::newRow("exported") << QStringList{"Alpha.zip"}
                                  << " These archives and project folders inside it will be deleted too: Alpha.zip.";
        QTest::newRow("archive and nested project")
            << QStringList{"Alpha.zip", "Alpha/settings.json", "Alpha/Alpha.db"}
            << " These archives and project folders inside it will be deleted too: Alpha, Alpha.zip.";
    }
    void deleteNamesTheBackupsItTakes() {
        QFETCH(QStringList, files);
        QFETCH(QString, note);
        const QString alpha = test::makeFilledProject(QStringLiteral("Alpha"), {});
        for (const QString& file : files) f->workdir.writeFile("user_projects/Alpha/" + file, "{}");
        pm().load_projects();
        f->prompts.calls.clear();
        f->prompts.answerMessage(QMessageBox::No);
        pm().delete_project(alpha);
        QCOMPARE(f->prompts.lastMessage().text, QStringLiteral("Are you sure you want to delete the project in ") + alpha +
                                                    QStringLiteral("? Its folder and every file in it will be deleted.") +
                                                    note);
        QVERIFY(QFileInfo::exists(alpha));
    }
};

QTEST_MAIN(TestProjectArchives)
#include "tst_project_archives.moc"
