/*
 * Checks the limit of 4096 attributes on one element, for documents held as bytes, as text and in
 * wide encodings. The rows put attribute-like text both inside real start tags and in places that
 * must not count, and expect either acceptance or the line of the offending tag. The encoding test
 * builds its documents with a QStringEncoder and passes on nothing but the resulting bytes.
 */
#include "platform/xml_guard.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <QtTest>

using namespace tess;

namespace {

// Numbered names keep the attributes distinct, and the leading blank lets the result follow a tag
// name directly: a count of 2 gives ` a0="v" a1="v"`.
QByteArray attributes(int count, const QByteArray& prefix = "a") {
    QByteArray out;
    for (int i = 0; i < count; ++i) out += " " + prefix + QByteArray::number(i) + "=\"v\"";
    return out;
}

}  // namespace

class TestXmlGuard : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void counts_data() {
        QTest::addColumn<QByteArray>("document");
        QTest::addColumn<int>("failingLine");  // 0: accepted
        // 5000 is over the limit, so a row that hides this run outside a start tag fails if the
        // run is counted at all.
        const QByteArray many = attributes(5000);
        QTest::newRow("ordinary document") << QByteArray("<?xml version=\"1.0\"?>\n<a x=\"1\" y='2'><b/></a>") << 0;
        QTest::newRow("at the limit") << QByteArray("<a" + attributes(4096) + "/>") << 0;
        QTest::newRow("one over the limit") << QByteArray("<a" + attributes(4097) + "/>") << 1;
        QTest::newRow("namespace declarations count") << QByteArray("<a" + attributes(4097, "xmlns:p") + "/>") << 1;
        QTest::newRow("line of the tag") << QByteArray("<r>\n\n  <e" + many + "/></r>") << 3;
        QTest::newRow("equals signs in values do not count")
            << QByteArray("<a v=\"" + QByteArray(10000, '=') + "\" w='" + QByteArray(10000, '=') + "'/>") << 0;
        QTest::newRow("'>' inside a value does not end the tag")
            << QByteArray("<a v=\"x>y\"" + attributes(4097) + "/>") << 1;
        QTest::newRow("text, comment, CDATA and instruction do not count")
            << QByteArray("<r>" + many + "<!--<c" + many + "/>--><![CDATA[<d" + many + "/>]]><?pi" + many + "?></r>") << 0;
        // The entity value holds a tag and the comment holds "] >"; neither may be counted or end
        // the declaration early.
        QTest::newRow("document type declaration skipped")
            << QByteArray("<!DOCTYPE r [<!ENTITY e \"<x" + many + ">\"><!-- ] > -->]>\n<r/>") << 0;
        QTest::newRow("tag after a declaration still counted")
            << QByteArray("<!DOCTYPE r [<!ENTITY e 'x'>]>\n<r" + many + "/>") << 2;
        QTest::newRow("end tags ignored") << QByteArray("<a></a" + many + ">") << 0;
        QTest::newRow("empty input") << QByteArray() << 0;
        // Input that stops inside a value is accepted here, since only the attribute count is
        // judged.
        QTest::newRow("unterminated tag") << QByteArray("<a b=\"") << 0;
    }

    void counts() {
        QFETCH(QByteArray, document);
        QFETCH(int, failingLine);
        const auto failure = xml::checkAttributeCounts(document);
        QCOMPARE(failure.has_value(), failingLine != 0);
        if (failure) {
            QCOMPARE(failure->line, failingLine);
            QCOMPARE(failure->description, QStringLiteral("An element carries more than 4096 attributes"));
        }
        // The same document held as text.
        QCOMPARE(xml::checkAttributeCounts(QString::fromUtf8(document)).has_value(), failingLine != 0);
    }

    void wideEncodings_data() {
        QTest::addColumn<QByteArray>("encoding");
        QTest::addColumn<bool>("bom");
        for (const char* e : {"UTF-16LE", "UTF-16BE", "UTF-32LE", "UTF-32BE"}) {
            QTest::addRow("%s with byte order mark", e) << QByteArray(e) << true;
            QTest::addRow("%s without", e) << QByteArray(e) << false;
        }
    }

    void wideEncodings() {
        QFETCH(QByteArray, encoding);
        QFETCH(bool, bom);
        // Default writes no mark, so in those rows the encoding can only be told from the
        // document's own bytes.
        const auto flags = bom ? QStringEncoder::Flag::WriteBom : QStringEncoder::Flag::Default;
        QStringEncoder encode(encoding.constData(), flags);
        QVERIFY(encode.isValid());
        // A CJK character whose UTF-16 bytes include "<" (U+3C3C) must not be taken for markup.
        const QString ok = QStringLiteral("<r a=\"1\">\u3c3c\u3d3d</r>");
        const QString bad = QStringLiteral("<r>\n<e") + QString::fromLatin1(attributes(4097)) + QStringLiteral("/></r>");
        // Both bytes of U+3D3D equal "=", the counterpart of the "<" case above.
        QVERIFY(!xml::checkAttributeCounts(QByteArray(encode(ok))));
        const auto failure = xml::checkAttributeCounts(QByteArray(encode(bad)));
        // Leaves the test when there is no failure, so the next line never reads an empty
        // optional.
        QVERIFY(failure);
        QCOMPARE(failure->line, 2);
    }
};

QTEST_GUILESS_MAIN(TestXmlGuard)
#include "tst_xml_guard.moc"
