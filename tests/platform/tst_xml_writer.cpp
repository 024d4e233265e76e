/*
 * Checks the XML writer: escaping, layout, refusal of characters and names that XML cannot hold,
 * and reading back through QXmlStreamReader. The tests build an Element tree, serialize it with
 * WriteOptions and compare exact bytes, or look for an error result. Text belongs to an element,
 * while a tail belongs to a child and is written after that child's end tag.
 */
#include "platform/xml_writer.h"

#include <QXmlStreamReader>
#include <QtTest>

using namespace tess;
using xml::Element;

namespace {

// Leaves the lineEnd option at its default, so line feeds in text still come out as CR LF. A
// failed serialize aborts the run through qFatal, so callers get real output and need no check of
// their own.
QByteArray compact(const Element& e, bool ascii = false) {
    xml::WriteOptions o;
    o.pretty = false;
    o.finalLineEnd = false;
    o.asciiOnly = ascii;
    auto r = xml::serialize(e, o);
    if (!r) qFatal("serialize failed: %s", qPrintable(r.errorMessage()));
    return *r;
}

// The explicit length of 1 makes U+0000 a one-character string. Code points above U+FFFF become a
// surrogate pair.
QString ucs(char32_t c) { return QString::fromUcs4(&c, 1); }

}  // namespace

