/*
 * Checks the TBX reader with small documents built in memory, one real glossary and two paths that
 * cannot be read. The helpers nest from the inside out: terms go into language sections, those
 * into entries, and those into a whole document. Qt Test feeds the rows of a _data slot to the
 * slot of the same base name, which compares either the term pairs and language codes or the error
 * kind, message and log line. Apart from the constants the tests share no state.
 */
#include "importers/core/import_error.h"
#include "importers/core/tbx_reader.h"
#include "support/core/log_capture.h"
#include "support/core/segments.h"
#include "support/core/temp_workdir.h"

#include <QtTest>

using namespace tess;
using namespace tess::importers;

namespace {

// root goes into the start tag as raw attribute text, so a row can replace the namespace
// declaration and leave the rest alone. The default is the one the reader accepts.
QByteArray tbx(const QByteArray& entries, const QByteArray& root = "xmlns=\"urn:iso:std:iso:30042:ed-2\"") {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><tbx " + root + " type=\"TBX-Min\" style=\"dct\" xml:lang=\"en\">"
           "<tbxHeader><fileDesc><sourceDesc><p>t</p></sourceDesc></fileDesc></tbxHeader><text><body>" +
           entries + "</body></text></tbx>";
}

// A null lang leaves the attribute out, while an empty but non-null one would write an empty
// xml:lang. A row that needs a section without a language therefore passes QByteArray().
QByteArray langSec(const QByteArray& lang, const QByteArray& terms) {
    QByteArray out = lang.isNull() ? QByteArray("<langSec>") : "<langSec xml:lang=\"" + lang + "\">";
    return out + terms + "</langSec>";
}

QByteArray term(const QByteArray& text) { return "<termSec><term>" + text + "</term></termSec>"; }

QByteArray entry(const QByteArray& content) { return "<conceptEntry id=\"c\">" + content + "</conceptEntry>"; }

const QString kRefusal = QStringLiteral("Support is provided for the latest standard TBX-Min, version 3.0 only [ISO 30042:2019].");
const QString kNoTerms = QStringLiteral("No terms found in TBX file.");

}  // namespace

