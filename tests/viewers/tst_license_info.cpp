// The licence notice at start-up: the document with its "Show EULA at startup?" switch, the
// switch's merge into the settings file, and the boxes of what cannot be read.

#include "app/core/settings_record.h"
#include "support/core/log_capture.h"
#include "support/core/temp_workdir.h"
#include "support/fake_prompts.h"
#include "viewers/license_info.h"

#include <QCheckBox>
#include <QTextEdit>
#include <QVBoxLayout>
#include <QtTest>

using namespace tess;
using namespace tess::test;

namespace {

const QByteArray kEula = "# End-user licence\n\nYou may use it.\n";
const QByteArray kNoFile;

}  // namespace

class TestLicenseInfo : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void layoutOfTheNotice() {
        TempWorkdir dir;
        dir.writeFile("docs/licenses/EULA.md", kEula);
        FakePrompts prompts;
        LogCapture log;
        LicenseInfo notice;
        QCOMPARE(log.messages(), QStringList{"LicenseInfo: Initializing license dialog"});
        QVERIFY(prompts.calls.isEmpty());
        QCOMPARE(notice.windowTitle(), QStringLiteral("License Agreement"));
        QCOMPARE(notice.minimumSize(), QSize(600, 400));
        QCOMPARE(notice.maximumSize(), QSize(600, 400));
        QCOMPARE(notice.windowModality(), Qt::ApplicationModal);
        // A title bar with a close button and no other title-bar button.
        const Qt::WindowFlags flags = notice.windowFlags();
        QCOMPARE(flags & Qt::WindowType_Mask, Qt::Dialog);
        QVERIFY(flags.testFlag(Qt::WindowTitleHint) && flags.testFlag(Qt::WindowCloseButtonHint));
        QVERIFY(!(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint | Qt::WindowContextHelpButtonHint)));
        auto* layout = qobject_cast<QVBoxLayout*>(notice.layout());
        QVERIFY(layout);
        QCOMPARE(layout->count(), 2);
        QCOMPARE(layout->itemAt(0)->widget(), notice.text_edit);
        QCOMPARE(layout->itemAt(1)->widget(), notice.checkbox);
        QCOMPARE(notice.text_edit->size(), QSize(580, 340));
        QVERIFY(notice.text_edit->isReadOnly());
        QCOMPARE(notice.text_edit->toPlainText().trimmed(), QStringLiteral("End-user licence\nYou may use it."));
        QCOMPARE(notice.checkbox->text(), QStringLiteral("Show EULA at startup?"));
    }

    // The switch starts from the stored choice without writing it; each change is one write of
    // the whole record, with the other keys where they were.
    void switchMergesIntoSettings_data() {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<bool>("checked");
        QTest::addColumn<QByteArray>("afterUntick");
        QTest::newRow("no settings file") << kNoFile << true << QByteArray("{\r\n    \"show_license\": false\r\n}");
        QTest::newRow("no key")
            << QByteArray(R"({"ui_language": "English", "theme": "light"})") << true
            << QByteArray("{\r\n    \"ui_language\": \"English\",\r\n    \"theme\": \"light\",\r\n"
                          "    \"show_license\": false\r\n}");
        QTest::newRow("key in the middle")
            << QByteArray(R"({"theme": "light", "show_license": true, "sapling_api_key": "K"})") << true
            << QByteArray("{\r\n    \"theme\": \"light\",\r\n    \"show_license\": false,\r\n"
                          "    \"sapling_api_key\": \"K\"\r\n}");
    }
    void switchMergesIntoSettings() {
        QFETCH(QByteArray, before);
        QFETCH(bool, checked);
        QFETCH(QByteArray, afterUntick);
        TempWorkdir dir;
        dir.writeFile("docs/licenses/EULA.md", kEula);
        if (!before.isNull()) dir.writeFile(settings::SETTINGS_FILE, before);
        FakePrompts prompts;
        LicenseInfo notice;
        QCOMPARE(notice.checkbox->isChecked(), checked);
        QCOMPARE(QFile::exists(settings::SETTINGS_FILE), !before.isNull());  // showing wrote nothing
        notice.show();
        QVERIFY(QTest::qWaitForWindowExposed(&notice));
        QTest::mouseClick(notice.checkbox, Qt::LeftButton, {}, QPoint(5, notice.checkbox->height() / 2));
        QVERIFY(!notice.checkbox->isChecked());
        QCOMPARE(dir.readFile(settings::SETTINGS_FILE), afterUntick);
        QTest::mouseClick(notice.checkbox, Qt::LeftButton, {}, QPoint(5, notice.checkbox->height() / 2));
        QCOMPARE(dir.readFile(settings::SETTINGS_FILE), QByteArray(afterUntick).replace("false", "true"));
        QVERIFY(prompts.calls.isEmpty());
    }

    void storedChoiceUnticked() {
        TempWorkdir dir;
        dir.writeFile("docs/licenses/EULA.md", kEula);
        dir.writeFile(settings::SETTINGS_FILE, R"({"show_license": false})");
        LicenseInfo notice;
        QVERIFY(!notice.checkbox->isChecked());
    }

    // A settings file that cannot be read is never written over: it may still hold the keys.
    void unreadableSettingsAtStart() {
        TempWorkdir dir;
        dir.writeFile("docs/licenses/EULA.md", kEula);
        dir.writeFile(settings::SETTINGS_FILE, "{\"sapling_api_key\": \"K\",");
        FakePrompts prompts;
        LogCapture log;
        LicenseInfo notice;
        QCOMPARE(prompts.messages().size(), 1);
        QCOMPARE(prompts.lastMessage().icon, QMessageBox::Critical);
        QCOMPARE(prompts.lastMessage().title, QStringLiteral("Error"));
        QVERIFY(prompts.lastMessage().text.startsWith("An error occurred while reading the license file: "));
        QCOMPARE(prompts.lastMessage().parent, &notice);
        QVERIFY(log.containsPrefix(LogLevel::Error, "Error occurred: "));
        QVERIFY(notice.text_edit);  // the document is shown, without the switch
        QVERIFY(!notice.checkbox);
        QVERIFY(!notice.findChild<QCheckBox*>());
        QCOMPARE(dir.readFile(settings::SETTINGS_FILE), QByteArray("{\"sapling_api_key\": \"K\","));
    }

    void unreadableSettingsAtChange() {
        TempWorkdir dir;
        dir.writeFile("docs/licenses/EULA.md", kEula);
        dir.writeFile(settings::SETTINGS_FILE, R"({"show_license": true})");
        LicenseInfo notice;
        dir.writeFile(settings::SETTINGS_FILE, "[1, 2]");
        LogCapture log;
        notice.checkbox->setChecked(false);
        QVERIFY(!notice.checkbox->isChecked());
        QCOMPARE(dir.readFile(settings::SETTINGS_FILE), QByteArray("[1, 2]"));
        QVERIFY(log.containsPrefix(LogLevel::Error, "Uncaught exception"));
    }

    void documentFails_data() {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<int>("icon");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("logged");
        QTest::newRow("missing") << "no file" << int(QMessageBox::Warning)
                                 << "EULA.md is missing. Please ensure it is present in the application directory."
                                 << "WARNING EULA.md is missing.";
        QTest::newRow("no docs folder") << "no folder" << int(QMessageBox::Warning)
                                        << "EULA.md is missing. Please ensure it is present in the application directory."
                                        << "WARNING EULA.md is missing.";
        const QString bad = "'utf-8' codec can't decode byte 0xff in position 0: invalid start byte";
        QTest::newRow("not UTF-8") << "bad bytes" << int(QMessageBox::Critical)
                                   << "An error occurred while reading the license file: " + bad
                                   << "ERROR Error occurred: " + bad;
    }
    void documentFails() {
        QFETCH(QString, setup);
        QFETCH(int, icon);
        QFETCH(QString, text);
        QFETCH(QString, logged);
        TempWorkdir dir;
        if (setup == "no file") QVERIFY(QDir().mkpath("docs/licenses"));
        if (setup == "bad bytes") dir.writeFile("docs/licenses/EULA.md", "\xFF licence\n");
        FakePrompts prompts;
        LogCapture log;
        QStringList loggedBeforeBox;
        prompts.beforeMessage = [&](const prompts::Message&) { loggedBeforeBox = log.messages(); };
        LicenseInfo notice;
        QCOMPARE(prompts.messages().size(), 1);
        QCOMPARE(int(prompts.lastMessage().icon), icon);
        QCOMPARE(prompts.lastMessage().text, text);
        QCOMPARE(prompts.lastMessage().parent, &notice);
        QCOMPARE(loggedBeforeBox, QStringList{"LicenseInfo: Initializing license dialog"});
        QStringList lines;
        for (const LogRecord& r : log.records()) lines << levelName(r.level) + " " + r.message;
        QCOMPARE(lines, (QStringList{"INFO LicenseInfo: Initializing license dialog", logged}));
        QVERIFY(!notice.text_edit);
        QVERIFY(!notice.checkbox);
        QVERIFY(!notice.layout());
        QVERIFY(!QFile::exists(settings::SETTINGS_FILE));
    }
};

QTEST_MAIN(TestLicenseInfo)
#include "tst_license_info.moc"
