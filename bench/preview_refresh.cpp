// The preview page over a large translation grid: refreshes after the whole column, one target
// cell (in the middle, near the top) and the style map changed, each timed as the user feels it
// (the longest stretch the GUI thread spends without returning to the event loop, while the
// preview is rewritten and for a while after, when the text box may still lay it out) and in
// total; then the cost of a refresh tick when nothing changed, which the 1000 ms timer pays all
// run long.
//
//   build/bench/bench_preview_refresh 10000      (GAPS=1 also prints every stretch over 10 ms)

#include "app/resources.h"
#include "grid_segments.h"
#include "mainwindow/main_window.h"
#include "table/row_header.h"
#include "viewers/preview_pane.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTableWidget>
#include <QTextEdit>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>

using namespace tess;

namespace {

// Fires on every pass of the event loop and keeps the longest gap between two passes.
class LoopWatch : public QObject {
public:
    LoopWatch() {
        m_beat.setInterval(0);
        connect(&m_beat, &QTimer::timeout, this, [this] {
            const qint64 now = m_clock.nsecsElapsed();
            m_longest = std::max(m_longest, now - m_last);
            if (qEnvironmentVariableIsSet("GAPS") && now - m_last > 10000000)
                std::printf("gap %.1f ms ending at %.1f ms\n", double(now - m_last) / 1e6, double(now) / 1e6);
            m_last = now;
        });
    }
    void start() {
        m_longest = 0;
        m_clock.start();
        m_last = 0;
        m_beat.start();
    }
    double longestMs() const { return double(m_longest) / 1e6; }

private:
    QTimer m_beat;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_longest = 0;
};

void runFor(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

struct Refresh {
    double totalMs = 0;
    double buildStretchMs = 0;
    double afterStretchMs = 0;
};

// One refresh as the timer makes it, after `change`, timed from the event loop.
template <typename Change>
Refresh measureRefresh(MainWindow& w, Change change) {
    change();
    runFor(200);
    PreviewPane& pane = *w.preview_pane;
    LoopWatch watch;
    QElapsedTimer clock;
    bool shown = false;
    Refresh r;
    const auto done = QObject::connect(&pane, &PreviewPane::preview_updated, [&] {
        r.totalMs = double(clock.nsecsElapsed()) / 1e6;
        if (qEnvironmentVariableIsSet("GAPS")) std::printf("shown at %.1f ms\n", r.totalMs);
        shown = true;
    });
    QTimer::singleShot(0, &pane, [&] {
        clock.start();
        pane.update_preview();
    });
    watch.start();
    while (!shown) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    r.buildStretchMs = watch.longestMs();
    watch.start();
    runFor(1500);
    r.afterStretchMs = watch.longestMs();
    QObject::disconnect(done);
    return r;
}

void print(const char* what, const Refresh& r) {
    std::printf("  %s: %.0f ms in total, longest GUI stretch %.1f ms while it runs, %.1f ms in the 1.5 s after\n",
                what, r.totalMs, r.buildStretchMs, r.afterStretchMs);
}

const QString kW = QStringLiteral("xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"");

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const int n = argc > 1 ? std::atoi(argv[1]) : 10000;
    QTemporaryDir dir;
    QDir::setCurrent(dir.path());
    bench::prepareWindowFiles();
    registerResources();
    auto* w = new MainWindow(&app, QStringLiteral("English"));
    // Only the preview works: the other timers of the window (statistics, counters, autosave) stand
    // still, and the preview's own timer is replaced by the calls below.
    for (QTimer* t : w->findChildren<QTimer*>()) t->stop();
    w->show();
    w->preview_page_action->trigger();
    bench::storeGridSegments(n);
    w->workspace->styles.insert(1, QStringLiteral("<w:rPr %1><w:b/></w:rPr>").arg(kW));
    w->workspace->load_table();
    // The grid measures its rows while idle; let it finish so that only the preview is timed.
    auto* rows = qobject_cast<RowHeader*>(w->table->verticalHeader());
    while (rows && rows->rowsWaiting() > 0) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    for (QTimer* t : w->findChildren<QTimer*>()) t->stop();

    std::printf("rows %d:\n", n);
    print("whole column written", measureRefresh(*w, [] {}));
    print("one target cell edited", measureRefresh(*w, [&] {
              w->table->item(n / 2, 1)->setText(QStringLiteral("edited <-1->target<-1-> text"));
          }));
    // Near the top nearly every paragraph lies below the change.
    print("one target cell edited near the top", measureRefresh(*w, [&] {
              w->table->item(n / 100, 1)->setText(QStringLiteral("edited <-1->near<-1-> the top"));
          }));
    print("style map changed (every row rewritten)", measureRefresh(*w, [&] {
              w->workspace->styles.insert(1, QStringLiteral("<w:rPr %1><w:i/></w:rPr>").arg(kW));
          }));

    // A narrower text box lays every paragraph out again at its new width.
    {
        QTextEdit* box = w->preview_pane->preview_text;
        LoopWatch watch;
        watch.start();
        box->resize(box->width() - 100, box->height());
        runFor(4000);
        std::printf("  text box narrowed (every row laid out again): longest GUI stretch %.1f ms in the 4 s after\n",
                    watch.longestMs());
    }

    // A tick with nothing changed, as the timer and the selection hook make it.
    PreviewPane& pane = *w->preview_pane;
    constexpr int ticks = 100000;
    QList<qint64> costs;
    costs.reserve(ticks);
    QElapsedTimer tick;
    for (int i = 0; i < ticks; ++i) {
        tick.start();
        pane.update_preview();
        costs.append(tick.nsecsElapsed());
    }
    std::sort(costs.begin(), costs.end());
    std::printf("  unchanged tick: median %.3f us, 99.9th percentile %.3f us, longest %.3f us\n",
                double(costs.at(ticks / 2)) / 1e3, double(costs.at(ticks - ticks / 1000)) / 1e3,
                double(costs.last()) / 1e3);
    std::fflush(stdout);
    // The window's own end of a run would delete the working database and end the process.
    std::_Exit(0);
}
