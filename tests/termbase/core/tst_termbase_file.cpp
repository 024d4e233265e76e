/*
 * Checks how TBX termbases are read and written: which pairs and language codes a document yields,
 * which documents are refused and with what message, the exact bytes written, and the tally of
 * content that a save would not carry over. Small builders put documents together from byte
 * strings, or edit the writer's own output, and the slots pass them to parseTermbase or, through a
 * temporary directory, to readTermbaseFile. The outcome is then compared as terms, codes, error
 * text or LeftOut counts. Reading and writing are also checked against each other, since what is
 * written must open again with its terms and codes and with nothing left out.
 */
#include "termbase/core/termbase_file.h"
#include "aligner/core/aligner_writers.h"
#include "support/core/schema_check.h"
#include "support/core/temp_workdir.h"

#include <QtTest>

using namespace tess;
using namespace tess::termbase;

namespace {

using Pairs = QList<QPair<QString, QString>>;

// A null lang leaves the xml:lang attribute out altogether. The term goes in unescaped, so callers
// can pass inline markup and entities, and must escape whatever is meant as plain text.
QByteArray sec(const QByteArray& lang, const QByteArray& term) {
    const QByteArray attr = lang.isNull() ? QByteArray() : " xml:lang=\"" + lang + "\"";
    return "<langSec" + attr + "><termSec><term>" + term + "</term></termSec></langSec>";
}

// The root argument is pasted in before the text element, so it may also carry a whole header
// after its start tag. The closing tag stays </tbx>, and a caller that gives the root a prefix has
// to replace it.
QByteArray doc(const QByteArray& entries, const QByteArray& root = "<tbx xmlns=\"urn:iso:std:iso:30042:ed-2\">") {
    return "<?xml version='1.0' encoding='UTF-8'?>" + root + "<text><body>" + entries + "</body></text></tbx>";
}

// Each entry gets the same id, which is not a T followed by digits. Tests built on this helper
// therefore do not compare LeftOut::conceptIds; those that do write their own ids.
QByteArray entry(const QByteArray& secs) { return "<conceptEntry id=\"c\">" + secs + "</conceptEntry>"; }

// How many other details of the file a statement of what is left out names (0: none).
int fileDetailsIn(const QString& said) {
    // Anchored at the end because details of the file close the sentence when they occur. A count
    // of entry details, such as "2 other details (such as notes...", does not match, since "of the
    // file" has to follow directly.
    static const QRegularExpression count(QStringLiteral("(\\d+) other details? of the file$"));
    const QRegularExpressionMatch m = count.match(said);
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

// The page's own file for one pair, with each (from, to) of the edits applied in turn.
QByteArray ownFileEdited(const QByteArrayList& edits) {
    // Row index 0 gives the entry the id T001, which some edits search for.
    QByteArray bytes = termbaseBytes(QStringLiteral("en"), QStringLiteral("de"), {{0, "whisk", "Schneebesen"}}).value();
    // Edits are read in twos, from at i and to at i + 1; a last element without a partner is
    // ignored. Each edit works on the result of the ones before it.
    for (qsizetype i = 0; i + 1 < edits.size(); i += 2) {
        // Without this stop, a change in the writer's layout could leave an edit without effect,
        // and rows that expect nothing left out would pass on an unedited file.
        if (!bytes.contains(edits[i])) qFatal("edit does not apply: %s", edits[i].constData());
        // Replaces each occurrence, which the layout row relies on to change all line ends. Edits
        // meant for one place need a search text that occurs once.
        bytes.replace(edits[i], edits[i + 1]);
    }
    return bytes;
}

// n entries whose source terms carry multi-byte characters and a synonym each, so that texts and
// characters straddle the blocks the parser reads; the pairs they give go to terms.
QByteArray manyEntries(int n, Pairs* terms) {
    QByteArray out;
    for (int i = 0; i < n; ++i) {
        // Two-byte and four-byte characters in one term: the text before the number takes 11 bytes
        // for 6 characters, so a block boundary can fall inside a character.
        const QByteArray source = "\xC3\xA9t\xC3\xA9 \xF0\x9F\x98\x80 " + QByteArray::number(i);
        const QByteArray target = "summer " + QByteArray::number(i);
        // The en section holds three termSec elements: the first gives the source, "synonym"
        // counts as one term left out and the empty one counts as nothing. So n entries give n
        // pairs and n other terms, 3000 for 3000. The ids run from T1 without padding, a form that
        // is not reported as lost.
        out += "<conceptEntry id=\"T" + QByteArray::number(i + 1) + "\"><langSec xml:lang=\"en\"><termSec><term>" + source +
               "</term></termSec><termSec><term>synonym</term></termSec><termSec><term/></termSec></langSec>" +
               sec("fr", target) + "</conceptEntry>";
        terms->append({QString::fromUtf8(source), QString::fromUtf8(target)});
    }
    return out;
}

// The parser's own description of what is wrong with a whole document.
QString parserError(const QByteArray& document) {
    // Takes the whole document in one piece, so its error text and position serve as the reference
    // for a reader that works through the same bytes in blocks. Taking the wording from the parser
    // also keeps the expected text in step with the Qt in use.
    QXmlStreamReader reader(document);
    reader.setNamespaceProcessing(true);
    while (!reader.atEnd()) reader.readNext();
    // An expected error from a document without one would be meaningless, so wrong test data ends
    // the run here.
    if (!reader.hasError()) qFatal("the document is well formed");
    return QStringLiteral("%1 (line %2, column %3)").arg(reader.errorString()).arg(reader.lineNumber()).arg(reader.columnNumber());
}

}  // namespace

// Qt Test calls a slot ending in _data first and then its partner once per row;
// emptyAndMissingFiles and bytesExactly have no table and run once. In the tables an empty error
// or said column means that the document opens, or that nothing is left out.
class TestTermbaseFile : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void openRules_data() {
        QTest::addColumn<QByteArray>("document");
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("target");
        QTest::addColumn<Pairs>("terms");
        // The first entry settles the codes as en and de for the whole document; later entries are
        // only matched against them.
        QTest::newRow("codes from the first two langSec") << doc(entry(sec("en", "cat") + sec("de", "Katze")) + entry(sec("en", "dog") + sec("de", "Hund")))
            << "en" << "de" << Pairs{{"cat", "Katze"}, {"dog", "Hund"}};
        QTest::newRow("matched by code, not position") << doc(entry(sec("en", "cat") + sec("de", "Katze")) + entry(sec("de", "Hund") + sec("en", "dog")))
            << "en" << "de" << Pairs{{"cat", "Katze"}, {"dog", "Hund"}};
        // The first entry offers en alone, so fr is taken from the second. The term a then has no
        // partner and gives no pair, while c and b pair up by code although fr comes first in
        // their entry.
        QTest::newRow("second code from the next entry") << doc(entry(sec("en", "a")) + entry(sec("fr", "b") + sec("en", "c")))
            << "en" << "fr" << Pairs{{"c", "b"}};
        // EN is not en when terms are matched, so the second entry has no source and is dropped,
        // even though its de term fits.
        QTest::newRow("exact code match, case counts") << doc(entry(sec("en", "cat") + sec("de", "Katze")) + entry(sec("EN", "dog") + sec("de", "Hund")))
            << "en" << "de" << Pairs{{"cat", "Katze"}};
        QTest::newRow("later langSec replaces") << doc(entry(sec("en", "a") + sec("de", "b") + sec("en", "c")))
            << "en" << "de" << Pairs{{"c", "b"}};
        // The third entry repeats the source a: it overwrites the target 1 with 3 but adds no row,
        // so a stays ahead of b.
        QTest::newRow("repeated source: first place, last target") << doc(entry(sec("en", "a") + sec("de", "1")) + entry(sec("en", "b") + sec("de", "2")) + entry(sec("en", "a") + sec("de", "3")))
            << "en" << "de" << Pairs{{"a", "3"}, {"b", "2"}};
        // Blanks are content here. A target of two spaces counts as a term, and " a " keeps its
        // padding; only a term with no characters at all is empty.
        QTest::newRow("untrimmed, blanks count, inline text kept") << doc(entry(sec("en", " a ") + sec("de", "  ")) + entry(sec("en", "x<hi>y</hi>z") + sec("de", "w")))
            << "en" << "de" << Pairs{{" a ", "  "}, {"xyz", "w"}};
        QTest::newRow("subscript inside a term") << doc(entry(sec("en", "H<hi type=\"subscript\">2</hi>O") + sec("de", "H<hi type=\"subscript\">2</hi>O<hi><hi>!</hi></hi>")))
            << "en" << "de" << Pairs{{"H2O", "H2O!"}};
        // Reading is more lenient than writing: termbaseBytes refuses a blank or an underscore in
        // a code, yet a file that already has them must open with its codes unchanged.
        QTest::newRow("codes that are not tags still open") << doc(entry(sec("en_US", "a") + sec("de DE", "b")))
            << "en_US" << "de DE" << Pairs{{"a", "b"}};
        QTest::newRow("entities and beyond the BMP") << doc(entry(sec("en", "a &amp; b") + sec("de", "\xF0\x9F\x98\x80")))
            << "en" << "de" << Pairs{{"a & b", QString::fromUtf8("\xF0\x9F\x98\x80")}};
        // The first two sections carry no code, so the defaults stand in, and neither x nor y
        // matches them later. The codes in this row are not compared, because openRules returns
        // once it has seen the refusal.
        QTest::newRow("missing codes become Source/Target") << doc(entry(sec(QByteArray(), "a") + sec(QByteArray(), "b")) + entry(sec("x", "c") + sec("y", "d")))
            << "Source" << "Target" << Pairs{};
    }

