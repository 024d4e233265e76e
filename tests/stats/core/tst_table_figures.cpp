/*
 * Checks the figures that are counted from table rows: two columns of optional texts go in, and
 * each column comes back with seven numbers. Hand-worked expectations pin down `computeFigures`.
 * Its result then serves as the reference for `FiguresCounter`, which is driven as `begin`, one
 * `addRow` per row, then `finish`, and is kept across tables so that remembered texts and words
 * could show up as wrong counts. The last two tests cover how finished figures are worded for
 * display and which slice colours are given out.
 */
#include "stats/core/figure_texts.h"
#include "stats/core/table_figures.h"

#include <QtTest>

using namespace tess::stats;

namespace {

using Figures = QList<qint64>;  // content, empty, characters, letters, words, spaces, unique words

// The order here is the one that the expected lists are written in, so a reordering has to be made
// in both. As a list, a failed QCOMPARE reports the index of the first figure that differs.
Figures asList(const ColumnFigures& f) {
    return {f.content_segments, f.empty_segments, f.characters, f.letters, f.words, f.spaces, f.unique_words};
}

// A null pointer becomes an absent cell. `fromUtf8(nullptr)` alone would give a present cell
// holding a null string, which is a different input.
std::optional<QString> cell(const char* utf8) { return utf8 ? std::optional(QString::fromUtf8(utf8)) : std::nullopt; }

// One `arg` call fills both `%1` markers. "source" and "target" both have six letters, so the two
// texts share the same figures.
QString placeholder(const char* side) {
    return QStringLiteral("This is a %1 segment. You can find sample %1 files in the `sample_files` directory.")
        .arg(QLatin1String(side));
}

// A literal that holds NUL characters, whole.
template <size_t N>
QString withNul(const char16_t (&text)[N]) {
    return QString(reinterpret_cast<const QChar*>(text), qsizetype(N - 1));
}

}  // namespace

// The macro specialises a Qt template, so it has to stand at global scope, outside the unnamed
// namespace.
Q_DECLARE_METATYPE(QList<FigureRow>)
Q_DECLARE_METATYPE(QList<QList<FigureRow>>)

