// An archive import killed part-way, and the listing's cleanup that settles what it left from the
// import's record. The kill tests re-run this binary as a child ("--import-child ..." or
// "--cleanup-child ..."), which kills itself at one step or is killed from outside.

#include "platform/sqlite.h"
#include "projects/core/project_archive.h"
#include "projects/core/project_archive_import.h"
#include "projects/core/project_database.h"
#include "projects/core/project_store.h"
#include "child_run.h"
#include "support/core/prerequisites.h"
#include "support/core/temp_workdir.h"
#include "support/core/zip_builder.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QtTest>
#include <csignal>
#include <cstdlib>
#include <sched.h>
#include <sys/mount.h>

using namespace tess;
using namespace tess::projects;

namespace {

bool g_privateMounts = false;

std::function<void(ImportStep)> killAt(int step) {
    return [step](ImportStep reached) {
        if (int(reached) == step) ::raise(SIGKILL);
    };
}

// store zip name replaced ("-": nothing) step: imports `zip` as `name`, killing itself at `step`
// (0: never).
int importChild(const QStringList& a) {
    std::puts("importing");
    std::fflush(stdout);
    auto layout = inspectProjectArchive(a[3]);
    if (!layout || !*layout) return 2;
    ImportStaging staging(a[2]);
    staging.onStep = killAt(a[6].toInt());
    if (!staging.unpack(a[3], **layout, a[4], a[5] == u"-" ? QString() : a[5])) return 3;
    return staging.place() ? 0 : 4;
}

// store step: the listing's cleanup, killing itself at `step`.
int cleanupChild(const QStringList& a) {
    std::puts("cleaning up");
    std::fflush(stdout);
    (void)recoverInterruptedImports(a[2], killAt(a[3].toInt()));
    return 0;
}

// The command line, read before QTest sees it: a child never starts the tests.
QStringList ownArguments() {
    QFile f(QStringLiteral("/proc/self/cmdline"));
    if (!f.open(QIODevice::ReadOnly)) return {};
    QStringList out;
    for (const QByteArray& part : f.readAll().split('\0')) out << QString::fromLocal8Bit(part);
    if (!out.isEmpty() && out.last().isEmpty()) out.removeLast();
    return out;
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

// "old", "new" (every row that word), or what else the database holds.
QString rowsOf(const QString& db) {
    auto rows = readProjectRows(db);
    if (!rows) return QStringLiteral("error: ") + rows.errorMessage();
    if (rows->sources.isEmpty()) return QStringLiteral("no rows");
    const QString first = rows->sources.first();
    for (const QString& s : std::as_const(rows->sources))
        if (s != first) return QStringLiteral("mixed");
    return first;
}
QString whoseRows(const QString& folder) { return rowsOf(databasePathOf(folder)); }

const QRegularExpression emptyStagingFolder(QStringLiteral("^\\.import-[A-Za-z0-9]{6}/$"));

QStringList stagingFolders(const QString& store) {
    return QDir(store).entryList({IMPORT_STAGING_PREFIX + u'*'}, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

QStringList namesIn(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// Everything below `root`, sorted: "path/" for an empty folder, "path" for settings.json,
// "path=rows" for a project database and "path=content" for any other file.
QStringList describe(const QString& root) {
    QStringList out;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString rel = QDir(root).relativeFilePath(path);
        const QFileInfo info = it.fileInfo();
        if (info.isDir()) {
            if (namesIn(path).isEmpty()) out << rel + u'/';
            continue;
        }
        QFile f(path);
        const QByteArray bytes = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        if (info.fileName() == DETAILS_FILE) out << rel;
        else if (bytes.startsWith("SQLite format 3")) out << rel + u'=' + rowsOf(path);
        else out << rel + u'=' + QString::fromUtf8(bytes);
    }
    out.sort();
    return out;
}

void copyTree(const QString& from, const QString& to) {
    QDir().mkpath(to);
    for (const QString& name : namesIn(from)) {
        const QString src = from + u'/' + name, dst = to + u'/' + name;
        if (QFileInfo(src).isDir()) copyTree(src, dst);
        else if (!QFile::copy(src, dst)) qFatal("cannot copy %s", qPrintable(src));
    }
}

// A user's file whose content is its own name, so that describe() shows it unchanged.
void userFile(const test::TempWorkdir& wd, const QString& relative) {
    wd.writeFile(relative, QFileInfo(relative).fileName().toUtf8());
}

// An archive of the project `name` with the rows "new", outside the store.
QString makeNewArchive(const test::TempWorkdir& wd, const QString& name, int extra = 0, int rows = 1) {
    const QString scratch = wd.filePath("scratch");
    QDir(scratch).removeRecursively();
    const QString folder = makeProject(scratch, name, QStringLiteral("new"), rows);
    for (int i = 0; i < extra; ++i) wd.writeFile(QStringLiteral("scratch/%1/docs/f%2.txt").arg(name).arg(i), "some text");
    const QString zip = wd.filePath("elsewhere/" + name + ".zip");
    QDir().mkpath(wd.filePath("elsewhere"));
    if (!writeProjectArchive(folder, zip)) qFatal("no archive");
    return zip;
}

// The store as a user had it before an import of `which`; the archive's project name.
QString makeStore(const test::TempWorkdir& wd, const QString& which) {
    QDir().mkpath(storeFolder());
    if (which == u"Good over a folder of the user's") {
        userFile(wd, "user_projects/Good/notes.db");
        userFile(wd, "user_projects/Good/important.txt");
        userFile(wd, "user_projects/notes/readme.txt");
        return QStringLiteral("Good");
    }
    if (which == u"Beta holding Alpha.db") {
        makeProject(storeFolder(), QStringLiteral("Alpha"), QStringLiteral("alpha"));
        QDir().mkpath(wd.filePath("user_projects/Beta"));
        if (!writeDetailsFile(wd.filePath("user_projects/Beta/settings.json"), details("Beta"))) qFatal("no details");
        userFile(wd, "user_projects/Beta/Alpha.db");
        userFile(wd, "user_projects/Beta/notes.txt");
        return QStringLiteral("Beta");
    }
    if (which == u"Good over good") {
        userFile(wd, "user_projects/good/good.db");
        return QStringLiteral("Good");
    }
    if (which == u"Alpha with an archive") {
        makeProject(storeFolder(), QStringLiteral("Alpha"), QStringLiteral("old"));
        userFile(wd, "user_projects/Alpha/backup.zip");
        userFile(wd, "user_projects/Alpha/notes.txt");
    }
    return QStringLiteral("Alpha");
}

// Runs the importing child; kills it after `killAfterMs` (negative: never).
qint64 runImport(const QString& zip, const QString& name, const QString& replaced, int step, int killAfterMs = -1) {
    return test::runSelfAsChild({QStringLiteral("--import-child"), storeFolder(), zip, name,
                                 replaced.isEmpty() ? QStringLiteral("-") : replaced, QString::number(step)},
                                killAfterMs);
}

// A bind mount of `from` at `at` for one scope; needs the mount namespace of our own.
class BindMount {
public:
    BindMount(const QString& from, const QString& at) : m_at(QFile::encodeName(at)) {
        QDir().mkpath(at);
        m_mounted = ::mount(QFile::encodeName(from).constData(), m_at.constData(), nullptr, MS_BIND, nullptr) == 0;
    }
    BindMount(const QString& at, const char* type, const char* options) : m_at(QFile::encodeName(at)) {
        QDir().mkpath(at);
        m_mounted = ::mount(type, m_at.constData(), type, 0, options) == 0;
    }
    ~BindMount() {
        if (m_mounted) ::umount2(m_at.constData(), MNT_DETACH);
    }
    bool mounted() const { return m_mounted; }

private:
    QByteArray m_at;
    bool m_mounted = false;
};

}  // namespace

class TestProjectImport : public QObject {
    Q_OBJECT
public:
    // Before QCoreApplication and any thread: the children's work, or a mount namespace of our
    // own, in which a test may mount what nobody else sees.
    static void initMain() {
        const QStringList a = ownArguments();
        if (a.size() == 7 && a[1] == u"--import-child") std::exit(importChild(a));
        if (a.size() == 4 && a[1] == u"--cleanup-child") std::exit(cleanupChild(a));
        g_privateMounts = ::unshare(CLONE_NEWNS) == 0 && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
    }

private Q_SLOTS:
    void killedAtEachStep_data() {
        QTest::addColumn<QString>("store");
        QTest::addColumn<int>("step");
        QTest::addColumn<QStringList>("before");  // the store when the import did not take place
        QTest::addColumn<QStringList>("after");   // when it did
        const QStringList newGood{"Good/Good.db=new", "Good/settings.json"};
        const QStringList newAlpha{"Alpha/Alpha.db=new", "Alpha/settings.json"};
        const QStringList userNotes{"notes/readme.txt=readme.txt"};
        const QStringList alphaProject{"Alpha/Alpha.db=alpha", "Alpha/settings.json"};
        const struct {
            const char* store;
            QStringList before, after;
        } stores[] = {
            {"Good over a folder of the user's", QStringList{"Good/important.txt=important.txt", "Good/notes.db=notes.db"} + userNotes,
             newGood + userNotes},
            {"Beta holding Alpha.db",
             alphaProject + QStringList{"Beta/Alpha.db=Alpha.db", "Beta/notes.txt=notes.txt", "Beta/settings.json"},
             alphaProject + QStringList{"Beta/Beta.db=new", "Beta/settings.json"}},
            {"Good over good", {"good/good.db=good.db"}, newGood},
            {"Alpha with an archive",
             {"Alpha/Alpha.db=old", "Alpha/backup.zip=backup.zip", "Alpha/notes.txt=notes.txt", "Alpha/settings.json"},
             newAlpha + QStringList{"Alpha/backup.zip=backup.zip"}},
            {"a new Alpha", {}, newAlpha},
        };
        for (const auto& s : stores) {
            const bool replacing = QString::fromLatin1(s.store) != u"a new Alpha";
            for (int step = 1; step <= int(ImportStep::RecordRemoved); ++step) {
                const auto at = ImportStep(step);
                const bool onlyWhenReplacing = at == ImportStep::BeforeSetAside || at == ImportStep::ReplacedEmptied ||
                                               at == ImportStep::ReplacedRemoved;
                if (onlyWhenReplacing && !replacing) continue;
                const bool placed = at != ImportStep::BeforeSetAside && at != ImportStep::BeforePlacing;
                QTest::addRow("%s, killed at step %d", s.store, step)
                    << QString::fromLatin1(s.store) << step << s.before << (placed ? s.after : s.before);
            }
        }
    }

    // Wherever the kill falls, in the import and then again in the listing's cleanup, the cleanup
    // that follows leaves no staging folder and the store either as it was or with the new
    // project in place (keeping the old archives), and nothing else changed.
    void killedAtEachStep() {
        QFETCH(QString, store);
        QFETCH(int, step);
        QFETCH(QStringList, before);
        QFETCH(QStringList, after);
        before.sort();
        after.sort();
        test::TempWorkdir wd;
        const QString name = makeStore(wd, store);
        QCOMPARE(describe(storeFolder()), before);
        const QString zip = makeNewArchive(wd, name);
        const QString replaced = existingEntryFor(storeFolder(), name);
        QVERIFY(runImport(zip, name, replaced, step) >= 0);
        QCOMPARE(stagingFolders(storeFolder()).size(), 1);  // what the killed run left
        const QString snapshot = wd.filePath("snapshot");
        copyTree(storeFolder(), snapshot);
        for (int cleanupStep = 0; cleanupStep <= int(ImportStep::RecordRemoved); ++cleanupStep) {
            QDir(storeFolder()).removeRecursively();
            copyTree(snapshot, storeFolder());
            if (cleanupStep > 0)
                QVERIFY(test::runSelfAsChild({QStringLiteral("--cleanup-child"), storeFolder(), QString::number(cleanupStep)}) >= 0);
            const QList<ImportCleanupNote> notes = recoverInterruptedImports(storeFolder());
            for (const auto& note : notes) QVERIFY2(!note.kept, qPrintable(note.text));
            QStringList got = describe(storeFolder());
            // Killed between the removal of the record and of the folder itself: an empty folder,
            // which nothing tells from a user's, stays.
            if (step == int(ImportStep::RecordRemoved) || cleanupStep == int(ImportStep::RecordRemoved))
                got.removeIf([](const QString& e) { return emptyStagingFolder.match(e).hasMatch(); });
            QVERIFY2(got == after, qPrintable(QStringLiteral("cleanup killed at step %1: %2").arg(cleanupStep).arg(got.join(", "))));
        }
    }

    // Killed from outside at moments spread over whole imports: every time, the listing after
    // it finds Alpha whole (old or new) and no staging folder.
    void killedAtAnyMomentLeavesOneProjectWhole() {
        test::TempWorkdir wd;
        const QString zip = makeNewArchive(wd, QStringLiteral("Alpha"), 1500, 2000);
        const QString alpha = storeFolder() + QStringLiteral("/Alpha");
        auto reset = [&] {
            QDir(storeFolder()).removeRecursively();
            makeStore(wd, QStringLiteral("Alpha with an archive"));
        };
        reset();
        const qint64 importMs = runImport(zip, QStringLiteral("Alpha"), alpha, 0);
        QVERIFY(importMs >= 0);
        QCOMPARE(whoseRows(alpha), QStringLiteral("new"));
        QStringList seen;
        for (int run = 0; run < 12; ++run) {
            reset();
            QVERIFY(runImport(zip, QStringLiteral("Alpha"), alpha, 0, int(importMs * ((run * 7) % 12) / 11)) >= 0);
            const bool leftover = !stagingFolders(storeFolder()).isEmpty();
            for (const auto& note : recoverInterruptedImports(storeFolder())) QVERIFY2(!note.kept, qPrintable(note.text));
            // Only a kill in the instant before the record exists, or after it is gone, leaves a
            // folder, and then one with nothing of a project in it.
            for (const QString& left : stagingFolders(storeFolder()))
                QVERIFY2(namesIn(storeFolder() + u'/' + left).join(u'|').remove(QStringLiteral("import.json.new")).isEmpty(),
                         qPrintable(left));
            const QString rows = whoseRows(alpha);
            QVERIFY2(rows == u"old" || rows == u"new", qPrintable(QStringLiteral("run %1: %2").arg(run).arg(rows)));
            QCOMPARE(wd.readFile("user_projects/Alpha/backup.zip"), QByteArray("backup.zip"));
            QCOMPARE(QFileInfo::exists(alpha + "/notes.txt"), rows == u"old");
            seen << rows + (leftover ? " after a leftover" : "");
        }
        seen.removeDuplicates();
        qInfo("one import takes about %d ms; outcomes: %s", int(importMs), qPrintable(seen.join(", ")));
        QVERIFY2(seen.join(' ').contains("after a leftover"), "no kill fell inside an import");
    }

    // Folders the cleanup must leave as they are: the user's (no record, whatever they hold or
    // are named), and staging folders whose record cannot be followed safely, which the log names.
    void foldersThatStay_data() {
        QTest::addColumn<QStringList>("files");  // below the store; "import.json" gets `record`
        QTest::addColumn<QByteArray>("record");
        QTest::addColumn<bool>("logged");  // a note says why it stays
        const QByteArray placedA = R"({"replaces": "A", "creates": "A", "root": "project/A"})";
        QTest::newRow("details at its top") << QStringList{".import-a1B2c3/settings.json", ".import-a1B2c3/project/x"}
                                            << QByteArray() << false;
        QTest::newRow("what an import leaves, but no record")
            << QStringList{".import-a1B2c3/replaced/A.db", ".import-a1B2c3/project/A/settings.json", "A/settings.json"}
            << QByteArray() << false;
        QTest::newRow("five characters") << QStringList{".import-a1B2c/import.json", ".import-a1B2c/project/x"} << placedA
                                         << false;
        QTest::newRow("a record and a file of the user's")
            << QStringList{".import-a1B2c3/import.json", ".import-a1B2c3/project/x", ".import-a1B2c3/mine.txt"} << placedA
            << true;
        QTest::newRow("a record that is no JSON") << QStringList{".import-a1B2c3/import.json", ".import-a1B2c3/project/x"}
                                                  << QByteArray("{\"replaces\": ") << true;
        QTest::newRow("a record naming a path")
            << QStringList{".import-a1B2c3/import.json", ".import-a1B2c3/replaced/x", ".import-a1B2c3/project/A/x"}
            << QByteArray(R"({"replaces": "../../x", "creates": "A", "root": "project/A"})") << true;
        QTest::newRow("the replaced name taken again")
            << QStringList{".import-a1B2c3/import.json", ".import-a1B2c3/replaced/A.db", ".import-a1B2c3/project/A/x",
                           "A/settings.json"}
            << placedA << true;
        QTest::newRow("an archive that cannot move")
            << QStringList{".import-a1B2c3/import.json", ".import-a1B2c3/replaced/A.zip", "A/settings.json", "A/A.zip/x"}
            << placedA << true;
        QTest::newRow("the created folder gone") << QStringList{".import-a1B2c3/import.json", ".import-a1B2c3/replaced/A.db"}
                                                 << placedA << true;
    }
    void foldersThatStay() {
        QFETCH(QStringList, files);
        QFETCH(QByteArray, record);
        QFETCH(bool, logged);
        test::TempWorkdir wd;
        for (const QString& f : files) wd.writeFile("user_projects/" + f, f.endsWith("import.json") ? record : "x");
        const QStringList before = describe(storeFolder());
        const QList<ImportCleanupNote> notes = recoverInterruptedImports(storeFolder());
        QCOMPARE(describe(storeFolder()), before);
        QCOMPARE(notes.size(), logged ? 1 : 0);
        if (logged) QVERIFY2(notes.first().kept && notes.first().text.startsWith("Kept the folder of an interrupted import"),
                             qPrintable(notes.first().text));
    }

    // A user's folder of a staging folder's shape, and mounts inside staging folders: nothing
    // outside the store is reached, and without a record nothing at all.
    void userFoldersAndMountsAreLeftAlone_data() {
        QTest::addColumn<QString>("mountAt");  // empty: the user's files lie in the folder itself
        QTest::addColumn<QByteArray>("record");
        const QByteArray created = R"({"replaces": "", "creates": "Good", "root": "project/Good"})";
        const QByteArray replaced = R"({"replaces": "Good", "creates": "Good", "root": "project/Good"})";
        QTest::newRow("a folder of the user's") << "" << QByteArray();
        QTest::newRow("a bind mount at project") << "project" << QByteArray();
        QTest::newRow("a record and a bind mount at project") << "project" << created;
        QTest::newRow("a record and a bind mount at replaced") << "replaced" << replaced;
        // Deeper inside the staging folder, where only the removal itself can notice the mount.
        QTest::newRow("a record and a bind mount inside the project") << "project/Good/docs" << created;
        QTest::newRow("a record and a bind mount inside replaced") << "replaced/docs" << replaced;
    }
    void userFoldersAndMountsAreLeftAlone() {
        QFETCH(QString, mountAt);
        QFETCH(QByteArray, record);
        test::TempWorkdir wd;
        const QString staging = storeFolder() + "/.import-abc123";
        const QString files = mountAt.isEmpty() ? QStringLiteral("user_projects/.import-abc123/project") : QStringLiteral("mine");
        userFile(wd, files + "/notes.txt");
        userFile(wd, files + "/mydocs/thesis.txt");
        if (!record.isEmpty()) {
            wd.writeFile("user_projects/.import-abc123/import.json", record);
            makeProject(storeFolder(), QStringLiteral("Good"), QStringLiteral("new"));
        }
        std::optional<BindMount> mount;
        if (!mountAt.isEmpty()) {
            if (!g_privateMounts) {
                TESS_SKIP("no mount namespace of our own here to bind-mount a folder");
            }
            mount.emplace(wd.filePath("mine"), staging + u'/' + mountAt);
            QVERIFY(mount->mounted());
        }
        const QStringList before = describe(wd.path());
        const QStringList mine = describe(wd.filePath("mine"));
        const QList<ImportCleanupNote> notes = recoverInterruptedImports(storeFolder());
        // What lies outside the store is never touched; a mount met on the way keeps the rest too.
        QCOMPARE(describe(wd.filePath("mine")), mine);
        QCOMPARE(describe(wd.path()), before);
        QCOMPARE(notes.size(), record.isEmpty() ? 0 : 1);
        if (!record.isEmpty()) QVERIFY2(notes.first().kept && notes.first().text.endsWith("is a mount point."),
                                        qPrintable(notes.first().text));
    }

    // An import that cannot make its folders says why, and never names its hidden staging folder.
    void failuresNameTheirCause_data() {
        QTest::addColumn<QString>("store");    // "user_projects" or below a regular file
        QTest::addColumn<QByteArray>("inodes");  // a small file system with this many; empty: none
        QTest::addColumn<QString>("message");  // %1: the store
        QTest::newRow("store below a regular file") << "blocker/user_projects" << QByteArray()
                                                    << "Cannot create a folder in '%1': Not a directory";
        QTest::newRow("no inode for the record") << "user_projects" << QByteArray("2")
                                                 << "Cannot write in '%1': No space left on device";
        QTest::newRow("no inode for the unpack folder") << "user_projects" << QByteArray("3")
                                                        << "Cannot create a folder in '%1': No space left on device";
    }
    void failuresNameTheirCause() {
        QFETCH(QString, store);
        QFETCH(QByteArray, inodes);
        QFETCH(QString, message);
        test::TempWorkdir wd;
        const QString zip = makeNewArchive(wd, QStringLiteral("Good"));
        userFile(wd, "blocker");
        const QString folder = wd.filePath(store);
        std::optional<BindMount> small;
        if (!inodes.isEmpty()) {
            if (!g_privateMounts) {
                TESS_SKIP("no mount namespace of our own here to mount a small file system");
            }
            small.emplace(folder, "tmpfs", ("size=1m,nr_inodes=" + inodes).constData());
            QVERIFY(small->mounted());
        }
        auto layout = inspectProjectArchive(zip);
        QVERIFY(layout && *layout);
        Status unpacked;
        {
            ImportStaging staging(folder);
            unpacked = staging.unpack(zip, **layout, QStringLiteral("Good"), QString());
        }
        QCOMPARE(unpacked.errorMessage(), message.arg(folder));
        QCOMPARE(namesIn(folder), QStringList{});  // nothing of it is left behind
    }

    // An import running in this program keeps its staging folder, whatever it holds.
    void aRunningImportIsLeftAlone() {
        test::TempWorkdir wd;
        makeStore(wd, QStringLiteral("Alpha with an archive"));
        const QString zip = makeNewArchive(wd, QStringLiteral("Alpha"));
        auto layout = inspectProjectArchive(zip);
        QVERIFY(layout && *layout);
        {
            ImportStaging staging(storeFolder());
            QVERIFY(staging.unpack(zip, **layout, QStringLiteral("Alpha"), storeFolder() + "/Alpha"));
            const QStringList before = stagingFolders(storeFolder());
            QCOMPARE(before.size(), 1);
            QVERIFY(recoverInterruptedImports(storeFolder()).isEmpty());
            QCOMPARE(stagingFolders(storeFolder()), before);
            QVERIFY(staging.place());
            QVERIFY(recoverInterruptedImports(storeFolder()).isEmpty());
        }
        QCOMPARE(stagingFolders(storeFolder()), QStringList{});
        QCOMPARE(whoseRows(storeFolder() + "/Alpha"), QStringLiteral("new"));
        QCOMPARE(wd.readFile("user_projects/Alpha/backup.zip"), QByteArray("backup.zip"));
    }

    // An archive of the old folder that has no place in the new one stays where the user was
    // told it is; nothing of it goes with the staging folder.
    void anArchiveThatCannotMoveStays() {
        test::TempWorkdir wd;
        makeStore(wd, QStringLiteral("Alpha with an archive"));
        const QString folder = makeProject(wd.filePath("scratch"), QStringLiteral("Alpha"), QStringLiteral("new"));
        wd.writeFile("scratch/Alpha/backup.zip/inside.txt", "a folder of that name in the archive");
        QVERIFY(writeProjectArchive(folder, wd.filePath("Alpha.zip")));
        auto layout = inspectProjectArchive(wd.filePath("Alpha.zip"));
        QVERIFY(layout && *layout);
        QString stays;
        {
            ImportStaging staging(storeFolder());
            QVERIFY(staging.unpack(wd.filePath("Alpha.zip"), **layout, QStringLiteral("Alpha"), storeFolder() + "/Alpha"));
            const Status placed = staging.place();
            QVERIFY(!placed);
            QVERIFY2(placed.errorMessage().startsWith("Cannot keep the archive 'backup.zip'. It stays in '"),
                     qPrintable(placed.errorMessage()));
            stays = placed.errorMessage().section(u'\'', 3, 3);
        }
        QCOMPARE(QFile(stays + "/backup.zip").size(), 10);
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

TESS_GUILESS_TEST_MAIN(TestProjectImport)
#include "tst_project_import.moc"
