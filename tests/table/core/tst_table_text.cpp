/*
 * Checks string functions against tables of cases: replacing outside tags, cleaning copied text,
 * finding tags, ending lines without splitting a tag, judging language codes, computing
 * percentages and locating spans to colour. Qt Test runs each slot once per row of the slot with
 * the same name plus _data, and the slot fetches the columns by name, so names and types must
 * agree in both. A formatting tag is <-, one or more digits, then ->. Positions and lengths count
 * UTF-16 units, and the end of a range is exclusive.
 */
#include "table/core/highlight_spans.h"
#include "table/core/table_text.h"

#include <QtTest>

using namespace tess::table;
using Cells = QList<std::optional<QString>>;

// Test columns hold their values as QVariant, so a column of a type of one's own needs that type
// declared to the meta-type system before addColumn and QFETCH can use it.
Q_DECLARE_METATYPE(Cells)
Q_DECLARE_METATYPE(QList<HighlightSpan>)

namespace {
// B opens a marked term and E closes it. They are kept as constants because the cases below depend
// on their exact order and nesting.
const QString B = QStringLiteral("\u02F9");
const QString E = QStringLiteral("\u02FA");
}  // namespace

class TestTableText : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void replace_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("count");
        QTest::newRow("case-sensitive") << "Cat cat CAT" << "cat" << "dog" << "Cat dog CAT" << 1;
        QTest::newRow("only other cases") << "Cat CAT" << "cat" << "dog" << "Cat CAT" << 0;
        // The search resumes behind a match: the first "aa" covers 0..2, and the single "a" left
        // at 2 is too short to match, giving "ba" and one replacement.
        QTest::newRow("no overlaps") << "aaa" << "aa" << "b" << "ba" << 1;
        QTest::newRow("inserted text not searched again") << "a" << "a" << "aa" << "aa" << 1;
        QTest::newRow("every occurrence") << "a-a-a" << "a" << "b" << "b-b-b" << 3;
        QTest::newRow("style number left alone") << "<-1->x1<-1->" << "1" << "2" << "<-1->x2<-1->" << 1;
        QTest::newRow("two-digit style number") << "<-12->12<-12->" << "12" << "22" << "<-12->22<-12->" << 1;
        // The tag covers 0..5, so its own ">" at 4 is skipped and the one at 5, just behind it, is
        // replaced.
        QTest::newRow("tag edge left alone") << "<-1->>" << ">" << "]" << "<-1->]" << 1;
        QTest::newRow("Unicode-digit tag left alone") << QStringLiteral("<-\u0661->1") << "-" << "+" << QStringLiteral("<-\u0661->1") << 0;
        // Only a match that cuts into a tag is refused. This one takes in the first tag from its
        // first character to its last, so it counts; the final tag has no "a" behind it and stays.
        QTest::newRow("a whole tag may be replaced") << "<-1->a<-1->" << "<-1->a" << "<-2->a" << "<-2->a<-1->" << 1;
        // The "1" at 2 lies inside the tag. Skipping it must not end the search, or the "1" at 5
        // would be missed.
        QTest::newRow("match after a skipped one") << "<-1->1" << "1" << "x" << "<-1->x" << 1;
        QTest::newRow("marks are ordinary text") << B + "cat" + E << "cat" << "dog" << B + "dog" + E << 1;
        QTest::newRow("text across a mark not found") << "big " + B + "house" + E << "big house" << "x" << "big " + B + "house" + E << 0;
        QTest::newRow("surrogates kept whole") << QStringLiteral("\U0001F600a\U0001F600") << "a" << "b" << QStringLiteral("\U0001F600b\U0001F600") << 1;
    }

    void replace() {
        QFETCH(QString, text);
        QFETCH(QString, before);
        QFETCH(QString, after);
        QFETCH(QString, expected);
        QFETCH(int, count);
        const auto r = replaceOutsideTags(text, before, after);
        QCOMPARE(r.text, expected);
        QCOMPARE(r.replaced, count);
    }

    void clipboard_data() {
        QTest::addColumn<Cells>("cells");
        QTest::addColumn<QString>("expected");
        QTest::newRow("empty rows kept, no final line feed")
            << Cells{QStringLiteral("one"), QString(), QStringLiteral("three"), QStringLiteral("four")} << "one\n\nthree\nfour";
        // A nullopt cell still takes up its row: it yields an empty line, so the rows below keep
        // their place in the pasted text.
        QTest::newRow("cell without item") << Cells{std::nullopt, QStringLiteral("b")} << "\nb";
        QTest::newRow("tags around a word, blanks around") << Cells{QStringLiteral("  <-1->Hello<-1->  ")} << "Hello";
        // Order matters here: the cell begins with a tag when it is trimmed, so the blank behind
        // the tag is not at an edge yet and survives the removal of the tag.
        QTest::newRow("trimmed before the tag goes") << Cells{QStringLiteral("<-1-> word")} << " word";
        QTest::newRow("only tags") << Cells{QStringLiteral("<-1-><-1->")} << "";
        QTest::newRow("only white space") << Cells{QStringLiteral(" \t\u00A0\u3000")} << "";
        // QChar::isSpace() does not count U+001C to U+001F, so trimming with QString::trimmed()
        // alone would leave both characters in place.
        QTest::newRow("U+001C counts as white space") << Cells{QStringLiteral("\u001Cx\u001F")} << "x";
        QTest::newRow("two marked terms") << Cells{"a " + B + "b" + E + " c " + B + "d" + E} << "a b c d";
        // A begin mark pairs with the nearest end mark after it, not with the one at its own
        // depth. The outer begin and the inner end go, which leaves the second begin and the last
        // end around "b".
        QTest::newRow("nested: first begin and first end go") << Cells{B + "a " + B + "b" + E + E} << "a " + B + "b" + E;
        QTest::newRow("second end after a pair stays") << Cells{B + "a" + E + E} << "a" + E;
        QTest::newRow("lone begin mark") << Cells{"x" + B + "y"} << "x" + B + "y";
        QTest::newRow("pair across a line feed stays") << Cells{B + "a\nb" + E} << B + "a\nb" + E;
        QTest::newRow("line feed inside a cell") << Cells{QStringLiteral("a\nb"), QStringLiteral("c")} << "a\nb\nc";
        QTest::newRow("Unicode-digit tag removed") << Cells{QStringLiteral("<-\u0661->x")} << "x";
        QTest::newRow("no rows") << Cells{} << "";
    }

    void clipboard() {
        QFETCH(Cells, cells);
        QFETCH(QString, expected);
        QCOMPARE(clipboardText(cells), expected);
    }

    void copiedTarget_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("keepTags");
        QTest::addColumn<QString>("expected");
        QTest::newRow("marks removed, tags kept") << "<-1->" + B + "a  b" + E + "<-1->" << true << "<-1->a  b<-1->";
        QTest::newRow("tags removed, runs collapsed, trimmed") << " <-1->a \t b<-1->\n" << false << "a b";
        // Line breaks fall under white space: the run \r\n becomes one blank, and so does the
        // paragraph separator U+2029.
        QTest::newRow("multi-line source becomes one line") << "one\r\ntwo\u2029three" << false << "one two three";
        QTest::newRow("no-break space is white space") << QStringLiteral("a\u00A0\u00A0b") << false << "a b";
        // Unlike clipboardText, which keeps a mark without a partner, this cleaning removes marks
        // one by one and needs no pair.
        QTest::newRow("lone marks removed too") << B + "x" << false << "x";
        QTest::newRow("not a tag") << "<-a-> <- 1 ->" << false << "<-a-> <- 1 ->";
        QTest::newRow("empty") << "" << false << "";
    }

    void copiedTarget() {
        QFETCH(QString, stored);
        QFETCH(bool, keepTags);
        QFETCH(QString, expected);
        QCOMPARE(cleanCopiedTarget(stored, keepTags), expected);
    }

    void tags_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("hasTag");
        QTest::newRow("typed tag") << "x <-12-> y" << true;
        QTest::newRow("letters") << "<-a->" << false;
        QTest::newRow("blanks") << "<- 1 ->" << false;
        QTest::newRow("empty number") << "<-->" << false;
        QTest::newRow("Arabic-Indic digits") << QStringLiteral("<-\u0662->") << true;
    }

    void tags() {
        QFETCH(QString, text);
        QFETCH(bool, hasTag);
        QCOMPARE(containsFormattingTag(text), hasTag);
    }

    void lineEnds_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("lineStart");
        QTest::addColumn<int>("lineEnd");
        QTest::addColumn<int>("expected");
        const QString t = QStringLiteral("ab <-12->cd<-3->");  // tags at 3..9 and 11..16
        QTest::newRow("before a tag") << t << 0 << 3 << 3;
        QTest::newRow("right after a tag") << t << 0 << 9 << 9;
        QTest::newRow("between tags") << t << 0 << 10 << 10;
        // Position 7 lies inside the tag 3..9. The line ends at 3 instead, the break point behind
        // the blank, and the whole tag starts the next line.
        QTest::newRow("inside: the tag moves down") << t << 0 << 7 << 3;
        QTest::newRow("one character in") << t << 0 << 4 << 3;
        // Position 15 is inside the tag 11..16, but ending at 11 would part "cd" from its tag.
        // Neither "cd" nor the tag before it offers a break point, so the end goes back to 3.
        QTest::newRow("inside the second tag: its word moves down") << t << 0 << 15 << 3;
        // With the line starting at 9, the break point at 3 belongs to an earlier line. The word
        // and its tag are parted after all, at 11.
        QTest::newRow("no break point on the line: at the tag") << t << 9 << 15 << 11;
        // Moving the end down to 3 would leave an empty line and no progress, so the end moves up
        // to 9, behind the tag.
        QTest::newRow("tag begins the line: kept whole") << t << 3 << 5 << 9;
        QTest::newRow("second tag begins the line") << t << 11 << 12 << 16;
        QTest::newRow("end of the text") << t << 9 << 16 << 16;
        const QString glued = QStringLiteral("one two<-5->three");  // tag at 7..12
        QTest::newRow("word glued to a tag moves with it") << glued << 0 << 11 << 4;
        QTest::newRow("break points inside tags do not count") << QStringLiteral("<-1-><-2->x") << 0 << 8 << 5;
        // Each letter takes two units, so the blank is at 4 and the break point at 5, between
        // whole surrogate pairs.
        const QString wide = QStringLiteral("\U0001D401\U0001D401 \U0001D401<-7->");  // tag at 7..12
        QTest::newRow("beyond the basic plane") << wide << 0 << 10 << 5;
    }

    void lineEnds() {
        QFETCH(QString, text);
        QFETCH(int, lineStart);
        QFETCH(int, lineEnd);
        QFETCH(int, expected);
        // The tag ranges are positions in the text, so they must be computed from the same string
        // that is passed beside them.
        QCOMPARE(lineEndOutsideTags(text, formattingTags(text), lineStart, lineEnd), qsizetype(expected));
    }

    void languageCodes_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("empty keeps the current one") << "" << true;
        QTest::newRow("one character") << "E" << false;
        QTest::newRow("two") << "EN" << true;
        QTest::newRow("five") << "pt-BR" << true;
        // Only the length decides, two to six characters or none at all; whether the code names a
        // real language is not looked at.
        QTest::newRow("six") << "Source" << true;
        QTest::newRow("seven") << "zh-Hant" << false;
        QTest::newRow("blanks count") << " EN " << true;
        QTest::newRow("astral characters count once") << QStringLiteral("\U00020000\U00020001") << true;
        // Builds seven characters outside the basic plane by swapping each "x" for a surrogate
        // pair: 14 units, but seven characters, one over the limit.
        QTest::newRow("seven astral") << QString(7, QChar(u'x')).replace(QStringLiteral("x"), QStringLiteral("\U00020000")) << false;
    }

    void languageCodes() {
        QFETCH(QString, code);
        QFETCH(bool, accepted);
        QCOMPARE(isAcceptableLanguageCode(code), accepted);
    }

    void percent_data() {
        QTest::addColumn<qint64>("done");
        QTest::addColumn<qint64>("total");
        QTest::addColumn<int>("percent");
        QTest::newRow("first of four") << qint64(1) << qint64(4) << 25;
        // 2 of 3 is 66.67 percent and gives 66. Rounding down means that 100 appears only when the
        // work is complete, as 99999 of 100000 shows below.
        QTest::newRow("rounded down") << qint64(2) << qint64(3) << 66;
        QTest::newRow("below one percent") << qint64(1) << qint64(250) << 0;
        QTest::newRow("all") << qint64(250) << qint64(250) << 100;
        // An empty table counts as finished, and a total of zero must not reach a division.
        QTest::newRow("no rows") << qint64(0) << qint64(0) << 100;
        QTest::newRow("large") << qint64(99999) << qint64(100000) << 99;
    }

    void percent() {
        QFETCH(qint64, done);
        QFETCH(qint64, total);
        QFETCH(int, percent);
        QCOMPARE(progressPercent(done, total), percent);
    }

    void highlight_data() {
        using S = HighlightSpan;
        QTest::addColumn<QString>("block");
        QTest::addColumn<QList<HighlightSpan>>("spans");
        QTest::newRow("tags") << "<-1->a<-12->" << QList<S>{{0, 5, S::Tag}, {6, 6, S::Tag}};
        QTest::newRow("not tags") << "<--> <- 1-> <-a->" << QList<S>{};
        // Colouring is narrower than containsFormattingTag, which does accept digits of other
        // scripts.
        QTest::newRow("Unicode digits are not coloured") << QStringLiteral("<-\u0661->") << QList<S>{};
        // The span includes both marks: 19 characters of text plus 2 gives 21.
        QTest::newRow("term with its marks") << B + "machine translation" + E << QList<S>{{0, 21, S::Term}};
        QTest::newRow("empty pair and lone mark") << B + E + " " + B << QList<S>{};
        // A pair may not hold another begin mark. The one at 0 is passed over, and the span runs
        // from the mark at 3 through the end mark at 5.
        QTest::newRow("only the inner pair of a nesting") << B + "a " + B + "b" + E + " c" + E << QList<S>{{3, 3, S::Term}};
        // Spans may overlap, and the list is compared in order: the tags come first, then the
        // term, although the term starts before them.
        QTest::newRow("tags inside a term, term after tags") << B + "<-1->t<-1->" + E
            << QList<S>{{1, 5, S::Tag}, {7, 5, S::Tag}, {0, 13, S::Term}};
    }

    void highlight() {
        QFETCH(QString, block);
        QFETCH(QList<HighlightSpan>, spans);
        QCOMPARE(highlightSpans(block), spans);
    }
};

// The functions under test need no widgets or window system, so a QCoreApplication is enough.
QTEST_GUILESS_MAIN(TestTableText)
#include "tst_table_text.moc"
