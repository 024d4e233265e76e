// The aligner's readers: TMX and TBX paired by position with their language-code rules, and the
// monolingual segments of text files and of DOCX documents written by LibreOffice.

#include "aligner/core/aligner_readers.h"
#include "support/core/log_capture.h"
#include "support/core/temp_workdir.h"

#include <QtTest>

// Checks how bilingual files become pairs and monolingual files become segments, by writing small
// files into a temporary folder and reading them back by name. Byte builders assemble TMX and TBX
// documents from a few texts and codes, so a row of test data shows just what differs. The
// outcome, pairs, language codes, box text and log lines are then compared with that row. The
// metatype declarations let the aligner types and optional strings travel through the data
// columns.
Q_DECLARE_METATYPE(tess::aligner::AlignerPair)
Q_DECLARE_METATYPE(tess::aligner::AlignerReadOutcome)
Q_DECLARE_METATYPE(std::optional<QString>)

using namespace tess;
using namespace tess::aligner;
using tess::test::LogCapture;
using tess::test::TempWorkdir;

namespace {

using Pairs = QList<AlignerPair>;
using Opt = std::optional<QString>;
// An absent side or language code. It differs from s(""), which holds an empty string, so a
// comparison with None fails if a reader hands back empty text instead of nothing.
const Opt None;

AlignerPair pair(Opt s, Opt t) { return AlignerPair{std::move(s), std::move(t)}; }
Opt s(const char* text) { return QString::fromUtf8(text); }

// The header's srclang is xx, a code that no row expects, so a reader that took the source
// language from the header and not from the tuv elements would fail the comparison.
QByteArray tmx(const QByteArray& body, const QByteArray& version = "1.4") {
    return "<?xml version=\"1.0\"?>\n<tmx version=\"" + version + "\"><header srclang=\"xx\"/><body>" + body +
           "</body></tmx>";
}

// The texts go in unescaped. A row can therefore pass inline elements, but must write a literal
// angle bracket or ampersand as an entity. The order of the arguments is the order of the two tuv
// elements.
QByteArray tu(const QByteArray& a, const QByteArray& b, const QByteArray& la = "en", const QByteArray& lb = "de") {
    return "<tu><tuv xml:lang=\"" + la + "\"><seg>" + a + "</seg></tuv><tuv xml:lang=\"" + lb + "\"><seg>" + b +
           "</seg></tuv></tu>";
}

// The ns argument stands for the whole namespace declaration, so an empty one gives a root element
// in no namespace at all.
QByteArray tbx(const QByteArray& body, const QByteArray& ns = "xmlns=\"urn:iso:std:iso:30042:ed-2\"") {
    return "<tbx " + ns + " type=\"TBX-Min\"><text><body>" + body + "</body></text></tbx>";
}

QByteArray entry(const QByteArray& a, const QByteArray& b, const QByteArray& la = "en", const QByteArray& lb = "de") {
    auto sec = [](const QByteArray& lang, const QByteArray& term) {
        // A null code leaves the xml:lang attribute out, while an empty but non-null one would
        // write it with an empty value. That is why this asks isNull and not isEmpty.
        const QByteArray attr = lang.isNull() ? QByteArray() : " xml:lang=\"" + lang + "\"";
        return "<langSec" + attr + "><termSec><term>" + term + "</term></termSec></langSec>";
    };
    return "<conceptEntry id=\"c\">" + sec(la, a) + sec(lb, b) + "</conceptEntry>";
}

}  // namespace

// Qt Test runs a slot whose name ends in _data first and then calls the slot of the same name once
// for each row it added. Renaming one of the two without the other breaks that link.
class TestAlignerReaders : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void tmxReads_data();
    void tmxReads();
    void tmxRefusals_data();
    void tmxRefusals();
    void tmxMissingFileIsUnexpected();
    void tbxReads_data();
    void tbxReads();
    void tbxRefusesOtherNamespaces_data();
    void tbxRefusesOtherNamespaces();
    void tbxNotWellFormedHasNoBox();
    void bilingualDispatch_data();
    void bilingualDispatch();
    void txtSegments_data();
    void txtSegments();
    void segmentsRefuseOtherExtensions_data();
    void segmentsRefuseOtherExtensions();
    void segmentsReportUnreadableFiles();
    void docxFromLibreOffice();
    void extension_data();
    void extension();
};

