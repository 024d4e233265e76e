/*
 * Checks the TMX reader in two stages that can fail separately: finding the two language codes,
 * then collecting the segment pairs for them. Most documents are built in memory from a body and a
 * version attribute; others are spelled out to control encoding, entities or namespaces, and one
 * real memory is read from disk. Data rows hold either the expected segments and codes or the
 * expected error kind and message. The failure tests also compare the error log, so the returned
 * message and the logged one must stay the same.
 */
#include "importers/core/import_error.h"
#include "importers/core/tmx_reader.h"
#include "support/core/log_capture.h"
#include "support/core/segments.h"
#include "support/core/temp_workdir.h"

#include <QtTest>

using namespace tess;
using namespace tess::importers;

namespace {

// version is inserted as raw attribute text, so a row can alter it or leave it out. The header
// says fr, which lets rows in other languages show that it is not used. The XML declaration and
// its newline take 39 bytes; the entity tests cut them off with mid(39), so a change to that first
// line must be matched there.
QByteArray tmx(const QByteArray& body, const QByteArray& version = "version=\"1.4\"") {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<tmx " + version +
           "><header srclang=\"fr\" creationtool=\"t\" creationtoolversion=\"1\" segtype=\"sentence\" o-tmf=\"x\" "
           "adminlang=\"en\" datatype=\"plaintext\"/><body>" +
           body + "</body></tmx>";
}

QByteArray tu(const QByteArray& lang1, const QByteArray& seg1, const QByteArray& lang2, const QByteArray& seg2) {
    return "<tu><tuv xml:lang=\"" + lang1 + "\"><seg>" + seg1 + "</seg></tuv><tuv xml:lang=\"" + lang2 + "\"><seg>" + seg2 +
           "</seg></tuv></tu>";
}

const QString kVersion = QStringLiteral("Support is provided for version 1.4 only.");
const QString kLanguages = QStringLiteral("Could not determine source or target language.");
const QString kNoSegments = QStringLiteral("No segments found in TMX file.");

}  // namespace

