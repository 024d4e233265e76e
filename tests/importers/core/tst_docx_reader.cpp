/*
 * Builds DOCX packages in memory or on disk, opens them with DocxHandler and checks the text
 * segments and the run formatting kept beside them. A run that has a w:rPr is wrapped in a
 * numbered tag pair such as <-1->text<-1->, and handler.styles holds the XML of that w:rPr under
 * the same number. The tests call read_file() before they look at styles or style_counter.
 * segments() looks at the text, runProperties() at the exact XML of an entry, and the other slots
 * at numbering, size limits, a real file and refused packages.
 */
#include "importers/core/docx_reader.h"
#include "importers/core/import_error.h"
#include "support/core/temp_workdir.h"
#include "support/core/zip_builder.h"

#include <QXmlStreamReader>
#include <QtTest>

using namespace tess;
using namespace tess::importers;

namespace {

// The parser reports a resolved namespace, which is compared with this address; kDecl holds the
// same address as attribute text for the expected entries. The two have to change together.
const QString kW = QStringLiteral("http://schemas.openxmlformats.org/wordprocessingml/2006/main");
// Entries declare only the namespaces they use: here the WordprocessingML one alone.
const QString kDecl = QStringLiteral("xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"");

// Opens a body that is expected to be accepted: a refusal ends the whole test program through
// qFatal, so tests of refusals call open() themselves. The counter is the last number already
// used; with 7 the next tag is <-8->.
DocxHandler openBody(const QByteArray& body, StyleMap styles = {}, int counter = 0) {
    auto handler = DocxHandler::openBytes(test::makeDocx(test::wordDocument(body)), std::move(styles), counter);
    if (!handler) qFatal("%s", qPrintable(handler.errorMessage()));
    return std::move(handler).value();
}

// Parses a style entry on its own: it must be a w:rPr element that needs nothing around it.
bool parsesAlone(const QString& xml, QString* why) {
    QXmlStreamReader r(xml);
    // Fails when no root element can be read, for instance because the text is empty or broken at
    // its start.
    if (!r.readNextStartElement()) {
        *why = r.errorString();
        return false;
    }
    // Compares the namespace and the local name, so the check does not depend on which prefix the
    // entry uses.
    if (r.namespaceUri() != kW || r.name() != u"rPr") {
        *why = QStringLiteral("root is {%1}%2").arg(r.namespaceUri(), r.name());
        return false;
    }
    while (!r.atEnd()) r.readNext();
    // The parser meets errors only as it advances, so the loop has to reach the end first. An
    // undeclared prefix on a nested element shows up here.
    if (r.hasError()) *why = r.errorString();
    return !r.hasError();
}

}  // namespace

class TestDocxReader : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void segments_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QStringList>("segments");
        QTest::newRow("plain run") << QByteArray("<w:p><w:r><w:t>Hello</w:t></w:r></w:p>") << QStringList{"Hello"};
        // The linked run is placed where it stands in the paragraph. Its tag pair comes from its
        // own w:rPr; the hyperlink element itself leaves no mark in the text.
        QTest::newRow("runs inside a hyperlink are part of the paragraph")
            << QByteArray("<w:p><w:r><w:t xml:space=\"preserve\">Visit the </w:t></w:r><w:hyperlink r:id=\"rId9\">"
                          "<w:r><w:rPr><w:rStyle w:val=\"Hyperlink\"/></w:rPr><w:t>website</w:t></w:r></w:hyperlink>"
                          "<w:r><w:t xml:space=\"preserve\"> for details.</w:t></w:r></w:p>")
            << QStringList{"Visit the <-1->website<-1-> for details."};
        // The run "a" has no w:rPr and gets no tag. The numbers carry on from one hyperlink to the
        // next, so "b" gets 1 and "c" gets 2.
        QTest::newRow("hyperlink with plain and formatted runs, anchor link")
            << QByteArray("<w:p><w:hyperlink w:anchor=\"top\"><w:r><w:t>a</w:t></w:r><w:r><w:rPr><w:b/></w:rPr><w:t>b</w:t></w:r>"
                          "</w:hyperlink><w:hyperlink><w:r><w:rPr><w:i/></w:rPr><w:t>c</w:t></w:r></w:hyperlink></w:p>")
            << QStringList{"a<-1->b<-1-><-2->c<-2->"};
        // The prefix h is bound on the hyperlink, outside the w:rPr. The entry must bring that
        // declaration along, or the parsesAlone() check in segments() fails.
        QTest::newRow("hyperlink declares its own namespace")
            << QByteArray("<w:p><w:hyperlink xmlns:h=\"urn:h\"><w:r><w:rPr><h:x/></w:rPr><w:t>t</w:t></w:r></w:hyperlink></w:p>")
            << QStringList{"<-1->t<-1->"};
        QTest::newRow("hyperlink in a table cell stays out")
            << QByteArray("<w:tbl><w:tr><w:tc><w:p><w:hyperlink><w:r><w:t>cell</w:t></w:r></w:hyperlink></w:p></w:tc></w:tr></w:tbl>"
                          "<w:p><w:r><w:t>after</w:t></w:r></w:p>")
            << QStringList{"after"};
        // An empty paragraph still gives an empty segment, so segments and body paragraphs stay in
        // step. Numbering goes on across paragraphs: "world" gets 1 and "x" gets 2.
        QTest::newRow("plain, bold; empty; italic")
            << QByteArray("<w:p><w:r><w:t xml:space=\"preserve\">Hello </w:t></w:r><w:r><w:rPr><w:b/></w:rPr><w:t>world</w:t></w:r></w:p>"
                          "<w:p/>"
                          "<w:p><w:r><w:rPr><w:i/></w:rPr><w:t>x</w:t></w:r></w:p>")
            << QStringList{"Hello <-1->world<-1->", "", "<-2->x<-2->"};
        QTest::newRow("adjacent formatted runs")
            << QByteArray("<w:p><w:r><w:rPr><w:b/></w:rPr><w:t>a</w:t></w:r><w:r><w:rPr><w:i/></w:rPr><w:t>b</w:t></w:r></w:p>")
            << QStringList{"<-1->a<-1-><-2->b<-2->"};
        // The presence of a w:rPr decides about the tags, not what it contains.
        QTest::newRow("empty properties are tagged") << QByteArray("<w:p><w:r><w:rPr/><w:t>x</w:t></w:r></w:p>")
                                                     << QStringList{"<-1->x<-1->"};
        QTest::newRow("language-only properties are tagged")
            << QByteArray("<w:p><w:r><w:rPr><w:lang w:val=\"de-DE\"/></w:rPr><w:t>Haus</w:t></w:r></w:p>")
            << QStringList{"<-1->Haus<-1->"};
        // The pair is written even around nothing, which keeps the tags in step with the numbered
        // entries.
        QTest::newRow("formatted run without text")
            << QByteArray("<w:p><w:r><w:rPr><w:b/></w:rPr></w:r><w:r><w:t>after</w:t></w:r></w:p>")
            << QStringList{"<-1-><-1->after"};
        // A tab and a ptab give \t; a plain break, a textWrapping break and a cr give \n; a
        // noBreakHyphen gives "-". Page and column breaks, soft hyphens, field instructions and
        // symbols give nothing, which is why "d" and "e" touch.
        QTest::newRow("tabs, breaks and hyphens")
            << QByteArray("<w:p><w:r><w:t>a</w:t><w:tab/><w:t>b</w:t><w:br/><w:t>c</w:t><w:br w:type=\"textWrapping\"/>"
                          "<w:t>d</w:t><w:br w:type=\"page\"/><w:br w:type=\"column\"/><w:t>e</w:t><w:cr/><w:noBreakHyphen/>"
                          "<w:ptab w:relativeTo=\"margin\" w:alignment=\"right\" w:leader=\"none\"/><w:softHyphen/>"
                          "<w:instrText>PAGE</w:instrText><w:sym w:font=\"Symbol\" w:char=\"F0B7\"/><w:t>f</w:t></w:r></w:p>")
            << QStringList{"a\tb\nc\nde\n-\tf"};
        QTest::newRow("soft line break stays inside the segment")
            << QByteArray("<w:p><w:r><w:rPr><w:b/></w:rPr><w:t>one</w:t><w:br/><w:t>two</w:t></w:r></w:p>")
            << QStringList{"<-1->one\ntwo<-1->"};
        // Segments hold decoded text, so &lt;c&gt; arrives as <c> and can stand beside the
        // numbered tags, which also use angle brackets.
        QTest::newRow("blanks and entities kept")
            << QByteArray("<w:p><w:r><w:t xml:space=\"preserve\">  a &amp; b &lt;c&gt;  </w:t></w:r></w:p>")
            << QStringList{"  a & b <c>  "};
        QTest::newRow("empty body") << QByteArray() << QStringList{};
        // The skipped blocks leave no empty segment behind: "before" and "after" become
        // neighbours.
        QTest::newRow("tables, content controls and section properties skipped")
            << QByteArray("<w:p><w:r><w:t>before</w:t></w:r></w:p>"
                          "<w:tbl><w:tr><w:tc><w:p><w:r><w:t>cell</w:t></w:r></w:p></w:tc></w:tr></w:tbl>"
                          "<w:sdt><w:sdtContent><w:p><w:r><w:t>control</w:t></w:r></w:p></w:sdtContent></w:sdt>"
                          "<w:p><w:r><w:t>after</w:t></w:r></w:p><w:sectPr/>")
            << QStringList{"before", "after"};
        // Runs wrapped in insertions, deletions, simple fields, smart tags or inline controls are
        // left out. The w:rPr inside w:pPr belongs to the paragraph, so "link" stays untagged.
        QTest::newRow("direct runs and those of hyperlinks only")
            << QByteArray("<w:p><w:pPr><w:rPr><w:b/></w:rPr></w:pPr>"
                          "<w:hyperlink r:id=\"rId9\"><w:r><w:t>link</w:t></w:r></w:hyperlink>"
                          "<w:ins w:id=\"1\" w:author=\"a\"><w:r><w:t>inserted</w:t></w:r></w:ins>"
                          "<w:del w:id=\"2\" w:author=\"a\"><w:r><w:delText>deleted</w:delText></w:r></w:del>"
                          "<w:fldSimple w:instr=\"PAGE\"><w:r><w:t>1</w:t></w:r></w:fldSimple>"
                          "<w:smartTag w:uri=\"u\" w:element=\"e\"><w:r><w:t>tag</w:t></w:r></w:smartTag>"
                          "<w:sdt><w:sdtContent><w:r><w:t>inline control</w:t></w:r></w:sdtContent></w:sdt></w:p>")
            << QStringList{"link"};
        // The paragraph nested in the drawing must neither add text to the outer run nor start a
        // segment of its own.
        QTest::newRow("drawings and text boxes give nothing")
            << QByteArray("<w:p><w:r><w:t>x</w:t><w:drawing><w:txbxContent><w:p><w:r><w:t>box</w:t></w:r></w:p>"
                          "</w:txbxContent></w:drawing></w:r></w:p>")
            << QStringList{"x"};
        // Elements are matched by namespace and not by local name alone: x:r is skipped as a
        // whole, and so is the x:t inside a real w:r.
        QTest::newRow("other namespaces ignored")
            << QByteArray("<w:p xmlns:x=\"urn:other\"><x:r><x:t>no</x:t></x:r><w:r><x:t>no</x:t><w:t>yes</w:t></w:r></w:p>")
            << QStringList{"yes"};
    }

    void segments() {
        QFETCH(QByteArray, body);
        QFETCH(QStringList, segments);
        DocxHandler handler = openBody(body);
        QCOMPARE(handler.read_file(), segments);
        // Every tag pair writes exactly one entry, numbered 1..n.
        QCOMPARE(handler.styles.size(), handler.style_counter);
        for (auto it = handler.styles.cbegin(); it != handler.styles.cend(); ++it) {
            QString why;
            // On failure the message shows the entry's number, the parser's complaint and the
            // entry itself.
            QVERIFY2(parsesAlone(it.value(), &why), qPrintable(QString::number(it.key()) + ": " + why + "\n" + it.value()));
        }
    }

    void runProperties_data() {
        QTest::addColumn<QByteArray>("run");
        QTest::addColumn<QString>("entry");
        QTest::newRow("empty element")
            << QByteArray("<w:r><w:rPr/><w:t>x</w:t></w:r>") << QStringLiteral("<w:rPr %1/>\n").arg(kDecl);
        // Entries are laid out anew with two blanks per level and a line break at the end,
        // whatever the source looked like.
        QTest::newRow("children one per line")
            << QByteArray("<w:r><w:rPr><w:b/><w:sz w:val=\"28\"/></w:rPr><w:t>x</w:t></w:r>")
            << QStringLiteral("<w:rPr %1>\n  <w:b/>\n  <w:sz w:val=\"28\"/>\n</w:rPr>\n").arg(kDecl);
        QTest::newRow("source layout replaced")
            << QByteArray("<w:r><w:rPr>\n      <w:i/>\n   </w:rPr><w:t>x</w:t></w:r>")
            << QStringLiteral("<w:rPr %1>\n  <w:i/>\n</w:rPr>\n").arg(kDecl);
        // Tabs and line breaks in attributes must be written as &#9; and &#10;, because an XML
        // parser turns the bare characters into blanks when the entry is read again. The inner
        // w:rPr is plain content here and gets no entry or tag of its own.
        QTest::newRow("nested with attribute escapes")
            << QByteArray("<w:r><w:rPr><w:rFonts w:ascii=\"A &amp; B\" w:eastAsia=\"ＭＳ 明朝\" w:hint=\"q&quot;&#9;&#10;\"/>"
                          "<w:rPrChange w:id=\"1\" w:author=\"Ann\"><w:rPr><w:i/></w:rPr></w:rPrChange></w:rPr><w:t>x</w:t></w:r>")
            << QStringLiteral("<w:rPr %1>\n"
                              "  <w:rFonts w:ascii=\"A &amp; B\" w:eastAsia=\"ＭＳ 明朝\" w:hint=\"q&quot;&#9;&#10;\"/>\n"
                              "  <w:rPrChange w:id=\"1\" w:author=\"Ann\">\n"
                              "    <w:rPr>\n"
                              "      <w:i/>\n"
                              "    </w:rPr>\n"
                              "  </w:rPrChange>\n"
                              "</w:rPr>\n")
                   .arg(kDecl);
        // The declaration of y stands on the w:rPr itself and comes first, though just an
        // attribute uses it. Then w and x follow in the order they are met. z and "unused" appear
        // in no name and are dropped, even though z is declared on the w:rPr.
        QTest::newRow("own declarations first, then the used ones in order of use")
            << QByteArray("<w:r xmlns:x=\"urn:x\" xmlns:unused=\"urn:u\"><w:rPr xmlns:y=\"urn:y\" xmlns:z=\"urn:z\">"
                          "<x:mark y:v=\"1\"/></w:rPr><w:t>x</w:t></w:r>")
            << QStringLiteral("<w:rPr xmlns:y=\"urn:y\" %1 xmlns:x=\"urn:x\">\n  <x:mark y:v=\"1\"/>\n</w:rPr>\n").arg(kDecl);
        // The binding of x is taken from the enclosing run, so the entry keeps its meaning once it
        // is cut out of the document.
        QTest::newRow("nearest binding of a prefix")
            << QByteArray("<w:r xmlns:x=\"urn:near\"><w:rPr><x:mark/></w:rPr><w:t>x</w:t></w:r>")
            << QStringLiteral("<w:rPr %1 xmlns:x=\"urn:near\">\n  <x:mark/>\n</w:rPr>\n").arg(kDecl);
        // The prefix v occurs only inside the value of mc:Ignorable, not in any element or
        // attribute name. Collecting prefixes from names alone would leave that value pointing at
        // an unbound prefix. Nothing mentions q, so it is left out.
        QTest::newRow("prefixes named by markup compatibility stay bound")
            << QByteArray("<w:r xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\" xmlns:v=\"urn:v\" "
                          "xmlns:q=\"urn:q\"><w:rPr mc:Ignorable=\"v\"><w:b/></w:rPr><w:t>x</w:t></w:r>")
            << QStringLiteral("<w:rPr %1 xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\" "
                              "xmlns:v=\"urn:v\" mc:Ignorable=\"v\">\n  <w:b/>\n</w:rPr>\n")
                   .arg(kDecl);
        // An element with text stays on one line, since indentation would add blanks to its
        // content. The decoded characters are escaped again on writing.
        QTest::newRow("text content inline")
            << QByteArray("<w:r><w:rPr><w:x>t &amp; &lt;u&gt;</w:x></w:rPr><w:t>x</w:t></w:r>")
            << QStringLiteral("<w:rPr %1>\n  <w:x>t &amp; &lt;u&gt;</w:x>\n</w:rPr>\n").arg(kDecl);
        // The first w:rPr wins, and the run still gets a single tag pair.
        QTest::newRow("second properties element ignored")
            << QByteArray("<w:r><w:rPr><w:b/></w:rPr><w:rPr><w:i/></w:rPr><w:t>x</w:t></w:r>")
            << QStringLiteral("<w:rPr %1>\n  <w:b/>\n</w:rPr>\n").arg(kDecl);
    }

    void runProperties() {
        QFETCH(QByteArray, run);
        QFETCH(QString, entry);
        // Each row holds one run with the text x, so the segment is the same for all of them and
        // only the entry differs.
        DocxHandler handler = openBody("<w:p>" + run + "</w:p>");
        QCOMPARE(handler.read_file(), QStringList{"<-1->x<-1->"});
        QCOMPARE(handler.styles.value(1), entry);
        QString why;
        // The entry was just found equal to the expected text, so this also proves that the text
        // in the table is well-formed.
        QVERIFY2(parsesAlone(entry, &why), qPrintable(why));
    }

    // A root with thousands of declarations used to give every run a copy of all of them.
    void manyDeclarationsManyRuns() {
        QByteArray declarations;
        // Each declaration takes about 40 characters, so all 2,000 come to some 80,000. Copied
        // into 20,000 entries that would be about 1.6 billion characters.
        for (int i = 0; i < 2000; ++i) declarations += " xmlns:n" + QByteArray::number(i) + "=\"urn:example:namespace:" + QByteArray::number(i) + "\"";
        QByteArray body = "<w:p>";
        for (int i = 0; i < 20000; ++i) body += "<w:r><w:rPr><w:b/></w:rPr><w:t>x</w:t></w:r>";
        body += "</w:p>";
        QByteArray document = test::wordDocument(body);
        // Puts the declarations on the root element. This relies on the root tag starting with
        // "<w:document" and a blank, as replace() changes nothing when the text is not found.
        document.replace("<w:document ", "<w:document" + declarations + " ");
        auto handler = DocxHandler::openBytes(test::makeDocx(document), {}, 0);
        QVERIFY2(handler.ok(), qPrintable(handler.errorMessage()));
        handler->read_file();
        QCOMPARE(handler->styles.size(), 20000);
        const QString expected = QStringLiteral("<w:rPr %1>\n  <w:b/>\n</w:rPr>\n").arg(kDecl);
        QCOMPARE(handler->styles.value(1), expected);
        QCOMPARE(handler->styles.value(20000), expected);
        // Equal entries share one text.
        QVERIFY(handler->styles.value(1).isSharedWith(handler->styles.value(20000)));
    }

    void runFormattingIsBounded() {
        QByteArray body = "<w:p>";
        // The values 0 to 19 give 20 distinct entries. The next loop repeats the entry for 0
        // another 20 times.
        for (int i = 0; i < 20; ++i) body += "<w:r><w:rPr><w:x w:v=\"" + QByteArray::number(i) + "\"/></w:rPr><w:t>x</w:t></w:r>";
        for (int i = 0; i < 20; ++i) body += "<w:r><w:rPr><w:x w:v=\"0\"/></w:rPr><w:t>x</w:t></w:r>";
        body += "</w:p>";
        const QByteArray document = test::wordDocument(body);
        // Each distinct entry is 100 characters or so; repeated ones cost nothing.
        QVERIFY(parseDocumentBody(document, 20 * 110).ok());
        // In the layout checked by runProperties() an entry here has 105 or 106 characters. The 20
        // distinct ones take 2,110, which fits into 2,200; the limit of 1,100 is passed at the
        // eleventh, as 1,050 plus 106 is 1,156.
        auto refused = parseDocumentBody(document, 10 * 110);
        QVERIFY(!refused.ok());
        QCOMPARE(refused.error().code, int(ImportErrorKind::BrokenPackage));
        QCOMPARE(refused.errorMessage(), QStringLiteral("The document's run formatting exceeds 1100 characters."));
    }

    void numberingContinuesFromTheCounterAndReplacesEntries() {
        // Entries that exist before the document is opened. Number 5 lies beyond the two runs of
        // the first document and shows that untouched entries survive.
        StyleMap styles{{1, "old one"}, {2, "old two"}, {5, "old five"}};
        DocxHandler first = openBody("<w:p><w:r><w:rPr><w:b/></w:rPr><w:t>a</w:t></w:r>"
                                     "<w:r><w:rPr><w:i/></w:rPr><w:t>b</w:t></w:r></w:p>",
                                     styles, 0);
        QCOMPARE(first.read_file(), QStringList{"<-1->a<-1-><-2->b<-2->"});
        QCOMPARE(first.style_counter, 2);
        QVERIFY(first.styles.value(1).contains("<w:b/>"));
        QVERIFY(first.styles.value(2).contains("<w:i/>"));
        QCOMPARE(first.styles.value(5), QStringLiteral("old five"));

        // The counter and not the highest key sets the next number: after 7 comes 8, although the
        // map ends at 5. The map is passed by value, so the first handler's replacements do not
        // show here.
        DocxHandler later = openBody("<w:p><w:r><w:rPr><w:u w:val=\"single\"/></w:rPr><w:t>c</w:t></w:r></w:p>", styles, 7);
        QCOMPARE(later.read_file(), QStringList{"<-8->c<-8->"});
        // The three entries passed in, 1, 2 and 5, plus the new 8.
        QCOMPARE(later.styles.size(), 4);
    }

    void realWordFile() {
        // Written by LibreOffice from sources/word_sample.fodt: it gives every run properties,
        // most of them empty, and puts a header, a footer, a table and a hyperlink around the body.
        auto handler = DocxHandler::open(test::dataPath("importers/word_sample.docx"), {}, 0);
        QVERIFY2(handler.ok(), qPrintable(handler.errorMessage()));
        const QStringList expected{
            "<-1->Hello <-1-><-2->world<-2->",
            "<-3-><-3->",
            "<-4->Plain\tafter tab\nsecond line<-4->",
            "<-5->Bold<-5-><-6->Italic<-6-><-7-> tail<-7->",
            "<-8->Link only<-8->",
            QStringLiteral("<-9->Grüße & café <-9-><-10->Straße<-10-><-11-> <ok><-11->"),
        };
        QCOMPARE(handler->read_file(), expected);
        // One entry for each pair above, including the empty pair 3.
        QCOMPARE(handler->styles.size(), 11);
        for (auto it = handler->styles.cbegin(); it != handler->styles.cend(); ++it) {
            QString why;
            QVERIFY2(parsesAlone(it.value(), &why), qPrintable(why));
            QVERIFY(it.value().endsWith("\n"));
        }
        // The part declares a dozen namespaces; each entry carries only the one it uses.
        QCOMPARE(handler->styles.value(1), QStringLiteral("<w:rPr %1/>\n").arg(kDecl));
        QCOMPARE(handler->styles.value(2), QStringLiteral("<w:rPr %1>\n  <w:b/>\n</w:rPr>\n").arg(kDecl));
        QCOMPARE(handler->styles.value(8), QStringLiteral("<w:rPr %1>\n  <w:rStyle w:val=\"InternetLink\"/>\n</w:rPr>\n").arg(kDecl));
        // Just the end of this entry is compared, so whatever stands before w:lang is left open.
        QVERIFY(handler->styles.value(10).endsWith(">\n  <w:lang w:val=\"de-DE\"/>\n</w:rPr>\n"));
    }

    // The body's own paragraphs are counted while the part is read; those of a table are no rows
    // and do not count.
    void paragraphCap_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("segments");  // -1: refused
        // The limit itself is accepted and one more is refused, so this row and the next fix the
        // boundary exactly.
        QTest::newRow("1,000,000 paragraphs") << QByteArray("<w:p/>").repeated(1000000) << 1000000;
        QTest::newRow("1,000,001 paragraphs") << QByteArray("<w:p/>").repeated(1000001) << -1;
        QTest::newRow("1,000,001 paragraphs with text") << QByteArray("<w:p><w:r><w:t>x</w:t></w:r></w:p>").repeated(1000001) << -1;
        // The paragraphs in the cell pass the limit but do not count, so the one after the table
        // is the single segment.
        QTest::newRow("1,000,001 paragraphs in a table cell")
            << "<w:tbl><w:tr><w:tc>" + QByteArray("<w:p/>").repeated(1000001) + "</w:tc></w:tr></w:tbl><w:p/>" << 1;
    }

    void paragraphCap() {
        QFETCH(QByteArray, body);
        QFETCH(int, segments);
        test::TempWorkdir wd;
        // Goes through a file on disk because the refusal quotes the path given to open().
        wd.writeFile("in.docx", test::makeDocx(test::wordDocument(body)));
        auto handler = DocxHandler::open("in.docx", {}, 0);
        if (segments >= 0) {
            QVERIFY2(handler.ok(), qPrintable(handler.errorMessage()));
            QCOMPARE(handler->read_file().size(), segments);
            // Accepted rows end here; the checks below are for the refused ones.
            return;
        }
        QVERIFY(!handler.ok());
        QCOMPARE(handler.error().code, int(ImportErrorKind::TooManyLines));
        QCOMPARE(handler.errorMessage(),
                 QStringLiteral("'in.docx' has more than 1,000,000 paragraphs; DOCX files are opened up to 1,000,000."));
    }

    void failures_data() {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("message");  // checked when not empty
        QTest::newRow("plain text named .docx") << "bytes" << QByteArray("not a package\n") << int(ImportErrorKind::Content)
                                                << "The selected file is not a valid .docx file.";
        // An empty file gets the same kind and words as one that is no package at all.
        QTest::newRow("empty file") << "bytes" << QByteArray("") << int(ImportErrorKind::Content)
                                    << "The selected file is not a valid .docx file.";
        QTest::newRow("missing file") << "missing" << QByteArray() << int(ImportErrorKind::FileMissing)
                                      << "No such file or directory: 'in.docx'";
        QTest::newRow("folder") << "folder" << QByteArray() << int(ImportErrorKind::FileUnreadable) << "Is a directory: 'in.docx'";
        // A readable zip counts as a broken package and not as wrong content, so the two cases can
        // be told apart.
        QTest::newRow("zip that is no Word document") << "bytes" << test::makeZip({{"readme.txt", "hi"}})
                                                      << int(ImportErrorKind::BrokenPackage) << "";
        QTest::newRow("document part not well-formed")
            << "bytes" << test::makeDocx("<w:document xmlns:w=\"" + kW.toUtf8() + "\"><w:body><w:p></w:body>")
            << int(ImportErrorKind::BrokenPackage) << "";
        QTest::newRow("document part of another vocabulary")
            << "bytes" << test::makeDocx("<html><body/></html>") << int(ImportErrorKind::BrokenPackage)
            << "The document part holds no WordprocessingML document.";
        QTest::newRow("no body") << "bytes" << test::makeDocx("<w:document xmlns:w=\"" + kW.toUtf8() + "\"/>")
                                 << int(ImportErrorKind::BrokenPackage) << "The document part has no body.";
        // All 200,000 elements are closed again, so the XML is well-formed and the depth is the
        // reason for the refusal. Code that calls itself once per level could run out of stack on
        // such input.
        QTest::newRow("run properties nested without end")
            << "bytes"
            << test::makeDocx(test::wordDocument("<w:p><w:r><w:rPr>" + QByteArray(200000, 'x').replace("x", "<w:a>") +
                                                 QByteArray(200000, 'x').replace("x", "</w:a>") + "</w:rPr></w:r></w:p>"))
            << int(ImportErrorKind::BrokenPackage) << "The document part nests run properties too deeply.";
        // Each entity repeats the one before it a dozen times or more and the run repeats the last
        // one eight times, so a short part would grow to thousands of copies of the first. mid(55)
        // cuts the first 55 bytes from what wordDocument() returns, so that the DOCTYPE stands in
        // front; the number depends on the length of that opening.
        QTest::newRow("entity expansion bounded")
            << "bytes"
            << test::makeDocx("<!DOCTYPE w:document [<!ENTITY a \"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\">"
                              "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\"><!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">"
                              "<!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\">]>" +
                              test::wordDocument("<w:p><w:r><w:t>&d;&d;&d;&d;&d;&d;&d;&d;</w:t></w:r></w:p>").mid(55))
            << int(ImportErrorKind::BrokenPackage) << "";
    }

    void failures() {
        QFETCH(QString, setup);
        QFETCH(QByteArray, bytes);
        QFETCH(int, kind);
        QFETCH(QString, message);
        test::TempWorkdir wd;
        // The "missing" setup creates nothing, so open() meets a path that does not exist.
        if (setup == "bytes") wd.writeFile("in.docx", bytes);
        if (setup == "folder") QDir().mkdir("in.docx");
        StyleMap styles{{1, "kept"}};
        auto handler = DocxHandler::open("in.docx", styles, 0);
        QVERIFY(!handler.ok());
        QCOMPARE(handler.error().code, kind);
        if (!message.isEmpty()) QCOMPARE(handler.errorMessage(), message);
        // Rows without an expected text still require some message, as the caller has nothing else
        // to show beside the kind.
        QVERIFY(!handler.errorMessage().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestDocxReader)
#include "tst_docx_reader.moc"
