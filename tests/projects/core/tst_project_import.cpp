// An archive import killed part-way, and the listing's cleanup that settles what it left. The
// kill tests re-run this binary as the importing child ("--import-child ..."), which kills
// itself at one of the renames or is killed from outside at some moment of the import.

#include "platform/sqlite.h"
#include "projects/core/project_archive.h"
#include "projects/core/project_archive_import.h"
#include "projects/core/project_database.h"
#include "projects/core/project_store.h"
#include "child_run.h"
#include "support/core/temp_workdir.h"
#include "support/core/zip_builder.h"

#include <QDir>
#include <QFile>
#include <QtTest>
#include <csignal>
#include <cstring>

using namespace tess;
using namespace tess::projects;

namespace {

// Imports `zip` as `name` into `store`, replacing `replaced` ("-": nothing); kills itself just
// before rename 1 or 2, or just after rename 2 (step 3); step 0 runs to the end.
int importChild(char** argv) {
    const QString store = QString::fromLocal8Bit(argv[2]);
    const QString zip = QString::fromLocal8Bit(argv[3]);
    const QString name = QString::fromLocal8Bit(argv[4]);
    const QString replaced = QString::fromLocal8Bit(argv[5]);
    const int step = std::atoi(argv[6]);
    std::puts("importing");
    std::fflush(stdout);
    auto layout = inspectProjectArchive(zip);
    if (!layout || !*layout) return 2;
    ImportStaging staging(store);
    if (!staging.unpack(zip, **layout, name)) return 3;
    staging.onRename = [step](int reached) {
        if (reached == step) ::raise(SIGKILL);
    };
    return staging.place(store + u'/' + name, replaced == u"-" ? QString() : replaced) ? 0 : 4;
}

ProjectDetails details(const QString& name) {
    return {name, QStringLiteral("Client"), QStringLiteral("2025-05-31"), QStringLiteral("2025-06-30"),
            QStringLiteral("en"), QStringLiteral("de")};
}

// A project whose every row's source is `rows` copies of `word`.
QString makeProject(const QString& store, const QString& name, const QString& word, int rows = 1) {
    auto folder = createProject(store, details(name));
    if (!folder) qFatal("%s", qPrintable(folder.errorMessage()));
    auto c = sql::Connection::open(databasePathOf(*folder));
    (void)sql::inTransaction(*c, [&]() -> Status {
        for (int i = 0; i < rows; ++i)
            if (auto s = c->execute(QStringLiteral("INSERT INTO data (source, target) VALUES (?, '')"), {word}); !s) return s;
        return {};
    });
    return *folder;
}

// "old", "new" (every row that word), or what else the folder holds.
QString whoseRows(const QString& folder) {
    auto rows = readProjectRows(databasePathOf(folder));
    if (!rows) return QStringLiteral("error: ") + rows.errorMessage();
    if (rows->sources.isEmpty()) return QStringLiteral("no rows");
    const QString first = rows->sources.first();
    for (const QString& s : std::as_const(rows->sources))
        if (s != first) return QStringLiteral("mixed");
    return first;
}

QStringList stagingFolders(const QString& store) {
    return QDir(store).entryList({IMPORT_STAGING_PREFIX + u'*'}, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

QStringList namesIn(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// The store as a user had it: Alpha with its rows "old", an earlier export and a file of its own.
QString makeOldAlpha(const test::TempWorkdir& wd) {
    const QString alpha = makeProject(storeFolder(), QStringLiteral("Alpha"), QStringLiteral("old"));
    wd.writeFile("user_projects/Alpha/backup.zip", "backup");
    wd.writeFile("user_projects/Alpha/notes.txt", "notes");
    return alpha;
}

// An archive of Alpha with the rows "new" and `extra` further members, outside the store.
QString makeNewArchive(const test::TempWorkdir& wd, int extra = 0, int rows = 1) {
    const QString scratch = wd.filePath("scratch");
    QDir(scratch).removeRecursively();
    const QString folder = makeProject(scratch, QStringLiteral("Alpha"), QStringLiteral("new"), rows);
    for (int i = 0; i < extra; ++i) wd.writeFile(QStringLiteral("scratch/Alpha/docs/f%1.txt").arg(i), "some text");
    const QString zip = wd.filePath("elsewhere/Alpha.zip");
    QDir().mkpath(wd.filePath("elsewhere"));
    if (!writeProjectArchive(folder, zip)) qFatal("no archive");
    return zip;
}

// Runs the importing child; kills it after `killAfterMs` (negative: never).
qint64 runChild(const QString& zip, const QString& name, const QString& replaced, int step, int killAfterMs = -1) {
    return test::runSelfAsChild({QStringLiteral("--import-child"), storeFolder(), zip, name, replaced, QString::number(step)},
                                killAfterMs);
}

}  // namespace

class TestProjectImport : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void killedAtEachRename_data() {
        QTest::addColumn<bool>("replacing");  // Alpha exists and is replaced
        QTest::addColumn<int>("step");
        QTest::addColumn<QString>("rows");      // what Alpha holds after the cleanup; empty: no Alpha
        QTest::addColumn<QStringList>("files");  // Alpha's files besides settings.json and Alpha.db
        const QStringList oldFiles{"backup.zip", "notes.txt"};
        QTest::newRow("replace, before the first rename") << true << 1 << "old" << oldFiles;
        QTest::newRow("replace, between the renames") << true << 2 << "old" << oldFiles;
        QTest::newRow("replace, after the second rename") << true << 3 << "new" << QStringList{"backup.zip"};
        QTest::newRow("new project, before its rename") << false << 2 << "" << QStringList{};
        QTest::newRow("new project, after its rename") << false << 3 << "new" << QStringList{};
    }

    // Whichever rename the kill falls on, the next listing leaves no staging folder and a project
    // that is whole: the old one with everything in it, or the new one with the old archives.
    void killedAtEachRename() {
        QFETCH(bool, replacing);
        QFETCH(int, step);
        QFETCH(QString, rows);
        QFETCH(QStringList, files);
        test::TempWorkdir wd;
        const QString zip = makeNewArchive(wd);
        const QString alpha = storeFolder() + QStringLiteral("/Alpha");
        if (replacing) makeOldAlpha(wd);
        else QDir().mkpath(storeFolder());
        QVERIFY(runChild(zip, QStringLiteral("Alpha"), replacing ? alpha : QStringLiteral("-"), step) >= 0);
        QCOMPARE(stagingFolders(storeFolder()).size(), 1);  // what the killed run left

        const QList<ImportCleanupNote> notes = recoverInterruptedImports(storeFolder());
        QCOMPARE(stagingFolders(storeFolder()), QStringList{});
        for (const auto& note : notes) QVERIFY2(!note.kept, qPrintable(note.text));
        QCOMPARE(QFileInfo::exists(alpha), !rows.isEmpty());
        if (rows.isEmpty()) return;
        QCOMPARE(whoseRows(alpha), rows);
        QStringList expected = files + QStringList{"Alpha.db", "settings.json"};
        expected.sort();
        QCOMPARE(namesIn(alpha), expected);
        if (files.contains("backup.zip")) QCOMPARE(wd.readFile("user_projects/Alpha/backup.zip"), QByteArray("backup"));
    }

    // Killed from outside at moments spread over whole imports: every time, the listing after
    // it finds Alpha whole (old or new) and no staging folder.
    void killedAtAnyMomentLeavesOneProjectWhole() {
        test::TempWorkdir wd;
        const QString zip = makeNewArchive(wd, 1500, 2000);
        const QString alpha = storeFolder() + QStringLiteral("/Alpha");
        auto reset = [&] {
            QDir(storeFolder()).removeRecursively();
            makeOldAlpha(wd);
        };
        reset();
        const qint64 importMs = runChild(zip, QStringLiteral("Alpha"), alpha, 0);
        QVERIFY(importMs >= 0);
        QCOMPARE(whoseRows(alpha), QStringLiteral("new"));
        QStringList seen;
        for (int run = 0; run < 12; ++run) {
            reset();
            QVERIFY(runChild(zip, QStringLiteral("Alpha"), alpha, 0, int(importMs * ((run * 7) % 12) / 11)) >= 0);
            const bool leftover = !stagingFolders(storeFolder()).isEmpty();
            for (const auto& note : recoverInterruptedImports(storeFolder())) QVERIFY2(!note.kept, qPrintable(note.text));
            QCOMPARE(stagingFolders(storeFolder()), QStringList{});
            const QString rows = whoseRows(alpha);
            QVERIFY2(rows == u"old" || rows == u"new", qPrintable(QStringLiteral("run %1: %2").arg(run).arg(rows)));
            QCOMPARE(wd.readFile("user_projects/Alpha/backup.zip"), QByteArray("backup"));
            QCOMPARE(QFileInfo::exists(alpha + "/notes.txt"), rows == u"old");
            seen << rows + (leftover ? " after a leftover" : "");
        }
        seen.removeDuplicates();
        qInfo("one import takes about %d ms; outcomes: %s", int(importMs), qPrintable(seen.join(", ")));
        QVERIFY2(seen.join(' ').contains("after a leftover"), "no kill fell inside an import");
    }

    // Folders the cleanup must leave as they are, each with or without a word in the log.
    void foldersThatStay_data() {
        QTest::addColumn<QStringList>("files");  // below the store
        QTest::addColumn<bool>("logged");        // a note says why it stays
        QTest::newRow("details at its top") << QStringList{".import-a1B2c3/settings.json", ".import-a1B2c3/project/x"} << false;
        QTest::newRow("a file of its own") << QStringList{".import-a1B2c3/replaced/A.db", ".import-a1B2c3/mine.txt"} << false;
        QTest::newRow("five characters") << QStringList{".import-a1B2c/project/x"} << false;
        QTest::newRow("not a letter or digit") << QStringList{".import-a1B2-3/project/x"} << false;
        QTest::newRow("no database in replaced") << QStringList{".import-a1B2c3/replaced/notes.txt"} << true;
        QTest::newRow("two databases in replaced") << QStringList{".import-a1B2c3/replaced/A.db", ".import-a1B2c3/replaced/B.db"}
                                                   << true;
        QTest::newRow("a database named like a staging folder")
            << QStringList{".import-a1B2c3/replaced/.import-x.db"} << true;
        QTest::newRow("an archive that cannot move")
            << QStringList{".import-a1B2c3/replaced/A.db", ".import-a1B2c3/replaced/A.zip", "A/settings.json", "A/A.zip/x"}
            << true;
    }
    void foldersThatStay() {
        QFETCH(QStringList, files);
        QFETCH(bool, logged);
        test::TempWorkdir wd;
        for (const QString& f : files) wd.writeFile("user_projects/" + f, "x");
        const QStringList before = stagingFolders(storeFolder());
        const QList<ImportCleanupNote> notes = recoverInterruptedImports(storeFolder());
        QCOMPARE(stagingFolders(storeFolder()), before);
        for (const QString& f : files) QVERIFY2(QFileInfo::exists(wd.filePath("user_projects/" + f)), qPrintable(f));
        QCOMPARE(notes.size(), logged ? 1 : 0);
        if (logged) QVERIFY(notes.first().kept);
    }

    // An import running in this program keeps its staging folder, whatever it holds.
    void aRunningImportIsLeftAlone() {
        test::TempWorkdir wd;
        makeOldAlpha(wd);
        const QString zip = makeNewArchive(wd);
        auto layout = inspectProjectArchive(zip);
        QVERIFY(layout && *layout);
        {
            ImportStaging staging(storeFolder());
            QVERIFY(staging.unpack(zip, **layout, QStringLiteral("Alpha")));
            const QStringList before = stagingFolders(storeFolder());
            QCOMPARE(before.size(), 1);
            QVERIFY(recoverInterruptedImports(storeFolder()).isEmpty());
            QCOMPARE(stagingFolders(storeFolder()), before);
            QVERIFY(staging.place(storeFolder() + "/Alpha", storeFolder() + "/Alpha"));
            QVERIFY(recoverInterruptedImports(storeFolder()).isEmpty());
        }
        QCOMPARE(stagingFolders(storeFolder()), QStringList{});
        QCOMPARE(whoseRows(storeFolder() + "/Alpha"), QStringLiteral("new"));
        QCOMPARE(wd.readFile("user_projects/Alpha/backup.zip"), QByteArray("backup"));
    }

    // An archive of the old folder that has no place in the new one stays where the user was
    // told it is; nothing of it goes with the staging folder.
    void anArchiveThatCannotMoveStays() {
        test::TempWorkdir wd;
        makeOldAlpha(wd);
        const QString folder = makeProject(wd.filePath("scratch"), QStringLiteral("Alpha"), QStringLiteral("new"));
        wd.writeFile("scratch/Alpha/backup.zip/inside.txt", "a folder of that name in the archive");
        QVERIFY(writeProjectArchive(folder, wd.filePath("Alpha.zip")));
        auto layout = inspectProjectArchive(wd.filePath("Alpha.zip"));
        QVERIFY(layout && *layout);
        QString stays;
        {
            ImportStaging staging(storeFolder());
            QVERIFY(staging.unpack(wd.filePath("Alpha.zip"), **layout, QStringLiteral("Alpha")));
            const Status placed = staging.place(storeFolder() + "/Alpha", storeFolder() + "/Alpha");
            QVERIFY(!placed);
            QVERIFY2(placed.errorMessage().startsWith("Cannot keep the archive 'backup.zip'. It stays in '"),
                     qPrintable(placed.errorMessage()));
            stays = placed.errorMessage().section(u'\'', 3, 3);
        }
        QCOMPARE(QFile(stays + "/backup.zip").size(), 6);
        QVERIFY(recoverInterruptedImports(storeFolder()).first().kept);  // the next listing keeps it too
        QVERIFY(QFileInfo::exists(stays + "/backup.zip"));
    }

    // Ten thousand small members: what is written is exactly what the archive holds, and
    // progress is told member by member up to the whole.
    void manySmallMembers() {
        test::TempWorkdir wd;
        test::ZipEntries entries{{"settings.json", R"({"Project Name": "P", "Client Name": "C", "Date": "d", "Deadline": "d"})"}};
        for (int i = 1; i < MAX_ARCHIVE_MEMBERS; ++i)
            entries.append({QStringLiteral("d%1/f%2.txt").arg(i % 10).arg(i), QByteArray::number(i)});
        wd.writeFile("many.zip", test::makeZip(entries));
        qsizetype last = 0, total = 0;
        int calls = 0;
        auto report = unpackArchive(wd.filePath("many.zip"), wd.filePath("many"), DEFAULT_UNPACK_CAP,
                                    [&](qsizetype done, qsizetype all) {
                                        QCOMPARE(done, last + 1);
                                        last = done;
                                        total = all;
                                        ++calls;
                                    });
        QVERIFY2(report, qPrintable(report.errorMessage()));
        QCOMPARE(report->written.size(), MAX_ARCHIVE_MEMBERS);
        QCOMPARE(calls, MAX_ARCHIVE_MEMBERS);
        QCOMPARE(total, qsizetype(MAX_ARCHIVE_MEMBERS));
        QCOMPARE(wd.readFile("many/d7/f9997.txt"), QByteArray("9997"));
        QCOMPARE(namesIn(wd.filePath("many")).size(), 11);
    }
};

int main(int argc, char** argv) {
    if (argc == 7 && std::strcmp(argv[1], "--import-child") == 0) return importChild(argv);
    QCoreApplication app(argc, argv);
    TestProjectImport test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_project_import.moc"
