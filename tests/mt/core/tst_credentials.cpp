/*
 * Checks how the Google Cloud key is read from a settings file, through two functions that report
 * failure differently. load_credentials gives an optional, empty when there is no usable key,
 * while pageApiKey gives an empty string. Both log an error for a missing file. Each test works in
 * its own temporary folder with a log capture, because the log lines are part of what is checked.
 */
#include "mt/core/credentials.h"
#include "support/core/hostile_settings.h"
#include "support/core/log_capture.h"
#include "support/core/temp_workdir.h"

#include <QtTest>

using namespace tess;
using namespace tess::mt;

class TestCredentials : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void loadCredentials_data() {
        QTest::addColumn<QByteArray>("file");  // empty: no file
        QTest::addColumn<QVariant>("key");     // invalid: none
        QTest::addColumn<bool>("loggedError");
        QTest::newRow("key") << QByteArray(R"({"google_cloud_api_key": "k-123", "sapling_api_key": "s-9"})") << QVariant("k-123") << false;
        // An empty key is still a key: QVariant("") is valid, so a value holding an empty string
        // is expected, not an empty optional.
        QTest::newRow("empty key") << QByteArray(R"({"google_cloud_api_key": ""})") << QVariant("") << false;
        QTest::newRow("no member") << QByteArray(R"({"ui_language": "English"})") << QVariant() << false;
        // The file itself is readable, so a number in place of the key means no key but no error
        // either.
        QTest::newRow("not text") << QByteArray(R"({"google_cloud_api_key": 5})") << QVariant() << false;
        QTest::newRow("no file") << QByteArray() << QVariant() << true;
        QTest::newRow("not JSON") << QByteArray("{oops") << QVariant() << true;
        QTest::newRow("nested too deep") << test::deeplyNestedSettings("extra") << QVariant() << true;
        QTest::newRow("too many members") << test::wideSettings() << QVariant() << true;
    }
    void loadCredentials() {
        QFETCH(QByteArray, file);
        QFETCH(QVariant, key);
        QFETCH(bool, loggedError);
        test::TempWorkdir dir;
        test::LogCapture log;
        if (!file.isEmpty()) dir.writeFile(QStringLiteral("settings/settings.json"), file);
        const auto got = load_credentials(QStringLiteral("settings/settings.json"));
        QCOMPARE(got.has_value(), key.isValid());
        // Rows without a key have nothing to dereference.
        if (got) QCOMPARE(*got, key.toString());
        QCOMPARE(log.containsPrefix(LogLevel::Error, QStringLiteral("Error loading settings.json: ")), loggedError);
        QCOMPARE(log.containsPrefix(LogLevel::Info, QStringLiteral("Settings loaded: ")), !loggedError);
        // Lines of every level are joined, so a key value in any of them fails the test, including
        // the second service's key, which the function does not return.
        const QString all = log.messages().join(u'\n');
        QVERIFY(!all.contains(u"k-123"));
        QVERIFY(!all.contains(u"s-9"));
        QVERIFY(!all.contains(u"HOSTILE-KEY"));
    }

    void pageKeyFallsBack() {
        test::TempWorkdir dir;
        test::LogCapture log;
        QCOMPARE(pageApiKey(QStringLiteral("settings/settings.json")), QString());
        QVERIFY(log.containsPrefix(LogLevel::Error, QStringLiteral("Error loading settings file: ")));
        QVERIFY(log.messages(LogLevel::Error).last().endsWith(u". Using fallback settings."));
        // The same path is asked again, so an earlier failure must not stick.
        dir.writeFile(QStringLiteral("settings/settings.json"), R"({"google_cloud_api_key": "k"})");
        QCOMPARE(pageApiKey(QStringLiteral("settings/settings.json")), QStringLiteral("k"));
    }
};

QTEST_GUILESS_MAIN(TestCredentials)
#include "tst_credentials.moc"