class TestTbxReader : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void pairs_data() {
        // Rows must stream their values in the order of these columns. A string literal streamed
        // into a row is stored as a QString, so codes can be given as plain text.
        QTest::addColumn<QByteArray>("document");
        QTest::addColumn<QStringList>("sources");
        QTest::addColumn<QStringList>("targets");
        QTest::addColumn<QString>("codes");
        QTest::newRow("one entry") << tbx(entry(langSec("en", term("printer")) + langSec("de", term("Drucker")))) << QStringList{"printer"}
                                   << QStringList{"Drucker"} << "en|de";
        // tray has no German partner and is dropped, but it does not end the search for a second
        // language: the codes still come out as en and de.
        QTest::newRow("first entry in one language only")
            << tbx(entry(langSec("en", term("tray"))) + entry(langSec("en", term("printer")) + langSec("de", term("Drucker"))))
            << QStringList{"printer"} << QStringList{"Drucker"} << "en|de";
        QTest::newRow("synonyms: first term only")
            << tbx(entry(langSec("en", term("printer") + term("printing device")) + langSec("de", term("Drucker") + term("Druckgerät"))))
            << QStringList{"printer"} << QStringList{"Drucker"} << "en|de";
        // Sides follow the language code, not the position. The second entry starts with de, yet c
        // lands among the sources and d among the targets.
        QTest::newRow("languages in either order")
            << tbx(entry(langSec("en", term("a")) + langSec("de", term("b"))) + entry(langSec("de", term("d")) + langSec("en", term("c"))))
            << QStringList{"a", "c"} << QStringList{"b", "d"} << "en|de";
        QTest::newRow("missing target language gives nothing")
            << tbx(entry(langSec("en", term("a")) + langSec("de", term("b"))) + entry(langSec("en", term("lonely"))))
            << QStringList{"a"} << QStringList{"b"} << "en|de";
        QTest::newRow("empty term gives nothing")
            << tbx(entry(langSec("en", term("a")) + langSec("de", term("b"))) + entry(langSec("en", term("x")) + langSec("de", term(""))))
            << QStringList{"a"} << QStringList{"b"} << "en|de";
        // Only a term of zero length drops its pair, as in the row before. Two spaces are text and
        // come back untrimmed.
        QTest::newRow("blank term counts") << tbx(entry(langSec("en", term("  ")) + langSec("de", term("Leer")))) << QStringList{"  "}
                                           << QStringList{"Leer"} << "en|de";
        // The second en section replaces the term of the first, giving second and b. Among
        // synonyms inside one section it is the other way round: the first term is kept.
        QTest::newRow("later section of a language wins")
            << tbx(entry(langSec("en", term("first")) + langSec("de", term("b")) + langSec("en", term("second"))))
            << QStringList{"second"} << QStringList{"b"} << "en|de";
        QTest::newRow("section without terms changes nothing")
            << tbx(entry(langSec("en", term("first")) + langSec("de", term("b")) + langSec("en", "<note>none</note>")))
            << QStringList{"first"} << QStringList{"b"} << "en|de";
        QTest::newRow("third language ignored")
            << tbx(entry(langSec("en", term("a")) + langSec("de", term("b"))) +
                   entry(langSec("en", term("c")) + langSec("fr", term("x")) + langSec("de", term("d"))))
            << QStringList{"a", "c"} << QStringList{"b", "d"} << "en|de";
        QTest::newRow("term outside a term section is no term")
            << tbx(entry(langSec("en", "<term>loose</term>" + term("kept")) + langSec("de", term("b"))))
            << QStringList{"kept"} << QStringList{"b"} << "en|de";
        // Codes are compared with case here, so two spellings of one code count as two languages
        // and form a pair.
        QTest::newRow("codes keep their case") << tbx(entry(langSec("EN-us", term("a")) + langSec("en-US", term("b"))))
                                               << QStringList{"a"} << QStringList{"b"} << "EN-us|en-US";
        QTest::newRow("term text after inline markup")
            << tbx(entry(langSec("en", term("H<hi type=\"subscript\">2</hi>O water")) + langSec("de", term("Wasser"))))
            << QStringList{"H2O water"} << QStringList{"Wasser"} << "en|de";
        // A missing language yields the code Source, but the section itself is not matched under
        // that code, so a is not returned. The second entry, whose attribute really says Source,
        // gives the only pair, c and d.
        QTest::newRow("first section without language")
            << tbx(entry(langSec(QByteArray(), term("a")) + langSec("de", term("b"))) +
                   entry(langSec("Source", term("c")) + langSec("de", term("d"))))
            << QStringList{"c"} << QStringList{"d"} << "Source|de";
    }

    void pairs() {
        QFETCH(QByteArray, document);
        QFETCH(QStringList, sources);
        QFETCH(QStringList, targets);
        QFETCH(QString, codes);
        auto result = readTbxData(document);
        QVERIFY2(result.ok(), qPrintable(result.errorMessage()));
        QCOMPARE(test::shown(result->source_segments), sources);
        QCOMPARE(test::shown(result->target_segments), targets);
        QCOMPARE(result->source_lang + "|" + result->target_lang, codes);
    }

    void refusals_data() {
        QTest::addColumn<QByteArray>("document");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("message");
        const QByteArray pair = entry(langSec("en", term("a")) + langSec("de", term("b")));
        QTest::newRow("prefixed namespace") << tbx(pair, "xmlns:t=\"urn:iso:std:iso:30042:ed-2\"") << int(ImportErrorKind::Refused)
                                            << kRefusal;
        QTest::newRow("earlier namespace") << tbx(pair, "xmlns=\"urn:iso:std:iso:30042:ed-1\"") << int(ImportErrorKind::Refused)
                                           << kRefusal;
        QTest::newRow("no namespace") << tbx(pair, "id=\"x\"") << int(ImportErrorKind::Refused) << kRefusal;
        // One section in the whole document gets the version refusal, while two sections in the
        // same language, in the next row, get the no-terms message.
        QTest::newRow("a single language section") << tbx(entry(langSec("en", term("a")))) << int(ImportErrorKind::Refused) << kRefusal;
        QTest::newRow("one language throughout")
            << tbx(entry(langSec("en", term("a"))) + entry(langSec("en", term("b")))) << int(ImportErrorKind::Refused) << kNoTerms;
        // An empty message marks text that comes from the parser. The test then skips the wording
        // and checks the kind and the log.
        QTest::newRow("not well-formed") << QByteArray("<tbx xmlns=\"urn:iso:std:iso:30042:ed-2\"><text>") << int(ImportErrorKind::Parse)
                                         << "";
        QTest::newRow("empty file") << QByteArray() << int(ImportErrorKind::Parse) << "";
    }

    void refusals() {
        QFETCH(QByteArray, document);
        QFETCH(int, kind);
        QFETCH(QString, message);
        // The capture must exist before the read, or the error line would be missed. Comparing the
        // whole list also proves that a failure is logged exactly once.
        test::LogCapture log;
        auto result = readTbxData(document);
        QVERIFY(!result.ok());
        QCOMPARE(result.error().code, kind);
        if (!message.isEmpty()) QCOMPARE(result.errorMessage(), message);
        QCOMPARE(log.messages(LogLevel::Error), QStringList{"Failed to read TBX file: " + result.errorMessage()});
    }

    void realGlossary() {
        // Synonyms, term notes, an entry in one language first, an empty term, a third language.
        test::LogCapture log;
        auto result = readTbxFile(test::dataPath("importers/glossary.tbx"));
        QVERIFY2(result.ok(), qPrintable(result.errorMessage()));
        QCOMPARE(result->source_lang, QStringLiteral("en"));
        QCOMPARE(result->target_lang, QStringLiteral("de"));
        QCOMPARE(test::shown(result->source_segments), (QStringList{"printer", "toner cartridge", "  "}));
        QCOMPARE(test::shown(result->target_segments), (QStringList{"Drucker", "Tonerkartusche", "Leerzeichen"}));
        const QStringList info = log.messages(LogLevel::Info);
        QCOMPARE(info, (QStringList{"Reading TBX file...", "Found terms: src=printer, tgt=Drucker",
                                    "Found terms: src=toner cartridge, tgt=Tonerkartusche", "Found terms: src=  , tgt=Leerzeichen",
                                    "Total terms read: 3"}));
    }

    void fileFailures_data() {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<int>("kind");
        QTest::newRow("missing") << "missing" << int(ImportErrorKind::FileMissing);
        QTest::newRow("folder") << "folder" << int(ImportErrorKind::FileUnreadable);
    }

    void fileFailures() {
        QFETCH(QString, setup);
        QFETCH(int, kind);
        test::TempWorkdir wd;
        // The missing row creates nothing. A folder under the same name exists but cannot be read
        // as a file, which gives the other kind. The bare name depends on the current directory,
        // so wd must outlive the read.
        if (setup == "folder") QDir().mkdir("terms.tbx");
        test::LogCapture log;
        auto result = readTbxFile("terms.tbx");
        QVERIFY(!result.ok());
        QCOMPARE(result.error().code, kind);
        // File failures carry a different prefix from the refusals above, which start with "Failed
        // to read TBX file".
        QCOMPARE(log.messages(LogLevel::Error), QStringList{"Unexpected error: " + result.errorMessage()});
    }
};

QTEST_GUILESS_MAIN(TestTbxReader)
#include "tst_tbx_reader.moc"