void TestAlignerReaders::tmxReads_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<Pairs>("pairs");
    QTest::addColumn<Opt>("src");
    QTest::addColumn<Opt>("tgt");

    // The second unit is in fr and it, unlike the first, and is still paired first to second. The
    // file's codes become fr and it, those of the last unit, and the blanks around Bye are kept.
    QTest::newRow("two units, position decides the side")
        << tmx(tu("Hello", "Hallo") + tu(" Bye ", "Tschüss", "fr", "it"))
        << Pairs{pair(s("Hello"), s("Hallo")), pair(s(" Bye "), s("Tschüss"))} << s("fr") << s("it");
    // The unit with three tuv comes last and carries no codes, yet the result stays en and de. A
    // skipped unit must not touch the codes, or both would end up absent here.
    QTest::newRow("one or three tuv give nothing")
        << tmx("<tu><tuv xml:lang=\"en\"><seg>x</seg></tuv></tu>" + tu("a", "b") +
               "<tu><tuv><seg>1</seg></tuv><tuv><seg>2</seg></tuv><tuv><seg>3</seg></tuv></tu>")
        << Pairs{pair(s("a"), s("b"))} << s("en") << s("de");
    // The content of bpt, ept and ph goes away with the elements, while the text following each of
    // them stays: "A ", "bold" and " word" join to "A bold word".
    QTest::newRow("the whole text of a seg, inline code dropped")
        << tmx(tu("A <bpt i=\"1\">&lt;b&gt;</bpt>bold<ept i=\"1\">&lt;/b&gt;</ept> word", "<ph>x</ph>tail"))
        << Pairs{pair(s("A bold word"), s("tail"))} << s("en") << s("de");
    QTest::newRow("an empty seg is absent, the pair kept")
        << tmx(tu("", "b")) << Pairs{pair(None, s("b"))} << s("en") << s("de");
    // The skip must not end the loop: the unit after it still gives its pair, and the codes pt and
    // es come from there.
    QTest::newRow("a tuv without seg skips only its unit")
        << tmx("<tu><tuv xml:lang=\"en\"><seg>a</seg></tuv><tuv xml:lang=\"de\"/></tu>" + tu("c", "d", "pt", "es"))
        << Pairs{pair(s("c"), s("d"))} << s("pt") << s("es");
    // The last unit has no codes, and this absence replaces the en and de of the first unit.
    // Keeping the last code seen would give en and de and fail the row.
    QTest::newRow("codes of the last unit, even when absent")
        << tmx(tu("a", "b") + "<tu><tuv><seg>c</seg></tuv><tuv><seg>d</seg></tuv></tu>")
        << Pairs{pair(s("a"), s("b")), pair(s("c"), s("d"))} << None << None;
    // An empty xml:lang counts as missing, so lang is used in both tuv elements. The code keeps
    // its case, EN-us.
    QTest::newRow("plain lang when xml:lang is missing or empty")
        << tmx("<tu><tuv xml:lang=\"\" lang=\"EN-us\"><seg>a</seg></tuv><tuv lang=\"de\"><seg>b</seg></tuv></tu>")
        << Pairs{pair(s("a"), s("b"))} << s("EN-us") << s("de");
    QTest::newRow("a leading byte order mark of the file is no text")
        << QByteArray("\xEF\xBB\xBF") + tmx(tu("a", "b")) << Pairs{pair(s("a"), s("b"))} << s("en") << s("de");
}

