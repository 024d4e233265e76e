/*
 * Checks writing of Word packages, from the pieces up to the saved file. Stored run properties are
 * parsed back into XML, runs and paragraphs become the document part, and core properties become a
 * part of their own. docx::buildPackage joins these into zip bytes, and docx::savePackage puts
 * them on disk. Text that XML cannot hold and properties that are too long must fail the whole
 * build, and a failed save must leave an existing file as it was. The helpers strip layout and
 * surroundings so that the tests can compare exact bytes.
 */
#include "platform/docx_package_writer.h"

#include "support/core/docx_inspect.h"
#include "support/core/temp_workdir.h"

#include <QXmlStreamReader>
#include <QtTest>

using namespace tess;
using docx::CoreProperties;
using docx::Paragraph;
using docx::Run;

namespace {

const QString kWDecl = QStringLiteral("xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"");

// How the document import stores a run's properties: the element on its own with the namespace
// declarations of the document's root, children indented, a final line feed.
QString stored(const QString& children, const QString& extraDeclarations = {}) {
    // The declaration sits on the element itself because the stored text is parsed alone, with no
    // document root to supply the prefix.
    return QStringLiteral("<w:rPr ") + kWDecl + extraDeclarations + QStringLiteral(">\n") + children +
           QStringLiteral("</w:rPr>\n");
}

// Turns off indentation and the final line feed, so that expected values fit on one line and the
// layout of the stored text plays no part. The result is used unchecked, so this suits only
// elements that can be serialized.
QByteArray compact(const xml::Element& e) {
    xml::WriteOptions o;
    o.pretty = false;
    o.finalLineEnd = false;
    return *xml::serialize(e, o);
}

QByteArray bodyOf(const QByteArray& documentXml) {
    // Returns what lies between the opening body tag and the section properties that follow the
    // last paragraph. The 8 is the length of <w:body>. Both markers must be present.
    const qsizetype from = documentXml.indexOf("<w:body>");
    const qsizetype to = documentXml.indexOf("<w:sectPr>");
    return documentXml.mid(from + 8, to - from - 8);
}

QString repeated(const QString& unit, int times) { return unit.repeated(times); }

}  // namespace

class TestDocxPackageWriter : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void runProperties_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("expected");  // empty: refused
        QTest::newRow("bold, as stored by the import") << stored(QStringLiteral("  <w:b/>\n")) << QByteArray("<w:rPr><w:b/></w:rPr>");
        // The escaped ampersand has to survive parsing and writing, coming out as &amp; again and
        // not doubly escaped.
        QTest::newRow("attributes keep order and values")
            << stored(QStringLiteral("  <w:rFonts w:ascii=\"Arial\" w:hAnsi=\"Arial &amp; Co\"/>\n  <w:sz w:val=\"28\"/>\n  <w:u w:val=\"single\"/>\n"))
            << QByteArray("<w:rPr><w:rFonts w:ascii=\"Arial\" w:hAnsi=\"Arial &amp; Co\"/><w:sz w:val=\"28\"/><w:u w:val=\"single\"/></w:rPr>");
        // An element without children is still accepted. It differs from empty text, which is
        // refused below.
        QTest::newRow("empty element") << stored(QString()) << QByteArray("<w:rPr/>");
        // The namespace decides what an element is, not its prefix. The elements and the attribute
        // come out with w whichever prefix the stored text used.
        QTest::newRow("another prefix is renamed")
            << QStringLiteral("<x:rPr xmlns:x=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><x:i x:val=\"1\"/></x:rPr>")
            << QByteArray("<w:rPr><w:i w:val=\"1\"/></w:rPr>");
        QTest::newRow("default namespace")
            << QStringLiteral("<rPr xmlns=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><b/></rPr>")
            << QByteArray("<w:rPr><w:b/></w:rPr>");
        // The vendor namespace goes both as an element and as an attribute: v:shape disappears,
        // while w:i stays and loses only v:x. The w14 element is kept with its attribute.
        QTest::newRow("Word 2010 extension kept, unknown namespace left out")
            << stored(QStringLiteral("  <w:b/>\n  <w14:ligatures w14:val=\"standard\"/>\n  <v:shape/>\n  <w:i v:x=\"1\"/>\n"),
                      QStringLiteral(" xmlns:w14=\"http://schemas.microsoft.com/office/word/2010/wordml\" xmlns:v=\"urn:vendor\""))
            << QByteArray("<w:rPr><w:b/><w14:ligatures w14:val=\"standard\"/><w:i/></w:rPr>");
        // The inner w:rPr is a normal child here, so nesting must not be cut off or mistaken for a
        // second root.
        QTest::newRow("deeper content kept")
            << stored(QStringLiteral("  <w:rPrChange w:id=\"1\"><w:rPr><w:b/></w:rPr></w:rPrChange>\n"))
            << QByteArray("<w:rPr><w:rPrChange w:id=\"1\"><w:rPr><w:b/></w:rPr></w:rPrChange></w:rPr>");
        QTest::newRow("XML declaration allowed")
            << QStringLiteral("<?xml version=\"1.0\"?>") + stored(QStringLiteral("<w:b/>")) << QByteArray("<w:rPr><w:b/></w:rPr>");

