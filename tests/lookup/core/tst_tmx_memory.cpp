/*
 * Feeds small TMX documents, built in memory, to parseTranslationMemory() and checks the result:
 * an error with its code and message, or the translation units with their texts, languages and
 * skip counters. The builders tmx() and unit() supply a valid frame, so a test changes just the
 * part it is about. Table-driven tests pair a _data() function, which fills the rows, with the
 * function of the same name that fetches and checks them. readTranslationMemory(), which takes a
 * path, is used for the missing file alone.
 */
#include "lookup/core/tmx_memory.h"
#include "support/core/log_capture.h"
#include "support/core/temp_workdir.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <QtTest>

using namespace tess;
using namespace tess::lookup;

namespace {

// The defaults give an accepted frame. Passing an empty header leaves the element out, and passing
// empty root attributes leaves out the version. The body goes in unescaped, so a test can put raw
// or broken markup there.
QByteArray tmx(const QByteArray& body, const QByteArray& rootAttributes = "version=\"1.4\"",
               const QByteArray& header = "<header srclang=\"en\"/>") {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<tmx " + rootAttributes + ">" + header + "<body>" + body +
           "</body></tmx>";
}

// Source and target are inserted as XML, not as text: markup in them becomes child elements of
// seg, and a literal ampersand has to arrive already escaped.
QByteArray unit(const QByteArray& source, const QByteArray& target, const QByteArray& sl = "en",
                const QByteArray& tl = "de") {
    return "<tu><tuv xml:lang=\"" + sl + "\"><seg>" + source + "</seg></tuv><tuv xml:lang=\"" + tl + "\"><seg>" + target +
           "</seg></tuv></tu>";
}

}  // namespace