// The reader gets the bare file name, so the temporary folder has to outlive the call. The log
// capture is set up before the read, as the version and language lines are written during it.
void TestAlignerReaders::tmxReads() {
    QFETCH(QByteArray, file);
    QFETCH(Pairs, pairs);
    QFETCH(Opt, src);
    QFETCH(Opt, tgt);
    TempWorkdir dir;
    dir.writeFile(QStringLiteral("m.tmx"), file);
    LogCapture log;
    const AlignerReadResult r = readAlignerTmx(QStringLiteral("m.tmx"));
    QCOMPARE(r.outcome, AlignerReadOutcome::Read);
    QCOMPARE(r.translations, pairs);
    QCOMPARE(r.src_lang, src);
    QCOMPARE(r.tgt_lang, tgt);
    QVERIFY(r.error_box.isEmpty());
    QVERIFY(log.contains(LogLevel::Info, QStringLiteral("Detected version: 1.4")));
    // An absent code is logged as the word None, so the row without codes in its last unit expects
    // "Source Language: None, Target Language: None".
    QVERIFY(log.contains(LogLevel::Info, QStringLiteral("Source Language: %1, Target Language: %2")
                                             .arg(src.value_or(QStringLiteral("None")), tgt.value_or(QStringLiteral("None")))));
}

// The box column holds the beginning of the message, as the parser's own wording may follow it. A
// null detected column leaves the version line unchecked.
void TestAlignerReaders::tmxRefusals_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<AlignerReadOutcome>("outcome");
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("detected");

    const QString version = QStringLiteral("Failed to read TMX file: Support is provided for version 1.4 only.");
    const QString none = QStringLiteral("Failed to read TMX file: No segments found in TMX file.");
    // The version has to match exactly: 1.4b begins with 1.4 and is refused all the same, and the
    // log shows the value as it was found.
    QTest::newRow("longer version") << tmx(tu("a", "b"), "1.4b") << AlignerReadOutcome::Unsupported << version
                                    << QStringLiteral("1.4b");
    QTest::newRow("blank before the version") << tmx(tu("a", "b"), " 1.4") << AlignerReadOutcome::Unsupported
                                              << version << QStringLiteral(" 1.4");
    QTest::newRow("no version") << QByteArray("<tmx><body>" + tu("a", "b") + "</body></tmx>")
                                << AlignerReadOutcome::Unsupported << version << QStringLiteral("None");
    // A TMX without a usable pair is refused, whereas a TBX without pairs is read with an empty
    // list.
    QTest::newRow("only units without two tuv")
        << tmx("<tu><tuv><seg>a</seg></tuv></tu>") << AlignerReadOutcome::Unsupported << none << QStringLiteral("1.4");
    // The version attribute has no prefix and is still found, so 1.4 is logged. The elements
    // belong to urn:x, however, and are not taken for units, which ends in the message about
    // missing segments.
    QTest::newRow("elements in a namespace")
        << QByteArray("<tmx xmlns=\"urn:x\" version=\"1.4\"><body>" + tu("a", "b") + "</body></tmx>")
        << AlignerReadOutcome::Unsupported << none << QStringLiteral("1.4");
    QTest::newRow("not well-formed") << QByteArray("<tmx version=\"1.4\"><body>") << AlignerReadOutcome::Failed
                                     << QStringLiteral("Failed to read TMX file: ") << QString();
    QTest::newRow("empty file") << QByteArray() << AlignerReadOutcome::Failed
                                << QStringLiteral("Failed to read TMX file: ") << QString();
}

void TestAlignerReaders::tmxRefusals() {
    QFETCH(QByteArray, file);
    QFETCH(AlignerReadOutcome, outcome);
    QFETCH(QString, box);
    QFETCH(QString, detected);
    TempWorkdir dir;
    dir.writeFile(QStringLiteral("m.tmx"), file);
    LogCapture log;
    const AlignerReadResult r = readAlignerTmx(QStringLiteral("m.tmx"));
    QCOMPARE(r.outcome, outcome);
    QVERIFY(r.translations.isEmpty());
    QCOMPARE(r.src_lang, None);
    // The same beginning is expected in the box and in the error log. The comparison is by prefix
    // because the rows for broken XML fix only the part before the parser's text.
    QVERIFY2(r.error_box.startsWith(box), qPrintable(r.error_box));
    QVERIFY(log.containsPrefix(LogLevel::Error, box));
    if (!detected.isNull()) QVERIFY(log.contains(LogLevel::Info, QStringLiteral("Detected version: ") + detected));
}

