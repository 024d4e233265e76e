#include "projects/core/project_database.h"
#include "projects/core/project_store.h"
#include "support/core/temp_workdir.h"

#include <QDir>
#include <QFile>
#include <QtTest>
#include <unistd.h>

using namespace tess;
using namespace tess::projects;

namespace {

ProjectDetails alpha(const QString& name = QStringLiteral("Alpha")) {
    return {name, QStringLiteral("M\u00fcller \"Co\""), QStringLiteral("2025-05-31"), QStringLiteral("2025-06-30"),
            QStringLiteral("en"), QStringLiteral("de")};
}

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
        auto json = readDetailsJson(wd.filePath("s.json"));
        QVERIFY(json.ok());
        QCOMPARE(*fullDetails(*json), d);  // reading back yields the typed text
    }

    void missingMembersAreNamed() {
        Json j = Json::parse(R"({"Project Name": "A", "Client Name": "B", "Date": 5})");
        auto listed = listedDetails(j);
        QVERIFY(!listed.ok());
        QCOMPARE(listed.errorMessage(), QStringLiteral("'Deadline'"));
        QCOMPARE(*member(j, "Date"), QStringLiteral("5"));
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
        auto counts = countProgress(databasePathOf(*folder), [](const QString& t) { return !t.isEmpty(); });
        QVERIFY(counts.ok() && counts->has_value());
        QCOMPARE(**counts, ProgressCounts{});
    }

    void duplicateNamesAreRefusedWhateverTheCase() {
        test::TempWorkdir wd;
        QVERIFY(createProject(storeFolder(), alpha()).ok());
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
        QTest::newRow("nul") << QString(QChar(0)) + "a" << true;
        QTest::newRow("trailing dot") << "abc." << true;
        QTest::newRow("trailing nbsp") << QStringLiteral("abc\u00a0") << true;
        QTest::newRow("reserved") << "con" << true;
        QTest::newRow("wildcard") << "a*" << true;
    }
    void unsafeNames() {
        QFETCH(QString, name);
        QFETCH(bool, refused);
        QCOMPARE(unsafeNameProblem(name).has_value(), refused);
        test::TempWorkdir wd;
        QCOMPARE(createProject(storeFolder(), alpha(name)).ok(), !refused);
        if (refused) QVERIFY(!QFileInfo::exists(wd.filePath("x")) && !QFileInfo::exists(wd.filePath("a")));
    }

    void walkOrder() {
        test::TempWorkdir wd;
        wd.writeFile("user_projects/settings.json", "{}");  // the store itself is no project
        wd.writeFile("user_projects/A/settings.json", "{}");
        wd.writeFile("user_projects/A/C/settings.json", "{}");
        wd.writeFile("user_projects/B/settings.json", "{}");
        wd.writeFile("user_projects/N/none.txt", "");
        QStringList found = findProjects(storeFolder());
        for (QString& f : found) f = QDir(storeFolder()).relativeFilePath(f);
        QCOMPARE(found.size(), 3);
        QCOMPARE(found.last(), QStringLiteral("A/C/settings.json"));
        QVERIFY(found.contains("A/settings.json") && found.contains("B/settings.json"));
        QVERIFY(findProjects(wd.filePath("missing")).isEmpty());
        QVERIFY(!QFileInfo::exists(wd.filePath("missing")));
    }

    void removeStaysInsideTheStore() {
        test::TempWorkdir wd;
        auto folder = createProject(storeFolder(), alpha());
        QVERIFY(folder.ok());
        wd.writeFile("outside/keep.txt", "keep");
        QVERIFY(QFile::link(wd.filePath("outside"), *folder + "/link"));
        QVERIFY(QFile::link(wd.filePath("outside"), storeFolder() + "/Fake"));
        // A link in place of a project folder, and a folder outside the store, are refused.
        QVERIFY(!removeProjectFolder(storeFolder() + "/Fake", storeFolder()).ok());
        QVERIFY(!removeProjectFolder(wd.filePath("outside"), storeFolder()).ok());
        QVERIFY(!removeProjectFolder(storeFolder(), storeFolder()).ok());
        QVERIFY(!removeProjectFolder(storeFolder() + "/Alpha/..", storeFolder()).ok());
        auto removed = removeProjectFolder(*folder, storeFolder());
        QVERIFY(removed.ok());
        QVERIFY(removed->inUse.isEmpty() && !removed->permissionDenied);
        QVERIFY(!QFileInfo::exists(*folder));
        QCOMPARE(wd.readFile("outside/keep.txt"), QByteArray("keep"));  // the link was not followed
    }

    void liesInsideComparesComponents() {
        test::TempWorkdir wd;
        QDir().mkpath("user_projects/Alpha");
        QDir().mkpath("user_projects/Alpha2");
        QVERIFY(liesInside(storeFolder() + "/Alpha/Alpha.db", storeFolder() + "/Alpha"));
        QVERIFY(!liesInside(storeFolder() + "/Alpha2/Alpha2.db", storeFolder() + "/Alpha"));
        QVERIFY(!liesInside(storeFolder() + "/Alpha/../x", storeFolder() + "/Alpha"));
    }
};

QTEST_GUILESS_MAIN(TestProjectStore)
#include "tst_project_store.moc"
