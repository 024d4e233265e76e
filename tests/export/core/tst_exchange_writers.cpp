/*
 * Checks the TMX, TBX and XLIFF writers, byte for byte on worked examples and, for narrower rules,
 * by what an XML parser reads back. Qt Test runs a slot ending in _data first and then calls the
 * slot of the same name once per row. Those rows go through build(), which picks the writer, and
 * where content matters on to readBack(), which reduces the file to ids, languages and text pairs.
 * The formats differ in trimming, ids, language placement and the handling of a table with nothing
 * to write, and the expected values pin those differences. Tests share no state, so each can run
 * alone.
 */
#include "export/core/tbx_writer.h"
#include "export/core/tmx_writer.h"
#include "export/core/xliff_writer.h"

#include <QXmlStreamReader>
#include <QtTest>

using namespace tess;
using namespace tess::exporter;

namespace {

// Joining puts breaks only between lines, so the extra one makes the expected document end in CRLF
// after its last line too.
QByteArray crlfLines(const QStringList& lines) { return (lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8(); }

// Wraps text in the U+02F9 and U+02FA marks, which the writers have to strip: a row with
// mark("file") in it is expected in the output as plain "file".
QString mark(const QString& s) { return QStringLiteral("\u02F9") + s + QStringLiteral("\u02FA"); }

enum class Format { Tmx, Tbx, Xliff };

// Gives the data-driven tests one call for all three writers. Only the XLIFF writer takes a file
// name, so a fixed one is passed; tests that care about that name call xliffBytes() directly.
Result<QByteArray> build(Format f, const HeaderLabels& labels, const QList<ExportRow>& rows) {
    switch (f) {
    case Format::Tmx: return tmxBytes(labels, rows);
    case Format::Tbx: return tbxBytes(labels, rows);
    case Format::Xliff: return xliffBytes(labels, rows, QStringLiteral("out.xlf"));
    }
    // Reached only for a value outside the enumerators, since each case above returns.
    return Error{};
}

// What readBack() collects from one file. The lists are independent and in document order; langs
// does not say which unit a code came from.
struct Written {
    // Filled from conceptEntry and segment elements only, so reading a TMX file leaves this list
    // without entries.
    QStringList ids;      // conceptEntry / segment ids (empty strings for TMX)
    QStringList langs;    // xml:lang / srcLang+trgLang in document order
    QList<ExportRow> texts;
};

// Reads a written file back with a real parser, so the tests check content, not only bytes.
Written readBack(Format f, const QByteArray& bytes) {
    // Element names alone decide what is collected, as the three vocabularies do not clash here:
    // "seg" is TMX text, "segment" is the XLIFF element with the id. The xml:lang on the TBX root
    // is not collected, which keeps langs at two codes per entry.
    Written w;
    QXmlStreamReader r(bytes);
    QString pendingSource;
    // A separate flag is needed because a source text may be empty, as with a row of tags only;
    // testing pendingSource for emptiness would then pair the texts wrongly.
    bool haveSource = false;
    // atEnd() also becomes true on a parse error, so a malformed file ends the loop and leaves
    // what was read up to that point.
    while (!r.atEnd()) {
        r.readNext();
        if (!r.isStartElement()) continue;
        const QString name = r.name().toString();
        const auto attrs = r.attributes();
        if (name == QLatin1String("xliff")) {
            w.langs << attrs.value(QStringLiteral("srcLang")).toString() << attrs.value(QStringLiteral("trgLang")).toString();
        } else if (name == QLatin1String("tuv") || name == QLatin1String("langSec")) {
            // The xml prefix is bound to this namespace by the XML standard, so the attribute is
            // looked up by namespace and local name.
            w.langs << attrs.value(QStringLiteral("http://www.w3.org/XML/1998/namespace"), QStringLiteral("lang")).toString();
        } else if (name == QLatin1String("conceptEntry") || name == QLatin1String("segment")) {
            w.ids << attrs.value(QStringLiteral("id")).toString();
        } else if (name == QLatin1String("seg") || name == QLatin1String("term") || name == QLatin1String("source") ||
                   name == QLatin1String("target")) {
            // Reads on to the matching end tag, so the loop continues after the element. Child
            // elements inside the text would raise a parser error.
            const QString text = r.readElementText();
            // Texts alternate between source and target, so every second one completes a row. This
            // relies on each unit holding exactly two texts, source first.
            if (!haveSource) {
                pendingSource = text;
                haveSource = true;
            } else {
                w.texts.append(ExportRow{pendingSource, text});
                haveSource = false;
            }
        }
    }
    if (r.hasError()) qWarning("not well formed: %s", qPrintable(r.errorString()));
    Q_UNUSED(f);
    return w;
}

}  // namespace

// Lets Format be a column type for addColumn() and QFETCH. The macro has to stand at global scope,
// outside the anonymous namespace, and before the first use of the type.
Q_DECLARE_METATYPE(Format)
Q_DECLARE_METATYPE(tess::exporter::ExportRow)

class TestExchangeWriters : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Compares the whole TMX file, including indentation, attribute order and the quotes in the
    // declaration. The "Cancel" row is missing from the output because its target is only spaces;
    // the third row loses its <-3-> tags while its ampersand is escaped. The labels EN and DE
    // appear as en and de.
    void tmxWorkedExample() {
        const QList<ExportRow> rows{
            {QStringLiteral("Save the ") + mark(QStringLiteral("file")) + QStringLiteral("."), QStringLiteral("Datei speichern.")},
            {QStringLiteral("Cancel"), QStringLiteral("   ")},
            {QStringLiteral("Click <-3->Open<-3-> & wait"), QStringLiteral("Auf <-3->\u00d6ffnen<-3-> klicken & warten")},
        };
        const QByteArray expected = crlfLines({
            QStringLiteral("<?xml version='1.0' encoding='utf-8'?>"),
            QStringLiteral("<tmx version=\"1.4\">"),
            QStringLiteral("  <header creationtool=\"Tessaroven\" creationtoolversion=\"1.0\" segtype=\"sentence\" o-tmf=\"Tessaroven\" adminlang=\"en\" srclang=\"en\" datatype=\"plaintext\"/>"),
            QStringLiteral("  <body>"),
            QStringLiteral("    <tu>"),
            QStringLiteral("      <tuv xml:lang=\"en\">"),
            QStringLiteral("        <seg>Save the file.</seg>"),
            QStringLiteral("      </tuv>"),
            QStringLiteral("      <tuv xml:lang=\"de\">"),
            QStringLiteral("        <seg>Datei speichern.</seg>"),
            QStringLiteral("      </tuv>"),
            QStringLiteral("    </tu>"),
            QStringLiteral("    <tu>"),
            QStringLiteral("      <tuv xml:lang=\"en\">"),
            QStringLiteral("        <seg>Click Open &amp; wait</seg>"),
            QStringLiteral("      </tuv>"),
            QStringLiteral("      <tuv xml:lang=\"de\">"),
            QStringLiteral("        <seg>Auf \u00d6ffnen klicken &amp; warten</seg>"),
            QStringLiteral("      </tuv>"),
            QStringLiteral("    </tu>"),
            QStringLiteral("  </body>"),
            QStringLiteral("</tmx>"),
        });
        const auto bytes = tmxBytes({QStringLiteral("EN"), QStringLiteral("DE")}, rows);
        // QVERIFY leaves the test on failure, so the result is dereferenced below only when it
        // holds bytes.
        QVERIFY(bytes.ok());
        QCOMPARE(*bytes, expected);
    }

