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
        QTest::newRow("brackets in the name") << "Chinese (Traditional) (zh-TW)" << "zh-TW";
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
        const LanguageMap map = languageMap({{"en", "English"}, {"de", ""}, {"fr", "French"}, {"en", "Anglais"}});
        QCOMPARE(map.codes, QStringList({"en", "de", "fr"}));
        QCOMPARE(comboItems(map), QStringList({"Anglais (en)", "de (de)", "French (fr)"}));
        QCOMPARE(map.text(), QStringLiteral("{'en': 'Anglais', 'de': 'de', 'fr': 'French'}"));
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
        QVERIFY(!listsCode({}, code));
    }

    void logTexts() {
        QCOMPARE(quotedList({"en", "d'e", ""}), QStringLiteral("['en', 'd\\'e', '']"));
        QCOMPARE(entriesText({{"en", "English"}, {"de", ""}}),
                 QStringLiteral("[{'language': 'en', 'name': 'English'}, {'language': 'de'}]"));
    }
};

QTEST_GUILESS_MAIN(TestLanguageCodes)
#include "tst_language_codes.moc"