// A file that cannot be opened has the same outcome as broken XML but another message. The box and
// the log also word it differently, "An unexpected error occurred: " against "Unexpected error: ".
void TestAlignerReaders::tmxMissingFileIsUnexpected() {
    TempWorkdir dir;
    LogCapture log;
    for (const QString& path : {QStringLiteral("missing.tmx"), QStringLiteral("missing.tbx")}) {
        const AlignerReadResult r = path.endsWith(u"tmx") ? readAlignerTmx(path) : readAlignerTbx(path);
        QCOMPARE(r.outcome, AlignerReadOutcome::Failed);
        QVERIFY2(r.error_box.startsWith(QStringLiteral("An unexpected error occurred: ")), qPrintable(r.error_box));
    }
    QVERIFY(log.containsPrefix(LogLevel::Error, QStringLiteral("Unexpected error: ")));
}

void TestAlignerReaders::tbxReads_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<Pairs>("pairs");
    QTest::addColumn<Opt>("src");
    QTest::addColumn<Opt>("tgt");

    // A term holding a single blank counts as text and keeps its pair. Only an empty term drops an
    // entry, as the d entry further down shows.
    QTest::newRow("entries in order, blanks are text")
        << tbx(entry("cat", "Katze") + entry(" ", "Leer")) << Pairs{pair(s("cat"), s("Katze")), pair(s(" "), s("Leer"))}
        << s("en") << s("de");
    QTest::newRow("whole text of a term")
        << tbx(entry("a <hi>bold</hi> term", "x")) << Pairs{pair(s("a bold term"), s("x"))} << s("en") << s("de");
    // The first code found on a side wins, the reverse of TMX. The first entry sets only de, the
    // dropped second one still supplies fr but its it comes too late, and es and pt change
    // nothing, which leaves fr and de.
    QTest::newRow("codes settle per side, also from a dropped entry")
        << tbx(entry("a", "b", QByteArray(), "de") + entry("", "d", "fr", "it") + entry("e", "f", "es", "pt"))
        << Pairs{pair(s("a"), s("b")), pair(s("e"), s("f"))} << s("fr") << s("de");
    QTest::newRow("three sections: the first two count")
        << tbx("<conceptEntry><langSec xml:lang=\"en\"><termSec><term>a</term></termSec></langSec>"
               "<langSec xml:lang=\"de\"><termSec><term>b</term></termSec></langSec>"
               "<langSec xml:lang=\"fr\"><termSec><term>c</term></termSec></langSec></conceptEntry>")
        << Pairs{pair(s("a"), s("b"))} << s("en") << s("de");
    // The entry is dropped for want of a source text, yet its codes en and de are kept.
    QTest::newRow("a term outside a termSec gives no text")
        << tbx("<conceptEntry><langSec xml:lang=\"en\"><term>a</term></langSec>"
               "<langSec xml:lang=\"de\"><termSec><term>b</term></termSec></langSec></conceptEntry>")
        << Pairs{} << s("en") << s("de");
    // With a single section there is no second side, and then even the en that is present is not
    // taken over.
    QTest::newRow("no pairs is a read with an empty list")
        << tbx("<conceptEntry><langSec xml:lang=\"en\"><termSec><term>a</term></termSec></langSec></conceptEntry>")
        << Pairs{} << None << None;
}

void TestAlignerReaders::tbxReads() {
    QFETCH(QByteArray, file);
    QFETCH(Pairs, pairs);
    QFETCH(Opt, src);
    QFETCH(Opt, tgt);
    TempWorkdir dir;
    dir.writeFile(QStringLiteral("t.tbx"), file);
    LogCapture log;
    const AlignerReadResult r = readAlignerTbx(QStringLiteral("t.tbx"));
    QCOMPARE(r.outcome, AlignerReadOutcome::Read);
    QCOMPARE(r.translations, pairs);
    QCOMPARE(r.src_lang, src);
    QCOMPARE(r.tgt_lang, tgt);
    QVERIFY(r.error_box.isEmpty());
    QVERIFY(log.containsPrefix(LogLevel::Info, QStringLiteral("Source Language: ")));
}

void TestAlignerReaders::tbxRefusesOtherNamespaces_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::newRow("no namespace") << tbx(entry("a", "b"), "");
    QTest::newRow("another default namespace") << tbx(entry("a", "b"), "xmlns=\"urn:iso:std:iso:30042:ed-1\"");
    // The URI is the accepted one but bound to the prefix t. Only the default namespace
    // declaration on the root counts, so this is refused like a foreign namespace.
    QTest::newRow("only a prefix") << QByteArray(
        "<t:tbx xmlns:t=\"urn:iso:std:iso:30042:ed-2\"><t:conceptEntry/></t:tbx>");
}