class TestTableFigures : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test runs the slot of the same name without `_data` once per row added here. The column
    // names and types must match the QFETCH lines there.
    void sourceFigures_data() {
        QTest::addColumn<QList<FigureRow>>("rows");
        QTest::addColumn<Figures>("expected");
        QTest::newRow("no rows") << QList<FigureRow>{} << Figures{0, 0, 0, 0, 0, 0, 0};
        // 77 visible characters and 14 spaces make 91. Two full stops, two backticks and an
        // underscore leave 72 letters. Of 15 space-separated pieces, the three with such signs are
        // no words, which leaves 12, and "source" occurs twice, so 11 are unique.
        QTest::newRow("placeholder row") << QList<FigureRow>{{placeholder("source"), placeholder("target")}}
                                         << Figures{1, 0, 91, 72, 12, 14, 11};
        QTest::newRow("empty texts") << QList<FigureRow>{{QString(""), QString("")}, {QString(""), QString("")}}
                                     << Figures{0, 2, 0, 0, 0, 0, 0};
        QTest::newRow("NULL cells") << QList<FigureRow>{{std::nullopt, cell("a")}, {std::nullopt, std::nullopt}}
                                    << Figures{0, 2, 0, 0, 0, 0, 0};
        QTest::newRow("nothing left after normalising")
            << QList<FigureRow>{{cell(" \t "), {}}, {cell("<-1-><-1->"), {}}, {cell("˹˺"), {}}}
            << Figures{0, 3, 0, 0, 0, 0, 0};
        // What is counted is "ab c": 4 characters, 3 letters, 2 words and 1 space.
        QTest::newRow("removed tags and marks are no characters")
            << QList<FigureRow>{{cell("<-2->ab<-2-> ˹c˺"), {}}} << Figures{1, 0, 4, 3, 2, 1, 2};
        // A tag without a partner stays in the text, so its five characters make the row a content
        // segment.
        QTest::newRow("lone tag") << QList<FigureRow>{{cell("<-1->"), {}}} << Figures{1, 0, 5, 0, 0, 0, 0};
        // The letters are d, o, n, t and x. The apostrophe, digit and comma each spoil the piece
        // they stand in, so there is no word.
        QTest::newRow("no words, letters still count")
            << QList<FigureRow>{{cell("don't x2,"), {}}} << Figures{1, 0, 9, 5, 0, 1, 0};
        // U+00A0 counts as a space and parts "a" from "b". U+200B is no space, so it is a mere
        // character and the piece around it is no word.
        QTest::newRow("no-break and zero-width space")
            << QList<FigureRow>{{cell("a\u00A0b c\u200Bd"), {}}} << Figures{1, 0, 7, 4, 2, 2, 2};
        // The combining mark is a character but not a letter, so the piece has 5 letters in 6
        // characters and is no word.
        QTest::newRow("combining accent") << QList<FigureRow>{{cell("nai\u0308ve"), {}}} << Figures{1, 0, 6, 5, 0, 0, 0};
        QTest::newRow("case makes another word")
            << QList<FigureRow>{{cell("Word"), {}}, {cell("word"), {}}} << Figures{2, 0, 8, 8, 2, 0, 2};
        QTest::newRow("repeats across rows")
            << QList<FigureRow>{{cell("one two"), {}}, {cell("two one one"), {}}} << Figures{2, 0, 18, 15, 5, 3, 2};
        // Characters are code points: five UTF-16 units count as 3. The ideograph is a letter and
        // a word, the emoji neither.
        QTest::newRow("beyond the BMP") << QList<FigureRow>{{cell("\U00020000 \U0001F600"), {}}}
                                        << Figures{1, 0, 3, 1, 1, 1, 1};
    }

    void sourceFigures() {
        QFETCH(QList<FigureRow>, rows);
        QFETCH(Figures, expected);
        const TableFigures figures = computeFigures(rows);
        QCOMPARE(asList(figures.source), expected);
        QCOMPARE(figures.rows, rows.size());
        // Per column, content and empty segments add up to the rows.
        QCOMPARE(figures.target.content_segments + figures.target.empty_segments, qint64(rows.size()));
    }

    void placeholderTargetMatchesSource() {
        const TableFigures f = computeFigures({{placeholder("source"), placeholder("target")}});
        // The extra parentheses keep the commas inside the braces from splitting the macro's
        // arguments.
        QCOMPARE(asList(f.target), (Figures{1, 0, 91, 72, 12, 14, 11}));
    }

    void everyTargetNull() {
        const TableFigures f = computeFigures({{cell("a b"), {}}, {cell("c"), {}}, {cell(""), {}}});
        QCOMPARE(asList(f.target), (Figures{0, 3, 0, 0, 0, 0, 0}));
        QCOMPARE(asList(f.source), (Figures{2, 1, 4, 3, 3, 1, 3}));
    }

    // A counter used again gives what a fresh one gives, whatever it remembers from earlier counts.
    void countingAgainMatchesAFreshCount() {
        FiguresCounter counter;
        QList<FigureRow> rows;
        for (int i = 0; i < 3000; ++i)
            rows.append({QStringLiteral("row %1 alpha beta").arg(i), i % 3 ? std::optional(QStringLiteral("gamma")) : std::nullopt});
        for (int round = 0; round < 4; ++round) {
            // Rows 0 and 3 had a NULL target, so these edits also turn an empty segment into
            // content, while the shrinking table makes the counter drop a row.
            rows[round] = {QStringLiteral("edited%1 Delta").arg(round), QStringLiteral("new words here")};
            rows.removeLast();
            counter.begin();
            for (const FigureRow& r : rows) counter.addRow(r.source, r.target);
            QCOMPARE(counter.finish(), computeFigures(rows));
        }
        // Four removals leave 2996 rows, so the bound is 4 * 2996 + 1024 = 13008 texts, where one
        // table can hold at most two per row.
        QVERIFY(counter.rememberedTexts() <= 2 * 2 * rows.size() + 1024);
    }

    // Tables in turn, each counted by one counter that remembers the ones before: every count
    // gives what a fresh counter gives. The texts are chosen to look alike to a cache that keys
    // carelessly: the same code units read as bytes, prefixes, case, NUL, lone surrogates, and
    // forms that normalise to the same text.
    void countingAgainAfterEdits_data() {
        QTest::addColumn<QList<QList<FigureRow>>>("tables");
        const QList<QString> tricky = {
            QStringLiteral("A b"), QStringLiteral("\u0141 b"), QStringLiteral("\u0100A b"), QStringLiteral("\u00FF"), QStringLiteral("\u01FF"),
            QStringLiteral("ab"), QStringLiteral("abc"), QStringLiteral("abcd"), QStringLiteral("Word word"), QStringLiteral("word Word"),
            withNul(u"x\u0000y z"), withNul(u"x\u0000"), QStringLiteral("x"), QString(QChar(0xD800)) + QStringLiteral("x y"),
            QStringLiteral("\U0001F600 a"), QStringLiteral("na\u00EFve"), QStringLiteral("nai\u0308ve"), QStringLiteral("Press <b>OK</b> now"),
            QStringLiteral("PressOKnow"), QStringLiteral("<-1->x<-2->y<-2->"), QStringLiteral("\u02F9a\u02F9b\u02FAc\u02FA"),
            QStringLiteral("Tom &amp; Jerry"), QStringLiteral("Tom & Jerry"), QStringLiteral(" "), QString(""),
            QStringLiteral("a\u00A0b c\u200Bd"), QStringLiteral("<script>x</script>y"), QStringLiteral("line\nbreak here"),
            QString(3000, QLatin1Char('w')) + QStringLiteral(" long"), QString(3000, QChar(0x4E2D)),
        };
        const auto cellAt = [&](int i) { return std::optional(tricky[i % tricky.size()]); };
        QList<FigureRow> pairs;
        // Most texts appear as a source and, one row earlier, as a target, so both columns meet
        // the same text within one count. Rows 4, 9, 14 and so on have a NULL target.
        for (int i = 0; i < tricky.size(); ++i) pairs.append({cellAt(i), i % 5 == 4 ? std::nullopt : cellAt(i + 1)});

        QList<FigureRow> oneEdited = pairs;
        oneEdited[3].source = cellAt(7);
        // This cell held "word Word", so only the case of one letter changes and its two distinct
        // words become one.
        oneEdited[8].target = QStringLiteral("word word");
        QList<FigureRow> swapped;
        for (const FigureRow& r : pairs) swapped.append({r.target, r.source});
        QList<FigureRow> reversed(pairs.rbegin(), pairs.rend());
        reversed.removeAt(5);
        QList<FigureRow> sameInBoth;
        for (const QString& t : tricky) sameInBoth.append({t, t});
        QList<FigureRow> allNull(pairs.size(), FigureRow{});
        QList<FigureRow> upper;
        // Only the sources change case. The targets stay as they were, so their figures must not
        // move.
        for (const FigureRow& r : pairs) upper.append({r.source ? std::optional(r.source->toUpper()) : std::nullopt, r.target});

        QTest::newRow("edits, then back") << QList<QList<FigureRow>>{pairs, oneEdited, pairs};
        QTest::newRow("columns swapped and rows reversed") << QList<QList<FigureRow>>{pairs, swapped, reversed, pairs};
        QTest::newRow("one text in both columns") << QList<QList<FigureRow>>{pairs, sameInBoth, swapped};
        QTest::newRow("case changed") << QList<QList<FigureRow>>{pairs, upper, pairs, upper};
        // The `{}` is a table without rows: `finish` directly follows `begin`.
        QTest::newRow("everything NULL, then filled again") << QList<QList<FigureRow>>{pairs, allNull, {}, pairs};

        // Enough texts that the counter lets most of them go, then the same ones again.
        QList<FigureRow> many;
        for (int i = 0; i < 4000; ++i) many.append({QStringLiteral("many %1 texts").arg(i), QString::number(i % 7)});
        QTest::newRow("many texts, few, many again") << QList<QList<FigureRow>>{many, pairs, many, pairs};

        // Enough distinct words that the counter numbers its words afresh, with some of them
        // coming back afterwards.
        QList<FigureRow> manyWords;
        for (int i = 0; i < 70000; ++i) {
            QString word;
            // Writes i + 1 in base 26, lowest digit first: i = 0 gives "b" and i = 25 gives "ab".
            // The words are distinct and at most four letters long, so none equals "common", and
            // the table has 70001 distinct words.
            for (int n = i + 1; n > 0; n /= 26) word.append(QChar(u'a' + n % 26));
            manyWords.append({word + QStringLiteral(" common"), std::nullopt});
        }
        QList<FigureRow> someWordsBack = pairs;
        someWordsBack.append(manyWords.mid(100, 50));
        QTest::newRow("many words, few, some back") << QList<QList<FigureRow>>{manyWords, pairs, someWordsBack, manyWords.mid(0, 10)};
    }

    void countingAgainAfterEdits() {
        QFETCH(QList<QList<FigureRow>>, tables);
        // Declared outside the loop on purpose: what it remembers from earlier tables is what is
        // being tested.
        FiguresCounter counter;
        for (int i = 0; i < tables.size(); ++i) {
            counter.begin();
            for (const FigureRow& r : tables[i]) counter.addRow(r.source, r.target);
            const TableFigures again = counter.finish();
            const TableFigures fresh = computeFigures(tables[i]);
            QVERIFY2(again == fresh, qPrintable(QStringLiteral("table %1").arg(i)));
            QCOMPARE(asList(again.source), asList(fresh.source));
            QCOMPARE(asList(again.target), asList(fresh.target));
        }
    }

    void counterTexts() {
        TableFigures f;
        f.source.content_segments = 1;
        f.target.content_segments = 0;
        f.source.words = 1234567;
        f.target.words = 12;
        const auto texts = statusCounterTexts(f);
        QCOMPARE(QStringList(texts.begin(), texts.end()),
                 (QStringList{QStringLiteral("Source Content Segments: 1"), QStringLiteral("Target Content Segments: 0"),
                              QStringLiteral("Source Words: 1234567"), QStringLiteral("Target Words: 12")}));
    }

    void sliceLabelsInOrder() {
        // Seven different values, so two swapped slices would show. The large one also checks that
        // labels carry plain digits without group separators.
        const ColumnFigures f{1, 2, 3000000, 4, 5, 6, 7};
        QStringList labels;
        QList<qint64> values;
        for (const SliceFigure& s : sliceFigures(f)) {
            labels.append(s.label);
            values.append(s.value);
        }
        QCOMPARE(labels, (QStringList{QStringLiteral("Content Segments (1)"), QStringLiteral("Empty Segments (2)"),
                                      QStringLiteral("Characters (3000000)"), QStringLiteral("Letters (4)"),
                                      QStringLiteral("Words (5)"), QStringLiteral("Spaces (6)"),
                                      QStringLiteral("Unique Words (7)")}));
        QCOMPARE(values, (QList<qint64>{1, 2, 3000000, 4, 5, 6, 7}));
        // Index 7, one past the seven slices, gets the first colour again.
        QCOMPARE(sliceColour(7), sliceColour(0));
        QCOMPARE(sliceColour(3), QColor(15, 157, 88));
    }
};

// Runs without a GUI application, which suffices because QColor is a plain value type.
QTEST_GUILESS_MAIN(TestTableFigures)
#include "tst_table_figures.moc"