class TestTmxReader : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void pairs_data() {
        QTest::addColumn<QByteArray>("document");
        QTest::addColumn<QStringList>("sources");
        QTest::addColumn<QStringList>("targets");
        QTest::addColumn<QString>("codes");
        // Segments are optional values. This is the text expected from shown() for one that has no
        // value, which keeps it distinct from real segment text.
        const QString absent = test::kAbsent;
        QTest::newRow("header srclang plays no part") << tmx(tu("en", "Hello", "de", "Hallo")) << QStringList{"Hello"}
                                                      << QStringList{"Hallo"} << "en|de";
        // The source code en comes from a unit that gives no pair, and de from the next one.
        // Languages are therefore found across units, while a pair needs both in one unit.
        QTest::newRow("codes from different units")
            << tmx("<tu><tuv xml:lang=\"en\"><seg>lonely</seg></tuv></tu>" + tu("en", "a", "de", "b")) << QStringList{"a"}
            << QStringList{"b"} << "en|de";
        // The first unit holds one language in two spellings, so it sets en-US and gives no pair.
        // The second brings FR-CA as target, and c and d match. In the third the order is
        // reversed, and case is ignored again: f becomes the source and e the target. The reported
        // codes keep the spelling seen first.
        QTest::newRow("codes compare without case")
            << tmx(tu("en-US", "a", "en-us", "b") + tu("En-uS", "c", "FR-CA", "d") + tu("fr-ca", "e", "EN-us", "f"))
            << QStringList{"c", "f"} << QStringList{"d", "e"} << "en-US|FR-CA";
        QTest::newRow("plain lang matches without case")
            << tmx(tu("en", "a", "de", "b") + "<tu><tuv lang=\"EN\"><seg>c</seg></tuv><tuv lang=\"De\"><seg>d</seg></tuv></tu>")
            << QStringList{"a", "c"} << QStringList{"b", "d"} << "en|de";
        QTest::newRow("third language ignored")
            << tmx("<tu><tuv xml:lang=\"en\"><seg>a</seg></tuv><tuv xml:lang=\"de\"><seg>b</seg></tuv>"
                   "<tuv xml:lang=\"fr\"><seg>c</seg></tuv></tu>")
            << QStringList{"a"} << QStringList{"b"} << "en|de";
        // The plain attribute is read when xml:lang is missing and also when it is present but
        // empty. The first unit has to use xml:lang, because plain lang alone does not settle the
        // languages, as a refusal row below shows.
        QTest::newRow("plain lang as fallback when collecting")
            << tmx(tu("en", "a", "de", "b") + "<tu><tuv lang=\"en\"><seg>c</seg></tuv><tuv xml:lang=\"\" lang=\"de\"><seg>d</seg></tuv></tu>")
            << QStringList{"a", "c"} << QStringList{"b", "d"} << "en|de";
        QTest::newRow("unit without the target language gives nothing")
            << tmx("<tu><tuv xml:lang=\"en\"><seg>x</seg></tuv><tuv xml:lang=\"fr\"><seg>y</seg></tuv></tu>" +
                   tu("en", "a", "de", "b") + "<tu><tuv xml:lang=\"en\"><seg>z</seg></tuv></tu>")
            << QStringList{"x"} << QStringList{"y"} << "en|fr";
        QTest::newRow("later variant of a language wins")
            << tmx("<tu><tuv xml:lang=\"en\"><seg>first</seg></tuv><tuv xml:lang=\"de\"><seg>b</seg></tuv>"
                   "<tuv xml:lang=\"en\"><seg>second</seg></tuv></tu>")
            << QStringList{"second"} << QStringList{"b"} << "en|de";
        // The last en variant replaces the earlier one even though it has no seg, so x is lost and
        // the unit gives nothing. The TBX reader differs: there a section without terms leaves the
        // earlier term in place.
        QTest::newRow("later variant without seg removes the pair")
            << tmx(tu("en", "a", "de", "b") + "<tu><tuv xml:lang=\"en\"><seg>x</seg></tuv><tuv xml:lang=\"de\"><seg>y</seg></tuv>"
                                             "<tuv xml:lang=\"en\"><note>no seg</note></tuv></tu>")
            << QStringList{"a"} << QStringList{"b"} << "en|de";
        QTest::newRow("text after inline codes kept")
            << tmx(tu("en", "Click <bpt i=\"1\">&lt;b&gt;</bpt>Save<ept i=\"1\">&lt;/b&gt;</ept> now", "de",
                      "Auf <bpt i=\"1\">&lt;b&gt;</bpt>Speichern<ept i=\"1\">&lt;/b&gt;</ept> klicken"))
            << QStringList{"Click Save now"} << QStringList{"Auf Speichern klicken"} << "en|de";
        QTest::newRow("seg starting with a placeholder")
            << tmx(tu("en", "<ph x=\"1\">{0}</ph> files", "de", "<ph x=\"1\">{0}</ph> Dateien")) << QStringList{" files"}
            << QStringList{" Dateien"} << "en|de";
        // Text inside ph is dropped at every depth, including the T in the nested sub, while hi is
        // plain highlighting and its text stays: a, b and c join to "ab c".
        QTest::newRow("sub text dropped, hi text kept")
            << tmx(tu("en", "a<ph>&lt;x title=\"<sub>T</sub>\"&gt;</ph>b <hi>c</hi>", "de", "d")) << QStringList{"ab c"}
            << QStringList{"d"} << "en|de";
        // A seg with no text and a seg whose only text sits in a placeholder both count as absent.
        // The pair is still returned, unlike a TBX pair with an empty term.
        QTest::newRow("empty seg is absent, pair still counts")
            << tmx(tu("en", "", "de", "b") + tu("en", "<ph>{1}</ph>", "de", "c")) << QStringList{absent, absent}
            << QStringList{"b", "c"} << "en|de";
        QTest::newRow("blanks and entities") << tmx(tu("en", "  A &amp; B &#x41;  ", "de", "x")) << QStringList{"  A & B A  "}
                                             << QStringList{"x"} << "en|de";
        // The inner unit ends before the outer one reaches its de variant. Its variants must not
        // leak outwards, and the results follow the order in which the units start: outer with c,
        // then a with b.
        QTest::newRow("nested units keep their own variants")
            << tmx("<tu><tuv xml:lang=\"en\"><seg>outer</seg></tuv>" + tu("en", "a", "de", "b") +
                   "<tuv xml:lang=\"de\"><seg>c</seg></tuv></tu>")
            << QStringList{"outer", "a"} << QStringList{"c", "b"} << "en|de";
        QTest::newRow("units at any depth")
            << QByteArray("<tmx version=\"1.4\"><body><group>" + tu("en", "deep", "de", "tief") + "</group></body></tmx>")
            << QStringList{"deep"} << QStringList{"tief"} << "en|de";
    }

    void pairs() {
        QFETCH(QByteArray, document);
        QFETCH(QStringList, sources);
        QFETCH(QStringList, targets);
        QFETCH(QString, codes);
        auto result = readTmxData(document);
        QVERIFY2(result.ok(), qPrintable(result.errorMessage()));
        QCOMPARE(test::shown(result->source_segments), sources);
        QCOMPARE(test::shown(result->target_segments), targets);
        QCOMPARE(result->source_lang + "|" + result->target_lang, codes);
    }

    void encodings_data() {
        QTest::addColumn<QByteArray>("document");
        const QString text = QStringLiteral(
            "<?xml version=\"1.0\" encoding=\"%1\"?><tmx version=\"1.4\"><body><tu><tuv xml:lang=\"fr\"><seg>\u00e9t\u00e9</seg>"
            "</tuv><tuv xml:lang=\"de\"><seg>Sommer</seg></tuv></tu></body></tmx>");
        // The mark is written low byte first, while utf16() gives the units in the byte order of
        // the machine, so this row assumes a little-endian host. The size is doubled because each
        // unit takes two bytes.
        QByteArray utf16("\xff\xfe", 2);
        const QString u16 = text.arg("UTF-16");
        utf16.append(reinterpret_cast<const char*>(u16.utf16()), u16.size() * 2);
        QTest::newRow("UTF-8 with byte order mark") << QByteArray("\xef\xbb\xbf") + text.arg("UTF-8").toUtf8();
        QTest::newRow("UTF-16 with byte order mark") << utf16;
        QTest::newRow("declared Latin-1") << text.arg("ISO-8859-1").toLatin1();
    }

    void encodings() {
        QFETCH(QByteArray, document);
        auto result = readTmxData(document);
        QVERIFY2(result.ok(), qPrintable(result.errorMessage()));
        QCOMPARE(result->source_lang, QStringLiteral("fr"));
        QCOMPARE(test::shown(result->source_segments), QStringList{QStringLiteral("\u00e9t\u00e9")});
    }

    void refusals_data() {
        QTest::addColumn<QByteArray>("document");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("message");  // empty: the parser's own text
        const QByteArray pair = tu("en", "a", "de", "b");
        QTest::newRow("version 1.4.0") << tmx(pair, "version=\"1.4.0\"") << int(ImportErrorKind::Refused) << kVersion;
        QTest::newRow("version 1.1") << tmx(pair, "version=\"1.1\"") << int(ImportErrorKind::Refused) << kVersion;
        QTest::newRow("no version") << tmx(pair, "") << int(ImportErrorKind::Refused) << kVersion;
        QTest::newRow("version in a namespace") << tmx(pair, "xmlns:x=\"urn:x\" x:version=\"1.4\"") << int(ImportErrorKind::Refused)
                                                << kVersion;
        QTest::newRow("one language only") << tmx("<tu><tuv xml:lang=\"en\"><seg>a</seg></tuv><tuv xml:lang=\"en\"><seg>b</seg></tuv></tu>")
                                           << int(ImportErrorKind::Refused) << kLanguages;
        QTest::newRow("one language in two letter cases")
            << tmx("<tu><tuv xml:lang=\"en-GB\"><seg>a</seg></tuv><tuv xml:lang=\"EN-gb\"><seg>b</seg></tuv></tu>")
            << int(ImportErrorKind::Refused) << kLanguages;
        // These units would match while collecting, but only xml:lang counts when the two
        // languages are determined, so the read stops before that.
        QTest::newRow("plain lang only") << tmx("<tu><tuv lang=\"en\"><seg>a</seg></tuv><tuv lang=\"de\"><seg>b</seg></tuv></tu>")
                                         << int(ImportErrorKind::Refused) << kLanguages;
        // An unprefixed attribute is in no namespace, so the version check passes. The default
        // namespace does cover tu and tuv, which are then not recognised, and the error is about
        // languages, not the version.
        QTest::newRow("elements in a namespace are not TMX")
            << QByteArray("<tmx xmlns=\"urn:other\" version=\"1.4\"><body>" + pair + "</body></tmx>") << int(ImportErrorKind::Refused)
            << kLanguages;
        // Both codes are found, one in each unit, so the language stage succeeds and the later
        // message about segments is expected.
        QTest::newRow("no unit holds both")
            << tmx("<tu><tuv xml:lang=\"en\"><seg>a</seg></tuv></tu><tu><tuv xml:lang=\"de\"><seg>b</seg></tuv></tu>")
            << int(ImportErrorKind::Refused) << kNoSegments;
        QTest::newRow("not well-formed") << QByteArray("<tmx version=\"1.4\"><body><tu></body></tmx>") << int(ImportErrorKind::Parse)
                                         << "";
        QTest::newRow("empty file") << QByteArray() << int(ImportErrorKind::Parse) << "";
        // Version 9 alone would be refused. The broken markup has to win, which gives the kind
        // Parse.
        QTest::newRow("well-formedness checked before the version")
            << QByteArray("<tmx version=\"9\"><body><tu></body>") << int(ImportErrorKind::Parse) << "";
        // c is made of many b and b of many a, so four references in one seg expand to far more
        // text than the file holds. The reader must give up with a parse error. mid(39) removes
        // the XML declaration, which may not follow a DOCTYPE.
        QTest::newRow("entity expansion bounded")
            << QByteArray("<!DOCTYPE tmx [<!ENTITY a \"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\">"
                          "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
                          "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">]>") +
                   tmx(tu("en", "&c;&c;&c;&c;", "de", "b")).mid(39)
            << int(ImportErrorKind::Parse) << "";
    }

    void refusals() {
        QFETCH(QByteArray, document);
        QFETCH(int, kind);
        QFETCH(QString, message);
        test::LogCapture log;
        auto result = readTmxData(document);
        QVERIFY(!result.ok());
        QCOMPARE(result.error().code, kind);
        // The parser's wording is left open, but it may not be empty, and the log must repeat it
        // exactly.
        if (!message.isEmpty()) QCOMPARE(result.errorMessage(), message);
        QVERIFY(!result.errorMessage().isEmpty());
        QCOMPARE(log.messages(LogLevel::Error), QStringList{"Failed to read TMX file: " + result.errorMessage()});
    }

    void parserMessageNamesThePlace() {
        auto result = readTmxData("<tmx version=\"1.4\">\n<body>\n<tu></body></tmx>");
        QVERIFY(!result.ok());
        QVERIFY2(result.errorMessage().contains(": line 3, column "), qPrintable(result.errorMessage()));
    }

    void externalEntitiesAreNotLoaded() {
        test::TempWorkdir wd;
        wd.writeFile("secret.txt", "TOPSECRET");
        // The declaration is written at the start here, so the one from tmx() has to be cut off
        // before the two parts are joined.
        const QByteArray doc = "<?xml version=\"1.0\"?><!DOCTYPE tmx [<!ENTITY ext SYSTEM \"file://" +
                               QFile::encodeName(wd.filePath("secret.txt")) + "\">]>" +
                               tmx(tu("en", "a&ext;b", "de", "c")).mid(39);
        auto result = readTmxData(doc);
        // Both outcomes are accepted, an error or a segment without the entity, as long as the
        // file's content shows up in neither. first() relies on a successful read having at least
        // one segment, and value_or covers an absent one.
        if (result.ok()) {
            QVERIFY(!result->source_segments.first().value_or(QString()).contains("TOPSECRET"));
        } else {
            QVERIFY(!result.errorMessage().contains("TOPSECRET"));
        }
    }

    void realMemory() {
        // A memory in the shape translation tools export: a DOCTYPE naming the DTD, a header with
        // props and notes, three languages, inline codes.
        test::LogCapture log;
        auto result = readTmxFile(test::dataPath("importers/memory.tmx"));
        QVERIFY2(result.ok(), qPrintable(result.errorMessage()));
        QCOMPARE(result->source_lang, QStringLiteral("en-US"));
        QCOMPARE(result->target_lang, QStringLiteral("de-DE"));
        QCOMPARE(test::shown(result->source_segments),
                 (QStringList{"Open the file", "Click Save to keep your changes.", " Logo & name", "See note.",
                              "  Spaces kept  ", "Line italic highlighted"}));
        QCOMPARE(test::shown(result->target_segments),
                 (QStringList{QStringLiteral("Datei öffnen"), QStringLiteral("Klicken Sie auf Speichern, um Ihre Änderungen zu behalten."),
                              " Logo & Name", "Siehe Hinweis.", test::kAbsent, "Zeile kursiv hervorgehoben"}));
        const QStringList info = log.messages(LogLevel::Info);
        // Only the opening lines are fixed in order: version, then source, then target language.
        // The lines for the pairs are sampled below.
        QCOMPARE(info.mid(0, 4), (QStringList{"Reading TMX file...", "Detected version: 1.4", "Determined source language: en-US",
                                              "Determined target language: de-DE"}));
        // The target without text is logged as None, and its pair is part of the total of 6.
        QVERIFY(info.contains("Found segments: src=  Spaces kept  , tgt=None"));
        QCOMPARE(info.last(), QStringLiteral("Total segments read: 6"));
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
        if (setup == "folder") QDir().mkdir("memory.tmx");
        test::LogCapture log;
        auto result = readTmxFile("memory.tmx");
        QVERIFY(!result.ok());
        QCOMPARE(result.error().code, kind);
        // Unlike the TBX reader, this one uses the same log prefix for file failures as for
        // refused content.
        QCOMPARE(log.messages(LogLevel::Error), QStringList{"Failed to read TMX file: " + result.errorMessage()});
    }
};

QTEST_GUILESS_MAIN(TestTmxReader)
#include "tst_tmx_reader.moc"
