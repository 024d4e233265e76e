// The translation grid and its working database at 1,000, 10,000 and 100,000 rows: a rebuild of
// the grid from the store, one edited cell, a full rewrite of the store, and laying out every
// row's height (first with a cold size cache, then again as after a resize).
//
// Run from anywhere: it works in a temporary working directory of its own.
//   build/bench/bench_table_mirror --benchmark_counters_tabular=true

#include "app/core/database_manager.h"
#include "grid_segments.h"
#include "app/resources.h"
#include "mainwindow/main_window.h"
#include "platform/sqlite.h"
#include "table/cell_delegate.h"
#include "table/table_mirror.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <memory>

#ifdef TESS_HAVE_GBENCH
#include <benchmark/benchmark.h>
#endif

using namespace tess;

namespace {

QTemporaryDir* g_dir = nullptr;
MainWindow* g_window = nullptr;

MainWindow& window() {
    if (!g_window) {
        g_dir = new QTemporaryDir;
        QDir::setCurrent(g_dir->path());
        QDir().mkpath(QStringLiteral("settings"));
        QDir().mkpath(QStringLiteral("databases"));
        QDir().mkpath(QStringLiteral("docs/licenses"));
        // The window reads these documents while it is built and asks about missing ones.
        for (const char* name : {"settings/settings.json", "docs/SHORTCUTS.md", "docs/licenses/EULA.md"}) {
            QFile file(QString::fromLatin1(name));
            file.open(QIODevice::WriteOnly);
            file.write(name[0] == 's' ? "{\"show_license\": false}" : "# -\n");
        }
        registerResources();
        g_window = new MainWindow(qApp, QStringLiteral("English"));
        // On screen, on the translation page, so that the grid's columns have their real widths.
        g_window->show_translation_page();
        g_window->show();
        QCoreApplication::processEvents();
    }
    return *g_window;
}

// Delivers what the event loop would between two actions of the user: the posted events of new
// widgets and the deletion of replaced ones. Left pending, every widget destroyed later scans the
// whole queue, which the application never sees.
void settle() {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Fills `data` and rebuilds the grid from it.
void seed(int n) {
    MainWindow& w = window();
    bench::storeGridSegments(n);
    w.workspace->load_table();
    settle();
}

#ifdef TESS_HAVE_GBENCH

void BM_GridRebuild(benchmark::State& state) {
    seed(int(state.range(0)));
    MainWindow& w = window();
    const int before = w.mirror->core().fullRewrites();
    for (auto _ : state) {
        w.workspace->load_table();
        state.PauseTiming();
        settle();  // the replaced similarity indicators
        state.ResumeTiming();
    }
    state.counters["store_writes_per_rebuild"] = double(w.mirror->core().fullRewrites() - before) / double(state.iterations());
}

// The same into an empty grid: every row's similarity indicator is a new widget.
void BM_GridRebuildIntoEmptyGrid(benchmark::State& state) {
    seed(int(state.range(0)));
    MainWindow& w = window();
    for (auto _ : state) {
        state.PauseTiming();
        {
            auto pause = w.mirror->suspend();
            w.table->setRowCount(0);
        }
        bench::storeGridSegments(int(state.range(0)));  // the emptied grid emptied the store too
        settle();
        state.ResumeTiming();
        w.workspace->load_table();
    }
}

// What the event loop does right after such a rebuild: lay the grid out and paint it once, with
// a new indicator widget in every row.
void BM_FirstDisplayAfterRebuild(benchmark::State& state) {
    seed(int(state.range(0)));
    MainWindow& w = window();
    for (auto _ : state) {
        state.PauseTiming();
        {
            auto pause = w.mirror->suspend();
            w.table->setRowCount(0);
        }
        bench::storeGridSegments(int(state.range(0)));
        settle();
        w.workspace->load_table();
        state.ResumeTiming();
        settle();
    }
}

void BM_SingleEdit(benchmark::State& state) {
    const int n = int(state.range(0));
    seed(n);
    MainWindow& w = window();
    QTableWidgetItem* item = w.table->item(n / 2, 1);
    int i = 0;
    const int full = w.mirror->core().fullRewrites();
    for (auto _ : state) item->setText(QStringLiteral("edited %1").arg(++i));
    state.counters["full_rewrites"] = double(w.mirror->core().fullRewrites() - full);
}

void BM_FullRewrite(benchmark::State& state) {
    seed(int(state.range(0)));
    MainWindow& w = window();
    for (auto _ : state) w.workspace->update_database();
}

// Every row's height laid out afresh, as after loading new segments.
void BM_RowHeightsColdCache(benchmark::State& state) {
    seed(int(state.range(0)));
    MainWindow& w = window();
    auto* d0 = static_cast<CellDelegate*>(w.table->itemDelegateForColumn(0));
    auto* d1 = static_cast<CellDelegate*>(w.table->itemDelegateForColumn(1));
    for (auto _ : state) {
        state.PauseTiming();
        d0->clearSizeCache();
        d1->clearSizeCache();
        state.ResumeTiming();
        w.table->resizeRowsToContents();
    }
}

// Row heights laid out again after each of a series of window resizes; `resize` sets the window
// to its original extent plus 0 or 120 pixels. Counts the text layouts that had to be computed.
template <typename Resize>
void rowHeightsAfterResize(benchmark::State& state, Resize resize) {
    seed(int(state.range(0)));
    MainWindow& w = window();
    w.table->resizeRowsToContents();
    auto* d0 = static_cast<CellDelegate*>(w.table->itemDelegateForColumn(0));
    auto* d1 = static_cast<CellDelegate*>(w.table->itemDelegateForColumn(1));
    const int layouts = d0->layoutsComputed() + d1->layoutsComputed();
    int i = 0;
    for (auto _ : state) {
        state.PauseTiming();
        resize(w, (++i % 2) * 120);
        state.ResumeTiming();
        w.table->resizeRowsToContents();
    }
    resize(w, 0);
    state.counters["layouts_per_resize"] =
        double(d0->layoutsComputed() + d1->layoutsComputed() - layouts) / double(state.iterations());
}

// After the window was made taller or shorter: nothing to lay out again.
void BM_RowHeightsAfterVerticalResize(benchmark::State& state) {
    const int height = window().height();
    rowHeightsAfterResize(state, [height](MainWindow& w, int extra) { w.setFixedHeight(height + extra); });
}

// After the window was made wider or narrower: segments that still fit on one line keep their
// height; segments that wrap are laid out again at the new width.
void BM_RowHeightsAfterHorizontalResize(benchmark::State& state) {
    const int width = window().width();
    rowHeightsAfterResize(state, [width](MainWindow& w, int extra) { w.setFixedWidth(width + extra); });
}

#define SIZES ->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)
BENCHMARK(BM_GridRebuild) SIZES;
BENCHMARK(BM_GridRebuildIntoEmptyGrid) SIZES;
BENCHMARK(BM_FirstDisplayAfterRebuild)->Arg(1000)->Arg(10000)->Arg(30000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SingleEdit) SIZES;
BENCHMARK(BM_FullRewrite) SIZES;
BENCHMARK(BM_RowHeightsColdCache) SIZES;
BENCHMARK(BM_RowHeightsAfterVerticalResize) SIZES;
BENCHMARK(BM_RowHeightsAfterHorizontalResize) SIZES;

#endif

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
#ifdef TESS_HAVE_GBENCH
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
#else
    fprintf(stderr, "Google Benchmark is not installed; nothing measured.\n");
#endif
    delete g_window;
    delete g_dir;
    return 0;
}
