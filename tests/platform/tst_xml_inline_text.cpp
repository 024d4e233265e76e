/*
 * Checks how the readable text of a translation segment is gathered from a QXmlStreamReader:
 * native code inside inline elements is dropped, while text in wrapping elements stays. Each row
 * is wrapped in a root with a sibling after it, so the test also shows where the reader stands
 * after the call.
 */
#include "platform/xml_inline_text.h"

#include <QtTest>

using namespace tess;

class TestXmlInlineText : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void inlineText_data() {
        QTest::addColumn<QString>("xml");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain") << "<seg>Hello &amp; bye</seg>" << "Hello & bye";
        // The blanks on both sides of the dropped element remain, hence two in a row.
        QTest::newRow("text after inline element") << "<seg>a <ph x=\"1\">{1}</ph> b</seg>" << "a  b";
        QTest::newRow("starts with inline") << "<seg><bpt i=\"1\">&lt;b&gt;</bpt>Bold<ept i=\"1\">&lt;/b&gt;</ept> text</seg>"
                                           << "Bold text";
        QTest::newRow("wrapping elements kept") << "<source>Click <pc id=\"1\">here</pc> and <mrk id=\"m\">there</mrk>.</source>"
                                               << "Click here and there.";
        // A sub inside native code is the code's own text (an attribute's value), not the sentence's.
        QTest::newRow("sub inside native code") << "<seg>x<ph>&lt;img alt=\"<sub>Logo</sub>\"&gt;</ph>y</seg>" << "xy";
        QTest::newRow("sub inside bpt")
            << "<seg>Click <bpt i=\"1\">&lt;a title=\"<sub>Help text</sub>\"&gt;</bpt>here<ept i=\"1\">&lt;/a&gt;</ept> now</seg>"
            << "Click here now";
        // Elements that would otherwise add text, such as hi, g and cp, add nothing inside native
        // code, which leaves a, d and g.
        QTest::newRow("markup inside sub inside it and ept")
            << "<seg>a<it pos=\"begin\">&lt;i t=\"<sub>b<hi>c</hi><cp hex=\"41\"/></sub>\"&gt;</it>d"
               "<ept i=\"1\"><sub>e<g id=\"1\">f</g></sub></ept>g</seg>"
            << "adg";
        QTest::newRow("hi and g") << "<seg><hi>A</hi><g id=\"2\">B</g></seg>" << "AB";
        QTest::newRow("empty") << "<seg/>" << "";
        QTest::newRow("cp") << "<target>a<cp hex=\"00E9\"/>b</target>" << QStringLiteral("a\u00e9b");
        QTest::newRow("cdata") << "<seg><![CDATA[<kept>]]></seg>" << "<kept>";
        // The end of the inner ph must not end the skipping: 4 still belongs to bpt, so only 1 and
        // 5 remain.
        QTest::newRow("nested native") << "<seg>1<bpt>2<ph>3</ph>4</bpt>5</seg>" << "15";
    }

    void inlineText() {
        QFETCH(QString, xml);
        QFETCH(QString, expected);
        QXmlStreamReader r(QStringLiteral("<root>") + xml + QStringLiteral("<after>tail</after></root>"));
        r.readNextStartElement();  // root
        // readInlineText is called with the reader on the segment's start tag.
        r.readNextStartElement();  // the segment
        // Copied because name() is only a view of the reader's current token, and the reader moves
        // on below.
        const QString name = r.name().toString();
        QCOMPARE(xml::readInlineText(r), expected);
        // The reader must stop on the segment's own end tag; only from there does the next call
        // find the sibling.
        QVERIFY(r.isEndElement());
        QCOMPARE(r.name().toString(), name);
        QVERIFY(r.readNextStartElement());
        QCOMPARE(r.name().toString(), QStringLiteral("after"));
        QVERIFY(!r.hasError());
    }
};

QTEST_GUILESS_MAIN(TestXmlInlineText)
#include "tst_xml_inline_text.moc"
