/*
 * Pins the text rules of the language list: reading a code back out of a combo box item, merging
 * entries into an ordered map, comparing codes exactly and writing lists as log text. The
 * data-driven slots take their rows from the slot of the same name ending in _data, which Qt Test
 * runs first. No slot leaves anything behind for another, so they pass in any order.
 */
#include "mt/core/language_codes.h"

#include <QtTest>

using namespace tess::mt;

class TestLanguageCodes : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void codeFromItem_data() {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("code");
        QTest::newRow("plain") << "English (en)" << "en";
        // The last opening bracket counts, so "Traditional" is not mistaken for the code.
        QTest::newRow("brackets in the name") << "Chinese (Traditional) (zh-TW)" << "zh-TW";
        // Without an opening bracket the whole item is the code, and closing brackets are still
        // stripped from its end: "en))" gives "en".
        QTest::newRow("no bracket") << "en))" << "en";
        QTest::newRow("blanks stay") << "X ( ab )" << " ab ";
        QTest::newRow("several closing") << "Y (cd)))" << "cd";
        QTest::newRow("empty") << "" << "";
    }
    void codeFromItem() {
        QFETCH(QString, item);
        QFETCH(QString, code);
        QCOMPARE(tess::mt::codeFromItem(item), code);
    }

    void mapKeepsFirstPlaceAndLaterName() {
        // The second en entry renames the first without moving it, so en stays in front with
        // Anglais. The empty name of de falls back to its code, which gives "de (de)".
        const LanguageMap map = languageMap({{"en", "English"}, {"de", ""}, {"fr", "French"}, {"en", "Anglais"}});
        QCOMPARE(map.codes, QStringList({"en", "de", "fr"}));
        QCOMPARE(comboItems(map), QStringList({"Anglais (en)", "de (de)", "French (fr)"}));
        QCOMPARE(map.text(QString()), QStringLiteral("{'en': 'Anglais', 'de': 'de', 'fr': 'French'}"));
    }

    void exactComparison_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("listed");
        QTest::newRow("same") << "en" << true;
        QTest::newRow("upper case") << "EN" << false;
        QTest::newRow("leading blank") << " en" << false;
        QTest::newRow("trailing blank") << "en " << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("region") << "zh-TW" << true;
    }
    void exactComparison() {
        QFETCH(QString, code);
        QFETCH(bool, listed);
        const QList<LanguageEntry> entries{{"en", "English"}, {"zh-TW", ""}};
        QCOMPARE(listsCode(entries, code), listed);
        // An empty list holds no code, whichever row is running.
        QVERIFY(!listsCode({}, code));
    }

    void logTexts() {
        QCOMPARE(quotedList({"en", "d'e", ""}), QStringLiteral("['en', 'd\\'e', '']"));
        // An empty name is left out of the entry's text, while the map above shows the code in its
        // place.
        QCOMPARE(entriesText({{"en", "English"}, {"de", ""}}, QString()),
                 QStringLiteral("[{'language': 'en', 'name': 'English'}, {'language': 'de'}]"));
    }

    // Names and codes are the service's text: a key echoed in them is masked before quoting, so
    // a key that quoting would change is caught as well.
    void logTextsMaskTheKey_data() {
        QTest::addColumn<QString>("key");
        QTest::newRow("letters only") << "LETTERSONLYKEY";
        QTest::newRow("letters and digits") << "AIzaSy3xK9d1g1ts42";
        QTest::newRow("with a quote") << "it's-a-key";
    }
    void logTextsMaskTheKey() {
        QFETCH(QString, key);
        const QList<LanguageEntry> entries{{key, key}, {"de", "German " + key}};
        const QString entriesLine = entriesText(entries, key);
        const QString mapLine = languageMap(entries).text(key);
        QCOMPARE(entriesLine, QStringLiteral("[{'language': '***', 'name': '***'}, {'language': 'de', 'name': 'German ***'}]"));
        QCOMPARE(mapLine, QStringLiteral("{'***': '***', 'de': 'German ***'}"));
    }
};

QTEST_GUILESS_MAIN(TestLanguageCodes)
#include "tst_language_codes.moc"
