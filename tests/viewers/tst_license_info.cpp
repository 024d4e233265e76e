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
const QByteArray kKnownKeys = R"("show_license": true, "ui_language": "English", "theme": "light")";

// A valid settings file of `bytes` bytes whose extra key holds a list of zeros `depth` levels deep
// (the record counting as the first). The settings layout puts each zero on a line of its own,
// indented four blanks per level: a few bytes per zero become hundreds.
QByteArray nestedList(int depth, int bytes, const char* separator) {
    QByteArray head = "{" + kKnownKeys + ", \"recent\": ";
    QByteArray tail = "}";
    for (int level = 2; level < depth; ++level) {
        head += "{\"more\": ";
        tail += '}';
    }
    head += '[';
    tail.prepend(']');
    QByteArray zeros = "0";
    while (head.size() + zeros.size() + tail.size() + qsizetype(strlen(separator)) + 1 <= bytes)
        zeros += separator + QByteArray("0");
    QByteArray file = head + zeros + tail;
    return file + QByteArray(bytes - file.size(), ' ');
}

// An object with as many members as the reader takes and no `show_license`: the merge adds one.
QByteArray fullObject() {
    QByteArray file = R"({"ui_language": "English", "theme": "light")";
    for (int i = 2; i < 10000; ++i) file += ", \"k" + QByteArray::number(i) + "\": 0";
    return file + "}";
}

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

    // A record the reader accepts can be beyond its limits once written in the settings layout.
    // Then no change of the switch writes it: the file stays byte for byte, each change says
    // which limit in a warning box, and the switch keeps what the user made of it.
    void mergeBeyondReaderLimits_data() {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QString>("limit");
        const QString size = QStringLiteral("The JSON text is larger than 1048576 bytes.");
        QTest::newRow("10 KB nested 61 deep") << nestedList(61, 10 * 1024, ",") << size;
        QTest::newRow("flat 429 KB") << nestedList(2, 429 * 1024, ", ") << size;
        QTest::newRow("10000 members") << fullObject() << QStringLiteral("A JSON object holds more than 10000 members.");
    }
    void mergeBeyondReaderLimits() {
        QFETCH(QByteArray, before);
        QFETCH(QString, limit);
        TempWorkdir dir;
        dir.writeFile("docs/licenses/EULA.md", kEula);
        dir.writeFile(settings::SETTINGS_FILE, before);
        QVERIFY(settings::readSettingsFile().ok());  // a file the program reads today
        FakePrompts prompts;
        LogCapture log;
        LicenseInfo notice;
        QVERIFY(notice.checkbox);
        notice.show();
        QVERIFY(QTest::qWaitForWindowExposed(&notice));
        for (const bool expected : {false, true}) {
            QTest::mouseClick(notice.checkbox, Qt::LeftButton, {}, QPoint(5, notice.checkbox->height() / 2));
            QCOMPARE(notice.checkbox->isChecked(), expected);
            const QByteArray now = dir.readFile(settings::SETTINGS_FILE);
            QVERIFY2(now == before, qPrintable(QStringLiteral("%1 bytes became %2").arg(before.size()).arg(now.size())));
            QCOMPARE(prompts.messages().size(), expected ? 2 : 1);
            const FakePrompts::Call box = prompts.lastMessage();
            QCOMPARE(box.icon, QMessageBox::Warning);
            QCOMPARE(box.title, QStringLiteral("Warning"));
            QCOMPARE(box.parent, &notice);
            QVERIFY2(box.text.endsWith(limit), qPrintable(box.text));
        }
        // The next start still finds the user's other settings.
        const auto record = settings::readSettingsFile();
        QVERIFY(record.ok());
        QCOMPARE(settings::theme(*record), QStringLiteral("light"));
        QVERIFY(!log.containsPrefix(LogLevel::Error, "Uncaught exception"));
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
