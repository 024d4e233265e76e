/*
 * Feeds XLIFF documents to readXliffData from memory and to readXliffFile from disk, and checks
 * the segment pairs, language codes and log lines that come back. Each function ending in _data
 * fills the rows for the test of the same name. A read either gives a source list and a target
 * list that stay in step, or fails with an error kind and a text that also appears as a single
 * error line in the log. Where log lines are checked, the capture is created before the read.
 */
#include "importers/core/import_error.h"
#include "importers/core/xliff_reader.h"
#include "support/core/log_capture.h"
#include "support/core/segments.h"
#include "support/core/temp_workdir.h"

#include <QtTest>

using namespace tess;
using namespace tess::importers;

namespace {

// rootAttributes replaces the default as a whole, so a row that passes its own must repeat version
// or be refused for lacking it. units goes in unescaped and has to be well-formed markup.
QByteArray xliff(const QByteArray& units, const QByteArray& rootAttributes = "version=\"2.0\" srcLang=\"en\" trgLang=\"de\"") {
    return "<xliff xmlns=\"urn:oasis:names:tc:xliff:document:2.0\" " + rootAttributes + "><file id=\"f1\">" + units +
           "</file></xliff>";
}

QByteArray segment(const QByteArray& source, const QByteArray& target) {
    return "<segment><source>" + source + "</source><target>" + target + "</target></segment>";
}

// Expected in full for a wrong version as well as for a missing one.
const QString kVersion = QStringLiteral("Support is provided for the latest version 2.0 only [ISO 21720:2024].");

}  // namespace