    void openRules() {
        QFETCH(QByteArray, document);
        QFETCH(QString, source);
        QFETCH(QString, target);
        QFETCH(Pairs, terms);
        const auto opened = parseTermbase(document);
        // In this table an empty terms column stands for a refusal with kNoTermsText. A document
        // that opens with no terms cannot be expressed here; hostileDocuments has a separate error
        // column for that.
        if (terms.isEmpty()) {
            QVERIFY(!opened);
            QCOMPARE(opened.errorMessage(), kNoTermsText);
            return;
        }
        // The result is dereferenced below, so a failed open has to end the row here, with the
        // reader's message shown.
        QVERIFY2(opened.ok(), qPrintable(opened.errorMessage()));
        QCOMPARE(opened->sourceCode, source);
        QCOMPARE(opened->targetCode, target);
        QCOMPARE(opened->terms, terms);
    }

    void refusals_data() {
        QTest::addColumn<QByteArray>("document");
        QTest::addColumn<QString>("message");
        const QByteArray one = entry(sec("en", "a") + sec("de", "b"));
        // The namespace is the right one, but it is bound to a prefix, which leaves the unprefixed
        // elements inside in no namespace. Replacing the closing tag keeps the document well
        // formed, so that the refusal is about the namespace and not about syntax.
        QTest::newRow("prefixed namespace") << doc(one, "<t:tbx xmlns:t=\"urn:iso:std:iso:30042:ed-2\">").replace("</tbx>", "</t:tbx>") << kUnsupportedText;
        QTest::newRow("other namespace") << doc(one, "<tbx xmlns=\"urn:iso:std:iso:30042:ed-1\">") << kUnsupportedText;
        QTest::newRow("no namespace") << doc(one, "<tbx>") << kUnsupportedText;
        QTest::newRow("single langSec") << doc(entry(sec("en", "a"))) << kNoTermsText;
        // The second en section replaces the first rather than supplying a second code, so there
        // is no target column and no pair.
        QTest::newRow("same code twice") << doc(entry(sec("en", "a") + sec("en", "b"))) << kNoTermsText;
        // The last section for a code wins even when its term is empty: a gives way to nothing,
        // and b is left without a source.
        QTest::newRow("empty later term") << doc(entry(sec("en", "a") + sec("de", "b") + sec("en", ""))) << kNoTermsText;
        QTest::newRow("langSec without terms") << doc(entry("<langSec xml:lang=\"en\"/><langSec xml:lang=\"de\"/>")) << kNoTermsText;
        const QString differ = QStringLiteral("The source and target language codes must differ.");
        // Matching while reading is exact, so these count as two codes, but the writer lower-cases
        // codes and both columns would be saved as en-gb. The open is refused for that reason.
        QTest::newRow("codes equal but for case") << doc(entry(sec("en-GB", "a") + sec("en-gb", "b"))) << differ;
        // With no usable term either, the message about the codes takes precedence over
        // kNoTermsText.
        QTest::newRow("empty terms, codes equal but for case") << doc(entry(sec("en", "") + sec("EN", ""))) << differ;
    }

