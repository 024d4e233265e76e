/*
 * Tests the statistics charts and the status bar counters in a real main window. Most tests stop
 * the window's timers, change the working database through a second connection, call the refresh
 * themselves and then read chart labels or counter texts. The charts and the counters are
 * refreshed by separate calls but work from the same table, so several tests check that they agree
 * or hold still together. The last test lets a count finish in the background and waits for it
 * through the event loop.
 */
#include "app/core/working_store.h"
#include "platform/sqlite.h"
#include "stats/stats.h"
#include "stats/stats_page.h"
#include "stats/stats_engine.h"
#include "stats/status_bar_stats.h"
#include "support/main_window_fixture.h"

#include <QChart>
#include <QLabel>
#include <QLegend>
#include <QLegendMarker>
#include <QPieSeries>
#include <QPieSlice>
#include <QTimer>
#include <QtTest>

using namespace tess;
using namespace tess::test;

namespace {

// Gives null unless the chart holds exactly one series and that series is a pie, so a leftover or
// missing series shows up as a failure.
QPieSeries* onlySeries(QChart* chart) {
    if (chart->series().size() != 1) return nullptr;
    return qobject_cast<QPieSeries*>(chart->series().first());
}

// Labels come in slice order, which the tests rely on when they pick one by index. Without a
// single pie series the list is empty and the comparison fails instead of reading a null pointer.
QStringList labels(QChart* chart) {
    QStringList out;
    if (auto* series = onlySeries(chart))
        for (QPieSlice* s : series->slices()) out.append(s->label());
    return out;
}

// Stops the timers so that only the test's own calls refresh.
void holdTimers(MainWindow& w) {
    // The search below reaches only timers in the window's object tree, so this one is stopped by
    // name whoever owns it. Timers created or started after this call are not held.
    w.status_bar_stats->timer->stop();
    for (QTimer* t : w.findChildren<QTimer*>()) t->stop();
}

// The order is source segments, target segments, source words, target words; the expected lists
// below follow it.
QStringList counterTexts(MainWindow& w) {
    return {w.source_content_segments_label->text(), w.target_content_segments_label->text(),
            w.source_words_label->text(), w.target_words_label->text()};
}

}  // namespace