class TestXliffReader : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // codes joins the two language codes with a bar, source first. A missing attribute shows up as
    // the word Source or Target, while one that is present but empty stays empty, so trgLang=""
    // gives "EN-us|".
    void pairs_data() {
        QTest::addColumn<QByteArray>("document");
        QTest::addColumn<QStringList>("sources");
        QTest::addColumn<QStringList>("targets");
        QTest::addColumn<QString>("codes");
        QTest::newRow("one segment") << xliff("<unit id=\"1\">" + segment("Hello", "Hallo") + "</unit>") << QStringList{"Hello"}
                                     << QStringList{"Hallo"} << "en|de";
        QTest::newRow("codes missing") << xliff("<unit id=\"1\">" + segment("a", "b") + "</unit>", "version=\"2.0\"")
                                       << QStringList{"a"} << QStringList{"b"} << "Source|Target";
        QTest::newRow("source code only") << xliff("<unit id=\"1\">" + segment("a", "b") + "</unit>", "version=\"2.0\" srcLang=\"fr\"")
                                          << QStringList{"a"} << QStringList{"b"} << "fr|Target";
        QTest::newRow("empty target code kept")
            << xliff("<unit id=\"1\">" + segment("a", "b") + "</unit>", "version=\"2.0\" srcLang=\"EN-us\" trgLang=\"\"")
            << QStringList{"a"} << QStringList{"b"} << "EN-us|";
        // A segment without a target adds nothing to either list, which keeps the entries at one
        // index belonging together.
        QTest::newRow("untranslated segments give nothing")
            << xliff("<unit id=\"1\"><segment><source>only source</source></segment></unit>") << QStringList{} << QStringList{}
            << "en|de";
        // An empty target element still makes a pair, unlike a missing one.
        QTest::newRow("empty target") << xliff("<unit id=\"1\"><segment><source>a</source><target/></segment></unit>")
                                      << QStringList{"a"} << QStringList{""} << "en|de";
        // ph holds no text, so the blanks on both sides of it meet and the result has two in a
        // row; pc wraps text, which is kept. The literal is split after \xbc because the hex
        // escape would otherwise swallow the c of cke as another digit.
        QTest::newRow("text after inline codes kept")
            << xliff("<unit id=\"1\">" + segment("Press <ph id=\"1\"/> and <pc id=\"2\">this</pc> now", "Dr\xc3\xbc" "cke <ph id=\"1\"/> jetzt") +
                     "</unit>")
            << QStringList{"Press  and this now"} << QStringList{QStringLiteral("Drücke  jetzt")} << "en|de";
        QTest::newRow("source beginning with a code")
            << xliff("<unit id=\"1\">" + segment("<ph id=\"1\"/>Tail", "<sc id=\"2\"/>Ende<ec startRef=\"2\"/>") + "</unit>")
            << QStringList{"Tail"} << QStringList{"Ende"} << "en|de";
        QTest::newRow("blanks kept") << xliff("<unit id=\"1\">" + segment("  a  ", " b ") + "</unit>") << QStringList{"  a  "}
                                     << QStringList{" b "} << "en|de";
        // Pairs come in document order through nested groups, units and files. The text is written
        // out because xliff() makes a single file element.
        QTest::newRow("groups and several files")
            << QByteArray("<xliff xmlns=\"urn:oasis:names:tc:xliff:document:2.0\" version=\"2.0\" srcLang=\"en\" trgLang=\"de\">"
                          "<file id=\"f1\"><group id=\"g\"><group id=\"h\"><unit id=\"u1\">" + segment("1", "eins") +
                          "</unit></group></group><unit id=\"u2\">" + segment("2", "zwei") + segment("3", "drei") +
                          "</unit></file><file id=\"f2\"><unit id=\"u3\">" + segment("4", "vier") + "</unit></file></xliff>")
            << QStringList{"1", "2", "3", "4"} << QStringList{"eins", "zwei", "drei", "vier"} << "en|de";
        // Order inside the segment does not matter, and later duplicates are dropped: S1 pairs
        // with T1 though the target comes first.
        QTest::newRow("first source and target of a segment")
            << xliff("<unit id=\"1\"><segment><target>T1</target><source>S1</source><source>S2</source><target>T2</target></segment></unit>")
            << QStringList{"S1"} << QStringList{"T1"} << "en|de";
        // The target sits inside notes, so the segment counts as having none and its source is
        // dropped as well.
        QTest::newRow("only direct children of a segment")
            << xliff("<unit id=\"1\"><segment><source>s</source><notes><target>not mine</target></notes></segment></unit>")
            << QStringList{} << QStringList{} << "en|de";
        QTest::newRow("ignorable and match content skipped")
            << xliff("<unit id=\"1\"><ignorable><source> </source><target> </target></ignorable>" + segment("a", "b") +
                     "</unit>")
            << QStringList{"a"} << QStringList{"b"} << "en|de";
        // The version attribute passes the check, but the elements belong to another namespace and
        // none is taken as a segment. The read still succeeds, with empty lists and the codes of
        // the root.
        QTest::newRow("elements of another namespace")
            << QByteArray("<xliff xmlns=\"urn:oasis:names:tc:xliff:document:1.2\" version=\"2.0\" srcLang=\"en\" trgLang=\"de\">"
                          "<file><unit>" + segment("a", "b") + "</unit></file></xliff>")
            << QStringList{} << QStringList{} << "en|de";
        QTest::newRow("no namespace") << QByteArray("<xliff version=\"2.0\"><file><unit>" + segment("a", "b") + "</unit></file></xliff>")
                                      << QStringList{} << QStringList{} << "Source|Target";
        // Elements are matched by namespace, whatever prefix stands for it.
        QTest::newRow("prefixed elements count")
            << QByteArray("<x:xliff xmlns:x=\"urn:oasis:names:tc:xliff:document:2.0\" version=\"2.0\" srcLang=\"en\" trgLang=\"de\">"
                          "<x:file id=\"f\"><x:unit id=\"u\"><x:segment><x:source>a</x:source><x:target>b</x:target></x:segment>"
                          "</x:unit></x:file></x:xliff>")
            << QStringList{"a"} << QStringList{"b"} << "en|de";
    }

    void pairs() {
        QFETCH(QByteArray, document);
        QFETCH(QStringList, sources);
        QFETCH(QStringList, targets);
        QFETCH(QString, codes);
        auto result = readXliffData(document);
        // Leaves the test on failure, before result-> is used on a result that holds no value.
        QVERIFY2(result.ok(), qPrintable(result.errorMessage()));
        QCOMPARE(test::shown(result->source_segments), sources);
        QCOMPARE(test::shown(result->target_segments), targets);
        QCOMPARE(result->source_lang + "|" + result->target_lang, codes);
    }

    // kind is an int to compare directly with error().code. An empty message means the wording is
    // not pinned; only the kind and the log line are.
    void refusals_data() {
        QTest::addColumn<QByteArray>("document");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("message");
        const QByteArray unit = "<unit id=\"1\">" + segment("a", "b") + "</unit>";
        QTest::newRow("version 2.1") << xliff(unit, "version=\"2.1\"") << int(ImportErrorKind::Refused) << kVersion;
        QTest::newRow("version 1.2") << xliff(unit, "version=\"1.2\"") << int(ImportErrorKind::Refused) << kVersion;
        QTest::newRow("no version") << xliff(unit, "srcLang=\"en\"") << int(ImportErrorKind::Refused) << kVersion;
        QTest::newRow("not well-formed") << QByteArray("<xliff version=\"2.0\"><file>") << int(ImportErrorKind::Parse) << "";
        QTest::newRow("empty file") << QByteArray() << int(ImportErrorKind::Parse) << "";
    }

    void refusals() {
        QFETCH(QByteArray, document);
        QFETCH(int, kind);
        QFETCH(QString, message);
        test::LogCapture log;
        auto result = readXliffData(document);
        QVERIFY(!result.ok());
        QCOMPARE(result.error().code, kind);
        if (!message.isEmpty()) QCOMPARE(result.errorMessage(), message);
        // Comparing the whole list also catches a failure that is logged twice.
        QCOMPARE(log.messages(LogLevel::Error), QStringList{"Failed to read XLIFF file: " + result.errorMessage()});
    }

    void realProject() {
        // Two files, notes, a match proposal, a group, original data with pc/ph codes, mrk, sc/ec and cp.
        test::LogCapture log;
        auto result = readXliffFile(test::dataPath("importers/project.xlf"));
        QVERIFY2(result.ok(), qPrintable(result.errorMessage()));
        QCOMPARE(result->source_lang, QStringLiteral("en"));
        QCOMPARE(result->target_lang, QStringLiteral("fr"));
        QCOMPARE(test::shown(result->source_segments),
                 (QStringList{"Hello world", "How are you?", "Press Enter now.", "Tessaroven saves often.", "Empty target",
                              QStringLiteral("Café & more")}));
        QCOMPARE(test::shown(result->target_segments),
                 (QStringList{"Bonjour le monde", "Comment allez-vous ?", QStringLiteral("Appuyez sur Entrée maintenant."),
                              "Tessaroven enregistre souvent.", "", QStringLiteral("Café et plus")}));
        // The first three lines have fixed places: start, languages, first pair. The total of 6
        // matches the lists above, where the pair with an empty target counts too.
        const QStringList info = log.messages(LogLevel::Info);
        QCOMPARE(info.first(), QStringLiteral("Reading XLIFF file..."));
        QCOMPARE(info.at(1), QStringLiteral("Source language: en, Target language: fr"));
        QCOMPARE(info.at(2), QStringLiteral("Found segments: source=Hello world, target=Bonjour le monde"));
        QCOMPARE(info.last(), QStringLiteral("Total segments read: 6"));
    }

    // missing creates nothing; folder puts a directory where the file should be, so the path
    // exists but cannot be read as a file.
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
        if (setup == "folder") QDir().mkdir("in.xlf");
        test::LogCapture log;
        auto result = readXliffFile("in.xlf");
        QVERIFY(!result.ok());
        QCOMPARE(result.error().code, kind);
        QCOMPARE(log.messages(LogLevel::Error), QStringList{"Failed to read XLIFF file: " + result.errorMessage()});
    }
};

QTEST_GUILESS_MAIN(TestXliffReader)
#include "tst_xliff_reader.moc"
