/*
 * Checks how projects are laid out, found, read and removed on disk, by calling the store
 * functions and then comparing exact file names and bytes. A test that touches files first creates
 * its own TempWorkdir. Relative paths such as "user_projects/A" and storeFolder() then resolve
 * inside it, so this object must exist before any store call and outlive the checks. Where a
 * function has a partner ending in _data, Qt Test runs it once per row of that table, with a fresh
 * directory each time. Many tests plant files that must survive next to those the store may touch,
 * so that doing too much fails as well as doing too little.
 */
#include "projects/core/project_database.h"
#include "projects/core/project_store.h"
#include "support/core/file_size_limit.h"
#include "support/core/temp_workdir.h"

#include <QDir>
#include <QFile>
#include <QtTest>
#include <unistd.h>

using namespace tess;
using namespace tess::projects;

namespace {

// The values go in the order project name, client, date, deadline, source language, target
// language. The client holds a non-ASCII letter and quotes, so creating a project from these
// details also exercises the escaping in settings.json.
ProjectDetails alpha(const QString& name = QStringLiteral("Alpha")) {
    return {name, QStringLiteral("M\u00fcller \"Co\""), QStringLiteral("2025-05-31"), QStringLiteral("2025-06-30"),
            QStringLiteral("en"), QStringLiteral("de")};
}

// Hidden entries are included so that a leftover dot file or temporary cannot go unnoticed, and
// sorting by name lets callers compare against a fixed list.
QStringList namesIn(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
}

}  // namespace

