#include "stats/core/figure_texts.h"
#include "stats/core/table_figures.h"

#include <QtTest>

using namespace tess::stats;

namespace {

using Figures = QList<qint64>;  // content, empty, characters, letters, words, spaces, unique words

Figures asList(const ColumnFigures& f) {
    return {f.content_segments, f.empty_segments, f.characters, f.letters, f.words, f.spaces, f.unique_words};
}

std::optional<QString> cell(const char* utf8) { return utf8 ? std::optional(QString::fromUtf8(utf8)) : std::nullopt; }

QString placeholder(const char* side) {
    return QStringLiteral("This is a %1 segment. You can find sample %1 files in the `sample_files` directory.")
        .arg(QLatin1String(side));
}

}  // namespace

Q_DECLARE_METATYPE(QList<FigureRow>)

class TestTableFigures : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void sourceFigures_data() {
        QTest::addColumn<QList<FigureRow>>("rows");
        QTest::addColumn<Figures>("expected");
        QTest::newRow("no rows") << QList<FigureRow>{} << Figures{0, 0, 0, 0, 0, 0, 0};
        QTest::newRow("placeholder row") << QList<FigureRow>{{placeholder("source"), placeholder("target")}}
                                         << Figures{1, 0, 91, 72, 12, 14, 11};
        QTest::newRow("empty texts") << QList<FigureRow>{{QString(""), QString("")}, {QString(""), QString("")}}
                                     << Figures{0, 2, 0, 0, 0, 0, 0};
        QTest::newRow("NULL cells") << QList<FigureRow>{{std::nullopt, cell("a")}, {std::nullopt, std::nullopt}}
                                    << Figures{0, 2, 0, 0, 0, 0, 0};
        QTest::newRow("nothing left after normalising")
            << QList<FigureRow>{{cell(" \t "), {}}, {cell("<-1-><-1->"), {}}, {cell("˹˺"), {}}}
            << Figures{0, 3, 0, 0, 0, 0, 0};
        QTest::newRow("removed tags and marks are no characters")
            << QList<FigureRow>{{cell("<-2->ab<-2-> ˹c˺"), {}}} << Figures{1, 0, 4, 3, 2, 1, 2};
        QTest::newRow("lone tag") << QList<FigureRow>{{cell("<-1->"), {}}} << Figures{1, 0, 5, 0, 0, 0, 0};
        QTest::newRow("no words, letters still count")
            << QList<FigureRow>{{cell("don't x2,"), {}}} << Figures{1, 0, 9, 5, 0, 1, 0};
        QTest::newRow("no-break and zero-width space")
            << QList<FigureRow>{{cell("a\u00A0b c\u200Bd"), {}}} << Figures{1, 0, 7, 4, 2, 2, 2};
        QTest::newRow("combining accent") << QList<FigureRow>{{cell("nai\u0308ve"), {}}} << Figures{1, 0, 6, 5, 0, 0, 0};
        QTest::newRow("case makes another word")
            << QList<FigureRow>{{cell("Word"), {}}, {cell("word"), {}}} << Figures{2, 0, 8, 8, 2, 0, 2};
        QTest::newRow("repeats across rows")
            << QList<FigureRow>{{cell("one two"), {}}, {cell("two one one"), {}}} << Figures{2, 0, 18, 15, 5, 3, 2};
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
            rows[round] = {QStringLiteral("edited%1 Delta").arg(round), QStringLiteral("new words here")};
            rows.removeLast();
            counter.begin();
            for (const FigureRow& r : rows) counter.addRow(r.source, r.target);
            QCOMPARE(counter.finish(), computeFigures(rows));
        }
        QVERIFY(counter.rememberedTexts() <= 2 * 2 * rows.size() + 1024);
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
        QCOMPARE(sliceColour(7), sliceColour(0));
        QCOMPARE(sliceColour(3), QColor(15, 157, 88));
    }
};

QTEST_GUILESS_MAIN(TestTableFigures)
#include "tst_table_figures.moc"
