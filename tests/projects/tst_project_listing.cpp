// The project list, Load and Edit meet project files as other programs (or an archive, or a
// killed save) left them: hostile details, a hot journal, temporaries of an interrupted write.

#include "projects/core/project_store.h"
#include "projects/project_management.h"
#include "projects/project_row_widgets.h"
#include "support/core/interrupted_save.h"
#include "support/main_window_fixture.h"
#include "support/project_fixtures.h"
#include "support/project_helpers.h"

#include <QDir>
#include <QGridLayout>
#include <QPushButton>
#include <QProgressBar>
#include <QTableWidget>
#include <QtTest>

using namespace tess;

class TestProjectListing : public QObject {
    Q_OBJECT

    std::unique_ptr<test::MainWindowFixture> f;
    ProjectManagement& pm() { return *f->window().pm; }

private Q_SLOTS:
    void init() {
        f.reset();  // a failed cleanup left the last one: it must give back its working directory first
        f = std::make_unique<test::MainWindowFixture>();
    }
    void cleanup() {
        QVERIFY2(f->prompts.allAnswersUsed(), "an answer was left unused");
        f.reset();
    }

    // Each of these once crashed the list (at every start), took tens of seconds or gigabytes.
    void hostileDetailsAreSkipped_data() {
        QTest::addColumn<QByteArray>("details");
        const QByteArray head = "{\"Project Name\": \"Bad\", \"Date\": \"2025-05-31\", \"Deadline\": \"2025-06-30\", ";
        QTest::newRow("deep client name")
            << head + "\"Client Name\": " + QByteArray(300000, '[') + QByteArray(300000, ']') + "}";
        QTest::newRow("deep source language") << head + "\"Client Name\": \"C\", \"Source Language\": " +
                                                     QByteArray(100000, '{') + "}";
        QTest::newRow("unclosed brackets") << head + "\"Client Name\": " + QByteArray(700000, '[');
        QByteArray wide = head + "\"Client Name\": \"C\"";
        for (int i = 0; i < 20000; ++i) wide += ", \"k" + QByteArray::number(i) + "\": 0";
        QTest::newRow("20,000 members") << wide + "}";
        QTest::newRow("over 1 MiB") << head + "\"Client Name\": \"" + QByteArray(1100000, 'c') + "\"}";
    }
    void hostileDetailsAreSkipped() {
        QFETCH(QByteArray, details);
        test::makeFilledProject(QStringLiteral("Good"), {"g"});
        const QString bad = test::makeFilledProject(QStringLiteral("Bad"), {"b"});
        f->workdir.writeFile("user_projects/Bad/settings.json", details);
        pm().load_projects();
        QCOMPARE(test::listedFolders(pm()), QStringList{"Good"});
        QVERIFY(f->log.containsPrefix(LogLevel::Error, QStringLiteral("Error reading ") + projects::detailsPathOf(bad)));

        pm().load_project(bad);  // Load reads the language codes from the same file
        QCOMPARE(pm().current_project_db_path(), QString());
        QCOMPARE(f->prompts.lastMessage().icon, QMessageBox::Critical);

        pm().edit_project(bad);
        QVERIFY(f->prompts.lastMessage().text.startsWith(QStringLiteral("Error reading ") + projects::detailsPathOf(bad)));
        QCOMPARE(f->prompts.count(test::FakePrompts::Kind::Exec), 0);  // no dialog opened
    }

    // A value of a megabyte (a client name, say, from an archive) is listed: the label keeps it
    // whole, so export finds the project by it, and its tool tip shows its first 1,000 characters.
    void hugeValueIsListed_data() {
        QTest::addColumn<QString>("client");
        QTest::addColumn<QString>("shown");  // in the tool tip
        const QString smile = QStringLiteral("\U0001F600");
        QTest::newRow("1,000,000 characters") << QString(1000000, u'c') << QString(1000, u'c') + u'\u2026';
        QTest::newRow("a surrogate pair as the 1,000th character")
            << QString(999, u'a') + smile.repeated(200000) << QString(999, u'a') + smile + u'\u2026';
        QTest::newRow("1,000 characters in pairs, not cut") << smile.repeated(1000) << smile.repeated(1000);
        QTest::newRow("1,001 characters") << QString(1001, u'b') << QString(1000, u'b') + u'\u2026';
    }