    // Shows two rules in which TBX stands apart: an entry id comes from the position in the table,
    // so skipping row 2 gives T001 and T003, and the leading space of " Tonerkartusche" is kept.
    void tbxWorkedExample() {
        const QList<ExportRow> rows{
            {QStringLiteral("Printer"), QStringLiteral("Drucker")},
            {QStringLiteral("Paper tray"), QString()},
            {mark(QStringLiteral("Toner")) + QStringLiteral(" cartridge"), QStringLiteral(" Tonerkartusche")},
        };
        QStringList lines{
            QStringLiteral("<?xml version='1.0' encoding='UTF-8'?>"),
            QStringLiteral("<tbx xmlns=\"urn:iso:std:iso:30042:ed-2\" xml:lang=\"en\" style=\"dct\" type=\"TBX-Min\">"),
            QStringLiteral("  <tbxHeader>"),
            QStringLiteral("    <fileDesc>"),
            QStringLiteral("      <titleStmt>"),
            QStringLiteral("        <title>TBX-Min 3.0</title>"),
            QStringLiteral("      </titleStmt>"),
            QStringLiteral("      <sourceDesc>"),
            QStringLiteral("        <p>Generated by Tessaroven</p>"),
            QStringLiteral("      </sourceDesc>"),
            QStringLiteral("    </fileDesc>"),
            QStringLiteral("  </tbxHeader>"),
            QStringLiteral("  <text>"),
            QStringLiteral("    <body>"),
        };
        // Appends the twelve lines of one entry. The texts go in without escaping, so pass only
        // terms that have no characters special to XML.
        auto entry = [&](const QString& id, const QString& source, const QString& target) {
            lines << QStringLiteral("      <conceptEntry id=\"%1\">").arg(id)
                  << QStringLiteral("        <langSec xml:lang=\"en\">") << QStringLiteral("          <termSec>")
                  << QStringLiteral("            <term>%1</term>").arg(source) << QStringLiteral("          </termSec>")
                  << QStringLiteral("        </langSec>") << QStringLiteral("        <langSec xml:lang=\"de\">")
                  << QStringLiteral("          <termSec>") << QStringLiteral("            <term>%1</term>").arg(target)
                  << QStringLiteral("          </termSec>") << QStringLiteral("        </langSec>")
                  << QStringLiteral("      </conceptEntry>");
        };
        entry(QStringLiteral("T001"), QStringLiteral("Printer"), QStringLiteral("Drucker"));
        entry(QStringLiteral("T003"), QStringLiteral("Toner cartridge"), QStringLiteral(" Tonerkartusche"));
        lines << QStringLiteral("    </body>") << QStringLiteral("  </text>") << QStringLiteral("</tbx>");
        // Guards the expectation itself: 14 opening lines, two entries of 12 and 3 closing lines
        // make 41.
        QCOMPARE(lines.size(), 41);
        const auto bytes = tbxBytes({QStringLiteral("EN"), QStringLiteral("DE")}, rows);
        QVERIFY(bytes.ok());
        QCOMPARE(*bytes, crlfLines(lines));
    }

