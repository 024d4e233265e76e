// The licence notice's `show_license` in the settings record: read with its default, merged in
// without disturbing other keys or their order, and never written over a file it could not read.

#include "support/core/file_size_limit.h"
#include "support/core/hostile_settings.h"
#include "support/core/temp_workdir.h"
#include "viewers/core/license_setting.h"

#include <QDir>
#include <QFile>
#include <QtTest>

using namespace tess;
using namespace tess::test;
using namespace tess::viewers;

namespace {

// A null QByteArray differs from one made of `""`: the tests ask `isNull()`, so a row with an
// empty but non-null value would still write a file of zero bytes.
const QByteArray kNoFile;  // null: no settings file at all

// Builds an object with this single member, so whatever else stands in the file after a merge must
// have come from the file itself.
settings::Json showLicense(bool value) {
    settings::Json pair = settings::Json::object();
    pair["show_license"] = value;
    return pair;
}

}  // namespace

// Qt Test runs each test function once for every row of its `_data` partner. Each row makes its
// own TempWorkdir and puts its settings file in place before the call, since neither
// `loadShowLicense()` nor `mergeIntoSettings()` is given a path.
class TestLicenseSetting : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void reads_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<bool>("show");
        QTest::newRow("no file") << kNoFile << true << true;
        QTest::newRow("no key") << QByteArray(R"({"ui_language": "English"})") << true << true;
        QTest::newRow("false") << QByteArray(R"({"show_license": false})") << true << false;
        QTest::newRow("true") << QByteArray(R"({"show_license": true})") << true << true;
        // From here on the read must fail instead of falling back to the default. The `show` value
        // of these rows is a filler that `reads()` does not look at when `ok` is false.
        QTest::newRow("not JSON") << QByteArray("{broken") << false << false;
        QTest::newRow("not an object") << QByteArray("[true]") << false << false;
        QTest::newRow("over one MiB") << oversizedSettings() << false << false;
    }
    void reads() {
        QFETCH(QByteArray, file);
        QFETCH(bool, ok);
        QFETCH(bool, show);
        TempWorkdir dir;
        if (!file.isNull()) dir.writeFile(settings::SETTINGS_FILE, file);
        const auto value = loadShowLicense();
        QCOMPARE(value.ok(), ok);
        // The result holds a value only on success, so it is dereferenced only in rows that expect
        // one.
        if (ok) QCOMPARE(*value, show);
    }

    void merges_data() {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<bool>("value");
        QTest::addColumn<QByteArray>("after");
        // The expected text fixes the layout of the written file: CR LF line ends, four blanks of
        // indent and no line end after the closing brace.
        QTest::newRow("no file: only the key")
            << kNoFile << false << QByteArray("{\r\n    \"show_license\": false\r\n}");
        QTest::newRow("present key keeps its place")
            << QByteArray(R"({"ui_language": "English", "show_license": true, "theme": "light"})") << false
            << QByteArray("{\r\n    \"ui_language\": \"English\",\r\n    \"show_license\": false,\r\n"
                          "    \"theme\": \"light\"\r\n}");
        QTest::newRow("new key goes last, unknown keys stay")
            << QByteArray(R"({"zeta": 1, "alpha": {"b": 2, "a": [1, "x"]}, "ui_language": "Portugu\u00eas"})") << true
            << QByteArray("{\r\n    \"zeta\": 1,\r\n    \"alpha\": {\r\n        \"b\": 2,\r\n        \"a\": [\r\n"
                          "            1,\r\n            \"x\"\r\n        ]\r\n    },\r\n"
                          "    \"ui_language\": \"Portugu\\u00eas\",\r\n    \"show_license\": true\r\n}");
    }
    void merges() {
        QFETCH(QByteArray, before);
        QFETCH(bool, value);
        QFETCH(QByteArray, after);
        TempWorkdir dir;
        if (!before.isNull()) dir.writeFile(settings::SETTINGS_FILE, before);
        const Status merged = mergeIntoSettings(showLicense(value));
        QVERIFY2(merged.ok(), qPrintable(merged.errorMessage()));
        // Compares bytes, not parsed JSON, because key order, indent, line ends and escapes are
        // part of what is checked.
        QCOMPARE(dir.readFile(settings::SETTINGS_FILE), after);
    }

    // Whatever goes wrong, the file stays as it was: a record that could not be read may still
    // hold the user's keys.
    void failureLeavesFileAlone_data() {
        QTest::addColumn<QByteArray>("before");
        // Says what `failureLeavesFileAlone()` must arrange besides the file; with an empty cause
        // the content of the file alone makes the merge fail.
        QTest::addColumn<QString>("cause");
        QTest::newRow("not JSON") << QByteArray(R"({"sapling_api_key": "K", )") << "";
        QTest::newRow("not an object") << QByteArray(R"(["show_license", true])") << "";
        QTest::newRow("nested too deep") << deeplyNestedSettings("extra") << "";
        QTest::newRow("too many members") << wideSettings() << "";
        // The record is valid here, so reading succeeds and the failure can come only from the
        // write.
        QTest::newRow("disk full while writing") << QByteArray(R"({"sapling_api_key": "K"})") << "full";
        QTest::newRow("no settings folder") << kNoFile << "no folder";
    }
    void failureLeavesFileAlone() {
        QFETCH(QByteArray, before);
        QFETCH(QString, cause);
        TempWorkdir dir;
        if (!before.isNull()) dir.writeFile(settings::SETTINGS_FILE, before);
        // The merge must report the absent folder and not create it. `before` is null in this row,
        // so there is no file to lose.
        if (cause == "no folder") QVERIFY(QDir(settings::SETTINGS_DIR).removeRecursively());
        Status merged;
        if (cause == "full") {
            // The limit is the size of the old file, 24 bytes for `{"sapling_api_key": "K"}`. The
            // merged record also carries `show_license`, so it cannot fit. The block ends the life
            // of `cap` straight after the merge, while `merged` is declared outside to outlast it.
            const FileSizeLimit cap{rlim_t(before.size())};
            // Without a limit in force the merge would simply succeed, so the row stops here with
            // the real reason.
            QVERIFY(cap.active());
            merged = mergeIntoSettings(showLicense(false));
        } else {
            merged = mergeIntoSettings(showLicense(false));
        }
        QVERIFY(!merged.ok());
        QVERIFY(!merged.errorMessage().isEmpty());
        // With no file beforehand, the failed merge must not have created one either.
        if (before.isNull()) QVERIFY(!QFile::exists(settings::SETTINGS_FILE));
        else QCOMPARE(dir.readFile(settings::SETTINGS_FILE), before);
        // Counts hidden files as well, so a temporary file left by the aborted write is noticed:
        // one file where there was one before, none otherwise. A removed folder lists as empty,
        // which gives the 0 of the "no settings folder" row.
        QCOMPARE(QDir(dir.path() + "/settings").entryList(QDir::Files | QDir::Hidden).size(), before.isNull() ? 0 : 1);
    }
};

// Starts a QCoreApplication without any GUI, so the test needs no display.
QTEST_GUILESS_MAIN(TestLicenseSetting)
#include "tst_license_setting.moc"