    void hugeValueIsListed() {
        QFETCH(QString, client);
        QFETCH(QString, shown);
        const QString folder = test::makeFilledProject(QStringLiteral("Huge"), {"h"});
        f->workdir.writeFile("user_projects/Huge/settings.json",
                             "{\"Project Name\": \"Huge\", \"Client Name\": \"" + client.toUtf8() +
                                 "\", \"Date\": \"2025-05-31\", \"Deadline\": \"2025-06-30\", \"Source Language\": \"en\", "
                                 "\"Target Language\": \"de\"}");
        pm().load_projects();
        QCOMPARE(test::listedFolders(pm()), QStringList{"Huge"});
        auto* label = qobject_cast<ElidedLabel*>(pm().project_grid_layout->itemAtPosition(0, 2)->widget());
        QVERIFY(label);
        QCOMPARE(label->text(), client);
        const QString directory = pm().project_grid_layout->itemAtPosition(0, 0)->widget()->toolTip();
        QCOMPARE(directory, QFileInfo(folder).absoluteFilePath());
        QVERIFY(label->isElided());
        QCOMPARE(label->toolTip(), shown + u'\n' + directory);
        QVERIFY(!label->grab().isNull());  // painted cut
        QCOMPARE(pm().get_project_info_by_id(client), std::optional<QString>(directory));
    }

    // A row's label gets its font from its style sheet after it was made, and again whenever the
    // sheet changes: whether it is cut, its tool tip and its height follow the font it has now.
    void labelFollowsItsFont_data() {
        QTest::addColumn<QString>("client");
        QTest::addColumn<bool>("cutWhenSmall");
        QTest::addColumn<QString>("tipText");  // the tool tip's first line while the text is cut
        QTest::newRow("a name that fits only when small") << QStringLiteral("Mueller Translations") << false
                                                          << QStringLiteral("Mueller Translations");
        QTest::newRow("a long value") << QString(5000, u'w') << true << QString(1000, u'w') + u'\u2026';
    }
    void labelFollowsItsFont() {
        QFETCH(QString, client);
        QFETCH(bool, cutWhenSmall);
        QFETCH(QString, tipText);
        const QString folder = QFileInfo(test::makeFilledProject(QStringLiteral("Styled"), {"s"})).absoluteFilePath();
        f->workdir.writeFile("user_projects/Styled/settings.json",
                             "{\"Project Name\": \"Styled\", \"Client Name\": \"" + client.toUtf8() +
                                 "\", \"Date\": \"2025-05-31\", \"Deadline\": \"2025-06-30\"}");
        pm().load_projects();
        auto* label = qobject_cast<ElidedLabel*>(pm().project_grid_layout->itemAtPosition(0, 2)->widget());
        QVERIFY(label);
        label->setFixedWidth(200);
        const QString small = QStringLiteral("QLabel { font: 8px; }"), large = QStringLiteral("QLabel { font: 40px; }");
        QMap<QString, int> heights;
        for (const QString& sheet : {small, large, small}) {
            label->setStyleSheet(sheet);
            label->ensurePolished();
            const bool cut = sheet == large || cutWhenSmall;
            QCOMPARE(label->isElided(), cut);
            QCOMPARE(label->toolTip(), cut ? tipText + u'\n' + folder : folder);
            QVERIFY(!label->grab().isNull());
            heights[sheet] = label->sizeHint().height();
        }
        QVERIFY2(heights[large] > heights[small], qPrintable(QString::number(heights[small])));
        QCOMPARE(label->text(), client);
    }

    // A save killed part-way left a hot journal: the list and Load roll it back and see the rows
    // of the last save, not 0 % and "attempt to write a readonly database".
    void interruptedSaveIsRecoveredByListAndLoad() {
        const QString alpha = test::makeFilledProject(QStringLiteral("Alpha"), {"a", "b", "c", "d"});
        const QString beta = test::makeFilledProject(QStringLiteral("Beta"), {"e", "f"});
        test::leaveInterruptedSave(projects::databasePathOf(alpha), 3000);
        test::leaveInterruptedSave(projects::databasePathOf(beta), 3000);

        pm().load_project(beta);  // straight from the Load button of a list built before the kill
        QCOMPARE(pm().current_project_db_path(), projects::databasePathOf(beta));
        QTableWidget* grid = pm().workspace.table;
        QCOMPARE(grid->rowCount(), 2);
        QCOMPARE(grid->item(1, 0)->text(), QStringLiteral("f"));
        QVERIFY(!QFileInfo::exists(projects::databasePathOf(beta) + "-journal"));

        pm().load_projects();
        QVERIFY(!QFileInfo::exists(projects::databasePathOf(alpha) + "-journal"));
        QCOMPARE(test::storedSources(alpha), (QStringList{"a", "b", "c", "d"}));
        const auto bars = pm().findChildren<QProgressBar*>();
        QCOMPARE(bars.size(), 2);
        for (const QProgressBar* bar : bars) QCOMPARE(bar->value(), 100);
    }

