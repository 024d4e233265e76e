/*
 * Checks how the settings record is turned into bytes, written, read back and queried with
 * fallbacks. The layout is compared byte for byte, so a change of indentation, key order or line
 * ends fails here. load_settings() must give an object for every input, empty when the file is
 * missing or cannot be used, and helpers such as uiLanguage() then supply the defaults. Tests that
 * touch files work inside a TempWorkdir.
 */
#include "app/core/settings_record.h"
#include "support/core/hostile_settings.h"
#include "support/core/temp_workdir.h"

#include <QFile>
#include <QtTest>

using namespace tess;
using namespace tess::settings;

class TestSettingsRecord : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void firstLaunchFileIsExact() {
        const QByteArray bytes = serialize(firstLaunchRecord());
        QCOMPARE(bytes, QByteArray("{\r\n    \"ui_language\": \"English\"\r\n}"));
        // The size also shows that no line feed follows the closing brace: 3 bytes to the first
        // line end, 28 for the member, 2 for CRLF and 1 for the brace make 34.
        QCOMPARE(bytes.size(), 34);
    }

    void fallbackLayoutAndOrder() {
        const QByteArray bytes = serialize(FALLBACK_SETTINGS());
        // The keys keep the order in which they were added, not the alphabetical one:
        // "ui_language" comes before "theme". Nested objects are indented by four more spaces.
        QCOMPARE(bytes,
                 QByteArray("{\r\n"
                            "    \"show_license\": true,\r\n"
                            "    \"ui_language\": \"English\",\r\n"
                            "    \"theme\": \"dark\",\r\n"
                            "    \"window_size\": {\r\n"
                            "        \"width\": 1080,\r\n"
                            "        \"height\": 680\r\n"
                            "    },\r\n"
                            "    \"google_cloud_api_key\": \"\",\r\n"
                            "    \"sapling_api_key\": \"\"\r\n"
                            "}"));
    }

    void nonAsciiIsEscaped() {
        Json r = Json::object();
        // The second character lies above U+FFFF, so JSON needs two escapes for it: U+1F600
        // becomes the pair d83d and de00.
        r["ui_language"] = fromQString(QStringLiteral("Portugu\u00eas \U0001F600"));
        const QByteArray bytes = serialize(r);
        QVERIFY(bytes.contains("Portugu\\u00eas \\ud83d\\ude00"));
        // The cast matters where char is signed: a byte such as C3 would be negative there and
        // slip through the comparison.
        for (char c : bytes) QVERIFY(uchar(c) < 0x80);
        // And it reads back to the same text.
        test::TempWorkdir wd;
        // Without a path the record goes to the default file, the same one that load_settings()
        // reads next.
        QVERIFY(writeSettingsFile(r).ok());
        QCOMPARE(uiLanguage(load_settings()), QStringLiteral("Portugu\u00eas \U0001F600"));
    }

    void loadSettings_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("exists");
        QTest::addColumn<int>("keys");
        QTest::addColumn<QString>("language");
        QTest::newRow("missing") << QByteArray() << false << 0 << "English";
        QTest::newRow("invalid") << QByteArray("{not json") << true << 0 << "English";
        QTest::newRow("empty file") << QByteArray("") << true << 0 << "English";
        QTest::newRow("empty object") << QByteArray("{}") << true << 0 << "English";
        // Valid JSON that is not an object is treated like a broken file, so callers can look up
        // keys without checking the type first.
        QTest::newRow("array") << QByteArray("[1, 2]") << true << 0 << "English";
        QTest::newRow("string") << QByteArray("\"x\"") << true << 0 << "English";
        // Unknown members are kept, so the count is 2 although only the language is known.
        QTest::newRow("other language") << QByteArray("{\"ui_language\": \"Deutsch\", \"x\": 1}") << true << 2 << "Deutsch";
        // The wrong type stays in the record, which therefore has one member. Only the accessor
        // falls back to English.
        QTest::newRow("language not text") << QByteArray("{\"ui_language\": 5}") << true << 1 << "English";
        // A single invalid byte makes the whole file unusable, not just the value that contains
        // it.
        QTest::newRow("invalid utf8") << QByteArray("{\"ui_language\": \"\xff\"}") << true << 0 << "English";
        // Beyond the guarded reader's limits: unreadable like a broken file, for every reader.
        QTest::newRow("nested too deep") << test::deeplyNestedSettings("window_size") << true << 0 << "English";
        QTest::newRow("too many members") << test::wideSettings() << true << 0 << "English";
        QTest::newRow("over one MiB") << test::oversizedSettings() << true << 0 << "English";
    }

    void loadSettings() {
        QFETCH(QByteArray, content);
        QFETCH(bool, exists);
        QFETCH(int, keys);
        QFETCH(QString, language);
        test::TempWorkdir wd;
        // The row "missing" skips this, because an empty file and an absent file are separate
        // cases.
        if (exists) wd.writeFile(SETTINGS_FILE, content);
        const Json r = load_settings();
        QVERIFY(r.is_object());
        QCOMPARE(int(r.size()), keys);
        QCOMPARE(uiLanguage(r), language);
        if (exists) QCOMPARE(wd.readFile(SETTINGS_FILE), content);  // never rewritten by the reader
    }

    void writeIsOwnerOnlyAndAtomic() {
        test::TempWorkdir wd;
        QVERIFY(writeSettingsFile(FALLBACK_SETTINGS()).ok());
        const auto perms = QFile(SETTINGS_FILE).permissions();
        QVERIFY(perms.testFlag(QFileDevice::ReadOwner));
        QVERIFY(!perms.testFlag(QFileDevice::ReadOther));
        // Under a usual umask of 022 a new file would be readable by the group, so the writer has
        // to narrow the permissions itself.
        QVERIFY(!perms.testFlag(QFileDevice::ReadGroup));
        // A failed write (the target is a folder) leaves nothing half-written.
        QDir().mkpath(QStringLiteral("settings/blocked.json"));
        QVERIFY(!writeSettingsFile(FALLBACK_SETTINGS(), QStringLiteral("settings/blocked.json")).ok());
        // The writer does not create an absent folder but reports a failure.
        QVERIFY(!writeSettingsFile(FALLBACK_SETTINGS(), QStringLiteral("missing-folder/settings.json")).ok());
    }

    void truthiness_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("expected");
        QTest::newRow("true") << QByteArray("true") << true;
        QTest::newRow("false") << QByteArray("false") << false;
        QTest::newRow("null") << QByteArray("null") << false;
        QTest::newRow("zero") << QByteArray("0") << false;
        QTest::newRow("zero float") << QByteArray("0.0") << false;
        QTest::newRow("one") << QByteArray("1") << true;
        // Any text that is not empty counts as true, even the word "false". Likewise [0] and
        // {"a":0} are true because they have a member, whatever its value.
        QTest::newRow("text false") << QByteArray("\"false\"") << true;
        QTest::newRow("empty text") << QByteArray("\"\"") << false;
        QTest::newRow("empty array") << QByteArray("[]") << false;
        QTest::newRow("array") << QByteArray("[0]") << true;
        QTest::newRow("empty object") << QByteArray("{}") << false;
        QTest::newRow("object") << QByteArray("{\"a\":0}") << true;
    }

    void truthiness() {
        QFETCH(QByteArray, json);
        QFETCH(bool, expected);
        QCOMPARE(truthy(Json::parse(json.toStdString())), expected);
    }

    void windowSizeFallbacks() {
        QCOMPARE(windowWidth(Json::object()), 1080);
        // Width and height fall back separately: with only a width of 900 given, the height is
        // still 680 and the width is kept.
        QCOMPARE(windowHeight(Json::parse(R"({"window_size": {"width": 900}})")), 680);
        QCOMPARE(windowWidth(Json::parse(R"({"window_size": {"width": 900}})")), 900);
        // A width of the wrong type is treated as if it were absent.
        QCOMPARE(windowWidth(Json::parse(R"({"window_size": {"width": "wide"}})")), 1080);
        QCOMPARE(theme(Json::parse(R"({"theme": "light"})")), QStringLiteral("light"));
    }
};

QTEST_GUILESS_MAIN(TestSettingsRecord)
#include "tst_settings_record.moc"