    // The XLIFF file starts without an XML declaration. Segment ids follow the table position,
    // here 1 and 3, and the two leading spaces of the last target are trimmed, unlike in TBX.
    void xliffWorkedExample() {
        const QList<ExportRow> rows{
            {QStringLiteral("Save the ") + mark(QStringLiteral("file")) + QStringLiteral("."), QStringLiteral("Datei speichern.")},
            {QStringLiteral("Cancel"), QString()},
            {QStringLiteral("Close <-2->all<-2-> & exit"), QStringLiteral("  Alle schlie\u00dfen & beenden")},
        };
        const QByteArray expected = crlfLines({
            QStringLiteral("<xliff xmlns=\"urn:oasis:names:tc:xliff:document:2.0\" version=\"2.0\" srcLang=\"en\" trgLang=\"de\">"),
            QStringLiteral("  <file id=\"f1\" original=\"manual.xlf\">"),
            QStringLiteral("    <unit id=\"u1\">"),
            QStringLiteral("      <segment id=\"1\">"),
            QStringLiteral("        <source>Save the file.</source>"),
            QStringLiteral("        <target>Datei speichern.</target>"),
            QStringLiteral("      </segment>"),
            QStringLiteral("      <segment id=\"3\">"),
            QStringLiteral("        <source>Close all &amp; exit</source>"),
            QStringLiteral("        <target>Alle schlie\u00dfen &amp; beenden</target>"),
            QStringLiteral("      </segment>"),
            QStringLiteral("    </unit>"),
            QStringLiteral("  </file>"),
            QStringLiteral("</xliff>"),
        });
        // Only the last part of the path may reach the "original" attribute: C:\Work\manual.xlf
        // becomes manual.xlf.
        const auto bytes = xliffBytes({QStringLiteral("EN"), QStringLiteral("DE")}, rows, QStringLiteral("C:\\Work\\manual.xlf"));
        QVERIFY(bytes.ok());
        QCOMPARE(*bytes, expected);
    }

