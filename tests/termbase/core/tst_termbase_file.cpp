#include "termbase/core/termbase_file.h"
#include "support/core/schema_check.h"
#include "support/core/temp_workdir.h"

#include <QtTest>

using namespace tess;
using namespace tess::termbase;

namespace {

using Pairs = QList<QPair<QString, QString>>;

QByteArray sec(const QByteArray& lang, const QByteArray& term) {
    const QByteArray attr = lang.isNull() ? QByteArray() : " xml:lang=\"" + lang + "\"";
    return "<langSec" + attr + "><termSec><term>" + term + "</term></termSec></langSec>";
}

QByteArray doc(const QByteArray& entries, const QByteArray& root = "<tbx xmlns=\"urn:iso:std:iso:30042:ed-2\">") {
    return "<?xml version='1.0' encoding='UTF-8'?>" + root + "<text><body>" + entries + "</body></text></tbx>";
}

QByteArray entry(const QByteArray& secs) { return "<conceptEntry id=\"c\">" + secs + "</conceptEntry>"; }

}  // namespace

class TestTermbaseFile : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void openRules_data() {
        QTest::addColumn<QByteArray>("document");
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("target");
        QTest::addColumn<Pairs>("terms");
        QTest::newRow("codes from the first two langSec") << doc(entry(sec("en", "cat") + sec("de", "Katze")) + entry(sec("en", "dog") + sec("de", "Hund")))
            << "en" << "de" << Pairs{{"cat", "Katze"}, {"dog", "Hund"}};
        QTest::newRow("matched by code, not position") << doc(entry(sec("en", "cat") + sec("de", "Katze")) + entry(sec("de", "Hund") + sec("en", "dog")))
            << "en" << "de" << Pairs{{"cat", "Katze"}, {"dog", "Hund"}};
        QTest::newRow("second code from the next entry") << doc(entry(sec("en", "a")) + entry(sec("fr", "b") + sec("en", "c")))
            << "en" << "fr" << Pairs{{"c", "b"}};
        QTest::newRow("exact code match, case counts") << doc(entry(sec("en", "cat") + sec("de", "Katze")) + entry(sec("EN", "dog") + sec("de", "Hund")))
            << "en" << "de" << Pairs{{"cat", "Katze"}};
        QTest::newRow("later langSec replaces") << doc(entry(sec("en", "a") + sec("de", "b") + sec("en", "c")))
            << "en" << "de" << Pairs{{"c", "b"}};
        QTest::newRow("repeated source: first place, last target") << doc(entry(sec("en", "a") + sec("de", "1")) + entry(sec("en", "b") + sec("de", "2")) + entry(sec("en", "a") + sec("de", "3")))
            << "en" << "de" << Pairs{{"a", "3"}, {"b", "2"}};
        QTest::newRow("untrimmed, blanks count, text before child") << doc(entry(sec("en", " a ") + sec("de", "  ")) + entry(sec("en", "x<hi>y</hi>z") + sec("de", "w")))
            << "en" << "de" << Pairs{{" a ", "  "}, {"x", "w"}};
        QTest::newRow("entities and beyond the BMP") << doc(entry(sec("en", "a &amp; b") + sec("de", "\xF0\x9F\x98\x80")))
            << "en" << "de" << Pairs{{"a & b", QString::fromUtf8("\xF0\x9F\x98\x80")}};
        QTest::newRow("missing codes become Source/Target") << doc(entry(sec(QByteArray(), "a") + sec(QByteArray(), "b")) + entry(sec("x", "c") + sec("y", "d")))
            << "Source" << "Target" << Pairs{};
    }

    void openRules() {
        QFETCH(QByteArray, document);
        QFETCH(QString, source);
        QFETCH(QString, target);
        QFETCH(Pairs, terms);
        const auto opened = parseTermbase(document);
        if (terms.isEmpty()) {
            QVERIFY(!opened);
            QCOMPARE(opened.errorMessage(), kNoTermsText);
            return;
        }
        QVERIFY2(opened.ok(), qPrintable(opened.errorMessage()));
        QCOMPARE(opened->sourceCode, source);
        QCOMPARE(opened->targetCode, target);
        QCOMPARE(opened->terms, terms);
    }

    void refusals_data() {
        QTest::addColumn<QByteArray>("document");
        QTest::addColumn<QString>("message");
        const QByteArray one = entry(sec("en", "a") + sec("de", "b"));
        QTest::newRow("prefixed namespace") << doc(one, "<t:tbx xmlns:t=\"urn:iso:std:iso:30042:ed-2\">").replace("</tbx>", "</t:tbx>") << kUnsupportedText;
        QTest::newRow("other namespace") << doc(one, "<tbx xmlns=\"urn:iso:std:iso:30042:ed-1\">") << kUnsupportedText;
        QTest::newRow("no namespace") << doc(one, "<tbx>") << kUnsupportedText;
        QTest::newRow("single langSec") << doc(entry(sec("en", "a"))) << kNoTermsText;
        QTest::newRow("same code twice") << doc(entry(sec("en", "a") + sec("en", "b"))) << kNoTermsText;
        QTest::newRow("empty later term") << doc(entry(sec("en", "a") + sec("de", "b") + sec("en", ""))) << kNoTermsText;
    }

    void refusals() {
        QFETCH(QByteArray, document);
        QFETCH(QString, message);
        const auto opened = parseTermbase(document);
        QVERIFY(!opened);
        QCOMPARE(opened.errorMessage(), message);
    }

    void emptyAndMissingFiles() {
        test::TempWorkdir dir;
        dir.writeFile(QStringLiteral("empty.tbx"), {});
        const auto empty = readTermbaseFile(QStringLiteral("empty.tbx"));
        QVERIFY(!empty);
        QCOMPARE(empty.error().code, 0);  // a syntax error, not a read failure
        const auto missing = readTermbaseFile(QStringLiteral("missing.tbx"));
        QVERIFY(!missing);
        QCOMPARE(missing.error().code, kReadError);
    }

    void bytesExactly() {
        const auto bytes = termbaseBytes(QStringLiteral("EN"), QStringLiteral("pt-BR"),
                                         {{0, QStringLiteral("a\nb ˹m˺ <-1->"), QString()}, {2, QStringLiteral("c"), QStringLiteral("d")}});
        QVERIFY(bytes.ok());
        const QByteArray expected =
            "<?xml version='1.0' encoding='UTF-8'?>\r\n"
            "<tbx xmlns=\"urn:iso:std:iso:30042:ed-2\" xml:lang=\"en\" style=\"dct\" type=\"TBX-Min\">\r\n"
            "  <tbxHeader>\r\n    <fileDesc>\r\n      <titleStmt>\r\n        <title>TBX-Min 3.0</title>\r\n"
            "      </titleStmt>\r\n      <sourceDesc>\r\n        <p>Generated by Tessaroven</p>\r\n      </sourceDesc>\r\n"
            "    </fileDesc>\r\n  </tbxHeader>\r\n  <text>\r\n    <body>\r\n"
            "      <conceptEntry id=\"T001\">\r\n        <langSec xml:lang=\"en\">\r\n          <termSec>\r\n"
            "            <term>a\r\nb \xCB\xB9m\xCB\xBA &lt;-1-&gt;</term>\r\n          </termSec>\r\n        </langSec>\r\n"
            "        <langSec xml:lang=\"pt-br\">\r\n          <termSec>\r\n            <term></term>\r\n"
            "          </termSec>\r\n        </langSec>\r\n      </conceptEntry>\r\n"
            "      <conceptEntry id=\"T003\">\r\n        <langSec xml:lang=\"en\">\r\n          <termSec>\r\n"
            "            <term>c</term>\r\n          </termSec>\r\n        </langSec>\r\n"
            "        <langSec xml:lang=\"pt-br\">\r\n          <termSec>\r\n            <term>d</term>\r\n"
            "          </termSec>\r\n        </langSec>\r\n      </conceptEntry>\r\n    </body>\r\n  </text>\r\n</tbx>\r\n";
        QCOMPARE(*bytes, expected);
    }

    void writtenFilesValidateAndReadBack_data() {
        QTest::addColumn<QList<exporter::TbxEntry>>("entries");
        QTest::newRow("no entries") << QList<exporter::TbxEntry>{};
        QTest::newRow("entries") << QList<exporter::TbxEntry>{{0, QStringLiteral("cat"), QStringLiteral("Katze")}, {1, QStringLiteral("dog"), QStringLiteral("Hund")}};
    }

    void writtenFilesValidateAndReadBack() {
        QFETCH(QList<exporter::TbxEntry>, entries);
        test::TempWorkdir dir;
        const auto bytes = termbaseBytes(QStringLiteral("en"), QStringLiteral("de"), entries);
        QVERIFY(bytes.ok());
        dir.writeFile(QStringLiteral("t.tbx"), *bytes);
        const auto opened = readTermbaseFile(QStringLiteral("t.tbx"));
        if (entries.isEmpty()) {
            // An empty termbase is well-formed and supported; it just has nothing to list.
            QCOMPARE(opened.errorMessage(), kNoTermsText);
        } else {
            QVERIFY(opened.ok());
            QCOMPARE(opened->terms, mergeBySource(entries));
        }
        if (const QString why = test::schemaCheckUnavailable(); !why.isEmpty()) QSKIP(qPrintable(why));
        QCOMPARE(test::schemaErrors(dir.filePath(QStringLiteral("t.tbx")), test::Schema::TbxCore), QString());
    }
};

TESS_GUILESS_TEST_MAIN(TestTermbaseFile)
#include "tst_termbase_file.moc"