    // Only beside the details of a listed project, and only under the write's own mark, is such
    // a file ours; a user's backup beside the details, and files of that shape in other folders
    // of the store, are the user's.
    void leftoversOfAnInterruptedDetailsWriteGo() {
        test::makeFilledProject(QStringLiteral("Alpha"), {});
        f->workdir.writeFile("user_projects/Alpha/settings.json.tess-Ab12Cd", "{\"Proj");
        f->workdir.writeFile("user_projects/Alpha/settings.json.backup", "{}");
        f->workdir.writeFile("user_projects/Alpha/settings.json.bak", "{}");
        f->workdir.writeFile("user_projects/Alpha/docs/settings.json.tess-orig01", "{}");
        f->workdir.writeFile("user_projects/Notes/settings.json.tess-backup", "{}");
        pm().load_projects();
        QVERIFY(!QFileInfo::exists("user_projects/Alpha/settings.json.tess-Ab12Cd"));
        QCOMPARE(f->workdir.readFile("user_projects/Alpha/settings.json.backup"), QByteArray("{}"));
        QVERIFY(QFileInfo::exists("user_projects/Alpha/settings.json.bak"));
        QVERIFY(QFileInfo::exists("user_projects/Alpha/docs/settings.json.tess-orig01"));
        QVERIFY(QFileInfo::exists("user_projects/Notes/settings.json.tess-backup"));
        QCOMPARE(test::listedFolders(pm()), QStringList{"Alpha"});
    }

    // An import killed between its two renames left Alpha in its staging folder, with the record
    // of what it was doing: the next listing puts it back, with everything in it, and the staging
    // folder goes.
    void importKilledBetweenItsRenamesIsUndone() {
        const QString alpha = test::makeFilledProject(QStringLiteral("Alpha"), {"a", "b"});
        f->workdir.writeFile("user_projects/Alpha/Alpha.zip", "backup");
        const QString staging = projects::storeFolder() + QStringLiteral("/.import-Ab12Cd");
        const QByteArray record = R"({"replaces": "Alpha", "creates": "Alpha", "root": "project/Alpha"})";
        f->workdir.writeFile("user_projects/.import-Ab12Cd/import.json", record);
        f->workdir.writeFile("user_projects/.import-Ab12Cd/project/Alpha/settings.json", "{\"Proj");  // half unpacked
        QVERIFY(QDir().rename(alpha, staging + "/replaced"));
        pm().load_projects();
        QCOMPARE(test::listedFolders(pm()), QStringList{"Alpha"});
        QVERIFY(!QFileInfo::exists(staging));
        QCOMPARE(test::storedSources(alpha), (QStringList{"a", "b"}));
        QCOMPARE(f->workdir.readFile("user_projects/Alpha/Alpha.zip"), QByteArray("backup"));
        QVERIFY(f->log.containsPrefix(LogLevel::Info, QStringLiteral("Restored the project folder '") + alpha));
        f->prompts.calls.clear();
        test::rowButton(&pm(), QStringLiteral("Alpha"), QStringLiteral("Load"))->click();
        QCOMPARE(pm().current_project_db_path(), projects::databasePathOf(alpha));

        // One whose record cannot be followed safely stays as it is, and the log says why; a
        // folder of that shape without a record is the user's and is not even mentioned.
        f->log.clear();
        f->workdir.writeFile("user_projects/.import-Zz99Yy/import.json", record);
        f->workdir.writeFile("user_projects/.import-Zz99Yy/replaced/notes.txt", "mine");
        f->workdir.writeFile("user_projects/.import-Zz99Yy/project/Alpha/settings.json", "{}");
        f->workdir.writeFile("user_projects/.import-Xx88Ww/project/notes.txt", "mine too");
        pm().load_projects();
        QCOMPARE(f->workdir.readFile("user_projects/.import-Zz99Yy/replaced/notes.txt"), QByteArray("mine"));
        QVERIFY(f->log.containsPrefix(LogLevel::Warning, QStringLiteral("Kept the folder of an interrupted import '") + staging.chopped(6) + "Zz99Yy"));
        QCOMPARE(f->workdir.readFile("user_projects/.import-Xx88Ww/project/notes.txt"), QByteArray("mine too"));
        QVERIFY(!f->log.messages().join('\n').contains(".import-Xx88Ww"));
    }
};

QTEST_MAIN(TestProjectListing)
#include "tst_project_listing.moc"