    void emptyTables_data() {
        QTest::addColumn<Format>("format");
        QTest::addColumn<QList<ExportRow>>("rows");
        QTest::addColumn<QByteArray>("expected");
        const QList<ExportRow> none;
        // Each row fails on a different side: the first has a target of white space only, the
        // second an empty source.
        const QList<ExportRow> nothingQualifies{{QStringLiteral("a"), QStringLiteral(" \n ")}, {QString(), QStringLiteral("b")}};
        const QByteArray tmx = crlfLines({
            QStringLiteral("<?xml version='1.0' encoding='utf-8'?>"), QStringLiteral("<tmx version=\"1.4\">"),
            QStringLiteral("  <header creationtool=\"Tessaroven\" creationtoolversion=\"1.0\" segtype=\"sentence\" o-tmf=\"Tessaroven\" adminlang=\"en\" srclang=\"source\" datatype=\"plaintext\"/>"),
            QStringLiteral("  <body/>"), QStringLiteral("</tmx>")});
        // TMX stays valid with an empty body, so the writer succeeds and returns this file. Its
        // srclang is "source", the lower-cased label that emptyTables() passes.
        QTest::newRow("TMX no rows") << Format::Tmx << none << tmx;
        QTest::newRow("TMX none qualifies") << Format::Tmx << nothingQualifies << tmx;
        // TBX and XLIFF have no valid document without an entry or a segment: nothing is written.
        QTest::newRow("TBX no rows") << Format::Tbx << none << QByteArray();
        QTest::newRow("TBX none qualifies") << Format::Tbx << nothingQualifies << QByteArray();
        QTest::newRow("XLIFF no rows") << Format::Xliff << none << QByteArray();
        QTest::newRow("XLIFF none qualifies") << Format::Xliff << nothingQualifies << QByteArray();
    }

    void emptyTables() {
        QFETCH(Format, format);
        QFETCH(QList<ExportRow>, rows);
        QFETCH(QByteArray, expected);
        const auto bytes = build(format, {QStringLiteral("Source"), QStringLiteral("Target")}, rows);
        // An empty expected value stands for failure, not for an empty file. The error code and
        // message are both compared, so callers can tell this case from other errors.
        if (expected.isEmpty()) {
            QVERIFY(!bytes.ok());
            QCOMPARE(bytes.error().code, kNothingToExportCode);
            QCOMPARE(bytes.errorMessage(), kNothingToExport);
            return;
        }
        QVERIFY(bytes.ok());
        QCOMPARE(*bytes, expected);
    }

    void ids_data() {
        QTest::addColumn<Format>("format");
        QTest::addColumn<int>("rowCount");
        QTest::addColumn<QList<int>>("filled");  // 0-based rows holding both texts
        QTest::addColumn<QStringList>("ids");
        QTest::newRow("TBX first two skipped") << Format::Tbx << 3 << QList<int>{2} << QStringList{"T003"};
        // These rows sit on both sides of each change in digit count. Index 98 gives T099 and 99
        // gives T100; index 999 gives T1000, so three digits are a minimum and longer numbers are
        // not cut.
        QTest::newRow("TBX padding") << Format::Tbx << 1000 << QList<int>{0, 9, 98, 99, 998, 999}
                                     << QStringList{"T001", "T010", "T099", "T100", "T999", "T1000"};
        QTest::newRow("XLIFF first two skipped") << Format::Xliff << 3 << QList<int>{2} << QStringList{"3"};
        QTest::newRow("XLIFF no padding") << Format::Xliff << 1000 << QList<int>{0, 9, 999} << QStringList{"1", "10", "1000"};
    }