    void refusals() {
        QFETCH(QByteArray, document);
        QFETCH(QString, message);
        const auto opened = parseTermbase(document);
        QVERIFY(!opened);
        QCOMPARE(opened.errorMessage(), message);
    }

    // Both opens fail, and the error code tells them apart: 0 when the content was read but is not
    // a document, kReadError when there was nothing to read.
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
        // The input differs from the output on several points at once. Codes are lower-cased, so
        // EN becomes en and pt-BR becomes pt-br. Row indexes 0 and 2 become T001 and T003, keeping
        // the gap. The line feed in the first term becomes CR LF, and the null target still gets
        // its langSec with an empty term.
        const auto bytes = termbaseBytes(QStringLiteral("EN"), QStringLiteral("pt-BR"),
                                         {{0, QStringLiteral("a\nb ˹m˺ <-1->"), QString()}, {2, QStringLiteral("c"), QStringLiteral("d")}});
        QVERIFY(bytes.ok());
        // Compared byte for byte, so indentation, CR LF line ends, attribute order and the single
        // quotes of the declaration are all part of the contract. Other tests here search the
        // writer's output for pieces of this layout and need changing along with it.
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
        // The reader is given the bare file name, so the temporary directory has to exist, with
        // the file in it, before the open.
        dir.writeFile(QStringLiteral("t.tbx"), *bytes);
        // An empty termbase (what "New" writes) opens again with its codes.
        const auto opened = readTermbaseFile(QStringLiteral("t.tbx"));
        QVERIFY2(opened.ok(), qPrintable(opened.errorMessage()));
        // The expectation goes through mergeBySource because a read merges repeated sources as
        // well; with the distinct sources used here it gives one pair per entry, in order.
        QCOMPARE(opened->terms, mergeBySource(entries));
        QCOMPARE(opened->sourceCode, QStringLiteral("en"));
        QCOMPARE(opened->targetCode, QStringLiteral("de"));
        QCOMPARE(opened->leftOut, LeftOut{});
        // The schema check comes last because it may be skipped on a machine that lacks what it
        // needs; by then the round trip has been compared in full.
        if (const QString why = test::schemaCheckUnavailable(); !why.isEmpty()) TESS_SKIP(qPrintable(why));
        QCOMPARE(test::schemaErrors(dir.filePath(QStringLiteral("t.tbx")), test::Schema::TbxCore), QString());
    }

    // Files that crashed the reader (the first from a report, the others from a fuzz pass over
    // mutated and generated files): each is read or refused, never a crash.
    void hostileDocuments_data() {
        QTest::addColumn<QByteArray>("document");
        QTest::addColumn<QString>("error");  // empty: opens
        QTest::addColumn<Pairs>("terms");
        const QByteArray root = "<tbx xmlns=\"urn:iso:std:iso:30042:ed-2\">";
        // The nested entry ends while the outer langSec and termSec are still open, and a term
        // follows it. That late term must not depend on anything the end of the inner entry has
        // put away. The empty term is no loss, so the document opens without pairs.
        QTest::newRow("entry inside a termSec, empty term")
            << root + "<conceptEntry><langSec><termSec><conceptEntry/><term/></termSec></langSec></conceptEntry></tbx>"
            << QString() << Pairs{};
        // The inner entry would be a good pair, a and b, if it stood in the body. Inside a termSec
        // it gives no pair, and the outer entry has no term, hence the refusal.
        QTest::newRow("entry inside a termSec, then full sections")
            << root + "<conceptEntry><langSec><termSec><x><conceptEntry><langSec xml:lang=\"en\"><termSec><term>a</term>"
                      "</termSec></langSec><langSec xml:lang=\"de\"><termSec><term>b</term></termSec></langSec>"
                      "</conceptEntry></x></termSec></langSec></conceptEntry></tbx>"
            << kNoTermsText << Pairs{};
        QTest::newRow("entry inside a note of a langSec")
            << root + "<conceptEntry><langSec><note><termSec><conceptEntry/><term/></termSec></note></langSec></conceptEntry></tbx>"
            << QString() << Pairs{};
        // Inside a term the nested entry is treated as inline markup: its text x joins H and O to
        // give HxO. Its de section does not compete with the real one, whose term y remains the
        // target.
        QTest::newRow("entry inside a term's inline markup")
            << root + "<conceptEntry><langSec xml:lang=\"en\"><termSec><term>H<hi><conceptEntry><langSec xml:lang=\"de\">"
                      "<termSec><term>x</term></termSec></langSec></conceptEntry></hi>O</term></termSec></langSec>"
                      "<langSec xml:lang=\"de\"><termSec><term>y</term></termSec></langSec></conceptEntry></tbx>"
            << QString() << Pairs{{"HxO", "y"}};
        // The input breaks off in the last closing tag. The root tag takes 40 characters and the
        // rest 87, so column 127 is the end of the input.
        QTest::newRow("truncated inside a nested entry")
            << root + "<conceptEntry><langSec><termSec><conceptEntry/><term/></termSec></langSec></conceptEntr"
            << QStringLiteral("Premature end of document. (line 1, column 127)") << Pairs{};
        // The namespace is accepted although the root is not a tbx element, so the refusal is
        // kNoTermsText and not kUnsupportedText.
        QTest::newRow("a term as the root") << QByteArray("<term xmlns=\"urn:iso:std:iso:30042:ed-2\">a</term>")
                                            << kNoTermsText << Pairs{};
        QTest::newRow("a term outside any entry") << root + "<termSec><term>a</term></termSec></tbx>" << kNoTermsText << Pairs{};
    }

    void hostileDocuments() {
        QFETCH(QByteArray, document);
        QFETCH(QString, error);
        QFETCH(Pairs, terms);
        const auto opened = parseTermbase(document);
        // A successful result has an empty error message, so this one comparison covers both
        // outcomes: it fails on an unexpected refusal and on an unexpected success.
        QCOMPARE(opened.errorMessage(), error);
        if (opened) QCOMPARE(opened->terms, terms);
    }

    // Codes that xml:lang cannot take, or that name both columns alike, are never written.
    void bytesRefuseCodesThatAreNotTags_data() {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("target");
        QTest::newRow("inner blank") << "en US" << "de";
        QTest::newRow("underscore") << "en" << "zh_CN";
        QTest::newRow("equal but for case") << "en-GB" << "en-gb";
    }

    void bytesRefuseCodesThatAreNotTags() {
        QFETCH(QString, source);
        QFETCH(QString, target);
        QVERIFY(!termbaseBytes(source, target, {{0, QStringLiteral("a"), QStringLiteral("b")}}).ok());
        // The codes are judged even when there are no entries, so an empty termbase cannot be
        // written with codes that would be refused later.
        QVERIFY(!termbaseBytes(source, target, {}).ok());
    }

    void leftOut_data() {
        QTest::addColumn<QByteArray>("document");
        QTest::addColumn<int>("concepts");
        QTest::addColumn<QStringList>("languages");
        QTest::addColumn<int>("terms");
        QTest::addColumn<int>("details");
        const QByteArray pair = sec("en", "cat") + sec("de", "Katze");
        QTest::newRow("nothing") << doc(entry(pair)) << 0 << QStringList{} << 0 << 0;
        // Two terms are lost, chat from a kept concept and chien with its whole entry, which also
        // counts as one concept. The language is listed once although it occurs twice.
        QTest::newRow("third language") << doc(entry(pair + sec("fr", "chat")) + entry(sec("fr", "chien")))
                                        << 1 << QStringList{"fr"} << 2 << 0;
        // puss is a second term in its section, and the second de section displaces the first, so
        // one of Katze and Mieze is lost. The concept itself survives as a row.
        QTest::newRow("synonym and repeated langSec")
            << doc(entry("<langSec xml:lang=\"en\"><termSec><term>cat</term></termSec><termSec><term>puss</term></termSec></langSec>" +
                         sec("de", "Katze") + sec("de", "Mieze")))
            << 0 << QStringList{} << 2 << 0;
        // An element counts one and text that is lost with it counts one more: note and n,
        // partOfSpeech and noun make four, and hi makes five. The 2 inside hi is not counted,
        // because it stays in the term as H2O.
        QTest::newRow("notes, part of speech, markup")
            << doc(entry("<note>n</note><langSec xml:lang=\"en\"><termSec><term>H<hi>2</hi>O</term>"
                         "<partOfSpeech>noun</partOfSpeech></termSec></langSec>" + sec("de", "Wasser")))
            << 0 << QStringList{} << 0 << 5;
        // Two entries become one row: one concept is lost, and with it one cat and one of the two
        // targets.
        QTest::newRow("merged repeated source") << doc(entry(pair) + entry(sec("en", "cat") + sec("de", "Mieze")))
                                                << 1 << QStringList{} << 2 << 0;
        QTest::newRow("empty entries are no loss") << doc(entry(pair) + entry(sec("en", "") + sec("de", "")))
                                                   << 0 << QStringList{} << 0 << 0;
        // EN is neither of the two chosen codes, so the entry has no source. It goes as a concept,
        // and Hund is counted with dog although its own language matches.
        QTest::newRow("other case is another language") << doc(entry(pair) + entry(sec("EN", "dog") + sec("de", "Hund")))
                                                        << 1 << QStringList{"EN"} << 2 << 0;
    }

    void leftOut() {
        QFETCH(QByteArray, document);
        QFETCH(int, concepts);
        QFETCH(QStringList, languages);
        QFETCH(int, terms);
        QFETCH(int, details);
        const auto opened = parseTermbase(document);
        QVERIFY2(opened.ok(), qPrintable(opened.errorMessage()));
        // Only the losses within entries are compared here. The ids come from entry() and are not
        // of the kind a save writes, so conceptIds is left to leftOutBesideTheEntries.
        QCOMPARE(opened->leftOut.concepts, concepts);
        QCOMPARE(opened->leftOut.languages, languages);
        QCOMPARE(opened->leftOut.terms, terms);
        QCOMPARE(opened->leftOut.details, details);
    }

    // Saving writes the writer's own header, no back matter and ids numbered by rows: whatever
    // else of these a file holds is said to be left out; the writer's own files hold none of it.
    void leftOutBesideTheEntries_data() {
        QTest::addColumn<QByteArray>("document");
        QTest::addColumn<bool>("header");
        QTest::addColumn<int>("backRecords");
        QTest::addColumn<int>("conceptIds");
        QTest::addColumn<int>("fileDetails");
        const QByteArray pair = sec("en", "cat") + sec("de", "Katze");
        // The id has the writer's form, so that rows about the header or the back matter report no
        // lost id.
        const QByteArray written = "<conceptEntry id=\"T001\">" + pair + "</conceptEntry>";
        const QByteArray root = "<tbx xmlns=\"urn:iso:std:iso:30042:ed-2\">";
        // The header travels in the root argument of doc, which places it between the tbx start
        // tag and the text element.
        const auto withHeader = [&](const QByteArray& fileDesc) {
            return doc(written, root + "<tbxHeader><fileDesc>" + fileDesc + "</fileDesc></tbxHeader>");
        };
        const QByteArray title = "<titleStmt><title>TBX-Min 3.0</title></titleStmt>";
        const QByteArray source = "<sourceDesc><p>Generated by Tessaroven</p></sourceDesc>";
        // A null id makes an entry without the attribute. All entries repeat the same pair and
        // merge into one row, but their ids are still counted one by one.
        const auto withIds = [&](const QList<QByteArray>& ids) {
            QByteArray entries;
            for (const QByteArray& id : ids)
                entries += (id.isNull() ? "<conceptEntry>" : "<conceptEntry id=\"" + id + "\">") + pair + "</conceptEntry>";
            return doc(entries);
        };
        // Gaps between the row numbers are no loss, and index 9999 takes the id past three digits,
        // which has to be accepted as well.
        QTest::newRow("written with gaps") << termbaseBytes(QStringLiteral("en"), QStringLiteral("de"),
                                                            {{0, "a", "1"}, {2, "b", "2"}, {9999, "c", "3"}}).value()
                                           << false << 0 << 0 << 0;
        QTest::newRow("no header") << withIds({"T1"}) << false << 0 << 0 << 0;
        // Blanks around the title text and between the elements are ignored when the header is
        // compared with the writer's own.
        QTest::newRow("own header, padded") << withHeader("<titleStmt>\n <title> TBX-Min 3.0\n</title></titleStmt>\n" + source)
                                            << false << 0 << 0 << 0;
        // A header may lack a part of the writer's own without loss; what counts is whether it
        // holds something that a save would not write.
        QTest::newRow("own title alone") << withHeader(title) << false << 0 << 0 << 0;
        QTest::newRow("another title") << withHeader("<titleStmt><title>Kitchen</title></titleStmt>" + source) << true << 0 << 0 << 0;
        QTest::newRow("another source") << withHeader(title + "<sourceDesc><p>From the client</p></sourceDesc>") << true << 0 << 0 << 0;
        QTest::newRow("a second paragraph") << withHeader(title + "<sourceDesc><p>Generated by Tessaroven</p><p>x</p></sourceDesc>")
                                            << true << 0 << 0 << 0;
        QTest::newRow("an element of its own") << withHeader(title + source + "<encodingDesc><p type=\"XCSURI\">x.xcs</p></encodingDesc>")
                                               << true << 0 << 0 << 0;
        QTest::newRow("an attribute") << withHeader("<titleStmt><title xml:lang=\"en\">TBX-Min 3.0</title></titleStmt>") << true << 0 << 0 << 0;
        QTest::newRow("own title, attribute on the header") << doc(written, root + "<tbxHeader type=\"x\"><fileDesc>" + title +
                                                                   "</fileDesc></tbxHeader>")
                                                           << true << 0 << 0 << 0;
        QTest::newRow("own title, attribute on fileDesc") << doc(written, root + "<tbxHeader><fileDesc id=\"f\">" + title +
                                                                 "</fileDesc></tbxHeader>")
                                                         << true << 0 << 0 << 0;
        // Position decides, not the element name: this back is part of the header, so it sets the
        // header flag and adds neither records nor file details.
        QTest::newRow("a back inside the header is header") << withHeader(title + "<back><x/><y/></back>") << true << 0 << 0 << 0;
        QTest::newRow("another namespace") << withHeader(title + "<x:note xmlns:x=\"urn:x\"/>") << true << 0 << 0 << 0;
        QTest::newRow("text between elements") << withHeader(title + "by hand") << true << 0 << 0 << 0;
        const QByteArray person = "<refObject id=\"p1\"><item type=\"fn\">Ana Ruiz</item></refObject>";
        const auto withBack = [&](const QByteArray& back) {
            return doc(written).replace("</body>", "</body>" + back);
        };
        // Each refObject counts as one record, two here. The section around them and its type are
        // not counted separately while it holds records.
        QTest::newRow("one record") << withBack("<back><refObjectSec type=\"respPerson\">" + person + person +
                                                "</refObjectSec></back>")
                                    << false << 2 << 0 << 0;
        // The section without records is counted as one file detail, since nothing else would
        // mention that its type is lost; the refObject placed directly in back is the one record.
        QTest::newRow("a person of its own, an empty section with a type")
            << withBack("<back><refObjectSec type=\"respOrg\"/><refObject id=\"p2\"/></back>") << false << 1 << 0 << 1;
        // Each element that is not a record counts as a file detail: x, the inner back and y make
        // three. The outer back itself is not counted.
        QTest::newRow("elements in back that are no records") << withBack("<back><x/><back><y/></back></back>") << false << 0 << 0 << 3;
        QTest::newRow("empty back") << withBack("<back>\n</back>") << false << 0 << 0 << 0;
        QTest::newRow("self-closed back") << withBack("<back/>") << false << 0 << 0 << 0;
        // The reverse of a back inside the header: tbxHeader, fileDesc and x count as three
        // details, and the header flag stays off.
        QTest::newRow("a header inside back is back matter") << withBack("<back><tbxHeader><fileDesc><x/></fileDesc></tbxHeader></back>")
                                                             << false << 0 << 0 << 3;
        // Within an entry these elements are entry details, so the file columns are all zero.
        // LeftOut::details is above zero, though, and any() is expected to be true.
        QTest::newRow("back inside an entry is a detail") << doc(written).replace("</conceptEntry>", "<back><x/></back></conceptEntry>")
                                                          << false << 0 << 0 << 0;
        // Six ids would not be written back: c1, T without digits, T01a with a letter after them,
        // t001 in lower case, T with an Arabic-Indic digit, and T001 after a blank. A missing id,
        // T001, T0 and T12345 are no loss, so only a capital T followed by nothing but ASCII
        // digits passes.
        QTest::newRow("ids") << withIds({"c1", "T", "T01a", "t001", "T\xD9\xA1", " T001", QByteArray(), "T001", "T0", "T12345"})
                             << false << 0 << 6 << 0;
    }

    void leftOutBesideTheEntries() {
        QFETCH(QByteArray, document);
        QFETCH(bool, header);
        QFETCH(int, backRecords);
        QFETCH(int, conceptIds);
        QFETCH(int, fileDetails);
        const auto opened = parseTermbase(document);
        QVERIFY2(opened.ok(), qPrintable(opened.errorMessage()));
        QCOMPARE(opened->leftOut.header, header);
        QCOMPARE(opened->leftOut.backRecords, backRecords);
        QCOMPARE(opened->leftOut.conceptIds, conceptIds);
        // LeftOut is checked through its wording here, so this comparison also covers the sentence
        // that is shown.
        QCOMPARE(fileDetailsIn(termbase::leftOutText(opened->leftOut)), fileDetails);
        // Concepts, languages and terms do not appear in this condition. The one row whose entries
        // merge has lost ids as well, so the expected value is already true there; a new row with
        // such a loss alone needs them added.
        QCOMPARE(opened->leftOut.any(), header || backRecords > 0 || conceptIds > 0 || fileDetails > 0 || opened->leftOut.details > 0);
    }

    // The page's own file with one thing more that saving would not write back: the open says
    // what, in the words the Save question repeats; layout, quoting, attribute order, character
    // references and namespace declarations are no loss.
    void leftOutOfTheOwnFile_data() {
        QTest::addColumn<QByteArrayList>("edits");
        QTest::addColumn<QString>("said");
        const QString entryDetails = QStringLiteral(" (such as notes, part of speech or formatting)");
        // Includes the writer's line end and indentation, because the search text has to match the
        // output exactly for ownFileEdited to accept it.
        const QByteArray termSec = "<termSec>\r\n            <term>whisk</term>";
        // Each attribute counts as one detail, so an id on termSec and an id on term make two.
        QTest::newRow("ids on termSec and term") << QByteArrayList{termSec, "<termSec id=\"ts-whisk\"><term id=\"t-whisk\">whisk</term>"}
                                                 << "2 other details" + entryDetails;
        QTest::newRow("a comment in an entry") << QByteArrayList{"<conceptEntry id=\"T001\">", "<conceptEntry id=\"T001\"><!-- checked -->"}
                                               << "1 other detail" + entryDetails;
        // The instruction splits the text into wh and isk, yet the term must still read whisk;
        // only the instruction is reported.
        QTest::newRow("a processing instruction in a term") << QByteArrayList{"<term>whisk</term>", "<term>wh<?mark on?>isk</term>"}
                                                            << "1 other detail" + entryDetails;
        // The attribute counts, while the xmlns:k declaration it needs does not, which keeps the
        // number at one.
        QTest::newRow("an attribute of another namespace on langSec")
            << QByteArrayList{"<langSec xml:lang=\"en\">", "<langSec xml:lang=\"en\" xmlns:k=\"urn:k\" k:checked=\"yes\">"}
            << "1 other detail" + entryDetails;
        QTest::newRow("a comment before the root") << QByteArrayList{"<tbx ", "<!-- kitchen -->\r\n<tbx "} << "1 other detail of the file";
        // The parts that look like attributes are plain text within one processing instruction, so
        // the whole line counts once.
        QTest::newRow("xml-model") << QByteArrayList{"'UTF-8'?>", "'UTF-8'?>\r\n<?xml-model href=\"TBX-Min.rng\" type=\"application/xml\" "
                                                                  "schematypens=\"http://relaxng.org/ns/structure/1.0\"?>"}
                                   << "1 other detail of the file";
        QTest::newRow("id on body") << QByteArrayList{"<body>", "<body id=\"b1\">"} << "1 other detail of the file";
        QTest::newRow("id on body and back") << QByteArrayList{"<body>", "<body id=\"b1\">", "</body>", "</body><back id=\"bm\"/>"}
                                             << "2 other details of the file";
        // The search text runs on into style so that it hits the root alone; the en langSec has
        // the same xml:lang value.
        QTest::newRow("the root's xml:lang") << QByteArrayList{"xml:lang=\"en\" style", "xml:lang=\"de\" style"} << "1 other detail of the file";
        // The element and its text count separately, one each.
        QTest::newRow("an element with text in body") << QByteArrayList{"<body>", "<body><note>from the client</note>"}
                                                      << "2 other details of the file";
        QTest::newRow("text in body") << QByteArrayList{"</body>", "kitchen words</body>"} << "1 other detail of the file";
        QTest::newRow("a comment in the header") << QByteArrayList{"<tbxHeader>", "<tbxHeader><!-- x -->"} << "the file's header";
        // A second header is reported even when it is empty, since a save writes just one.
        QTest::newRow("the header twice") << QByteArrayList{"<text>", "<tbxHeader/><text>"} << "the file's header";
        QTest::newRow("two persons in one section")
            << QByteArrayList{"</body>", "</body><back><refObjectSec type=\"respPerson\"><refObject id=\"ana\"><item type=\"fn\">Ana</item>"
                                         "</refObject><refObject id=\"ben\"><item type=\"fn\">Ben</item></refObject></refObjectSec></back>"}
            << "2 back-matter records";
        // The ids on termSec and term are the two entry details. The comment before the root, the
        // id on body, the text x and the changed xml:lang of the root are the four details of the
        // file.
        QTest::newRow("each shape at once")
            << QByteArrayList{termSec, "<termSec id=\"ts-whisk\"><term id=\"t-whisk\">whisk</term>", "<tbx ", "<!-- k -->\r\n<tbx ",
                              "<body>", "<body id=\"b1\">x", "xml:lang=\"en\" style", "xml:lang=\"de\" style"}
            << "2 other details" + entryDetails + " and 4 other details of the file";
        // Everything here reads the same once parsed: the reference 77 in hex is w, and CDATA
        // supplies sk, so the term is whisk; decimal 84 is the T of the header's source line. The
        // two references in body are a space and a tab, hence blank. EN on the root equals en, as
        // case does not count there.
        QTest::newRow("quoting, attribute order, references, CDATA")
            << QByteArrayList{"<tbx xmlns=\"urn:iso:std:iso:30042:ed-2\" xml:lang=\"en\" style=\"dct\" type=\"TBX-Min\">",
                              "<tbx type='TBX-Min' style='dct' xml:lang='EN' xmlns:k='urn:k' xmlns='urn:iso:std:iso:30042:ed-2'>",
                              "<term>whisk</term>", "<term>&#x77;hi<![CDATA[sk]]></term>", "Tessaroven", "&#84;essaroven",
                              "<body>", "<body>&#32;&#x9;"}
            << QString();
        QTest::newRow("layout") << QByteArrayList{"\r\n", "\n\t \n"} << QString();
    }

    void leftOutOfTheOwnFile() {
        QFETCH(QByteArrayList, edits);
        QFETCH(QString, said);
        const auto opened = parseTermbase(ownFileEdited(edits));
        QVERIFY2(opened.ok(), qPrintable(opened.errorMessage()));
        // An edit may add to the file but must leave the one pair as it was; otherwise the row
        // would mix a changed term with what is left out.
        QCOMPARE(opened->terms, (Pairs{{"whisk", "Schneebesen"}}));
        QCOMPARE(termbase::leftOutText(opened->leftOut), said);
        QCOMPARE(opened->leftOut.any(), !said.isEmpty());
    }

    // What the termbase page, the aligner and the table export write opens with nothing left out.
    void writersFilesLeaveNothingOut_data() {
        QTest::addColumn<QByteArray>("bytes");
        // Rows chosen for what writers have to escape or may drop: markup, an empty pair, padding
        // and line breaks inside a term, quotes, a character beyond the BMP, and ]]>, whose last
        // character XML text may not hold unescaped in that position.
        const QList<exporter::ExportRow> rows{{QStringLiteral("H<b>2</b>O"), QStringLiteral("Wasser")},
                                              {QString(), QString()},
                                              {QStringLiteral(" a\nb "), QStringLiteral("c\r\nd")},
                                              {QStringLiteral("˹whisk˺ & <ladle>"), QStringLiteral("\"Kelle\" 'x' ]]>")},
                                              {QStringLiteral("\U0001F600"), QStringLiteral("x")}};
        QList<exporter::TbxEntry> entries;
        // The index is that of the table row, so the empty row keeps its number and the ones after
        // it do not move up.
        for (qsizetype i = 0; i < rows.size(); ++i) entries.append({i, rows[i].source, rows[i].target});
        const exporter::HeaderLabels labels{QStringLiteral("EN-gb"), QStringLiteral("de")};
        QTest::newRow("termbase page") << termbaseBytes(labels.source, labels.target, entries).value();
        QTest::newRow("aligner") << aligner::alignerTbxBytes(labels, rows).value();
        QTest::newRow("table export") << exporter::tbxBytes(labels, rows).value();
    }

    void writersFilesLeaveNothingOut() {
        QFETCH(QByteArray, bytes);
        const auto opened = parseTermbase(bytes);
        QVERIFY2(opened.ok(), qPrintable(opened.errorMessage()));
        // Five rows go in and the empty one gives no term, so four are expected from each writer.
        // Their texts are not compared, just the count and that nothing is reported as left out.
        QCOMPARE(opened->terms.size(), 4);
        QCOMPARE(termbase::leftOutText(opened->leftOut), QString());
        QVERIFY(!opened->leftOut.any());
    }

    // Files far larger than one block of reading: texts, characters and errors anywhere in them
    // read as in a small one.
    void largeFiles_data() {
        QTest::addColumn<QByteArray>("document");
        QTest::addColumn<QString>("error");  // empty: opens
        QTest::addColumn<Pairs>("terms");
        QTest::addColumn<int>("otherTerms");
        Pairs terms;
        // An entry takes more than 200 bytes, so 3000 of them come to over 600,000 bytes.
        // manyEntries fills terms before the rows below use it.
        const QByteArray many = doc(manyEntries(3000, &terms));
        QTest::newRow("multi-byte texts, synonyms") << many << QString() << terms << 3000;
        QByteArray latin1 = many;
        // The bytes stay UTF-8 and only the declaration changes, so the reader has to decode each
        // byte as one character. The added term ends in the single byte E9, valid in Latin-1 but
        // not in UTF-8 before a tag, and thus shows that the declared encoding is followed.
        latin1.replace("encoding='UTF-8'", "encoding='ISO-8859-1'").replace("</body>", "<conceptEntry>" + sec("en", "caf\xE9") + sec("fr", "x") + "</conceptEntry></body>");
        Pairs latin1Terms;
        for (const auto& [source, target] : terms)  // the same bytes read as Latin-1
            latin1Terms.append({QString::fromLatin1(source.toUtf8()), target});
        latin1Terms.append({QString::fromUtf8("caf\xC3\xA9"), QStringLiteral("x")});
        QTest::newRow("declared Latin-1") << latin1 << QString() << latin1Terms << 3000;
        QStringEncoder utf16(QStringEncoder::Utf16LE, QStringEncoder::Flag::WriteBom);
        // The declaration is changed along with the bytes so that it agrees with the byte-order
        // mark the encoder puts first.
        const QByteArray wide = utf16(QString::fromUtf8(many).replace(QStringLiteral("UTF-8"), QStringLiteral("UTF-16")));
        QTest::newRow("UTF-16 with a byte-order mark") << wide << QString() << terms << 3000;
        // The closing tags after the last entry take 20 bytes, so cutting 100 ends the document
        // inside that entry.
        const QByteArray truncated = many.left(many.size() - 100);
        QTest::newRow("truncated") << truncated << parserError(truncated) << Pairs{} << 0;
        QByteArray illFormed = many;
        // The position depends on the size of the document and may fall in a tag or in text;
        // parserError stops the run if the result should happen to be well formed.
        illFormed.insert(illFormed.size() / 2, "<");
        QTest::newRow("ill-formed in the middle") << illFormed << parserError(illFormed) << Pairs{} << 0;
        QByteArray badByte = many;
        // The literal is split because a hex escape takes in as many hex digits as follow, and
        // 1500 would become part of it. The byte FF occurs nowhere in valid UTF-8, and the < keeps
        // the match to this one number.
        badByte.replace("summer 1500<", "summer \xFF" "1500<");
        QTest::newRow("byte that is not UTF-8") << badByte << parserError(badByte) << Pairs{} << 0;
    }

    void largeFiles() {
        QFETCH(QByteArray, document);
        QFETCH(QString, error);
        QFETCH(Pairs, terms);
        QFETCH(int, otherTerms);
        const auto opened = parseTermbase(document);
        QCOMPARE(opened.errorMessage(), error);
        // A refused document has no terms to compare; its message has been checked above.
        if (!opened) return;
        QCOMPARE(opened->terms, terms);
        // Comparing the whole struct also shows that reading in blocks invents no details,
        // languages or lost ids.
        QCOMPARE(opened->leftOut, (LeftOut{0, otherTerms, {}, 0, false, 0, 0}));
    }

    void leftOutText_data() {
        QTest::addColumn<LeftOut>("leftOut");
        QTest::addColumn<QString>("text");
        // The values stand for concepts, terms, languages, details, header, back records and
        // concept ids. The sentence uses another order, with languages ahead of terms, so 35 is
        // the number of terms and fr the list that gives "1 language".
        QTest::newRow("all") << LeftOut{6, 35, {"fr"}, 12, true, 2, 6}
                             << "6 concepts, 1 language (fr), 35 terms, 12 other details (such as notes, part of speech or "
                                "formatting), the file's header, 2 back-matter records and 6 concept ids";
        // Members left off the end mean no loss of that kind. Parts with nothing to report drop
        // out of the sentence, and "and" moves to the last one that remains.
        QTest::newRow("entries only") << LeftOut{6, 35, {"fr"}, 12}
                                      << "6 concepts, 1 language (fr), 35 terms and 12 other details (such as notes, part of speech or formatting)";
        QTest::newRow("two") << LeftOut{1, 0, {"fr", "es"}, 0} << "1 concept and 2 languages (fr, es)";
        QTest::newRow("one") << LeftOut{0, 1, {}, 0} << "1 term";
        // The header is a yes or no and is named without a number.
        QTest::newRow("header alone") << LeftOut{0, 0, {}, 0, true} << "the file's header";
        QTest::newRow("one of each beside the entries") << LeftOut{0, 0, {}, 0, true, 1, 1}
                                                        << "the file's header, 1 back-matter record and 1 concept id";
        QTest::newRow("ids after a term") << LeftOut{0, 1, {}, 0, false, 0, 2} << "1 term and 2 concept ids";
    }

    void leftOutText() {
        QFETCH(LeftOut, leftOut);
        QFETCH(QString, text);
        // The slot has the same name and hides the function within this class, so calls to it need
        // the termbase qualifier.
        QCOMPARE(termbase::leftOutText(leftOut), text);
    }
};

TESS_GUILESS_TEST_MAIN(TestTermbaseFile)
#include "tst_termbase_file.moc"
