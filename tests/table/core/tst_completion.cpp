/*
 * Checks the steps of word completion apart from any editor: which word lies before the cursor,
 * whether it is worth offering a list, which targets the list holds, and which span of the text a
 * chosen target replaces. The tested functions work on plain strings, term pairs and cursor
 * positions, so each step has its own table of cases. The word found for the lookup and the span
 * replaced later follow different rules, and the tables pin down both.
 */
#include "table/core/completion.h"

#include <QtTest>

using namespace tess::lookup;

// Needed so that a test table can have a column of this type.
Q_DECLARE_METATYPE(TermPairs)

class TestCompletion : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void typedWord_data() {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("word");
        QTest::newRow("plain word") << "Hello wor" << "wor";
        QTest::newRow("whole text") << "wor" << "wor";
        QTest::newRow("ends in a blank") << "Hello " << "";
        QTest::newRow("empty") << "" << "";
        QTest::newRow("after a tag") << "Hello <-1->wor" << "wor";
        QTest::newRow("cursor right after a tag") << "wor<-1->" << "wor";
        // A tag changes how a closing blank counts. "Hello " alone gives no word, but after a tag
        // the blank is dropped and "Hello" remains.
        QTest::newRow("tag then word then blank") << "<-1->Hello " << "Hello";
        QTest::newRow("blank after the only tag, nothing before") << "<-1-> " << "";
        QTest::newRow("no-break space separates") << QStringLiteral("a\u00A0bc") << "bc";
        QTest::newRow("line break separates") << "a\nbc" << "bc";
        // The word starts behind the first tag, so the second tag becomes part of it.
        QTest::newRow("earlier tag reaches over a later one") << "<-1->ab<-2-> " << "ab<-2->";
    }

    void typedWord() {
        QFETCH(QString, before);
        QFETCH(QString, word);
        // The qualified name is needed because the plain one means this test function here.
        QCOMPARE(tess::lookup::typedWord(before), word);
    }

    void offered_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("offered");
        QTest::newRow("start of a term") << "trans" << true;
        QTest::newRow("case ignored") << "TRANS" << true;
        QTest::newRow("one character") << "t" << true;
        // Only the start of the whole term counts: "mem" begins its second word, which is not
        // enough.
        QTest::newRow("inside a term is not enough") << "mem" << false;
        QTest::newRow("full term") << "translation memory" << true;
    }

    void offered() {
        QFETCH(QString, typed);
        QFETCH(bool, offered);
        // The terms are lowered beforehand, while the typed text is passed on in its own case, as
        // the "TRANS" row shows.
        const QStringList sources = lowerSourceTerms({{QStringLiteral("Translation memory"), QStringLiteral("TM")}});
        QCOMPARE(offersCompletion(sources, typed), offered);
    }

    void candidates_data() {
        const TermPairs pairs{{QStringLiteral("data base"), QStringLiteral("Datenbank")},
                              {QStringLiteral("database server"), QStringLiteral("Datenbankserver")},
                              {QStringLiteral("base"), QStringLiteral("Basis")},
                              {QStringLiteral("STRASSE"), QStringLiteral("Straße")}};
        QTest::addColumn<TermPairs>("terms");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("expected");
        // Unlike the decision to offer a list, the search accepts a match at any place in the
        // source. Targets come in the order of the terms.
        QTest::newRow("substring anywhere") << pairs << "bas" << QStringList{"Datenbank", "Datenbankserver", "Basis"};
        // One matching word is enough: "server" is found in "database server", while "x" is in
        // none of the sources.
        QTest::newRow("one of several words") << pairs << "server x" << QStringList{"Datenbankserver"};
        // Both sides have to be folded, not just lowered, for ß to equal SS.
        QTest::newRow("sharp s against SS") << pairs << QStringLiteral("straße") << QStringList{QStringLiteral("Straße")};
        QTest::newRow("nothing") << pairs << "xyz" << QStringList{};
        // An empty text is contained in every source, so without a rule of its own it would list
        // all targets.
        QTest::newRow("empty typed text") << pairs << "" << QStringList{};
        QTest::newRow("white space only") << pairs << " \t" << QStringList{};
        QTest::newRow("inside a word") << TermPairs{{QStringLiteral("Interpreter"), QStringLiteral("Dolmetscher")}} << "ter"
                                       << QStringList{"Dolmetscher"};
        QTest::newRow("typed ss finds ß") << TermPairs{{QStringLiteral("Straße"), QStringLiteral("street")}} << "strasse"
                                          << QStringList{"street"};
        QTest::newRow("sources differing in case") << TermPairs{{"API", "a"}, {"api", "b"}} << "ap" << QStringList{"a", "b"};
        // Both sources contain "on", but their common target is listed once. The next row shows
        // that this comparison of targets heeds case.
        QTest::newRow("equal targets once") << TermPairs{{"one", "T"}, {"only", "T"}} << "on" << QStringList{"T"};
        QTest::newRow("targets differing in case twice") << TermPairs{{"one", "T"}, {"only", "t"}} << "on" << QStringList{"T", "t"};
        QTest::newRow("no terms") << TermPairs{} << "a" << QStringList{};
    }

    void candidates() {
        QFETCH(TermPairs, terms);
        QFETCH(QString, typed);
        QFETCH(QStringList, expected);
        QCOMPARE(completionCandidates(terms, typed), expected);
    }

    void insertion_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("cursor");
        QTest::addColumn<QString>("result");
        QTest::addColumn<int>("cursorAfter");
        QTest::newRow("word after a blank") << "Hello wor" << 9 << "Hello Word" << 10;
        // The span runs from 6 to the cursor at 10, so the line feed is replaced together with
        // "wor".
        QTest::newRow("paragraph break inside the span") << "Hello wor\n" << 10 << "Hello Word" << 10;
        QTest::newRow("after >") << "x>wor" << 5 << "x>Word" << 6;
        QTest::newRow("after <") << "a<wor" << 5 << "a<Word" << 6;
        QTest::newRow("from the start") << "wor" << 3 << "Word" << 4;
        // Only the blank and the signs of the other rows start a new span. Here it starts at 0,
        // and the text before the line feed is replaced too.
        QTest::newRow("line break does not end the word") << "a\nwor" << 5 << "Word" << 4;
        QTest::newRow("blank after a tag stays") << "<-1-> wor" << 9 << "<-1-> Word" << 10;
        QTest::newRow("right after a tag's word") << "<-1->wor" << 8 << "<-1->Word" << 9;
        // With no word between the tag and the cursor, nothing is replaced and the target arrives
        // in a pair of tags. That is 14 characters inserted at 11, which puts the cursor at 25.
        QTest::newRow("cursor right after a tag") << "Hello <-3->" << 11 << "Hello <-3-><-1->Word<-1->" << 25;
        QTest::newRow("text after the cursor kept") << "Hello wor rest" << 9 << "Hello Word rest" << 10;
        // The span starts right behind the tag at 5, so "a" and the tab are replaced as well. The
        // new cursor is 5 + 4 = 9.
        QTest::newRow("tab after tag does not narrow") << "<-1->a\twor" << 10 << "<-1->Word" << 9;
    }

    void insertion() {
        QFETCH(QString, text);
        QFETCH(int, cursor);
        QFETCH(QString, result);
        QFETCH(int, cursorAfter);
        const Insertion ins = completionInsertion(text, cursor, QStringLiteral("Word"));
        QString out = text;
        // The insertion gives an end position, while replace wants a length.
        out.replace(ins.start, ins.end - ins.start, ins.insert);
        QCOMPARE(out, result);
        // The cursor belongs behind the inserted text, whose length can differ from that of "Word"
        // because tags may be added.
        QCOMPARE(int(ins.start + ins.insert.size()), cursorAfter);
    }
};

QTEST_GUILESS_MAIN(TestCompletion)
#include "tst_completion.moc"