    void ids() {
        QFETCH(Format, format);
        QFETCH(int, rowCount);
        QFETCH(QList<int>, filled);
        QFETCH(QStringList, ids);
        // Every row starts with a source but no target and so is skipped; only the rows listed in
        // "filled" get a target and are written. Ids therefore have to count skipped rows too.
        QList<ExportRow> rows(rowCount, ExportRow{QStringLiteral("s"), QString()});
        for (int i : filled) rows[i].target = QStringLiteral("t");
        const auto bytes = build(format, {QStringLiteral("en"), QStringLiteral("de")}, rows);
        QVERIFY(bytes.ok());
        QCOMPARE(readBack(format, *bytes).ids, ids);
    }

    void languageCodes_data() {
        QTest::addColumn<Format>("format");
        QTest::addColumn<QString>("sourceLabel");
        QTest::addColumn<QString>("targetLabel");
        QTest::addColumn<QStringList>("langs");
        for (auto [format, name] : {std::pair{Format::Tmx, "TMX"}, std::pair{Format::Tbx, "TBX"}, std::pair{Format::Xliff, "XLIFF"}}) {
            // TMX and TBX name the codes on each variant, XLIFF on the root: one row gives two either way.
            auto expect = [](const QString& s, const QString& t) { return QStringList{s, t}; };
            QTest::addRow("%s default labels", name) << format << "Source" << "Target" << expect("source", "target");
            QTest::addRow("%s region", name) << format << "EN-US" << "pt-BR" << expect("en-us", "pt-br");
            // Labels are lower-cased but not trimmed. The tab survives reading only if it was
            // written as a character reference, because an XML parser turns a literal tab in an
            // attribute into a space.
            QTest::addRow("%s blanks kept", name) << format << " EN " << "DE\t" << expect(" en ", "de\t");
            // Lower-casing has to cover letters beyond ASCII: U+00C9 becomes U+00E9 and U+0394
            // becomes U+03B4.
            QTest::addRow("%s non-ASCII", name) << format << QStringLiteral("\u00c9S") << QStringLiteral("\u0394E")
                                                << expect(QStringLiteral("\u00e9s"), QStringLiteral("\u03b4e"));
        }
    }

    void languageCodes() {
        QFETCH(Format, format);
        QFETCH(QString, sourceLabel);
        QFETCH(QString, targetLabel);
        QFETCH(QStringList, langs);
        const auto bytes = build(format, {sourceLabel, targetLabel}, {{QStringLiteral("a"), QStringLiteral("b")}});
        QVERIFY(bytes.ok());
        QCOMPARE(readBack(format, *bytes).langs, langs);
        // The root language of TBX stays "en" whatever the labels are; the label codes appear on
        // the langSec elements.
        if (format == Format::Tbx) QVERIFY(bytes->contains("<tbx xmlns=\"urn:iso:std:iso:30042:ed-2\" xml:lang=\"en\" "));
        // In TMX the source code also appears in the header, which readBack() does not collect, so
        // it is looked for in the raw bytes in its escaped form.
        if (format == Format::Tmx) QVERIFY(bytes->contains(" srclang=\"" + langs.first().toUtf8().replace("\t", "&#9;") + "\" "));
    }