class TestProjectStore : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void detailsFileByteForByte() {
        ProjectDetails d = alpha();
        d.client_name = QStringLiteral("M\u00fcller\"\\/\t\U0001F600");
        const QByteArray expected =
            "{\r\n"
            "    \"Project Name\": \"Alpha\",\r\n"
            "    \"Client Name\": \"M\\u00fcller\\\"\\\\/\\t\\ud83d\\ude00\",\r\n"
            "    \"Date\": \"2025-05-31\",\r\n"
            "    \"Deadline\": \"2025-06-30\",\r\n"
            "    \"Source Language\": \"en\",\r\n"
            "    \"Target Language\": \"de\"\r\n"
            "}";
        QCOMPARE(detailsBytes(d), expected);
        test::TempWorkdir wd;
        QVERIFY(writeDetailsFile(wd.filePath("s.json"), d).ok());
        QVERIFY(writeDetailsFile(wd.filePath("s.json"), d).ok());  // over the old file, no temporary left
        // Hidden files are listed too, since a temporary left by either write would show up as a
        // second entry.
        QCOMPARE(QDir(wd.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"s.json"});
        auto json = readDetailsJson(wd.filePath("s.json"));
        QVERIFY(json.ok());
        QCOMPARE(*fullDetails(*json), d);  // reading back yields the typed text
    }

    void missingMembersAreNamed() {
        // "Deadline" and both languages are absent, and "Date" is a number instead of a string.
        Json j = Json::parse(R"({"Project Name": "A", "Client Name": "B", "Date": 5})");
        auto listed = listedDetails(j);
        QVERIFY(!listed.ok());
        // The message names the deadline alone: a number counts as a present date, and the missing
        // languages are not reported here.
        QCOMPARE(listed.errorMessage(), QStringLiteral("'Deadline'"));
        // A value that is not a string is handed back as its text.
        QCOMPARE(*member(j, "Date"), QStringLiteral("5"));
        // Without a source language in the details, the word "Source" stands in for it.
        QCOMPARE(sourceLanguageOf(j), QStringLiteral("Source"));
    }

    void createdProjectLayout() {
        test::TempWorkdir wd;
        auto folder = createProject(storeFolder(), alpha());
        QVERIFY2(folder.ok(), qPrintable(folder.errorMessage()));
        QCOMPARE(*folder, QDir::current().absoluteFilePath("user_projects/Alpha"));
        QCOMPARE(namesIn(*folder), (QStringList{"Alpha.db", "settings.json"}));
        const QByteArray bytes = wd.readFile("user_projects/Alpha/settings.json");
        QCOMPARE(bytes.count('\n'), 7);  // eight lines, no line end after the brace
        QVERIFY(bytes.endsWith('}'));
        // The result wraps an optional, so both layers are checked before the double dereference
        // below.
        auto counts = countProgress(databasePathOf(*folder), [](const QString& t) { return !t.isEmpty(); });
        QVERIFY(counts.ok() && counts->has_value());
        // A freshly created database counts the same as a default-constructed ProgressCounts.
        QCOMPARE(**counts, ProgressCounts{});
    }

    // With "Good" and "good" both there, a name means the folder of exactly that name; another
    // case finds one of them.
    void exactNameComesFirst_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("found");  // any of these
        QTest::newRow("upper") << "Good" << QStringList{"Good"};
        QTest::newRow("lower") << "good" << QStringList{"good"};
        // Neither folder matches exactly, so the row accepts either one and does not depend on the
        // order in which the directory is listed.
        QTest::newRow("other case") << "GOOD" << QStringList{"Good", "good"};
        // The empty string stands for "no entry"; it matches the null QString used in the check
        // because Qt compares null and empty strings as equal.
        QTest::newRow("none") << "Bad" << QStringList{""};
    }
    void exactNameComesFirst() {
        QFETCH(QString, name);
        QFETCH(QStringList, found);
        test::TempWorkdir wd;
        // Two folders differing only in case need a case-sensitive file system; elsewhere the
        // second call would find the first folder.
        QDir().mkpath("user_projects/good");
        QDir().mkpath("user_projects/Good");
        const QString entry = existingEntryFor(storeFolder(), name);
        QVERIFY2(found.contains(entry.isEmpty() ? QString() : QFileInfo(entry).fileName()), qPrintable(entry));
    }

    void duplicateNamesAreRefusedWhateverTheCase() {
        test::TempWorkdir wd;
        QVERIFY(createProject(storeFolder(), alpha()).ok());
        // A third file beside the database and the details. If the refused creation cleaned up or
        // rebuilt the folder, the count of 3 below would no longer hold.
        wd.writeFile("user_projects/Alpha/Alpha.db.keep", "x");
        auto again = createProject(storeFolder(), alpha(QStringLiteral("ALPHA")));
        QVERIFY(!again.ok());
        QVERIFY(again.errorMessage().contains(QStringLiteral("already exists")));
        QCOMPARE(namesIn(storeFolder()), QStringList{"Alpha"});
        QCOMPARE(namesIn(storeFolder() + "/Alpha").size(), 3);  // nothing replaced
    }

    void unsafeNames_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("refused");
        QTest::newRow("plain") << "Alpha_2" << false;
        QTest::newRow("unicode") << QStringLiteral("\u00c9t\u00e9") << false;
        QTest::newRow("inner dot") << "a.b" << false;
        QTest::newRow("dot") << "." << true;
        QTest::newRow("dotdot") << ".." << true;
        QTest::newRow("slash") << "a/b" << true;
        QTest::newRow("up") << "../x" << true;
        QTest::newRow("backslash") << "a\\b" << true;
        QTest::newRow("drive") << "C:x" << true;
        QTest::newRow("control") << QStringLiteral("a\tb") << true;
        // Built from a QChar because a plain literal starting with NUL would be read as an empty
        // string.
        QTest::newRow("nul") << QString(QChar(0)) + "a" << true;
        QTest::newRow("trailing dot") << "abc." << true;
        QTest::newRow("trailing nbsp") << QStringLiteral("abc\u00a0") << true;
        // CON is a device name on Windows; the lower-case spelling must be refused as well.
        QTest::newRow("reserved") << "con" << true;
        QTest::newRow("wildcard") << "a*" << true;
        // The store keeps these for an import's staging folder, which is never listed.
        QTest::newRow("staging prefix") << ".import-x" << true;
        QTest::newRow("staging folder's own shape") << ".import-a1B2c3" << true;
        QTest::newRow("prefix without its dash") << ".importx" << false;
        QTest::newRow("prefix inside") << "x.import-y" << false;
    }
    void unsafeNames() {
        QFETCH(QString, name);
        QFETCH(bool, refused);
        QCOMPARE(unsafeNameProblem(name).has_value(), refused);
        // The reason shown to the user has to close with the rule about the staging prefix,
        // whichever rule the name broke.
        if (refused) QVERIFY(unsafeNameProblem(name)->endsWith(QStringLiteral("and it must not begin with \".import-\".")));
        test::TempWorkdir wd;
        // createProject must apply the same rule itself, so a caller that skips unsafeNameProblem
        // gets the same answer.
        QCOMPARE(createProject(storeFolder(), alpha(name)).ok(), !refused);
        // With "../x" the folder would land beside user_projects, as x in the work directory.
        if (refused) QVERIFY(!QFileInfo::exists(wd.filePath("x")) && !QFileInfo::exists(wd.filePath("a")));
    }

    void walkOrder() {
        test::TempWorkdir wd;
        wd.writeFile("user_projects/settings.json", "{}");  // the store itself is no project
        wd.writeFile("user_projects/A/settings.json", "{}");
        wd.writeFile("user_projects/A/C/settings.json", "{}");
        wd.writeFile("user_projects/B/settings.json", "{}");
        wd.writeFile("user_projects/N/none.txt", "");
        // What a killed import left in its staging folder is no project.
        wd.writeFile("user_projects/.import-a1B2c3/settings.json", "{}");
        wd.writeFile("user_projects/.import-a1B2c3/Alpha/settings.json", "{}");
        // Three of the planted files count: A, B and A/C. The store's own settings.json, the
        // folder N without one and the staging folder drop out.
        QStringList found = findProjects(storeFolder());
        for (QString& f : found) f = QDir(storeFolder()).relativeFilePath(f);
        QCOMPARE(found.size(), 3);
        // Shallower projects come before deeper ones, so A/C follows B although it lies below A.
        // The order of A and B between themselves is left open.
        QCOMPARE(found.last(), QStringLiteral("A/C/settings.json"));
        QVERIFY(found.contains("A/settings.json") && found.contains("B/settings.json"));
        QVERIFY(findProjects(wd.filePath("missing")).isEmpty());
        // Searching a folder that does not exist must not create it.
        QVERIFY(!QFileInfo::exists(wd.filePath("missing")));
    }

    void removeStaysInsideTheStore() {
        test::TempWorkdir wd;
        auto folder = createProject(storeFolder(), alpha());
        QVERIFY(folder.ok());
        wd.writeFile("outside/keep.txt", "keep");
        // Two links to the same outside folder: this one lies inside the project and must go
        // without its target being emptied, the next one poses as a project folder.
        QVERIFY(QFile::link(wd.filePath("outside"), *folder + "/link"));
        QVERIFY(QFile::link(wd.filePath("outside"), storeFolder() + "/Fake"));
        // A link in place of a project folder, and a folder outside the store, are refused.
        QVERIFY(!removeProjectFolder(storeFolder() + "/Fake", storeFolder()).ok());
        QVERIFY(!removeProjectFolder(wd.filePath("outside"), storeFolder()).ok());
        // The store itself is refused, both named directly and reached through "Alpha/..", since
        // removing it would take every project along.
        QVERIFY(!removeProjectFolder(storeFolder(), storeFolder()).ok());
        QVERIFY(!removeProjectFolder(storeFolder() + "/Alpha/..", storeFolder()).ok());
        auto removed = removeProjectFolder(*folder, storeFolder());
        QVERIFY(removed.ok());
        QVERIFY(removed->inUse.isEmpty() && !removed->permissionDenied);
        QVERIFY(!QFileInfo::exists(*folder));
        QCOMPARE(wd.readFile("outside/keep.txt"), QByteArray("keep"));  // the link was not followed
    }

    // A failure half-way (here a full disk: the details or the database cannot be written) must
    // not leave a folder that blocks the name; what existed before stays.
    void failedCreationRemovesWhatItMade_data() {
        QTest::addColumn<int>("fileLimit");
        QTest::addColumn<bool>("storeExisted");
        // Ten bytes are too few even for settings.json, so creation fails at the details.
        QTest::newRow("details fail, new store") << 10 << false;
        QTest::newRow("details fail, store with a project") << 10 << true;
        // The details from alpha() take under 200 bytes and fit into 1000, while the database does
        // not, so creation fails after settings.json could be written.
        QTest::newRow("database fails, new store") << 1000 << false;
        QTest::newRow("database fails, store with a project") << 1000 << true;
    }
    void failedCreationRemovesWhatItMade() {
        QFETCH(int, fileLimit);
        QFETCH(bool, storeExisted);
        test::TempWorkdir wd;
        // Created before the limit is set, since it needs full-sized files.
        if (storeExisted) QVERIFY(createProject(storeFolder(), alpha(QStringLiteral("Other"))).ok());
        {
            // The limit covers this block only; it must be gone before the second creation below,
            // which has to succeed.
            test::FileSizeLimit full{rlim_t(fileLimit)};
            QVERIFY(full.active());
            QVERIFY(!createProject(storeFolder(), alpha()).ok());
        }
        // A store folder made by the failed creation goes too, but one that was there before
        // stays.
        QCOMPARE(QFileInfo::exists(storeFolder()), storeExisted);
        if (storeExisted) {
            QCOMPARE(namesIn(storeFolder()), QStringList{"Other"});
            QCOMPARE(namesIn(storeFolder() + "/Other"), (QStringList{"Other.db", "settings.json"}));
        }
        // The same name must be free again after the failure.
        auto again = createProject(storeFolder(), alpha());
        QVERIFY2(again.ok(), qPrintable(again.errorMessage()));
        QCOMPARE(namesIn(*again), (QStringList{"Alpha.db", "settings.json"}));
    }

    // Only directly in a project folder (nested ones included), and only under the write's own
    // mark, is such a file the leftover of our own write; elsewhere, or named otherwise, it may
    // be anybody's.
    void interruptedDetailsWritesAreRemoved_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("removed");
        QTest::newRow("temporary") << "user_projects/A/settings.json.tess-Ab12Cd" << true;
        QTest::newRow("nested project") << "user_projects/A/B/settings.json.tess-zzzzzz" << true;
        QTest::newRow("a backup of the user's") << "user_projects/A/settings.json.backup" << false;
        QTest::newRow("six letters or digits, no mark") << "user_projects/A/settings.json.Ab12Cd" << false;
        QTest::newRow("in a folder without details") << "user_projects/C/settings.json.tess-QWERTY" << false;
        QTest::newRow("below a project, not in one") << "user_projects/A/docs/settings.json.tess-orig01" << false;
        QTest::newRow("in a staging folder") << "user_projects/.import-a1B2c3/project/settings.json.tess-Ab12Cd" << false;
        QTest::newRow("five characters") << "user_projects/A/settings.json.tess-Ab12C" << false;
        QTest::newRow("seven characters") << "user_projects/A/settings.json.tess-Ab12Cde" << false;
        QTest::newRow("not a letter or digit") << "user_projects/A/settings.json.tess-Ab-2Cd" << false;
        QTest::newRow("other stem") << "user_projects/A/xsettings.json.tess-Ab12Cd" << false;
        QTest::newRow("the details") << "user_projects/A/settings.json" << false;
    }
    void interruptedDetailsWritesAreRemoved() {
        QFETCH(QString, file);
        QFETCH(bool, removed);
        test::TempWorkdir wd;
        wd.writeFile("user_projects/A/settings.json", "{}");
        wd.writeFile("user_projects/A/B/settings.json", "{}");
        wd.writeFile("user_projects/.import-a1B2c3/project/settings.json", "{}");
        wd.writeFile(file, "{");
        wd.writeFile("outside/settings.json.tess-Ab12Cd", "{");
        QVERIFY(QFile::link(wd.filePath("outside"), wd.filePath("user_projects/A/link")));
        QStringList projects;
        // The candidates come from findProjects, as folders holding a settings.json. This is why
        // C, A/docs and the staging folder are left alone: they never enter the list.
        for (const QString& details : findProjects(storeFolder())) projects << QFileInfo(details).absolutePath();
        projects << wd.filePath("user_projects/A/link");  // a link in place of a folder is not entered
        const QStringList gone = removeInterruptedDetailsWrites(projects);
        QCOMPARE(QFileInfo::exists(file), !removed);
        // The returned list names what was removed: one entry for a leftover, none otherwise. The
        // matching file behind the link must not add a second.
        QCOMPARE(gone.size(), removed ? 1 : 0);
        QVERIFY(QFileInfo::exists("outside/settings.json.tess-Ab12Cd"));
    }

    void backupsInsideAFolder() {
        test::TempWorkdir wd;
        wd.writeFile("user_projects/Alpha/settings.json", "{}");
        wd.writeFile("user_projects/Alpha/Alpha.zip", "zip");
        wd.writeFile("user_projects/Alpha/old/Older.ZIP", "zip");
        wd.writeFile("user_projects/Alpha/notes.txt", "x");
        wd.writeFile("user_projects/Alpha/Alpha/settings.json", "{}");
        wd.writeFile("user_projects/Alpha/plain/readme", "x");
        wd.writeFile("outside/far.zip", "zip");
        QVERIFY(QFile::link(wd.filePath("outside"), wd.filePath("user_projects/Alpha/link")));
        // Both zip files and nested project folders count, at any depth shown here and with the
        // extension in either case, as paths relative to the folder. The folder's own
        // settings.json does not make it a backup of itself, and far.zip behind the link is not
        // reported.
        QCOMPARE(backupsInside(storeFolder() + "/Alpha"), (QStringList{"Alpha", "Alpha.zip", "old/Older.ZIP"}));
        QCOMPARE(backupsInside(storeFolder() + "/Alpha/plain"), QStringList{});
    }

    // Imported details are outside input: every limit of the guarded reader holds.
    void detailsAreReadWithinLimits_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("accepted");
        // Left open after "Client Name" so that each row can supply the value and the closing
        // brace.
        const QByteArray head = "{\"Project Name\": \"A\", \"Client Name\": ";
        // Two members are enough to be read; whether all details are present is decided later, by
        // listedDetails or fullDetails.
        QTest::newRow("plain") << head + "\"B\"}" << true;
        // The brackets balance, so this is well-formed JSON of about 600,000 bytes, below 1 MiB:
        // the nesting depth alone is the reason to refuse it.
        QTest::newRow("deep value") << head + QByteArray(300000, '[') + QByteArray(300000, ']') + "}" << false;
        QTest::newRow("unclosed brackets") << head + QByteArray(500000, '[') << false;
        QByteArray wide = "{";
        // At most 12 bytes a member, so the whole text stays under 250,000 bytes and it is the
        // number of members that counts, not the size. The trailing comma is valid because one
        // more member follows.
        for (int i = 0; i < 20000; ++i) wide += "\"k" + QByteArray::number(i) + "\": 0,";
        wide += "\"Project Name\": \"A\"}";
        QTest::newRow("20,000 members") << wide << false;
        // 1 MiB is 1,048,576 bytes; the 1,100,000 characters of the value exceed it on their own.
        QTest::newRow("over 1 MiB") << head + "\"" + QByteArray(1100000, 'x') + "\"}" << false;
        QTest::newRow("not an object") << QByteArray("[1]") << false;
    }
    void detailsAreReadWithinLimits() {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, accepted);
        test::TempWorkdir wd;
        wd.writeFile("settings.json", bytes);
        QCOMPARE(readDetailsJson(wd.filePath("settings.json")).ok(), accepted);
    }

    void liesInsideComparesComponents() {
        test::TempWorkdir wd;
        QDir().mkpath("user_projects/Alpha");
        QDir().mkpath("user_projects/Alpha2");
        QVERIFY(liesInside(storeFolder() + "/Alpha/Alpha.db", storeFolder() + "/Alpha"));
        // "Alpha2" starts with the text "Alpha", so a plain prefix comparison would wrongly place
        // this file inside the folder.
        QVERIFY(!liesInside(storeFolder() + "/Alpha2/Alpha2.db", storeFolder() + "/Alpha"));
        // The ".." has to be resolved first: the path starts with the folder's name but leads to x
        // in the store.
        QVERIFY(!liesInside(storeFolder() + "/Alpha/../x", storeFolder() + "/Alpha"));
    }
};

// Runs with a QCoreApplication, so no display is needed. The moc file is included below because
// the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestProjectStore)
#include "tst_project_store.moc"