class TestTmxMemory : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Apart from "no unit", the rows carry a complete unit, so the refusal can only come from the
    // version, the header, the namespace or the position of the unit.
    void refused_data() {
        QTest::addColumn<QByteArray>("document");
        const QByteArray u = unit("a", "b");
        QTest::newRow("version 1.4.0") << tmx(u, "version=\"1.4.0\"");
        QTest::newRow("version missing") << tmx(u, "");
        QTest::newRow("version in a namespace") << tmx(u, "xmlns:v=\"urn:v\" v:version=\"1.4\"");
        QTest::newRow("no header") << tmx(u, "version=\"1.4\"", "");
        QTest::newRow("no unit") << tmx("");
        QTest::newRow("elements in a namespace") << tmx(u, "xmlns=\"http://www.lisa.org/tmx14\" version=\"1.4\"");
        // Version and header are present here, but the only tu is the root element itself, and a
        // unit counts only below the root.
        QTest::newRow("root named tu is not below the root")
            << QByteArray("<tu version=\"1.4\"><header/><tuv><seg>a</seg></tuv><tuv><seg>b</seg></tuv></tu>");
    }

    void refused() {
        QFETCH(QByteArray, document);
        const auto r = parseTranslationMemory(document);
        QVERIFY(!r.ok());
        QCOMPARE(r.error().code, TMX_REFUSED);
        QCOMPARE(r.error().message, TMX_REFUSAL_TEXT);
    }

    // The expected message also selects the expected code: failures() asks for TMX_REFUSED when it
    // equals TMX_REFUSAL_TEXT and for TMX_FAILED otherwise.
    void failures_data() {
        QTest::addColumn<QByteArray>("document");
        QTest::addColumn<QString>("message");
        QTest::newRow("not well-formed") << QByteArray("<tmx version=\"1.4\"><header></tmx>") << "line 1";
        // Units are numbered from 1 in the message. The first tuv is complete, so the text refers
        // to the second one.
        QTest::newRow("tuv without seg") << tmx("<tu><tuv xml:lang=\"en\"><seg>a</seg></tuv><tuv xml:lang=\"de\"/></tu>")
                                         << "A tuv element of translation unit 1 has no seg element";
        // Refusal is decided on the whole file before any unit is looked at.
        QTest::newRow("well-formed but refused wins over a bad unit")
            << tmx("<tu><tuv><seg>x</seg></tuv></tu>", "version=\"1.3\"") << TMX_REFUSAL_TEXT;
    }

    void failures() {
        QFETCH(QByteArray, document);
        QFETCH(QString, message);
        const auto r = parseTranslationMemory(document);
        QVERIFY(!r.ok());
        // A substring is enough, since a parse error may say more than its position.
        QVERIFY2(r.error().message.contains(message), qPrintable(r.error().message));
        QCOMPARE(r.error().code, message == TMX_REFUSAL_TEXT ? TMX_REFUSED : TMX_FAILED);
    }

    // Two of the four units fall short: one has a single tuv, the other is an empty tu. They go
    // into singleVariantUnits and one shared warning, while skippedUnits stays 0 because it counts
    // units whose text is missing.
    void unitsWithFewerThanTwoVariantsAreSkippedAndCounted() {
        // TMX allows a unit with one variant (or none); it gives nothing to match but must not fail the memory.
        test::LogCapture log;
        const auto r = parseTranslationMemory(
            tmx(unit("a", "b") + "<tu><tuv xml:lang=\"en\"><seg>x</seg></tuv></tu><tu/>" + unit("c", "d")));
        QVERIFY2(r.ok(), qPrintable(r.errorMessage()));
        QCOMPARE(r->units.size(), 2);
        QCOMPARE(r->units[0].source, QStringLiteral("a"));
        QCOMPARE(r->units[1].target, QStringLiteral("d"));
        QCOMPARE(r->singleVariantUnits, 2);
        QCOMPARE(r->skippedUnits, 0);
        QCOMPARE(log.messages(LogLevel::Warning),
                 QStringList{"Skipped 2 translation units with fewer than two tuv elements"});
    }

    void missingFileFails() {
        test::TempWorkdir wd;
        const auto r = readTranslationMemory(QStringLiteral("nowhere/memory.tmx"));
        QVERIFY(!r.ok());
        QCOMPARE(r.error().code, TMX_FAILED);
        QVERIFY(!r.error().message.isEmpty());
    }

    // Text directly inside seg is joined and the content of inline elements is dropped: "Click "
    // and "here" give "Click here", without the {1} held by ph.
    void segmentText_data() {
        QTest::addColumn<QByteArray>("seg");
        QTest::addColumn<QString>("expected");
        QTest::newRow("text after an inline element") << QByteArray("Click <ph>{1}</ph>here") << "Click here";
        QTest::newRow("starts with an inline element") << QByteArray("<bpt i=\"1\">&lt;b&gt;</bpt>Bold<ept i=\"1\"/> text")
                                                       << "Bold text";
        // The character reference lies beyond U+FFFF and so takes two UTF-16 units in a QString;
        // the tag-like text in CDATA must stay text.
        QTest::newRow("entities and CDATA") << QByteArray("a &amp; <![CDATA[<b>]]> &#x1F600;") << QStringLiteral("a & <b> \U0001F600");
        // Three blanks come through unchanged. They are not trimmed, and they do not make the unit
        // count as one without text.
        QTest::newRow("blanks are text") << QByteArray("   ") << "   ";
    }

    void segmentText() {
        QFETCH(QByteArray, seg);
        QFETCH(QString, expected);
        // The same segment is used on both sides, so source and target must be read by the same
        // rules.
        const auto r = parseTranslationMemory(tmx(unit(seg, seg)));
        QVERIFY2(r.ok(), qPrintable(r.errorMessage()));
        QCOMPARE(r->units.size(), 1);
        QCOMPARE(r->units[0].source, expected);
        QCOMPARE(r->units[0].target, expected);
    }

    // Three of the five units lack text on one side: an empty source, a source with nothing but an
    // inline element, and a target whose seg holds only an empty element. The two that remain keep
    // their order in the file.
    void unitWithoutTextIsSkipped() {
        const auto r = parseTranslationMemory(
            tmx(unit("one", "eins") + unit("", "leer") + unit("<ph>{1}</ph>", "x") + unit("two", "<seg/>") + unit("three", "drei")));
        QVERIFY2(r.ok(), qPrintable(r.errorMessage()));
        QCOMPARE(r->skippedUnits, 3);
        QCOMPARE(r->units.size(), 2);
        QCOMPARE(r->units[0].source, QStringLiteral("one"));
        QCOMPARE(r->units[1].target, QStringLiteral("drei"));
    }

    // The source is the variant in the language named by srclang, or the first variant when that
    // gives no match. The target is the first variant that is not the source.
    void variantChoice_data() {
        QTest::addColumn<QByteArray>("header");
        QTest::addColumn<QByteArray>("tu");
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("target");
        // German comes first and the English code is in capitals, so the row with srclang "en"
        // passes only if position is overruled and case is ignored.
        const QByteArray reversed =
            "<tu><tuv xml:lang=\"de\"><seg>Hallo</seg></tuv><tuv xml:lang=\"EN\"><seg>Hello</seg></tuv></tu>";
        QTest::newRow("header names the source") << QByteArray("<header srclang=\"en\"/>") << reversed << "Hello" << "Hallo";
        QTest::newRow("no srclang: by position") << QByteArray("<header/>") << reversed << "Hallo" << "Hello";
        QTest::newRow("*all*: by position") << QByteArray("<header srclang=\"*all*\"/>") << reversed << "Hallo" << "Hello";
        QTest::newRow("language absent from the unit: by position")
            << QByteArray("<header srclang=\"fr\"/>") << reversed << "Hallo" << "Hello";
        // The tu says "de" and the header says "en"; the unit's own value wins, which makes the
        // second variant the source.
        QTest::newRow("the unit's own srclang")
            << QByteArray("<header srclang=\"en\"/>")
            << QByteArray("<tu srclang=\"de\"><tuv xml:lang=\"en\"><seg>Hello</seg></tuv><tuv xml:lang=\"de\"><seg>Hallo</seg></tuv></tu>")
            << "Hallo" << "Hello";
        // With fr, en, de and source "en", the target is the French variant: the search starts at
        // the front of the unit, not after the source. The plain lang attribute is accepted here
        // in place of xml:lang.
        QTest::newRow("third language after the source")
            << QByteArray("<header srclang=\"en\"/>")
            << QByteArray("<tu><tuv lang=\"fr\"><seg>Bonjour</seg></tuv><tuv lang=\"en\"><seg>Hello</seg></tuv>"
                          "<tuv lang=\"de\"><seg>Hallo</seg></tuv></tu>")
            << "Hello" << "Bonjour";
    }

    void variantChoice() {
        QFETCH(QByteArray, header);
        QFETCH(QByteArray, tu);
        QFETCH(QString, source);
        QFETCH(QString, target);
        const auto r = parseTranslationMemory(tmx(tu, "version=\"1.4\"", header));
        QVERIFY2(r.ok(), qPrintable(r.errorMessage()));
        QCOMPARE(r->units.size(), 1);
        QCOMPARE(r->units[0].source, source);
        QCOMPARE(r->units[0].target, target);
    }

    // Language codes keep the spelling of the file, and a tuv without one gives a null string,
    // which isNull() tells apart from an empty one.
    void languagesAsRead() {
        const auto r = parseTranslationMemory(
            tmx("<tu><tuv lang=\"EN-us\"><seg>a</seg></tuv><tuv><seg>b</seg></tuv></tu>", "version=\"1.4\"", "<header/>"));
        QVERIFY(r.ok());
        QCOMPARE(r->units[0].sourceLang, QStringLiteral("EN-us"));
        QVERIFY(r->units[0].targetLang.isNull());
    }

    // The root's name does not matter, and a unit may sit at a different depth from its
    // neighbours. Units come out in document order, so the nested one precedes the one with source
    // "3".
    void unitsAnywhereBelowTheRoot() {
        const auto r = parseTranslationMemory(
            "<root version=\"1.4\"><header/><x><tu><tuv><seg>1</seg></tuv><tuv><seg>2</seg></tuv></tu></x>"
            "<tu><tuv><seg>3</seg></tuv><tuv><seg>4</seg></tuv></tu></root>");
        QVERIFY2(r.ok(), qPrintable(r.errorMessage()));
        QCOMPARE(r->units.size(), 2);
        QCOMPARE(r->units[1].source, QStringLiteral("3"));
    }

    // A reader that called itself once per element would risk running out of stack at this depth,
    // so the walk must not depend on the nesting.
    void deepNesting() {
        const int depth = 200000;
        const auto r = parseTranslationMemory(
            tmx(QByteArray("<x>").repeated(depth) + unit("a", "b") + QByteArray("</x>").repeated(depth)));
        QVERIFY2(r.ok(), qPrintable(r.errorMessage()));
        QCOMPARE(r->units.size(), 1);
    }

    // The bytes are UTF-16 with a byte order mark, as the declaration says. The non-ASCII letters
    // in the source would come out wrong if the bytes were taken as UTF-8.
    void encodingFromTheDeclaration() {
        const QString text = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-16\"?><tmx version=\"1.4\"><header/><body>"
                                            "<tu><tuv><seg>Größe</seg></tuv><tuv><seg>size</seg></tuv></tu></body></tmx>");
        QStringEncoder toUtf16(QStringEncoder::Utf16LE, QStringEncoder::Flag::WriteBom);
        const QByteArray bytes = toUtf16(text);
        const auto r = parseTranslationMemory(bytes);
        QVERIFY2(r.ok(), qPrintable(r.errorMessage()));
        QCOMPARE(r->units[0].source, QStringLiteral("Größe"));
    }
};

// No widgets are involved, so a main function without a GUI application is enough. The moc output
// is included below because the Q_OBJECT class is defined in a source file rather than a header.
QTEST_GUILESS_MAIN(TestTmxMemory)
#include "tst_tmx_memory.moc"
