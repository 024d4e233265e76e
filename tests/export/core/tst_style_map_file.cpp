/*
 * Checks that a map from whole-number ids to text, mostly XML fragments, survives being written as
 * a small XML file and read again. styleMapBytes and parseStyleMap are tested in memory, the
 * writer against exact bytes, while saveStylesToFile and loadStylesFromFile are tested on disk
 * with a TempWorkdir in place. The reading rules form a table of tiny files, each with the ids and
 * texts it must give or the mark that it must fail. Blanks and line breaks inside a value are
 * data, so neither layout may alter them.
 */
#include "export/core/style_map_file.h"
#include "support/core/temp_workdir.h"

#include <QDir>
#include <QFile>
#include <QtTest>

using namespace tess;
using namespace tess::exporter;

Q_DECLARE_METATYPE(tess::exporter::StyleMapLayout)

namespace {

// Has quotes, an indented line and a final line feed, so a writer that trimmed or re-indented
// values would be noticed.
const QString kBold = QStringLiteral(
    "<w:rPr xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">\n  <w:b/>\n</w:rPr>\n");

// Inserts in the order of the list, which matters because the map keeps it: {{2, ...}, {1, ...}}
// is written with 2 first.
StyleMap mapOf(std::initializer_list<std::pair<int, QString>> entries) {
    StyleMap m;
    for (const auto& [k, v] : entries) m.insert(k, v);
    return m;
}

}  // namespace

class TestStyleMapFile : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void indentedLayout() {
        const auto bytes = styleMapBytes(mapOf({{1, kBold}}));
        QVERIFY(bytes.ok());
        // Indentation goes only between elements. The two blanks before w:b belong to the value,
        // and the closing Style tag starts a line just because the value ends with a line feed.
        // Quotes need no escape inside element text.
        QCOMPARE(*bytes, QByteArray("<Styles>\n"
                                    "  <Style id=\"1\">&lt;w:rPr xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"&gt;\n"
                                    "  &lt;w:b/&gt;\n"
                                    "&lt;/w:rPr&gt;\n"
                                    "</Style>\n"
                                    "</Styles>\n"));
        QCOMPARE(*styleMapBytes(StyleMap{}), QByteArray("<Styles/>\n"));
    }

    // Written in the map's order, which is the order of insertion: a file read with its ids out of
    // order is written back as it was.
    void compactLayout() {
        // An empty value is written as an opening and a closing tag, not as a self-closed element.
        const auto bytes = styleMapBytes(mapOf({{2, QStringLiteral("<a/>")}, {1, QString()}}), StyleMapLayout::Compact);
        QCOMPARE(*bytes, QByteArray("<Styles><Style id=\"2\">&lt;a/&gt;</Style><Style id=\"1\"></Style></Styles>"));
        const auto again = styleMapBytes(*parseStyleMap(*bytes), StyleMapLayout::Compact);
        QCOMPARE(*again, *bytes);
        // The compact form has no line feed at the end, while the indented one does, even for an
        // empty map.
        QCOMPARE(*styleMapBytes(StyleMap{}, StyleMapLayout::Compact), QByteArray("<Styles/>"));
    }

    void asciiOnly() {
        const auto bytes = styleMapBytes(mapOf({{1, QStringLiteral("\u00e9 \u20ac \U0001F600 \"q\"\r\n\t")}}));
        QVERIFY(bytes.ok());
        // Plain char may be signed, and a byte such as 0xC3 would then be negative and pass the
        // check; the cast prevents that.
        for (char c : *bytes) QVERIFY(uchar(c) < 0x80);
        // A surrogate pair becomes one decimal reference, U+1F600 as &#128512;. CR is written as
        // &#13; because an XML parser turns a raw CR into a line feed; LF and tab can stay as they
        // are.
        QVERIFY(bytes->contains("&#233; &#8364; &#128512; \"q\"&#13;\n\t</Style>"));
    }