class TestXmlWriter : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void escaping_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QByteArray>("asText");
        QTest::addColumn<QByteArray>("asAttribute");
        QTest::newRow("markup") << "A & B <x>" << QByteArray("A &amp; B &lt;x&gt;") << QByteArray("A &amp; B &lt;x&gt;");
        QTest::newRow("quotes") << "\"q\" 'a'" << QByteArray("\"q\" 'a'") << QByteArray("&quot;q&quot; 'a'");
        // A parser turns a literal CR into a line feed, so only a character reference brings it
        // back unchanged.
        QTest::newRow("CR") << "a\rb" << QByteArray("a&#13;b") << QByteArray("a&#13;b");
        // In text a parser folds CR LF back into one line feed. In an attribute a literal line
        // break would be read as a blank, so it is written as a reference.
        QTest::newRow("LF is a line end in text") << "a\nb" << QByteArray("a\r\nb") << QByteArray("a&#10;b");
        // The two characters are handled separately: CR becomes a reference, then LF becomes a
        // full line end.
        QTest::newRow("CR LF") << "a\r\nb" << QByteArray("a&#13;\r\nb") << QByteArray("a&#13;&#10;b");
        QTest::newRow("tab") << "a\tb" << QByteArray("a\tb") << QByteArray("a&#9;b");
        QTest::newRow("cdata end") << "]]>" << QByteArray("]]&gt;") << QByteArray("]]&gt;");
        QTest::newRow("non-ASCII as UTF-8") << QStringLiteral("\u00e7\u00e3 \U0001F600") << QString(QStringLiteral("\u00e7\u00e3 \U0001F600")).toUtf8()
                                            << QString(QStringLiteral("\u00e7\u00e3 \U0001F600")).toUtf8();
        QTest::newRow("blanks kept") << "  x  " << QByteArray("  x  ") << QByteArray("  x  ");
    }

    void escaping() {
        QFETCH(QString, value);
        QFETCH(QByteArray, asText);
        QFETCH(QByteArray, asAttribute);
        xml::WriteOptions o;  // pretty, CR LF
        Element e(QStringLiteral("e"), value);
        QCOMPARE(*xml::serialize(e, o), "<e>" + asText + "</e>\r\n");
        Element a(QStringLiteral("e"));
        a.setAttribute(QStringLiteral("v"), value);
        QCOMPARE(*xml::serialize(a, o), "<e v=\"" + asAttribute + "\"/>\r\n");
    }

    void asciiOnlyWritesDecimalReferences() {
        Element e(QStringLiteral("e"), QStringLiteral("\u00e9\r\U0001F600&\u007f"));
        e.setAttribute(QStringLiteral("a"), QStringLiteral("\u20ac\U00010000"));
        // The surrogate pair of U+1F600 gives one reference, 128512, not two. U+007F is still
        // ASCII and stays as it is.
        QCOMPARE(compact(e, true), QByteArray("<e a=\"&#8364;&#65536;\">&#233;&#13;&#128512;&amp;\x7f</e>"));
    }

    void contentForms() {
        Element none(QStringLiteral("body"));
        QCOMPARE(compact(none), QByteArray("<body/>"));
        // Even a null string counts as given text, so the element gets a start and an end tag;
        // without a text argument it is written as one empty tag.
        Element empty(QStringLiteral("seg"), QString());
        QCOMPARE(compact(empty), QByteArray("<seg></seg>"));
        Element withAttrs(QStringLiteral("x"));
        withAttrs.setAttribute(QStringLiteral("b"), QStringLiteral("2"));
        withAttrs.setAttribute(QStringLiteral("a"), QStringLiteral("1"));
        withAttrs.setAttribute(QStringLiteral("b"), QStringLiteral("3"));  // keeps its place
        QCOMPARE(compact(withAttrs), QByteArray("<x b=\"3\" a=\"1\"/>"));
    }

    void prettyLayout() {
        Element root(QStringLiteral("r"));
        root.setAttribute(QStringLiteral("xmlns"), QStringLiteral("urn:x"));
        // addChild returns a reference to the stored child, so the additions below land in the
        // tree itself.
        Element& a = root.addChild(QStringLiteral("a"));
        a.addChild(QStringLiteral("t"), QStringLiteral("one\ntwo"));
        a.addChild(QStringLiteral("t"), QString());
        root.addChild(QStringLiteral("b"));
        // This element mixes text and children, so it is written on one line: added indentation
        // would become part of its text.
        Element& mixed = root.addChild(QStringLiteral("p"), QStringLiteral("Hi "));
        mixed.addChild(QStringLiteral("b"), QStringLiteral("there")).tail = QStringLiteral(", you");

        xml::WriteOptions o;
        o.declaration = QStringLiteral("<?xml version='1.0' encoding='utf-8'?>");
        QCOMPARE(*xml::serialize(root, o),
                 QByteArray("<?xml version='1.0' encoding='utf-8'?>\r\n"
                            "<r xmlns=\"urn:x\">\r\n"
                            "  <a>\r\n"
                            "    <t>one\r\ntwo</t>\r\n"
                            "    <t></t>\r\n"
                            "  </a>\r\n"
                            "  <b/>\r\n"
                            "  <p>Hi <b>there</b>, you</p>\r\n"
                            "</r>\r\n"));

        // The same tree with other options: an empty declaration writes no line for it, and the
        // chosen line end also applies to the line feed inside the text.
        o.declaration.clear();
        o.lineEnd = QStringLiteral("\n");
        o.indent = QStringLiteral("\t");
        o.finalLineEnd = false;
        QCOMPARE(*xml::serialize(root, o),
                 QByteArray("<r xmlns=\"urn:x\">\n\t<a>\n\t\t<t>one\ntwo</t>\n\t\t<t></t>\n\t</a>\n\t<b/>\n"
                            "\t<p>Hi <b>there</b>, you</p>\n</r>"));
        // Switching pretty off removes only the layout; the break inside the text is still
        // written, as CR LF.
        QCOMPARE(compact(root), QByteArray("<r xmlns=\"urn:x\"><a><t>one\r\ntwo</t><t></t></a><b/><p>Hi <b>there</b>, you</p></r>"));
    }

    void refusesWhatXmlCannotCarry_data() {
        QTest::addColumn<QString>("bad");
        QTest::addColumn<QString>("named");
        QTest::newRow("NUL") << ucs(0x00) << "U+0000";
        QTest::newRow("SOH") << ucs(0x01) << "U+0001";
        QTest::newRow("backspace") << ucs(0x08) << "U+0008";
        QTest::newRow("vertical tab") << ucs(0x0B) << "U+000B";
        QTest::newRow("form feed") << ucs(0x0C) << "U+000C";
        QTest::newRow("SO") << ucs(0x0E) << "U+000E";
        QTest::newRow("unit separator") << ucs(0x1F) << "U+001F";
        QTest::newRow("U+FFFE") << ucs(0xFFFE) << "U+FFFE";
        QTest::newRow("U+FFFF") << ucs(0xFFFF) << "U+FFFF";
        // The "x" after it shows that a high surrogate is refused when something other than a low
        // one follows.
        QTest::newRow("lone high surrogate") << QString(QChar(0xD800)) + QStringLiteral("x") << "U+D800";
        QTest::newRow("lone low surrogate") << QString(QChar(0xDC00)) << "U+DC00";
        // The low surrogate comes first, so it is the one the message must name.
        QTest::newRow("reversed pair") << QString(QChar(0xDE00)) + QChar(0xD83D) << "U+DE00";
    }

    void refusesWhatXmlCannotCarry() {
        QFETCH(QString, bad);
        QFETCH(QString, named);
        // The leading "ok " gives the message some surrounding text to quote, which the check
        // below looks for.
        const QString text = QStringLiteral("ok ") + bad + QStringLiteral(" end");
        // A failing QVERIFY2 returns from the lambda only, so the remaining places are still
        // tried.
        auto check = [&](const Element& root, const char* where) {
            auto r = xml::serialize(root);
            QVERIFY2(!r.ok(), where);
            QVERIFY2(r.errorMessage().contains(named), qPrintable(r.errorMessage()));
            QVERIFY2(r.errorMessage().contains(QStringLiteral("ok ")), qPrintable(r.errorMessage()));
        };
        check(Element(QStringLiteral("e"), text), "text");
        Element attr(QStringLiteral("e"));
        attr.setAttribute(QStringLiteral("a"), text);
        check(attr, "attribute");
        Element deep(QStringLiteral("r"));
        deep.addChild(QStringLiteral("a")).addChild(QStringLiteral("b"), QStringLiteral("fine"));
        // The chained call puts d inside c, behind a branch that is fine, so the whole tree has to
        // be searched.
        deep.addChild(QStringLiteral("c")).addChild(QStringLiteral("d"), text);
        check(deep, "deep child");
        Element tail(QStringLiteral("r"), QString());
        tail.addChild(QStringLiteral("x")).tail = text;
        check(tail, "tail");
    }

    // Whatever is written must read back as the same text, in element text and attribute alike.
    void roundTripThroughAParser_data() {
        QTest::addColumn<QString>("value");
        // U+D7FF and U+E000 sit on either side of the surrogates, and U+FFFD is the last character
        // before the refused U+FFFE.
        QTest::newRow("edges of the allowed ranges")
            << ucs(0x09) + ucs(0x20) + ucs(0x7F) + ucs(0x85) + ucs(0xD7FF) + ucs(0xE000) + ucs(0xFFFD) + ucs(0x10000) + ucs(0x10FFFF);
        QTest::newRow("line breaks") << "a\r\nb\nc\rd\r\r\n";
        // The value already contains "&amp;", which must be escaped again as "&amp;amp;" or it
        // would read back as a bare "&".
        QTest::newRow("markup") << "<w:rPr xmlns:w=\"urn:w\">\n  <w:b/>\n</w:rPr>\n & &amp; ]]>";
        QTest::newRow("white space only") << " \t \n ";
        QTest::newRow("empty") << "";
    }

    void roundTripThroughAParser() {
        QFETCH(QString, value);
        for (bool ascii : {false, true}) {
            Element root(QStringLiteral("r"));
            // The attribute goes on the new child e, not on r, because addChild returns the child.
            root.addChild(QStringLiteral("e"), value).setAttribute(QStringLiteral("a"), value);
            xml::WriteOptions o;
            o.asciiOnly = ascii;
            auto bytes = xml::serialize(root, o);
            QVERIFY(bytes.ok());
            QXmlStreamReader r(*bytes);
            QVERIFY(r.readNextStartElement());
            // The first call enters r, this one e.
            QVERIFY(r.readNextStartElement());
            // Attributes must be read before readElementText, which moves the reader past the
            // start tag.
            QCOMPARE(r.attributes().value(QStringLiteral("a")).toString(), value);
            QCOMPARE(r.readElementText(), value);
            while (!r.atEnd()) r.readNext();
            // Reading on to the end first brings out errors in the markup after e as well.
            QVERIFY2(!r.hasError(), qPrintable(r.errorString()));
        }
    }

    void refusesBrokenNames_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("asElement");
        QTest::newRow("empty element") << "" << true;
        QTest::newRow("blank in element") << "a b" << true;
        QTest::newRow("markup in element") << "a>" << true;
        QTest::newRow("empty attribute") << "" << false;
        QTest::newRow("quote in attribute") << "a\"" << false;
        // Written unchecked, this name would give `a=b="v"`, which is not well-formed.
        QTest::newRow("equals in attribute") << "a=b" << false;
    }

    void refusesBrokenNames() {
        QFETCH(QString, name);
        QFETCH(bool, asElement);
        Element root(QStringLiteral("r"));
        // Nothing is expected of the calls that take the name; the refusal has to come from
        // serialize as an error result.
        if (asElement) root.addChild(name);
        else root.setAttribute(name, QStringLiteral("v"));
        QVERIFY(!xml::serialize(root).ok());
    }
};

QTEST_GUILESS_MAIN(TestXmlWriter)
#include "tst_xml_writer.moc"
