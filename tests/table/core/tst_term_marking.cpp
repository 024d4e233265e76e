/*
 * Checks how dictionary terms are found in a text and wrapped in ˹ and ˺. The expected results
 * show highlight_terms taking terms with more words first, marking each over the result of the one
 * before, and then removing one level of nested marks. Terms match whole words without regard to
 * case, and the text keeps its own spelling. Formatting tags are never searched, which
 * containsTerm observes too when it is given a pattern from termPattern.
 */
#include "table/core/term_marking.h"

#include <QtTest>

using namespace tess;

class TestTermMarking : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void highlight_data() {
        QTest::addColumn<QStringList>("terms");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        // The shorter term stands first on purpose: the number of words, not the place in the
        // list, must decide which one is marked first.
        const QStringList mt{QStringLiteral("translation"), QStringLiteral("machine translation")};
        // The first pass gives ˹Machine translation˺, the second marks "translation" inside it as
        // well, and flattening drops that inner pair. The later "translation" stands alone and
        // keeps its marks.
        QTest::newRow("longer term first, inner mark flattened")
            << mt << "Machine translation is a translation task." << QStringLiteral("˹Machine translation˺ is a ˹translation˺ task.");
        QTest::newRow("inner term at the start of a span")
            << QStringList{QStringLiteral("translation memory"), QStringLiteral("translation")} << "The translation memory"
            << QStringLiteral("The ˹translation memory˺");
        QTest::newRow("case kept") << QStringList{QStringLiteral("translation")} << "TRANSLATION" << QStringLiteral("˹TRANSLATION˺");
        // The underscore counts as a word character, so "the_translation" has no word edge before
        // the term, just as "translations" has none behind it.
        QTest::newRow("whole words only") << QStringList{QStringLiteral("translation")} << "translations the_translation"
                                          << "translations the_translation";
        QTest::newRow("run of blanks") << QStringList{QStringLiteral("machine translation")} << "machine   translation"
                                       << QStringLiteral("˹machine   translation˺");
        QTest::newRow("tab") << QStringList{QStringLiteral("machine translation")} << "machine\ttranslation"
                             << QStringLiteral("˹machine\ttranslation˺");
        QTest::newRow("no-break space") << QStringList{QStringLiteral("machine translation")} << QStringLiteral("machine\u00a0translation")
                                        << QStringLiteral("˹machine\u00a0translation˺");
        QTest::newRow("line break") << QStringList{QStringLiteral("machine translation")} << "machine\ntranslation"
                                    << QStringLiteral("˹machine\ntranslation˺");
        // Each blank in a term stands for at least one white space character, so two blanks in the
        // term cannot match the single one in "a b".
        QTest::newRow("two blanks need two spaces") << QStringList{QStringLiteral("a  b")} << "a b, a  b"
                                                    << QStringLiteral("a b, ˹a  b˺");
        // A word edge is required at both ends of the term. Behind a full stop that edge exists
        // only if a word character follows, so "Inc.x" matches and "Inc. and" does not.
        QTest::newRow("non-word end needs a word character after it")
            << QStringList{QStringLiteral("Inc.")} << "Inc.x and Inc. and" << QStringLiteral("˹Inc.˺x and Inc. and");
        // With equal word counts the list order decides. Once "new york" is marked, the end mark
        // stands between "york" and "city", so the second term no longer matches.
        QTest::newRow("same word count: earlier term wins")
            << QStringList{QStringLiteral("new york"), QStringLiteral("york city")} << "new york city" << QStringLiteral("˹new york˺ city");
        QTest::newRow("same word count, other order")
            << QStringList{QStringLiteral("york city"), QStringLiteral("new york")} << "new york city" << QStringLiteral("new ˹york city˺");
        // Three passes give ˹a ˹˹b˺ c˺˺. Flattening runs once, after the last term, and removes
        // only the innermost pair, so two levels remain.
        QTest::newRow("flattened once only")
            << QStringList{QStringLiteral("a b c"), QStringLiteral("b c"), QStringLiteral("b")} << "a b c" << QStringLiteral("˹a ˹b c˺˺");
        QTest::newRow("inside tags") << QStringList{QStringLiteral("term")} << "<-1->term<-1->" << QStringLiteral("<-1->˹term˺<-1->");
        QTest::newRow("tag number untouched") << QStringList{QStringLiteral("1")} << "<-1->1 <-12->" << QStringLiteral("<-1->˹1˺ <-12->");
        QTest::newRow("term broken by a tag") << QStringList{QStringLiteral("data base")} << "data<-1-> base<-1->" << "data<-1-> base<-1->";
        QTest::newRow("Unicode letters are word characters")
            << QStringList{QStringLiteral("stra")} << QStringLiteral("straße stra") << QStringLiteral("straße ˹stra˺");
        QTest::newRow("case folding beyond ASCII") << QStringList{QStringLiteral("ÉTÉ"), QStringLiteral("σοφία")}
                                                   << QStringLiteral("été ΣΟΦΊΑ") << QStringLiteral("˹été˺ ˹ΣΟΦΊΑ˺");
        // The brackets in "(x)" are literal too, but the term stays unmarked because there is no
        // word edge between a blank and an opening bracket.
        QTest::newRow("regex characters are literal") << QStringList{QStringLiteral("a.b"), QStringLiteral("(x)")}
                                                      << "axb a.b (x)" << QStringLiteral("axb ˹a.b˺ (x)");
        QTest::newRow("blank terms ignored") << QStringList{QString(), QStringLiteral("  ")} << "a b" << "a b";
        // Marks are not word characters, so the term is found again inside its old marks. Together
        // with "translation" that makes three levels, of which flattening removes one. Marking is
        // therefore not repeatable on its own output.
        QTest::newRow("marking twice doubles spans holding a further term")
            << mt << QStringLiteral("˹machine translation˺") << QStringLiteral("˹˹machine translation˺˺");
        QTest::newRow("empty dictionary") << QStringList{} << "text" << "text";
        QTest::newRow("empty text") << mt << "" << "";
    }

    void highlight() {
        QFETCH(QStringList, terms);
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(highlight_terms(text, terms), expected);
    }

    // The pattern alone does not protect tags: "12" has word edges inside <-12->, so the search
    // itself must pass over the tag. Text standing directly between two tags must still be found.
    void containsTermSkipsTags() {
        QVERIFY(!containsTerm(termPattern(QStringLiteral("12")), u"<-12-> x"));
        QVERIFY(containsTerm(termPattern(QStringLiteral("Datenbank")), u"<-1->Datenbank<-1->"));
    }
};

QTEST_GUILESS_MAIN(TestTermMarking)
#include "tst_term_marking.moc"