    void roundTrip_data() {
        QTest::addColumn<StyleMap>("styles");
        QTest::addColumn<StyleMapLayout>("layout");
        // Ids out of order, CR LF beside a lone CR, an empty value and blanks at both ends: each
        // is easily lost by a parser or writer that normalises text.
        const StyleMap rich = mapOf({
            {3, kBold},
            {1, QStringLiteral("<w:rPr>\r\n  <w:rFonts w:ascii=\"A&B\"/>\r</w:rPr>\n")},
            {2, QStringLiteral("caf\u00e9 \u4e2d\u6587 \U0001F600 \U00010348 & <x> 'q' \"q\"")},
            {10, QString()},
            {7, QStringLiteral("  leading and trailing blanks \t\n\n")},
        });
        QTest::newRow("indented") << rich << StyleMapLayout::Indented;
        QTest::newRow("compact") << rich << StyleMapLayout::Compact;
        QTest::newRow("empty map") << StyleMap{} << StyleMapLayout::Indented;
    }

    void roundTrip() {
        QFETCH(StyleMap, styles);
        QFETCH(StyleMapLayout, layout);
        test::TempWorkdir wd;
        QVERIFY(saveStylesToFile(STYLE_MAP_FILE, styles, layout).ok());
        const auto loaded = loadStylesFromFile(STYLE_MAP_FILE);
        QVERIFY2(loaded.ok(), qPrintable(loaded.errorMessage()));
        QCOMPARE(*loaded, styles);
    }