    // Which rows are written and how their texts are trimmed and cleaned differs per format.
    void rowTexts_data() {
        QTest::addColumn<Format>("format");
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("written");
        QTest::addColumn<QString>("writtenSource");
        // Tells the order of trimming and tag removal apart. Trimmed first, the outer spaces go
        // and the ones beside the tags stay, giving " Hello "; with no trimming, as in TBX, both
        // pairs stay and two spaces remain on each side.
        const QString tagged = QStringLiteral(" <-2-> Hello <-2-> ");
        for (auto [format, name] : {std::pair{Format::Tmx, "TMX"}, std::pair{Format::Xliff, "XLIFF"}}) {
            QTest::addRow("%s trims", name) << format << "  Hello  " << "x" << true << "Hello";
            QTest::addRow("%s trims before cleaning", name) << format << tagged << "x" << true << " Hello ";
            // Whether a row is written is decided on the text before tags are removed, so a source
            // of tags only is kept and ends up as an empty element.
            QTest::addRow("%s tags only pass the row test", name) << format << "<-1-><-1->" << "x" << true << "";
            QTest::addRow("%s blank target skipped", name) << format << "a" << "   " << false << "";
            QTest::addRow("%s line-break target skipped", name) << format << "a" << "\r\n\u2028" << false << "";
            QTest::addRow("%s empty source skipped", name) << format << "" << "b" << false << "";
            QTest::addRow("%s inner line break kept", name) << format << "\none\ntwo\n" << "x" << true << "one\ntwo";
            // Marks are removed only as a pair within one line; with a line break between them
            // both stay in the text.
            QTest::addRow("%s marks across a line stay", name) << format << QStringLiteral("\u02F9a\nb\u02FA") << "x" << true
                                                              << QStringLiteral("\u02F9a\nb\u02FA");
            QTest::addRow("%s markup escaped", name) << format << "A & B <x>" << "x" << true << "A & B <x>";
        }
        QTest::newRow("TBX keeps blanks") << Format::Tbx << " Tonerkartusche " << "x" << true << " Tonerkartusche ";
        QTest::newRow("TBX cleans untrimmed") << Format::Tbx << tagged << "x" << true << "  Hello  ";
        QTest::newRow("TBX tags only pass") << Format::Tbx << "<-1-><-1->" << "x" << true << "";
        QTest::newRow("TBX blank target skipped") << Format::Tbx << "a" << " \t " << false << "";
        // A no-break space counts as white space and makes the source blank, while the zero-width
        // space in the next row does not.
        QTest::newRow("TBX NBSP is blank") << Format::Tbx << QStringLiteral("\u00a0") << "x" << false << "";
        QTest::newRow("TBX ZWSP is not blank") << Format::Tbx << QStringLiteral("\u200b") << "x" << true << QStringLiteral("\u200b");
        // A parser reads a literal CRLF in text as a single LF, so the carriage return comes back
        // only if it was written as a character reference.
        QTest::newRow("TBX keeps end line breaks") << Format::Tbx << "\nx\r\n" << "y" << true << "\nx\r\n";
    }

    void rowTexts() {
        QFETCH(Format, format);
        QFETCH(QString, source);
        QFETCH(QString, target);
        QFETCH(bool, written);
        QFETCH(QString, writtenSource);
        // The second row always qualifies, so TBX and XLIFF still have something to write when the
        // row under test is skipped.
        const auto bytes = build(format, {QStringLiteral("en"), QStringLiteral("de")},
                                 {{source, target}, {QStringLiteral("next"), QStringLiteral("row")}});
        QVERIFY(bytes.ok());
        const Written w = readBack(format, *bytes);
        QList<ExportRow> expected;
        // The target is taken from the result itself, so this test judges only the number of rows
        // and their source texts.
        if (written) expected.append(ExportRow{writtenSource, w.texts.value(0).target});
        expected.append(ExportRow{QStringLiteral("next"), QStringLiteral("row")});
        QCOMPARE(w.texts.size(), expected.size());
        for (qsizetype i = 0; i < expected.size(); ++i) QCOMPARE(w.texts[i].source, expected[i].source);
        // Elements are otherwise separated by line breaks, so ">" directly before "</" occurs only
        // in an element with no content.
        if (written && writtenSource.isEmpty()) QVERIFY(bytes->contains("></"));  // start tag then end tag, not <x/>
    }

