/*
 * Pins down the rules behind the settings page without opening a window: size texts are parsed and
 * range-checked, a size is fitted to a screen, and a settings record is turned into page values
 * and back. The slots ending in _data fill a table, and the slot of the same name reads one row of
 * it per run through QFETCH. Tests that touch the settings file create a TempWorkdir first and
 * compare the bytes on disk, so the file's layout and the fate of an unreadable file are part of
 * what is fixed here.
 */
#include "settings_page/core/page_settings.h"
#include "support/core/hostile_settings.h"
#include "support/core/temp_workdir.h"

#include <QFile>
#include <QtTest>

using namespace tess;
using namespace tess::page_settings;
using namespace tess::test;

// No state is kept between the slots, so each can be run alone or in another order.
class TestPageSettings : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // In the refused rows w and h are fillers: sizeValidation compares them only when no error is
    // expected.
    void sizeValidation_data() {
        QTest::addColumn<QString>("width");
        QTest::addColumn<QString>("height");
        QTest::addColumn<QString>("error");  // empty: valid
        QTest::addColumn<int>("w");
        QTest::addColumn<int>("h");
        QTest::newRow("fallback") << "1080" << "680" << "" << 1080 << 680;
        QTest::newRow("blanks trimmed") << "  1200 " << "700\t" << "" << 1200 << 700;
        QTest::newRow("smallest") << "800" << "600" << "" << 800 << 600;
        QTest::newRow("plus sign") << "+900" << "600" << "" << 900 << 600;
        // Decimal digits of other scripts count by their value: the Arabic-Indic digits one, two,
        // zero, zero give 1200 and the fullwidth seven, zero, zero give 700.
        QTest::newRow("other digits") << QStringLiteral("\u0661\u0662\u0660\u0660") << "\uFF17\uFF10\uFF10" << "" << 1200 << 700;
        // The limits themselves pass, as 800 x 600 above shows; one less on either side is
        // refused.
        QTest::newRow("width too small") << "799" << "600" << SMALL_SIZE << 0 << 0;
        QTest::newRow("height too small") << "800" << "599" << SMALL_SIZE << 0 << 0;
        // A minus sign makes a well-formed whole number, so the complaint is about the size and
        // not about the form.
        QTest::newRow("negative") << "-1200" << "700" << SMALL_SIZE << 0 << 0;
        QTest::newRow("empty width") << "" << "700" << EMPTY_SIZE << 0 << 0;
        // Emptiness is judged after trimming, so three blanks get the same message as no text at
        // all.
        QTest::newRow("blank height") << "1200" << "   " << EMPTY_SIZE << 0 << 0;
        QTest::newRow("letter in width") << "12a0" << "700" << "'12a0' is not a whole number." << 0 << 0;
        // Both texts are wrong here, and the message names only the width.
        QTest::newRow("width checked first") << "x" << "y" << "'x' is not a whole number." << 0 << 0;
        QTest::newRow("decimal point") << "1200.0" << "700" << "'1200.0' is not a whole number." << 0 << 0;
        QTest::newRow("inner blank") << "12 00" << "700" << "'12 00' is not a whole number." << 0 << 0;
        QTest::newRow("sign alone") << "-" << "700" << "'-' is not a whole number." << 0 << 0;
        // A superscript two has a numeric value in Unicode but is not a decimal digit, so it is
        // refused where the digits of other scripts pass.
        QTest::newRow("superscript digit") << QStringLiteral("12\u00B2") << "700" << QStringLiteral("'12\u00B2' is not a whole number.") << 0 << 0;
        // This is well-formed but lies above 2147483647, the largest 32-bit int. It must get its
        // own message and not wrap round to some other number.
        QTest::newRow("too large") << "99999999999" << "700" << "'99999999999' is too large." << 0 << 0;
    }

    void sizeValidation() {
        QFETCH(QString, width);
        QFETCH(QString, height);
        QFETCH(QString, error);
        QFETCH(int, w);
        QFETCH(int, h);
        const auto r = validateWindowSize(width, height);
        QCOMPARE(r.errorMessage(), error);
        // Only an accepted pair has a size to dereference, hence the check before *r.
        if (error.isEmpty()) QCOMPARE(*r, (WindowSize{w, h}));
    }

    // Width and height are capped independently and the proportions are not kept: 10800 x 680 on a
    // 1366 x 728 screen becomes 1366 x 680.
    void fitsTheScreen_data() {
        QTest::addColumn<QSize>("asked");
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<QSize>("fitted");
        QTest::newRow("fits") << QSize(1080, 680) << QSize(1920, 1040) << QSize(1080, 680);
        QTest::newRow("exactly the screen") << QSize(1920, 1040) << QSize(1920, 1040) << QSize(1920, 1040);
        QTest::newRow("huge") << QSize(100000, 100000) << QSize(1920, 1040) << QSize(1920, 1040);
        QTest::newRow("too wide only") << QSize(10800, 680) << QSize(1366, 728) << QSize(1366, 680);
        QTest::newRow("too high only") << QSize(900, 2000) << QSize(1366, 728) << QSize(900, 728);
        // The minimum wins over the screen: 1080 is capped to 640 and then raised to 800, and 680
        // is capped to 480 and then raised to 600.
        QTest::newRow("screen below the minimum") << QSize(1080, 680) << QSize(640, 480) << QSize(800, 600);
        // A default QSize is -1 x -1, which is invalid. It means no limit, so the size comes back
        // unchanged.
        QTest::newRow("screen unknown") << QSize(5000, 4000) << QSize() << QSize(5000, 4000);
    }
    void fitsTheScreen() {
        QFETCH(QSize, asked);
        QFETCH(QSize, screen);
        QFETCH(QSize, fitted);
        const WindowSize got = fitToScreen({asked.width(), asked.height()}, screen);
        QCOMPARE(QSize(got.width, got.height), fitted);
    }

    // A member that is absent or of the wrong type falls back by itself, while the other members
    // of the record are still used.
    void valuesFromRecord_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("showLicense");
        QTest::addColumn<QString>("theme");
        QTest::addColumn<int>("w");
        QTest::addColumn<int>("h");
        QTest::addColumn<QString>("saplingKey");
        QTest::newRow("first launch") << QByteArray(R"({"ui_language":"English"})") << true << "dark" << 1080 << 680 << "";
        QTest::newRow("whole record") << QByteArray(R"({"show_license":false,"theme":"light","window_size":{"width":1200,"height":700},"sapling_api_key":" k "})")
                                      << false << "light" << 1200 << 700 << " k ";
        // An absent height is filled with 680 first, and the resulting 1200 x 680 passes the
        // check.
        QTest::newRow("width only") << QByteArray(R"({"window_size":{"width":1200}})") << true << "dark" << 1200 << 680 << "";
        QTest::newRow("stored size too small") << QByteArray(R"({"window_size":{"width":300,"height":200}})") << true << "dark" << 1080 << 680 << "";
        // A size is taken or dropped as a pair: the height of 20 is too small, so the good width
        // of 1200 is lost with it and both fall back.
        QTest::newRow("stored height too small") << QByteArray(R"({"window_size":{"width":1200,"height":20}})") << true << "dark" << 1080 << 680 << "";
        QTest::newRow("stored size as text") << QByteArray(R"({"window_size":{"width":"1200","height":"700"}})") << true << "dark" << 1200 << 700 << "";
        QTest::newRow("stored size not a number") << QByteArray(R"({"window_size":{"width":true,"height":700}})") << true << "dark" << 1080 << 680 << "";
        // A fraction is not cut down to 1200; it makes the whole size fall back.
        QTest::newRow("stored size fraction") << QByteArray(R"({"window_size":{"width":1200.5,"height":700}})") << true << "dark" << 1080 << 680 << "";
        QTest::newRow("size not an object") << QByteArray(R"({"window_size":[1200,700]})") << true << "dark" << 1080 << 680 << "";
        QTest::newRow("unknown theme") << QByteArray(R"({"theme":"sepia"})") << true << "dark" << 1080 << 680 << "";
        QTest::newRow("key not text") << QByteArray(R"({"sapling_api_key":12})") << true << "dark" << 1080 << 680 << "";
        QTest::newRow("licence not a bool") << QByteArray(R"({"show_license":"no"})") << true << "dark" << 1080 << 680 << "";
    }

    void valuesFromRecord() {
        QFETCH(QByteArray, json);
        QFETCH(bool, showLicense);
        QFETCH(QString, theme);
        QFETCH(int, w);
        QFETCH(int, h);
        QFETCH(QString, saplingKey);
        const PageValues v = valuesFrom(settings::Json::parse(json.toStdString()));
        QCOMPARE(v.showLicense, showLicense);
        QCOMPARE(v.theme, theme);
        QCOMPARE(v.size, (WindowSize{w, h}));
        QCOMPARE(v.saplingKey, saplingKey);
        // Only the first row has a ui_language member; in the others this shows the fallback.
        QCOMPARE(v.uiLanguage, QStringLiteral("English"));
    }

    // The fallback values written back give exactly the layout every writer of the file uses.
    void fallbackFileBytes() {
        // Made before the write, so that the file lands in the scratch directory that readFile
        // looks in.
        TempWorkdir dir;
        // The fallback record goes through both conversions, so a member lost in either one would
        // be missing from the bytes.
        const PageValues fallback = valuesFrom(settings::FALLBACK_SETTINGS());
        QVERIFY(settings::writeSettingsFile(recordFrom(fallback), settings::SETTINGS_FILE).ok());
        // Comparing bytes also fixes the order of the members, the CRLF line ends, the indent of
        // four blanks and the absence of a line end after the last brace.
        QCOMPARE(dir.readFile(settings::SETTINGS_FILE),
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
        // It can hold keys: nobody but its owner may read it.
        const QFile::Permissions perms = QFile::permissions(settings::SETTINGS_FILE);
        QVERIFY(perms.testFlags(QFile::ReadOwner | QFile::WriteOwner));
        // Masking leaves out the flags for the current user, which Qt reports beside those of the
        // owner, so that they can't upset the comparison.
        QCOMPARE(perms & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther),
                 QFile::Permissions());
    }

    // The blanks round a key survive, and characters outside ASCII are written as escapes. U+1F600
    // needs two of them: less 0x10000 it is 0xF600, which splits into the surrogates d83d and
    // de00.
    void recordKeepsKeysAsTyped() {
        PageValues v;
        v.googleCloudKey = QStringLiteral(" g\u00e9 ");
        v.saplingKey = QStringLiteral("s\U0001F600");
        const QByteArray bytes = settings::serialize(recordFrom(v));
        QVERIFY(bytes.contains(R"("google_cloud_api_key": " g\u00e9 ")"));
        QVERIFY(bytes.contains(R"("sapling_api_key": "s\ud83d\ude00")"));
        // Reading the file back must join the two surrogates into the one character that was
        // typed.
        QCOMPARE(valuesFrom(settings::Json::parse(bytes.toStdString())).saplingKey, v.saplingKey);
    }

    void redaction() {
        PageValues v;
        v.googleCloudKey = QStringLiteral("SECRET-1");
        // Without an indent dump puts no blank after the colon, unlike the file, and the searched
        // texts below are written to match.
        const std::string logged = redactedForLog(recordFrom(v)).dump();
        QVERIFY(logged.find("SECRET") == std::string::npos);
        QVERIFY(logged.find(R"("google_cloud_api_key":"***")") != std::string::npos);
        QVERIFY(logged.find(R"("sapling_api_key":"")") != std::string::npos);  // empty stays empty
    }

    // The kind travels as an int, which QTest can store and print without further declarations.
    void loading_data() {
        QTest::addColumn<QByteArray>("bytes");  // null: no file
        QTest::addColumn<int>("kind");
        QTest::newRow("missing") << QByteArray() << int(LoadResult::Kind::Missing);
        QTest::newRow("read") << QByteArray(R"({"sapling_api_key":"k"})") << int(LoadResult::Kind::Read);
        QTest::newRow("not JSON") << QByteArray(R"({"sapling_api_key":"KEEP-ME",)") << int(LoadResult::Kind::Broken);
        // An empty but non-null array stands for a file of zero bytes; the null one in the first
        // row stands for no file.
        QTest::newRow("empty") << QByteArray("") << int(LoadResult::Kind::Broken);
        QTest::newRow("not an object") << QByteArray("[1]") << int(LoadResult::Kind::Broken);
        QTest::newRow("size nested too deep") << deeplyNestedSettings("window_size") << int(LoadResult::Kind::Broken);
        QTest::newRow("too many members") << wideSettings() << int(LoadResult::Kind::Broken);
    }

    // An unreadable file is moved aside with its bytes, never overwritten; loading writes nothing.
    void loading() {
        QFETCH(QByteArray, bytes);
        QFETCH(int, kind);
        TempWorkdir dir;
        // Testing isNull and not isEmpty keeps the zero-byte file apart from the missing one.
        if (!bytes.isNull()) dir.writeFile(settings::SETTINGS_FILE, bytes);
        // With this name already taken, a backup has to find another one.
        dir.writeFile(settings::SETTINGS_FILE + QStringLiteral(".bak"), "older backup");
        const LoadResult r = loadPageSettings(settings::SETTINGS_FILE);
        QCOMPARE(int(r.kind), kind);
        if (r.kind == LoadResult::Kind::Read) {
            QVERIFY(r.error.isEmpty());
            QCOMPARE(dir.readFile(settings::SETTINGS_FILE), bytes);
            return;
        }
        QVERIFY(!r.error.isEmpty());
        // Missing and broken files both yield the fallback record together with an error text, so
        // the caller has usable values either way.
        QCOMPARE(r.record, settings::FALLBACK_SETTINGS());
        // For a missing file this shows that none was created, for a broken one that it was moved
        // and not copied.
        QVERIFY(!QFile::exists(settings::SETTINGS_FILE));
        QCOMPARE(dir.readFile(settings::SETTINGS_FILE + QStringLiteral(".bak")), QByteArray("older backup"));
        if (r.kind == LoadResult::Kind::Broken) {
            QCOMPARE(r.backupPath, settings::SETTINGS_FILE + QStringLiteral(".bak2"));
            QCOMPARE(dir.readFile(r.backupPath), bytes);
        }
    }

    // No file and a file without the member both give nullopt, so a caller can tell a choice that
    // was not made from a stored false.
    void storedLicenceChoice() {
        TempWorkdir dir;
        QCOMPARE(storedShowLicense(settings::SETTINGS_FILE), std::nullopt);
        dir.writeFile(settings::SETTINGS_FILE, R"({"show_license": false})");
        QCOMPARE(storedShowLicense(settings::SETTINGS_FILE), std::optional<bool>(false));
        dir.writeFile(settings::SETTINGS_FILE, R"({"ui_language": "English"})");
        QCOMPARE(storedShowLicense(settings::SETTINGS_FILE), std::nullopt);
    }
};

// Runs on a QCoreApplication without a GUI, so no test here may create a widget.
QTEST_GUILESS_MAIN(TestPageSettings)
#include "tst_page_settings.moc"
