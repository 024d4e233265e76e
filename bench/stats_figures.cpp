// The statistics at 1,000, 10,000 and 100,000 rows, in a main window as the user runs it:
//   fresh document  - a new table stored by another connection until both charts and the
//                     counters show its figures (nothing remembered of its texts);
//   idle tick       - the counters' tick while nothing changed;
//   one edit        - one cell rewritten by another connection until the counters show it,
//                     and the longest stretch the GUI thread was busy meanwhile (measured by a
//                     1 ms probe timer that notes every gap between its firings).
// The counters' 100 ms timer and the charts' 1 s timer run as in the program. Wall-clock times
// depend on what else the machine runs; the processor times (CPU) do much less. The "count
// alone" line times the counting itself on one thread: a fresh table, then one edited row.
//
// Run from anywhere: it works in a temporary working directory of its own.
//   build/bench/bench_stats_figures

#include "app/core/working_store.h"
#include "app/resources.h"
#include "mainwindow/main_window.h"
#include "platform/sqlite.h"
#include "stats/stats.h"
#include "stats/stats_page.h"
#include "stats/core/working_table_reader.h"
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
#include <ctime>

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

qint64 cpuNs(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}
qint64 threadCpuNs() { return cpuNs(CLOCK_THREAD_CPUTIME_ID); }
qint64 processCpuNs() { return cpuNs(CLOCK_PROCESS_CPUTIME_ID); }

// Notes the most processor time the GUI thread spent between two firings of a 1 ms timer: the
// longest stretch it was busy and could not answer the user. (Wall-clock gaps would also count
// the time the system gave to other processes.)
class BusyProbe {
public:
    BusyProbe() {
        m_timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            const qint64 now = threadCpuNs();
            m_longest = std::max(m_longest, now - m_last);
            m_last = now;
        });
    }
    void start() {
        m_longest = 0;
        m_last = threadCpuNs();
        m_timer.start(1);
    }
    double stop() {  // milliseconds
        m_timer.stop();
        return double(m_longest) / 1e6;
    }

private:
    QTimer m_timer;
    qint64 m_last = 0;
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
    StatsEngine* engine = StatsEngine::of(w.workspace);
    BusyProbe probe;

    // Fresh document: every text is new to the counter.
    storeRows(writer, rows);
    QElapsedTimer clock;
    clock.start();
    const QString rowsText = QStringLiteral("Content Segments (%1)").arg(rows);
    const QString countersText = QStringLiteral("Source Content Segments: %1").arg(rows);
    probe.start();
    qint64 cpu = processCpuNs();
    waitUntil([&] {
        return chartLabel(w.stats_page->source_chart) == rowsText && w.source_content_segments_label->text() == countersText;
    });
    const qint64 freshMs = clock.elapsed();
    const double freshCpuMs = double(processCpuNs() - cpu) / 1e6;
    const double freshBusy = probe.stop();

    // Idle ticks.
    const int ticks = 2000;
    qint64 slowestNs = 0;
    clock.restart();
    for (int i = 0; i < ticks; ++i) {
        const qint64 before = threadCpuNs();
        w.status_bar_stats->update_status_bar();
        slowestNs = std::max(slowestNs, threadCpuNs() - before);
    }
    const double idleUs = double(clock.nsecsElapsed()) / ticks / 1000.0;

    // One edit: a new target with one more word in a row that had none.
    qint64 editMs = 0;
    double editBusy = 0, editCpuMs = 0;
    for (int round = 0; round < 5; ++round) {
        const QString before = w.target_words_label->text();
        (void)writer.execute(QStringLiteral("UPDATE data SET target = ? WHERE rowid = ?"),
                             {QStringLiteral("edited%1 word").arg(round), qint64(1 + 3 * (round + 1))});
        probe.start();
        clock.restart();
        cpu = processCpuNs();
        waitUntil([&] { return w.target_words_label->text() != before && !engine->isCounting(); });
        editMs = std::max(editMs, clock.elapsed());
        editCpuMs = std::max(editCpuMs, double(processCpuNs() - cpu) / 1e6);
        editBusy = std::max(editBusy, probe.stop());
    }
    // The count alone, on this thread, measured by its own processor time: what the worker spends.
    stats::WorkingTableReader reader(WORKING_DB);
    stats::FiguresCounter counter;
    qint64 t0 = threadCpuNs();
    (void)reader.count(counter);
    const double coldCountMs = double(threadCpuNs() - t0) / 1e6;
    (void)writer.execute(QStringLiteral("UPDATE data SET source = 'one more edit' WHERE rowid = 2"));
    t0 = threadCpuNs();
    (void)reader.count(counter);
    const double warmCountMs = double(threadCpuNs() - t0) / 1e6;
    std::printf("%7d rows | count alone: fresh %5.0f ms CPU, after one edit %4.0f ms CPU\n", rows, coldCountMs, warmCountMs);
    std::printf("%7d rows | fresh document %5lld ms, %5.0f ms CPU, GUI busy <= %4.1f ms | idle tick %5.1f us "
                "(slowest %5.1f us CPU) | one edit %4lld ms, %4.0f ms CPU, GUI busy <= %4.1f ms\n",
                rows, (long long)freshMs, freshCpuMs, freshBusy, idleUs, double(slowestNs) / 1000.0, (long long)editMs,
                editCpuMs, editBusy);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    QTemporaryDir dir;
    QDir::setCurrent(dir.path());
    MainWindow* w = makeWindow();
    w->workspace->update_stats();  // the charts follow from their first refresh on
    auto writer = sql::Connection::open(WORKING_DB);
    if (!writer) return 1;
    for (const int rows : {1000, 10000, 100000}) measure(*w, *writer, rows);
    writer->close();
    delete w;
    return 0;
}
