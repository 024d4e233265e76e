// The statistics at 1,000, 10,000 and 100,000 rows, in a main window as the user runs it:
//   fresh document  - a new table stored by another connection until both charts and the
//                     counters show its figures (nothing remembered of its texts);
//   idle tick       - the counters' tick while nothing changed;
//   one edit        - one cell rewritten by another connection until the counters show it,
//                     and the longest stretch the GUI thread was busy meanwhile (measured by a
//                     1 ms probe timer that notes every gap between its firings).
// The counters' 100 ms timer and the charts' 1 s timer run as in the program.
//
// Run from anywhere: it works in a temporary working directory of its own.
//   build/bench/bench_stats_figures

#include "app/core/database_manager.h"
#include "app/resources.h"
#include "mainwindow/main_window.h"
#include "platform/sqlite.h"
#include "stats/stats.h"
#include "stats/stats_engine.h"
#include "stats/status_bar_stats.h"
#include "synthetic_text.h"

#include <QApplication>
#include <QChart>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QPieSeries>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>

using namespace tess;

namespace {

MainWindow* makeWindow() {
    QDir().mkpath(QStringLiteral("settings"));
    QDir().mkpath(QStringLiteral("databases"));
    QDir().mkpath(QStringLiteral("docs/licenses"));
    for (const char* name : {"settings/settings.json", "docs/SHORTCUTS.md", "docs/licenses/EULA.md"}) {
        QFile file(QString::fromLatin1(name));
        file.open(QIODevice::WriteOnly);
        file.write(name[0] == 's' ? "{\"show_license\": false}" : "# -\n");
    }
    registerResources();
    auto* w = new MainWindow(qApp, QStringLiteral("English"));
    w->show();
    QCoreApplication::processEvents();
    return w;
}

void storeRows(sql::Connection& conn, int count) {
    bench::SyntheticText text(42);
    (void)conn.begin();
    (void)conn.exec(QStringLiteral("DELETE FROM data"));
    for (int i = 0; i < count; ++i) {
        const sql::Value target = i % 3 == 0 ? sql::Value(nullptr) : sql::Value(text.sentence());
        (void)conn.execute(QStringLiteral("INSERT INTO data (source, target) VALUES (?, ?)"), {text.sentence(), target});
    }
    (void)conn.commit();
}

// Notes the longest gap between two firings of a 1 ms timer: how long the GUI thread was busy.
class BusyProbe {
public:
    BusyProbe() {
        m_timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            m_longest = std::max(m_longest, m_clock.restart());
        });
    }
    void start() {
        m_longest = 0;
        m_clock.start();
        m_timer.start(1);
    }
    qint64 stop() {
        m_timer.stop();
        return m_longest;
    }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_longest = 0;
};

// Runs the event loop until `done` holds; returns the milliseconds it took.
template <typename Done>
qint64 waitUntil(Done done, int limitMs = 60000) {
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < limitMs) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    return clock.elapsed();
}

QString chartLabel(QChart* chart) {
    const auto series = chart->series();
    if (series.size() != 1) return {};
    auto* pie = static_cast<QPieSeries*>(series.first());
    return pie->slices().at(0)->label();
}

void measure(MainWindow& w, sql::Connection& writer, int rows) {
    StatsEngine* engine = StatsEngine::of(&w);
    BusyProbe probe;

    // Fresh document: every text is new to the counter.
    storeRows(writer, rows);
    QElapsedTimer clock;
    clock.start();
    const QString rowsText = QStringLiteral("Content Segments (%1)").arg(rows);
    const QString countersText = QStringLiteral("Source Content Segments: %1").arg(rows);
    probe.start();
    waitUntil([&] {
        return chartLabel(w.source_chart) == rowsText && w.source_content_segments_label->text() == countersText;
    });
    const qint64 freshMs = clock.elapsed();
    const qint64 freshBusy = probe.stop();

    // Idle ticks.
    const int ticks = 2000;
    qint64 slowestNs = 0;
    QElapsedTimer tick;
    clock.restart();
    for (int i = 0; i < ticks; ++i) {
        tick.start();
        w.status_bar_stats->update_status_bar();
        slowestNs = std::max(slowestNs, tick.nsecsElapsed());
    }
    const double idleUs = double(clock.nsecsElapsed()) / ticks / 1000.0;

    // One edit: a new target with one more word in a row that had none.
    qint64 editMs = 0, editBusy = 0;
    for (int round = 0; round < 5; ++round) {
        const QString before = w.target_words_label->text();
        (void)writer.execute(QStringLiteral("UPDATE data SET target = ? WHERE rowid = ?"),
                             {QStringLiteral("edited%1 word").arg(round), qint64(1 + 3 * (round + 1))});
        probe.start();
        clock.restart();
        waitUntil([&] { return w.target_words_label->text() != before && !engine->isCounting(); });
        editMs = std::max(editMs, clock.elapsed());
        editBusy = std::max(editBusy, probe.stop());
    }
    std::printf("%8d rows | fresh document %6lld ms (GUI busy at most %3lld ms) | idle tick %6.1f us (slowest %5.1f us) "
                "| one edit %4lld ms (GUI busy at most %3lld ms)\n",
                rows, (long long)freshMs, (long long)freshBusy, idleUs, double(slowestNs) / 1000.0, (long long)editMs,
                (long long)editBusy);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    QTemporaryDir dir;
    QDir::setCurrent(dir.path());
    MainWindow* w = makeWindow();
    w->stats->update_stats();  // the charts follow from their first refresh on
    auto writer = sql::Connection::open(WORKING_DB);
    if (!writer) return 1;
    for (const int rows : {1000, 10000, 100000}) measure(*w, *writer, rows);
    writer->close();
    delete w;
    return 0;
}