void TestAlignerReaders::tbxRefusesOtherNamespaces() {
    QFETCH(QByteArray, file);
    TempWorkdir dir;
    dir.writeFile(QStringLiteral("t.tbx"), file);
    const AlignerReadResult r = readAlignerTbx(QStringLiteral("t.tbx"));
    QCOMPARE(r.outcome, AlignerReadOutcome::Unsupported);
    QCOMPARE(r.error_box, QStringLiteral("Failed to read TBX file: Support is provided for the latest standard TBX-Min, "
                                         "version 3.0 only [ISO 30042:2019]."));
}

// The root has the accepted namespace, so the failure comes from the unclosed elements. Unlike
// TMX, which puts such an error into the box as well, TBX reports it in the log alone.
void TestAlignerReaders::tbxNotWellFormedHasNoBox() {
    TempWorkdir dir;
    dir.writeFile(QStringLiteral("t.tbx"), "<tbx xmlns=\"urn:iso:std:iso:30042:ed-2\"><text>");
    LogCapture log;
    const AlignerReadResult r = readAlignerTbx(QStringLiteral("t.tbx"));
    QCOMPARE(r.outcome, AlignerReadOutcome::Failed);
    QVERIFY(r.error_box.isEmpty());
    QVERIFY(log.containsPrefix(LogLevel::Error, QStringLiteral("Failed to read TBX file: ")));
}

void TestAlignerReaders::bilingualDispatch_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("read");
    QTest::newRow("capitals tmx") << QStringLiteral("M.TmX") << true;
    QTest::newRow("capitals tbx") << QStringLiteral("t.TBX") << true;
    QTest::newRow("xliff") << QStringLiteral("x.xlf") << false;
    QTest::newRow("no extension") << QStringLiteral("tmx") << false;
}

void TestAlignerReaders::bilingualDispatch() {
    QFETCH(QString, name);
    QFETCH(bool, read);
    TempWorkdir dir;
    const bool isTbx = name.endsWith(QStringLiteral("tbx"), Qt::CaseInsensitive);
    // Names that are refused get a valid TMX body, so the refusal can only come from the extension
    // and not from the content.
    dir.writeFile(name, isTbx ? tbx(entry("a", "b")) : tmx(tu("a", "b")));
    const auto r = readAlignerBilingual(name);
    QCOMPARE(r.ok(), read);
    // The extra parentheses keep the commas inside the braces from being read as further macro
    // arguments. The result is dereferenced only on rows that expect a successful read.
    if (read) QCOMPARE(r->translations, (Pairs{pair(s("a"), s("b"))}));
    else QCOMPARE(r.errorMessage(), QStringLiteral("Unsupported bilingual file format."));
}

void TestAlignerReaders::txtSegments_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("segments");
    const QStringList three{QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three")};
    QTest::newRow("LF") << QByteArray("one\ntwo\nthree\n") << three;
    QTest::newRow("CR LF") << QByteArray("one\r\ntwo\r\nthree") << three;
    QTest::newRow("CR") << QByteArray("one\rtwo\rthree\r") << three;
    // The third line is a blank, a tab and a no-break space, all of which trimming removes, so it
    // is dropped. The zero width space U+200B is not white space to Qt and stays as a segment of
    // its own.
    QTest::newRow("trimmed, blank lines dropped")
        << QByteArray("  Hello world  \n\n \t\xC2\xA0\n\xE2\x80\x8B\nlast") << QStringList{QStringLiteral("Hello world"),
                                                                          QStringLiteral("\u200B"), QStringLiteral("last")};
    QTest::newRow("a leading byte order mark is removed")
        << QByteArray("\xEF\xBB\xBFone\ntwo") << QStringList{QStringLiteral("one"), QStringLiteral("two")};
    // Once the mark is removed only blank lines are left. That is a successful read with an empty
    // list, not an error.
    QTest::newRow("only a byte order mark") << QByteArray("\xEF\xBB\xBF\n\n") << QStringList{};
}