class TestStats : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Before the first refresh the charts already have their titles but no series, and so no
    // legend markers. The timers are held first so that no tick can fill the charts before the
    // checks.
    void chartsWaitForTheirFirstRefresh() {
        MainWindowFixture f;
        MainWindow& w = f.window();
        holdTimers(w);
        QVERIFY(w.stats_page->source_chart->series().isEmpty());
        QVERIFY(w.stats_page->target_chart->series().isEmpty());
        QCOMPARE(w.stats_page->source_chart->title(), QStringLiteral("Source Statistics"));
        QCOMPARE(w.stats_page->target_chart->title(), QStringLiteral("Target Statistics"));
        QVERIFY(w.stats_page->source_chart->legend()->markers().isEmpty());
    }

    void placeholderRowFigures() {
        MainWindowFixture f;
        MainWindow& w = f.window();
        holdTimers(w);
        w.workspace->update_stats();  // as table creation and document opening ask for it
        // Both placeholder texts differ only in "source" and "target", which are equally long, so
        // one list serves both charts. Of 91 characters 14 are spaces, and two full stops, two
        // backquotes and an underscore leave 72 letters. One of the 12 words occurs twice, which
        // makes 11 unique ones.
        const QStringList expected{
            QStringLiteral("Content Segments (1)"), QStringLiteral("Empty Segments (0)"), QStringLiteral("Characters (91)"),
            QStringLiteral("Letters (72)"),         QStringLiteral("Words (12)"),         QStringLiteral("Spaces (14)"),
            QStringLiteral("Unique Words (11)")};
        QCOMPARE(labels(w.stats_page->source_chart), expected);
        QCOMPARE(labels(w.stats_page->target_chart), expected);
        QPieSeries* series = onlySeries(w.stats_page->source_chart);
        // The slice carries the plain count as its value, the same number that its label shows.
        QCOMPARE(series->slices().at(2)->value(), 91.0);
        QCOMPARE(series->slices().at(0)->brush().color(), QColor(66, 133, 244));
        QCOMPARE(series->slices().at(6)->brush().color(), QColor(128, 128, 128));
        QCOMPARE(w.stats_page->source_chart->legend()->alignment(), Qt::AlignLeft);
        const auto markers = w.stats_page->source_chart->legend()->markers();
        QCOMPARE(markers.size(), 7);
        for (QLegendMarker* m : markers) {
            QCOMPARE(m->labelBrush().color(), QColor(0xF5, 0xF5, 0xF5));
            QCOMPARE(m->font().family(), QStringLiteral("Segoe UI"));
        }
    }

    // However often the figures change, each chart holds exactly one series of seven slices.
    void oneSeriesPerChartAfterManyRefreshes() {
        MainWindowFixture f;
        MainWindow& w = f.window();
        holdTimers(w);
        // The rows are added through a connection of the test's own, so the refresh has to notice
        // changes that the window did not make.
        auto other = sql::Connection::open(WORKING_DB);
        QVERIFY(other);
        for (int i = 0; i < 40; ++i) {
            // Each round adds one source cell with content and one null target cell. With the
            // placeholder row this makes 41 source segments with content and 40 empty target ones.
            QVERIFY(other->execute(QStringLiteral("INSERT INTO data VALUES ('word', NULL)")));
            w.stats_page->stats->update_stats();
            w.stats_page->stats->update_stats();  // nothing changed in between
            // Checked after both calls, so neither a refresh with new figures nor one without may
            // add a second series or leave the chart bare.
            QVERIFY(onlySeries(w.stats_page->source_chart));
            QVERIFY(onlySeries(w.stats_page->target_chart));
            QCOMPARE(onlySeries(w.stats_page->source_chart)->count(), 7);
        }
        QCOMPARE(labels(w.stats_page->source_chart).at(0), QStringLiteral("Content Segments (41)"));
        QCOMPARE(labels(w.stats_page->target_chart).at(1), QStringLiteral("Empty Segments (40)"));
        QCOMPARE(w.stats_page->source_chart->legend()->markers().size(), 7);
    }

    // An empty table still gives a full series: the seven slices and their legend markers stay,
    // with zero in each label.
    void emptyTableShowsSevenZeroSlices() {
        MainWindowFixture f;
        MainWindow& w = f.window();
        holdTimers(w);
        auto other = sql::Connection::open(WORKING_DB);
        QVERIFY(other->execute(QStringLiteral("DELETE FROM data")));
        w.stats_page->stats->update_stats();
        const QStringList zeros{QStringLiteral("Content Segments (0)"), QStringLiteral("Empty Segments (0)"),
                                QStringLiteral("Characters (0)"),       QStringLiteral("Letters (0)"),
                                QStringLiteral("Words (0)"),            QStringLiteral("Spaces (0)"),
                                QStringLiteral("Unique Words (0)")};
        QCOMPARE(labels(w.stats_page->target_chart), zeros);
        QCOMPARE(w.stats_page->target_chart->legend()->markers().size(), 7);
    }

    // Colours go by position in a palette of seven, so the eighth slice, at index 7, takes the
    // first colour again.
    void sliceColours() {
        MainWindowFixture f;
        QList<QPieSlice*> slices;
        QPieSeries series;
        for (int i = 0; i < 8; ++i) {
            slices.append(new QPieSlice(QString::number(i), 1));
            // The series takes ownership of the slice, and the list only points to it. The slices
            // are freed with the series at the end of the test.
            series.append(slices.last());
            // Labels are switched on here so that the check below can tell that colouring switches
            // them off.
            slices.last()->setLabelVisible(true);
        }
        // An empty list must be accepted without effect.
        f->stats_page->stats->color_slices({});
        f->stats_page->stats->color_slices(slices);
        const QList<QColor> expected{QColor(66, 133, 244), QColor(219, 68, 55),  QColor(244, 160, 0),
                                     QColor(15, 157, 88),  QColor(171, 71, 188), QColor(0, 172, 193),
                                     QColor(128, 128, 128), QColor(66, 133, 244)};
        for (int i = 0; i < 8; ++i) {
            QCOMPARE(slices[i]->brush().color(), expected[i]);
            QCOMPARE(slices[i]->borderColor(), QColor(0x20, 0x22, 0x29));
            QCOMPARE(slices[i]->borderWidth(), 0);
            QVERIFY(!slices[i]->isLabelVisible());
        }
        QChart empty;
        // A chart without a series has no legend markers to style, and the call must cope with
        // that.
        f->stats_page->stats->adjust_legend(&empty);
        QVERIFY(empty.legend()->markers().isEmpty());
    }

    // A database error keeps the charts and the counters as they were and logs one line, however
    // many ticks meet it.
    void databaseErrorKeepsWhatIsShown() {
        MainWindowFixture f;
        MainWindow& w = f.window();
        holdTimers(w);
        // Fills the charts first, so that there is something to keep when the table is gone.
        w.stats_page->stats->update_stats();
        QPieSeries* shown = onlySeries(w.stats_page->source_chart);
        const QStringList counters = counterTexts(w);
        auto other = sql::Connection::open(WORKING_DB);
        QVERIFY(other->exec(QStringLiteral("DROP TABLE data")));
        // Drops earlier messages, so the final comparison sees only what the failing refreshes
        // log.
        f.log.clear();
        // Twenty rounds with two refreshes each meet the same error 40 times, yet one message is
        // expected in total.
        for (int i = 0; i < 20; ++i) {
            w.status_bar_stats->update_status_bar();
            w.stats_page->stats->update_stats();
        }
        // Compares pointers: the series must be the same object as before, not a new one with
        // equal figures.
        QCOMPARE(onlySeries(w.stats_page->source_chart), shown);
        QCOMPARE(counterTexts(w), counters);
        QCOMPARE(f.log.messages(LogLevel::Error), QStringList{QStringLiteral("An error occurred: no such table: data")});
    }

    void countersFollowCellsOfEveryKind() {
        MainWindowFixture f;
        MainWindow& w = f.window();
        holdTimers(w);
        auto other = sql::Connection::open(WORKING_DB);
        QVERIFY(other->exec(QStringLiteral("DELETE FROM data")));
        w.status_bar_stats->update_status_bar();
        QCOMPARE(counterTexts(w), (QStringList{QStringLiteral("Source Content Segments: 0"), QStringLiteral("Target Content Segments: 0"),
                                               QStringLiteral("Source Words: 0"), QStringLiteral("Target Words: 0")}));
        // In the source column the lone tag and "Done." have content but no countable word, while
        // the tag pair and the null are empty. In the target column the blanks and the null are
        // empty. The marked-up text becomes "Term andboldtext", which is two words, and "x" makes
        // the third.
        QVERIFY(other->exec(QStringLiteral("INSERT INTO data VALUES ('<-1->', NULL), ('Done.', '  '), "
                                           "('<-2-><-2->', '˹Term˺ and <b>bold</b> text'), (NULL, 'x')")));
        w.status_bar_stats->update_status_bar();
        QCOMPARE(counterTexts(w), (QStringList{QStringLiteral("Source Content Segments: 2"), QStringLiteral("Target Content Segments: 2"),
                                               QStringLiteral("Source Words: 0"), QStringLiteral("Target Words: 3")}));
    }

    // A table too large to count between two events is counted off the GUI thread; the counters
    // and the charts follow when the figures are in.
    void largeTableFollowsThroughTheWorker() {
        MainWindowFixture f;
        MainWindow& w = f.window();
        holdTimers(w);
        w.stats_page->stats->update_stats();
        // With a limit of 0 even this table of two rows is too large to count in place, so no big
        // table is needed to reach the worker.
        StatsEngine::of(w.workspace)->setInlineRowLimit(0);
        auto other = sql::Connection::open(WORKING_DB);
        QVERIFY(other->exec(QStringLiteral("INSERT INTO data VALUES ('one more', 'noch eine')")));
        w.status_bar_stats->update_status_bar();
        // The call returns before the figures are in, so the old count must still be shown at this
        // point.
        QCOMPARE(w.source_content_segments_label->text(), QStringLiteral("Source Content Segments: 1"));
        // Runs the event loop while it waits, which lets the worker's result arrive; a plain
        // comparison here would fail.
        QTRY_COMPARE(w.source_content_segments_label->text(), QStringLiteral("Source Content Segments: 2"));
        // The 12 placeholder words and "noch eine" make 14. The test asks only for a status bar
        // refresh, so the charts must have followed from the same count.
        QCOMPARE(labels(w.stats_page->target_chart).at(4), QStringLiteral("Words (14)"));
    }
};

// Creates a full application object, which the window, its labels and the charts need.
QTEST_MAIN(TestStats)
#include "tst_stats.moc"