        QTest::newRow("empty text") << QString() << QByteArray();
        QTest::newRow("white space") << QStringLiteral("  \n") << QByteArray();
        QTest::newRow("not XML") << QStringLiteral("bold") << QByteArray();
        QTest::newRow("not well formed") << QStringLiteral("<w:rPr ") + kWDecl + QStringLiteral("><w:b></w:rPr>") << QByteArray();
        // The prefix w means nothing without its declaration, so even the usual spelling is
        // refused when it stands alone.
        QTest::newRow("undeclared prefix") << QStringLiteral("<w:rPr><w:b/></w:rPr>") << QByteArray();
        // Each half is valid by itself, but an XML text may have only one root element.
        QTest::newRow("two roots") << stored(QString()) + stored(QString()) << QByteArray();
        QTest::newRow("paragraph properties") << QStringLiteral("<w:pPr ") + kWDecl + QStringLiteral("/>") << QByteArray();
        // Without a namespace the name rPr alone is not enough.
        QTest::newRow("foreign root") << QStringLiteral("<rPr><b/></rPr>") << QByteArray();
        // The strict form of the format uses another namespace URI. It is not mapped to the one
        // the writer uses, so the text is refused.
        QTest::newRow("strict namespace")
            << QStringLiteral("<w:rPr xmlns:w=\"http://purl.oclc.org/ooxml/wordprocessingml/main\"><w:b/></w:rPr>") << QByteArray();
        // w:t is in the right namespace but holds a run's text and is no property. Unlike an
        // unknown namespace, which is left out, it makes the whole text fail.
        QTest::newRow("run content inside") << stored(QStringLiteral("<w:t>x</w:t>")) << QByteArray();
        // The properties after it are valid, so the document type declaration alone leads to the
        // refusal.
        QTest::newRow("document type")
            << QStringLiteral("<!DOCTYPE w:rPr [<!ENTITY e \"x\">]>") + stored(QStringLiteral("<w:b/>")) << QByteArray();
    }

    void runProperties() {
        QFETCH(QString, text);
        QFETCH(QByteArray, expected);
        const auto parsed = docx::parseRunProperties(text);
        if (expected.isEmpty()) {
            // The message is worked out even when the check passes, so the parsed value is read
            // only if there is one.
            QVERIFY2(!parsed, parsed ? compact(*parsed).constData() : "");
            return;
        }
        QVERIFY(parsed);
        QCOMPARE(compact(*parsed), expected);
    }

    void runText_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("run");
        QTest::newRow("plain") << "Hello" << QByteArray("<w:r><w:t>Hello</w:t></w:r>");
        QTest::newRow("empty run") << "" << QByteArray("<w:r/>");
        // XML readers may drop blanks at the edges of the text unless xml:space asks for them to
        // be kept.
        QTest::newRow("edge blanks preserved") << " a b " << QByteArray("<w:r><w:t xml:space=\"preserve\"> a b </w:t></w:r>");
        QTest::newRow("inner blanks need nothing") << "a  b" << QByteArray("<w:r><w:t>a  b</w:t></w:r>");
        QTest::newRow("tab") << "a\tb" << QByteArray("<w:r><w:t>a</w:t><w:tab/><w:t>b</w:t></w:r>");
        QTest::newRow("line feed") << "a\nb" << QByteArray("<w:r><w:t>a</w:t><w:br/><w:t>b</w:t></w:r>");
        // The CR and the LF are each turned into a break, with no joining of the pair.
        QTest::newRow("CR LF gives two breaks") << "a\r\nb" << QByteArray("<w:r><w:t>a</w:t><w:br/><w:br/><w:t>b</w:t></w:r>");
        QTest::newRow("only breaks and tabs") << "\t\n" << QByteArray("<w:r><w:tab/><w:br/></w:r>");
        // The text is split at the tab first and each piece is judged alone. "a " ends in a blank
        // and gets the attribute, while "b" does not.
        QTest::newRow("blank next to a tab") << "a \tb" << QByteArray("<w:r><w:t xml:space=\"preserve\">a </w:t><w:tab/><w:t>b</w:t></w:r>");
        QTest::newRow("markup escaped") << "<a & b>" << QByteArray("<w:r><w:t>&lt;a &amp; b&gt;</w:t></w:r>");
    }

    void runText() {
        QFETCH(QString, text);
        QFETCH(QByteArray, run);
        // std::nullopt means the run has no properties, so no w:rPr appears before the text.
        auto xml = docx::documentXml({Paragraph{{Run{text, std::nullopt}}}});
        QVERIFY(xml.ok());
        QCOMPARE(bodyOf(*xml), "<w:p>" + run + "</w:p>");
    }

    void documentLayout() {
        Run bold{QStringLiteral("b"), docx::parseRunProperties(stored(QStringLiteral("<w:b/>")))};
        auto xml = docx::documentXml({Paragraph{}, Paragraph{{Run{}, bold}}});
        QVERIFY(xml.ok());
        QVERIFY(xml->startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n<w:document "));
        // An empty paragraph and an empty run each still produce an element, so neither is
        // dropped. In the last run the properties come before the text.
        QCOMPARE(bodyOf(*xml), QByteArray("<w:p/><w:p><w:r/><w:r><w:rPr><w:b/></w:rPr><w:t>b</w:t></w:r></w:p>"));
        // Every prefix used in the body is declared on the root, so the part parses by itself.
        QXmlStreamReader r(*xml);
        while (!r.atEnd()) r.readNext();
        QVERIFY2(!r.hasError(), qPrintable(r.errorString()));
        QVERIFY(xml->endsWith("</w:sectPr></w:body></w:document>"));
    }

    void unwritableTextFails_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("named");
        QTest::newRow("NUL") << QStringLiteral("a") + QChar(0) << "U+0000";
        QTest::newRow("vertical tab") << QStringLiteral("line\vline") << "U+000B";
        QTest::newRow("form feed") << QStringLiteral("page\fbreak") << "U+000C";
        // Half of a surrogate pair is no character and cannot be encoded as UTF-8.
        QTest::newRow("lone surrogate") << QStringLiteral("x") + QChar(0xD800) << "U+D800";
        QTest::newRow("U+FFFF") << QStringLiteral("x") + QChar(0xFFFF) << "U+FFFF";
    }

    void unwritableTextFails() {
        QFETCH(QString, text);
        QFETCH(QString, named);
        // The text goes through the full build, to show that a bad character in one run fails the
        // package and is neither dropped nor replaced.
        auto r = docx::buildPackage({Paragraph{{Run{text, std::nullopt}}}}, CoreProperties{});
        QVERIFY(!r.ok());
        // The message must give the code point, since most of these characters would be invisible
        // if printed as they are.
        QVERIFY2(r.errorMessage().contains(named), qPrintable(r.errorMessage()));
    }

    void coreProperties() {
        // With nothing set, the elements are missing altogether, which is not the same as being
        // empty.
        CoreProperties none;
        auto bare = docx::corePropertiesXml(none);
        QVERIFY(bare.ok());
        QVERIFY(!bare->contains("<dc:title"));
        QVERIFY(!bare->contains("<dc:creator"));

        CoreProperties set;
        set.creator = QStringLiteral("Ann & Bob");
        // Assigning a null string still counts as setting the title, so an empty dc:title element
        // is expected below.
        set.title = QString();
        set.subject = QStringLiteral("  spaced  ");
        set.keywords = QStringLiteral("k\u00e9y");
        set.description = QStringLiteral("Generated by Tessaroven");
        set.revision = QStringLiteral("1");
        set.created = QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9), Qt::UTC);
        // The offset is 7200 seconds, or two hours, so 09:08:09 local time must be written as
        // 07:08:09Z. That is the same moment as the creation time, which tests the conversion to
        // UTC.
        set.modified = QDateTime(QDate(2024, 5, 6), QTime(9, 8, 9), QTimeZone(7200));
        auto xml = docx::corePropertiesXml(set);
        QVERIFY(xml.ok());
        QVERIFY(xml->contains("<dc:title/>"));
        QVERIFY(xml->contains("<dc:subject>  spaced  </dc:subject>"));
        QVERIFY(xml->contains("<dc:creator>Ann &amp; Bob</dc:creator>"));
        QVERIFY(xml->contains(QStringLiteral("<cp:keywords>k\u00e9y</cp:keywords>").toUtf8()));
        QVERIFY(xml->contains("<dc:description>Generated by Tessaroven</dc:description>"));
        QVERIFY(xml->contains("<cp:revision>1</cp:revision>"));
        QVERIFY(xml->contains("<dcterms:created xsi:type=\"dcterms:W3CDTF\">2024-05-06T07:08:09Z</dcterms:created>"));
        QVERIFY(xml->contains("<dcterms:modified xsi:type=\"dcterms:W3CDTF\">2024-05-06T07:08:09Z</dcterms:modified>"));
        QXmlStreamReader r(*xml);
        while (!r.atEnd()) r.readNext();
        QVERIFY2(!r.hasError(), qPrintable(r.errorString()));
    }

    void propertyLimit_data() {
        QTest::addColumn<QString>("property");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("accepted");
        const QString emoji = QStringLiteral("\U0001F600");
        QTest::newRow("title at the limit") << "title" << repeated(QStringLiteral("a"), 255) << true;
        QTest::newRow("title over the limit") << "title" << repeated(QStringLiteral("a"), 256) << false;
        QTest::newRow("author over the limit") << "author" << repeated(QStringLiteral("a"), 256) << false;
        QTest::newRow("subject over the limit") << "subject" << repeated(QStringLiteral("a"), 300) << false;
        QTest::newRow("keywords over the limit") << "keywords" << repeated(QStringLiteral("a"), 256) << false;
        QTest::newRow("comments over the limit") << "comments" << repeated(QStringLiteral("a"), 256) << false;
        // Each emoji takes two UTF-16 units, so the string has size 510 but only 255 characters
        // and is accepted.
        QTest::newRow("characters, not UTF-16 units") << "title" << repeated(emoji, 255) << true;
        QTest::newRow("256 characters outside the BMP") << "title" << repeated(emoji, 256) << false;
    }

    void propertyLimit() {
        QFETCH(QString, property);
        QFETCH(QString, value);
        QFETCH(bool, accepted);
        CoreProperties core;
        if (property == u"title") core.title = value;
        // The table uses the names that the error message shows, which differ from the field
        // names: author is stored in creator, and comments in description.
        if (property == u"author") core.creator = value;
        if (property == u"subject") core.subject = value;
        if (property == u"keywords") core.keywords = value;
        if (property == u"comments") core.description = value;
        const Status check = docx::checkCoreProperties(core);
        QCOMPARE(check.ok(), accepted);
        // Building has to apply the same limit by itself, so a caller who skips
        // checkCoreProperties cannot write a value that is too long.
        auto package = docx::buildPackage(QList<Paragraph>{}, core);
        QCOMPARE(package.ok(), accepted);
        if (!accepted) {
            // The message must name the property in quotes and give the limit, so that a user
            // knows which value to shorten.
            QVERIFY2(check.errorMessage().contains(QLatin1Char('"') + property + QLatin1Char('"')), qPrintable(check.errorMessage()));
            QVERIFY2(check.errorMessage().contains(QStringLiteral("255")), qPrintable(check.errorMessage()));
        }
    }

    void packageParts() {
        CoreProperties core;
        core.title = QStringLiteral("T");
        auto bytes = docx::buildPackage({Paragraph{{Run{QStringLiteral("Hello"), std::nullopt}}}}, core);
        QVERIFY(bytes.ok());
        // The order is compared as well as the names, so adding or moving a part means changing
        // this list.
        QCOMPARE(test::zipEntryNames(*bytes),
                 (QStringList{"[Content_Types].xml", "_rels/.rels", "word/document.xml", "word/_rels/document.xml.rels",
                              "word/styles.xml", "docProps/core.xml"}));
        const QByteArray types = *test::zipEntry(*bytes, QStringLiteral("[Content_Types].xml"));
        // Content types name parts with a leading slash, while the zip entries have none.
        for (const char* part : {"/word/document.xml", "/word/styles.xml", "/docProps/core.xml"})
            QVERIFY2(types.contains(QByteArray("PartName=\"") + part + "\""), part);
        const QByteArray rels = *test::zipEntry(*bytes, QStringLiteral("_rels/.rels"));
        QVERIFY(rels.contains("Target=\"word/document.xml\""));
        QVERIFY(rels.contains("Target=\"docProps/core.xml\""));
        QVERIFY(test::zipEntry(*bytes, QStringLiteral("docProps/core.xml"))->contains("<dc:title>T</dc:title>"));
        // Goes through whatever entries the zip has, so a part added later is also checked for
        // being well-formed.
        for (const QString& name : test::zipEntryNames(*bytes)) {
            QXmlStreamReader r(*test::zipEntry(*bytes, name));
            while (!r.atEnd()) r.readNext();
            QVERIFY2(!r.hasError(), qPrintable(name + QStringLiteral(": ") + r.errorString()));
        }
        const auto paragraphs = test::docxParagraphs(*test::zipEntry(*bytes, QStringLiteral("word/document.xml")));
        QCOMPARE(paragraphs.size(), 1);
        QCOMPARE(paragraphs[0].value(0).text, QStringLiteral("Hello"));
        // Equal input, equal bytes: nothing of the moment of writing creeps in.
        QCOMPARE(*docx::buildPackage({Paragraph{{Run{QStringLiteral("Hello"), std::nullopt}}}}, core), *bytes);
    }

    void savingReplacesWholeOrNotAtAll() {
        test::TempWorkdir wd;
        wd.writeFile(QStringLiteral("out.docx"), "old");
        const QList<Paragraph> good{Paragraph{{Run{QStringLiteral("new"), std::nullopt}}}};
        // U+0001 cannot be written in XML, so this content fails while the package is being built.
        const QList<Paragraph> bad{Paragraph{{Run{QStringLiteral("x") + QChar(1), std::nullopt}}}};
        QVERIFY(!docx::savePackage(QStringLiteral("out.docx"), bad, {}).ok());
        QCOMPARE(wd.readFile(QStringLiteral("out.docx")), QByteArray("old"));
        CoreProperties tooLong;
        // One character over the limit of 255, with good paragraphs, so the failure comes from the
        // properties alone.
        tooLong.title = repeated(QStringLiteral("t"), 256);
        QVERIFY(!docx::savePackage(QStringLiteral("out.docx"), good, tooLong).ok());
        QCOMPARE(wd.readFile(QStringLiteral("out.docx")), QByteArray("old"));
        // The target folder does not exist, and saving must report that rather than create it.
        QVERIFY(!docx::savePackage(QStringLiteral("missing/out.docx"), good, {}).ok());
        QVERIFY(!docx::savePackage(QStringLiteral("settings"), good, {}).ok());

        // The same target accepts a valid package after the failed attempts, so they leave nothing
        // behind that blocks a later save.
        QVERIFY(docx::savePackage(QStringLiteral("out.docx"), good, {}).ok());
        const QByteArray written = wd.readFile(QStringLiteral("out.docx"));
        QCOMPARE(test::docxParagraphs(*test::zipEntry(written, QStringLiteral("word/document.xml")))[0][0].text, QStringLiteral("new"));
    }
};

QTEST_GUILESS_MAIN(TestDocxPackageWriter)
#include "tst_docx_package_writer.moc"
