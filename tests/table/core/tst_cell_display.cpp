// What a grid cell shows of a long text, and how long a text runs without a break opportunity
// (which decides whether a text box wraps it anywhere).
#include "platform/text_runs.h"
#include "table/core/cell_display.h"

#include <QtTest>

using namespace tess;

namespace {

// One character outside the basic plane, held as two UTF-16 units: N of them make a string of size
// 2N.
const QString kEmoji = QStringLiteral("\U0001F600");
constexpr qsizetype N = table::kCellShownCharacters;
const QString kMark = QString(QChar(table::kCellCutMark));

QString times(const QString& s, qsizetype n) { return s.repeated(n); }

}  // namespace

// Each test function runs once per row of its _data function. The limits come from the tested
// headers, so most rows move along when a limit changes.
class TestCellDisplay : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void shownText_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("short") << QStringLiteral("Hello <-1->world<-1->") << QStringLiteral("Hello <-1->world<-1->");
        QTest::newRow("exactly the limit") << QString(N, u'x') << QString(N, u'x');
        // The limit is inclusive. N characters stay as they are without a mark, while N + 1 lose
        // the last one and gain the mark.
        QTest::newRow("one over") << QString(N + 1, u'x') << QString(N, u'x') + kMark;
        QTest::newRow("1 MiB without a break") << QString(1024 * 1024, u'x') << QString(N, u'x') + kMark;
        // Characters are code points: a pair is one of them and is never cut in two.
        QTest::newRow("pairs up to the limit") << times(kEmoji, N) << times(kEmoji, N);
        // The text has 2N + 2 units and 2N of them stay. A cut that counted units would show only
        // about half of the pairs.
        QTest::newRow("pairs over the limit") << times(kEmoji, N + 1) << times(kEmoji, N) + kMark;
        // N - 1 letters and the pair make N characters in N + 1 units, so the pair is still shown
        // whole and "yz" is what falls away.
        QTest::newRow("pair as the last shown") << QString(N - 1, u'x') + kEmoji + QStringLiteral("yz")
                                                << QString(N - 1, u'x') + kEmoji + kMark;
        // The letters already fill the limit, so the pair is dropped as a whole and no half of it
        // is left before the mark.
        QTest::newRow("pair just after the cut") << QString(N, u'x') + kEmoji << QString(N, u'x') + kMark;
        // The high surrogate is followed by a letter and not by its low half, so it stands alone
        // as character N.
        QTest::newRow("lone surrogate counts as one") << QString(N - 1, u'x') + QChar(0xD83D) + QStringLiteral("ab")
                                                      << QString(N - 1, u'x') + QChar(0xD83D) + kMark;
    }

    void shownText() {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QCOMPARE(table::cellShownText(text), shown);
    }

    void unbreakableRuns_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qsizetype>("longest");  // a run keeps the blanks that end it
        QTest::addColumn<bool>("isLong");
        QTest::newRow("empty") << QString() << qsizetype(0) << false;
        // The longest run is "bbbb" with the blank after it, hence 5 and not 4.
        QTest::newRow("words") << QStringLiteral("a bbbb cc") << qsizetype(5) << false;
        // A line may break between any two of these characters, so the run stays at 1 however long
        // the text is.
        QTest::newRow("ideographs break anywhere") << QString(5000, QChar(0x6587)) << qsizetype(1) << false;
        QTest::newRow("1 MiB without a break") << QString(1024 * 1024, u'x') << qsizetype(1024 * 1024) << true;
        // The 5000 letters and the blank that ends them make 5001.
        QTest::newRow("long run among words") << QStringLiteral("ab ") + QString(5000, u'x') + QStringLiteral(" cd")
                                              << qsizetype(5001) << true;
        // The letters end the text, so no blank is added to the run. A run of exactly the limit
        // does not count as long.
        QTest::newRow("at the limit") << QStringLiteral("ab ") + QString(text::kLongUnbreakableRun, u'x')
                                      << text::kLongUnbreakableRun << false;
        QTest::newRow("1 MiB of words") << QStringLiteral("word ").repeated(200000) << qsizetype(5) << false;
        QTest::newRow("one beyond the limit") << QString(text::kLongUnbreakableRun + 1, u'x') << text::kLongUnbreakableRun + 1
                                              << true;
        QTest::newRow("letters and digits hold together") << QStringLiteral("a1").repeated(600) << qsizetype(1200) << true;
        // A break is possible after each hyphen, so the longest run is "abc-" although the text
        // has 2400 characters.
        QTest::newRow("letters with hyphens") << QStringLiteral("abc-").repeated(600) << qsizetype(4) << false;
        // The no-break space allows no break on either side, so 300 groups of 4 characters form
        // one run of 1200.
        QTest::newRow("letters glued by other signs")
            << QStringLiteral("abc\u00A0").repeated(300) << qsizetype(1200) << true;
    }

    void unbreakableRuns() {
        QFETCH(QString, text);
        QFETCH(qsizetype, longest);
        QFETCH(bool, isLong);
        QCOMPARE(text::longestUnbreakableRun(text), longest);
        QCOMPARE(text::hasLongUnbreakableRun(text), isLong);
    }
};

QTEST_GUILESS_MAIN(TestCellDisplay)
#include "tst_cell_display.moc"
