#include "stats/core/text_normaliser.h"

#include <QtTest>

using namespace tess::stats;

class TestTextNormaliser : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void normalises_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("words");
        const auto row = [](const char* name, const QString& text, const QString& expected, int words) {
            QTest::newRow(name) << text << expected << words;
        };
        // White space: the shared set of 29 code points, trimmed at both ends.
        row("empty", QString(), QString(), 0);
        row("blanks only", QStringLiteral("   "), QString(), 0);
        row("padded", QStringLiteral("  padded  "), QStringLiteral("padded"), 1);
        row("separators U+001C..U+001F", QStringLiteral("\x1c" "a\x1d" "b\x1f"), QStringLiteral("a\x1d" "b"), 2);
        row("no-break space separates", QStringLiteral("one\u00A0two"), QStringLiteral("one\u00A0two"), 2);
        row("ideographic space", QStringLiteral("\u3000one\u2028two\u3000"), QStringLiteral("one\u2028two"), 2);
        row("zero-width space joins", QStringLiteral("one\u200Btwo"), QStringLiteral("one\u200Btwo"), 0);
        // Letters and marks.
        row("punctuation attached", QStringLiteral("Hello, world!"), QStringLiteral("Hello, world!"), 0);
        row("two words", QStringLiteral("Hello world"), QStringLiteral("Hello world"), 2);
        row("no words", QStringLiteral("don't e-mail word, 123 x2 a_b"), QStringLiteral("don't e-mail word, 123 x2 a_b"), 0);
        row("letters of any script", QStringLiteral("Straße na\u00EFve 中文"), QStringLiteral("Straße na\u00EFve 中文"), 3);
        row("combining mark", QStringLiteral("nai\u0308ve"), QStringLiteral("nai\u0308ve"), 0);
        row("Devanagari vowel sign", QStringLiteral("\u0939\u093F\u0928\u094D\u0926\u0940"),
            QStringLiteral("\u0939\u093F\u0928\u094D\u0926\u0940"), 0);
        row("Chinese sentence", QStringLiteral("我们是朋友"), QStringLiteral("我们是朋友"), 1);
        row("Chinese full stop", QStringLiteral("我们是朋友。"), QStringLiteral("我们是朋友。"), 0);
        row("letter beyond the BMP", QStringLiteral("\U00020000\U00020001 x"), QStringLiteral("\U00020000\U00020001 x"), 2);
        row("symbol beyond the BMP", QStringLiteral("ab\U0001F600"), QStringLiteral("ab\U0001F600"), 0);
        // Term marks.
        row("term mark", QStringLiteral("The ˹cat˺ sat"), QStringLiteral("The cat sat"), 3);
        row("first closing mark", QStringLiteral("˹a˹b˺c˺"), QStringLiteral("a˹bc˺"), 0);
        row("mark pair across a line feed", QStringLiteral("˹a\nb˺"), QStringLiteral("˹a\nb˺"), 0);
        row("mark around nothing", QStringLiteral("˹˺"), QString(), 0);
        // Formatting tags.
        row("tagged run", QStringLiteral("Press <-3->OK<-3-> now"), QStringLiteral("Press OK now"), 3);
        row("two tagged runs", QStringLiteral("<-12->one<-12-> and <-5->two<-5->"), QStringLiteral("one and two"), 3);
        row("tags pair by order", QStringLiteral("<-1->x<-2->y<-2->"), QStringLiteral("xy<-2->"), 0);
        row("lone tag", QStringLiteral("abc <-1-> def"), QStringLiteral("abc <-1-> def"), 2);
        row("only a lone tag", QStringLiteral("<-7->"), QStringLiteral("<-7->"), 0);
        row("tagged span across a line feed", QStringLiteral("<-1->bold\nnext<-1->"), QStringLiteral("<-1->bold\nnext<-1->"), 0);
        row("tags around nothing", QStringLiteral("<-1-><-1->"), QString(), 0);
        row("tags around a term", QStringLiteral("<-1->˹term˺<-1->"), QStringLiteral("term"), 1);
        row("tag with other digits", QStringLiteral("<-\u0661->a<-\U0001D7CF->"), QStringLiteral("a"), 1);
        row("next tag on a later line", QStringLiteral("<-1->a\n<-2->b<-3->"), QStringLiteral("<-1->a\nb"), 1);
        // HTML pieces and references.
        row("lone less-than", QStringLiteral("a < b"), QStringLiteral("a < b"), 2);
        row("greater-than outside markup", QStringLiteral("a > b"), QStringLiteral("a > b"), 2);
        row("named reference", QStringLiteral("Tom &amp; Jerry"), QStringLiteral("Tom & Jerry"), 2);
        row("numeric references", QStringLiteral("&#72;&#x69; &#128512;"), QStringLiteral("Hi \U0001F600"), 1);
        row("reference without semicolon", QStringLiteral("&copy2026 &ampx"), QStringLiteral("©2026 &x"), 0);
        row("no reference", QStringLiteral("R&D &unknown; &"), QStringLiteral("R&D &unknown; &"), 0);
        row("two code points", QStringLiteral("&NotEqualTilde;"), QStringLiteral("\u2242\u0338"), 0);
        row("reference to a space is trimmed", QStringLiteral("&nbsp;x&#32;"), QStringLiteral("x"), 1);
        row("pieces run together", QStringLiteral("Press <b>OK</b> now"), QStringLiteral("PressOKnow"), 1);
        row("attributes", QStringLiteral("<a href=\"x>y\" title='q'>link</a> text"), QStringLiteral("linktext"), 1);
        row("line feeds inside a piece", QStringLiteral("<p>one\ntwo</p>"), QStringLiteral("one\ntwo"), 2);
        row("comment", QStringLiteral("<!-- note -->text"), QStringLiteral("text"), 1);
        row("declaration and instruction", QStringLiteral("<!DOCTYPE html><?xml x?>body"), QStringLiteral("body"), 1);
        row("unfinished tag at the end", QStringLiteral("a <b"), QStringLiteral("a <b"), 1);
        row("end tag closing nothing", QStringLiteral("x</i>y"), QStringLiteral("xy"), 1);
        // Elements whose text is left out.
        row("script", QStringLiteral("<script>x</script>y"), QStringLiteral("y"), 1);
        row("style holds no markup", QStringLiteral("<style>a<b>c</style>d"), QStringLiteral("d"), 1);
        row("script left open", QStringLiteral("a<script>if (a < b) x"), QStringLiteral("a"), 1);
        row("ruby annotations", QStringLiteral("<ruby>漢<rp>(</rp><rt>kan</rt></ruby>字"), QStringLiteral("漢字"), 1);
        row("nested in template", QStringLiteral("<template><b>x</b></template>y"), QStringLiteral("y"), 1);
        row("skipped element left open", QStringLiteral("a<rt>b"), QStringLiteral("a"), 1);
        row("self-closed skipped element", QStringLiteral("<rt/>a"), QStringLiteral("a"), 1);
        row("outer end tag closes the skipped one", QStringLiteral("<b><rt>x</b>y"), QStringLiteral("y"), 1);
    }

    void normalises() {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QFETCH(int, words);
        const QString normalised = preprocess(text);
        QCOMPARE(normalised, expected);
        QCOMPARE(wordCount(normalised), words);
        QCOMPARE(isContentSegment(normalised), !expected.isEmpty());
    }

    void nullStaysNull() { QVERIFY(preprocess(QString()).isNull()); }

    void wordTest_data() {
        QTest::addColumn<QString>("word");
        QTest::addColumn<bool>("alpha");
        QTest::newRow("empty") << QString() << true;
        QTest::newRow("letters") << QStringLiteral("Ωmega") << true;
        QTest::newRow("modifier letter") << QStringLiteral("a\u02B0") << true;
        QTest::newRow("term mark") << QStringLiteral("˹a") << false;
        QTest::newRow("digit") << QStringLiteral("a1") << false;
        QTest::newRow("letter beyond the BMP") << QStringLiteral("\U0001D400") << true;
        QTest::newRow("enclosing mark") << QStringLiteral("a\u20DD") << false;
    }

    void wordTest() {
        QFETCH(QString, word);
        QFETCH(bool, alpha);
        QCOMPARE(is_alpha_word(word), alpha);
    }

    // The placeholder rows of a new window, as the counters and the figures see them.
    void placeholderRows() {
        for (const char* side : {"source", "target"}) {
            const QString text = QStringLiteral("This is a %1 segment. You can find sample %1 files in the `sample_files` directory.")
                                     .arg(QLatin1String(side));
            QCOMPARE(preprocess(text), text);
            QCOMPARE(wordCount(preprocess(text)), 12);
        }
    }
};

QTEST_GUILESS_MAIN(TestTextNormaliser)
#include "tst_text_normaliser.moc"