    void reading_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<QStringList>("values");
        QTest::newRow("leading zeros") << QByteArray("<Styles><Style id=\"007\">x</Style></Styles>") << true << QList<int>{7} << QStringList{"x"};
        // Entries keep the file's order; a repeated id takes the later text in its first place.
        QTest::newRow("later id wins")
            << QByteArray("<Styles><Style id=\"2\">a</Style><Style id=\"1\">b</Style><Style id=\"02\">c</Style></Styles>") << true
            << QList<int>{2, 1} << QStringList{"c", "b"};
        QTest::newRow("other root name") << QByteArray("<Other>\n  <Style id=\"5\">v</Style>\n</Other>\n") << true << QList<int>{5} << QStringList{"v"};
        // Only Style elements directly under the root count. Style 9 sits in a Group and is
        // skipped, and the id "x" on Note does no harm because it is not parsed as a number.
        QTest::newRow("other and deeper elements ignored")
            << QByteArray("<Styles><Note id=\"x\"/><Group><Style id=\"9\">deep</Style></Group><Style id=\"4\">v</Style></Styles>") << true
            << QList<int>{4} << QStringList{"v"};
        QTest::newRow("no text is empty text") << QByteArray("<Styles><Style id=\"1\"/></Styles>") << true << QList<int>{1} << QStringList{""};
        // A comment does not end the text, so "a" and "b" are joined; the first child element
        // does, and "tail" after it is dropped.
        QTest::newRow("text up to the first child")
            << QByteArray("<Styles><Style id=\"1\">a<!-- c -->b<x>no</x>tail</Style></Styles>") << true << QList<int>{1} << QStringList{"ab"};
        QTest::newRow("character references") << QByteArray("<Styles><Style id=\"1\">&#233;&#13;&#x1F600;</Style></Styles>") << true
                                              << QList<int>{1} << QStringList{QStringLiteral("\u00e9\r\U0001F600")};
        // Blanks around the number, a plus sign and a single underscore between digits are
        // accepted, so " +1_0 " is 10.
        QTest::newRow("lenient integer") << QByteArray("<Styles><Style id=\" +1_0 \">v</Style></Styles>") << true << QList<int>{10} << QStringList{"v"};
        QTest::newRow("empty root") << QByteArray("<Styles/>") << true << QList<int>{} << QStringList{};
        // One bad entry fails the whole file, although the entry before it is valid.
        QTest::newRow("missing id") << QByteArray("<Styles><Style id=\"1\">a</Style><Style>b</Style></Styles>") << false << QList<int>{} << QStringList{};
        QTest::newRow("id not an integer") << QByteArray("<Styles><Style id=\"bold\">a</Style></Styles>") << false << QList<int>{} << QStringList{};
        QTest::newRow("id with a fraction") << QByteArray("<Styles><Style id=\"7.0\">a</Style></Styles>") << false << QList<int>{} << QStringList{};
        QTest::newRow("empty id") << QByteArray("<Styles><Style id=\"\">a</Style></Styles>") << false << QList<int>{} << QStringList{};
        QTest::newRow("double underscore") << QByteArray("<Styles><Style id=\"1__0\">a</Style></Styles>") << false << QList<int>{} << QStringList{};
        QTest::newRow("not well formed") << QByteArray("<Styles><Style id=\"1\">a</Styles>") << false << QList<int>{} << QStringList{};
        // The Style is complete here, yet the file must still fail, so the reader has to go on to
        // the end of the document before reporting success.
        QTest::newRow("broken after the last style") << QByteArray("<Styles><Style id=\"1\">a</Style><") << false << QList<int>{} << QStringList{};
        QTest::newRow("empty file") << QByteArray() << false << QList<int>{} << QStringList{};
    }

    void reading() {
        QFETCH(QByteArray, file);
        QFETCH(bool, ok);
        QFETCH(QList<int>, keys);
        QFETCH(QStringList, values);
        const auto loaded = parseStyleMap(file);
        QCOMPARE(loaded.ok(), ok);
        // A failure must carry a message, and the return keeps the code below from dereferencing a
        // result without a map.
        if (!ok) {
            QVERIFY(!loaded.errorMessage().isEmpty());
            return;
        }
        // Collected by iteration rather than looked up by key, so the order of the entries is
        // compared too.
        QList<int> gotKeys;
        QStringList gotValues;
        for (auto it = loaded->cbegin(); it != loaded->cend(); ++it) {
            gotKeys << it.key();
            gotValues << it.value();
        }
        QCOMPARE(gotKeys, keys);
        QCOMPARE(gotValues, values);
    }

    void idIsWrittenBackPlain() {
        const auto loaded = parseStyleMap("<Styles><Style id=\"007\">x</Style></Styles>");
        // The key is a number, so the spelling "007" is not kept and 7 is written.
        QCOMPARE(*styleMapBytes(*loaded), QByteArray("<Styles>\n  <Style id=\"7\">x</Style>\n</Styles>\n"));
    }

    void fileFailures() {
        test::TempWorkdir wd;
        QVERIFY(!loadStylesFromFile(QStringLiteral("settings/none.xml")).ok());
        QVERIFY(!loadStylesFromFile(QStringLiteral("settings")).ok());  // a folder
        // Saving does not create a missing folder, and the next check confirms that none was left
        // behind.
        QVERIFY(!saveStylesToFile(QStringLiteral("missing/docx_styles.xml"), mapOf({{1, kBold}})).ok());
        QVERIFY(!QDir(QStringLiteral("missing")).exists());

        // A value XML cannot hold fails the save and leaves the earlier file as it was.
        QVERIFY(saveStylesToFile(STYLE_MAP_FILE, mapOf({{1, kBold}})).ok());
        const QByteArray before = wd.readFile(STYLE_MAP_FILE);
        // XML 1.0 forbids U+0001 even as a character reference, so it cannot be escaped; the
        // message must name the code point.
        const auto failed = saveStylesToFile(STYLE_MAP_FILE, mapOf({{2, QStringLiteral("a\x01")}}));
        QVERIFY(!failed.ok());
        QVERIFY(failed.errorMessage().contains(QStringLiteral("U+0001")));
        QCOMPARE(wd.readFile(STYLE_MAP_FILE), before);
        // A folder as the target makes the save fail, and the folder must still be there
        // afterwards.
        QVERIFY(!saveStylesToFile(QStringLiteral("settings"), mapOf({{1, kBold}})).ok());
        QVERIFY(QFileInfo(QStringLiteral("settings")).isDir());
    }
};

QTEST_GUILESS_MAIN(TestStyleMapFile)
#include "tst_style_map_file.moc"