    void unwritableCharactersFail_data() {
        QTest::addColumn<Format>("format");
        QTest::addColumn<int>("where");  // 0 source, 1 target, 2 source label
        QTest::addColumn<QString>("bad");
        for (auto [format, name] : {std::pair{Format::Tmx, "TMX"}, std::pair{Format::Tbx, "TBX"}, std::pair{Format::Xliff, "XLIFF"}}) {
            // XML 1.0 cannot hold any of these characters, not even as a character reference, so
            // escaping is no way out and the writer has to report an error.
            QTest::addRow("%s NUL in source", name) << format << 0 << QString(QChar(0));
            QTest::addRow("%s form feed in target", name) << format << 1 << QStringLiteral("\f");
            QTest::addRow("%s U+001B in target", name) << format << 1 << QStringLiteral("\x1b");
            QTest::addRow("%s lone surrogate in source", name) << format << 0 << QString(QChar(0xD834));
            QTest::addRow("%s U+FFFF in label", name) << format << 2 << QString(QChar(0xFFFF));
        }
    }

    void unwritableCharactersFail() {
        QFETCH(Format, format);
        QFETCH(int, where);
        QFETCH(QString, bad);
        HeaderLabels labels{QStringLiteral("en"), QStringLiteral("de")};
        // The first row is fine on purpose: one bad character anywhere must fail the whole file,
        // with no partial output.
        QList<ExportRow> rows{{QStringLiteral("fine"), QStringLiteral("gut")}, {QStringLiteral("a"), QStringLiteral("b")}};
        // In the middle: white space at the ends of a text may be trimmed away before writing.
        if (where == 0) rows[1].source = QStringLiteral("a") + bad + QStringLiteral("a");
        if (where == 1) rows[1].target = QStringLiteral("b") + bad + QStringLiteral("b");
        if (where == 2) labels.source += bad;
        const auto bytes = build(format, labels, rows);
        QVERIFY(!bytes.ok());
        QVERIFY(!bytes.errorMessage().isEmpty());
    }

    // Builds a TMX file from its parts instead of through tmxBytes(). Changes to the header must
    // come before tmxDocument(), since header and units are moved into it and cannot be relied on
    // afterwards.
    void sharedBuildersForOtherWriters() {
        // A writer with its own header (another TMX variant) reuses the document and units.
        xml::Element header = tmxHeader(QStringLiteral("en"));
        header.addChild(QStringLiteral("note"), QStringLiteral("hello"));
        std::vector<xml::Element> units;
        units.push_back(tmxUnit(QStringLiteral("en"), QStringLiteral("de"), QStringLiteral("<-1->a"), QStringLiteral("b")));
        auto bytes = xml::serialize(tmxDocument(std::move(header), std::move(units)),
                                    exchangeWriteOptions(QStringLiteral("<?xml version='1.0' encoding='UTF-8'?>")));
        QVERIFY(bytes.ok());
        // With a child added, the header is no longer self-closing as in the worked example but
        // gets its own end tag, with the child indented between.
        QVERIFY(bytes->contains("datatype=\"plaintext\">\r\n    <note>hello</note>\r\n  </header>\r\n"));
        // The tag survives, escaped, because tmxUnit() does not clean texts; a writer using it has
        // to do so first if it wants tags gone.
        QVERIFY(bytes->contains("<seg>&lt;-1-&gt;a</seg>"));  // texts are written as given
        // The argument is a zero-based row index, so 41 gives number 42, padded to three digits.
        QCOMPARE(tbxEntryId(41), QStringLiteral("T042"));
    }
};

// Runs the tests with a QCoreApplication, so no display is needed. The moc include below is
// required because the Q_OBJECT class is defined in a source file, not a header.
QTEST_GUILESS_MAIN(TestExchangeWriters)
#include "tst_exchange_writers.moc"