void TestAlignerReaders::txtSegments() {
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, segments);
    TempWorkdir dir;
    dir.writeFile(QStringLiteral("a.TXT"), bytes);
    const auto r = readAlignerSegments(QStringLiteral("a.TXT"));
    QVERIFY2(r.ok(), qPrintable(r.errorMessage()));
    QCOMPARE(*r, segments);
}

// TMX and TBX are refused here because they belong to the bilingual reader. The name .txt has no
// extension, since its only dot is the leading one.
void TestAlignerReaders::segmentsRefuseOtherExtensions_data() {
    QTest::addColumn<QString>("name");
    for (const char* n : {"m.tmx", "t.tbx", "a.text", "a.doc", "noext", ".txt"}) QTest::newRow(n) << QString::fromLatin1(n);
}

void TestAlignerReaders::segmentsRefuseOtherExtensions() {
    QFETCH(QString, name);
    TempWorkdir dir;
    dir.writeFile(name, tmx(tu("a", "b")));
    QCOMPARE(readAlignerSegments(name).errorMessage(), QStringLiteral("Unsupported file format."));
}

void TestAlignerReaders::segmentsReportUnreadableFiles() {
    TempWorkdir dir;
    // The bytes FF and FE never occur in UTF-8. The file is refused as a whole, and the readable
    // first line is not returned by itself.
    dir.writeFile(QStringLiteral("bad.txt"), "ok\n\xFF\xFE");
    dir.writeFile(QStringLiteral("fake.docx"), "not a package");
    for (const char* name : {"bad.txt", "fake.docx", "missing.txt", "missing.docx"}) {
        const auto r = readAlignerSegments(QString::fromLatin1(name));
        QVERIFY2(!r.ok(), name);
        QVERIFY2(!r.errorMessage().isEmpty(), name);
    }
}

void TestAlignerReaders::docxFromLibreOffice() {
    // Made by LibreOffice from source.fodt and target.fodt beside them: body paragraphs only
    // (the table's is not one), blank ones dropped, text untrimmed, formatted runs joined.
    const auto source = readAlignerSegments(test::dataPath(QStringLiteral("aligner/source.docx")));
    const auto target = readAlignerSegments(test::dataPath(QStringLiteral("aligner/target.docx")));
    QVERIFY2(source.ok(), qPrintable(source.errorMessage()));
    QVERIFY2(target.ok(), qPrintable(target.errorMessage()));
    // The blanks around "Hello world" survive, whereas the text reader trims its lines. Both
    // documents give three segments in the same order.
    QCOMPARE(*source, (QStringList{QStringLiteral("  Hello world  "), QStringLiteral("The bold part & more"),
                                   QStringLiteral("Last paragraph")}));
    QCOMPARE(*target, (QStringList{QStringLiteral("  Hallo Welt  "), QStringLiteral("Der fette Teil & mehr"),
                                   QStringLiteral("Letzter Absatz")}));
}

void TestAlignerReaders::extension_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("extension");
    QTest::newRow("plain") << QStringLiteral("dir.x/a.TXT") << QStringLiteral(".txt");
    QTest::newRow("two dots") << QStringLiteral("a.b.Docx") << QStringLiteral(".docx");
    QTest::newRow("leading dot only") << QStringLiteral("/x/.txt") << QString();
    // Leading dots belong to the name, and the first dot after them can begin an extension:
    // "..a.tmx" gives .tmx, while "/x/.txt" gives nothing.
    QTest::newRow("leading dots and one more") << QStringLiteral("..a.tmx") << QStringLiteral(".tmx");
    // A backslash ends the folder part just as a slash does. Otherwise the dot in d.txt would be
    // taken for the start of the extension.
    QTest::newRow("dot in the folder only") << QStringLiteral("C:\\d.txt\\name") << QString();
}

void TestAlignerReaders::extension() {
    QFETCH(QString, path);
    QFETCH(QString, extension);
    QCOMPARE(fileExtension(path), extension);
}

// The readers need no widgets, so the test runs on a core application without a display. The moc
// file is included because the class with Q_OBJECT is declared in this source file.
QTEST_GUILESS_MAIN(TestAlignerReaders)
#include "tst_aligner_readers.moc"
