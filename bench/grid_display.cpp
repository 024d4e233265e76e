// A freshly loaded document shown in the translation grid: a new window, a cold size cache,
// `data` filled with N segments, the rebuild and the first display counted together; then one
// edited cell in that grid until it is painted again; and the memory the grid holds.
//
//   build/bench/bench_grid_display 100000      (one size per process: the window starts cold)

#include "app/core/database_manager.h"
#include "grid_segments.h"
#include "app/resources.h"
#include "mainwindow/main_window.h"
#include "table/row_header.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTableWidget>
#include <QTemporaryDir>
#include <cstdio>

using namespace tess;

namespace {

// Resident memory in MB, from the kernel's own count.
double residentMb() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    return 0;
}

// Runs the event loop until the grid's viewport has been painted once more.
class PaintWatch : public QObject {
public:
    explicit PaintWatch(QWidget* w) { w->installEventFilter(this); }
    void waitForPaint() {
        const int seen = m_paints;
        while (m_paints == seen) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) ++m_paints;
        return false;
    }

private:
    int m_paints = 0;
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const int n = argc > 1 ? std::atoi(argv[1]) : 10000;
    QTemporaryDir dir;
    QDir::setCurrent(dir.path());
    bench::prepareWindowFiles();
    registerResources();
    auto* w = new MainWindow(&app, QStringLiteral("English"));
    w->show_translation_page();
    w->show();
    PaintWatch watch(w->table->viewport());
    watch.waitForPaint();
    bench::storeGridSegments(n);
    const double before = residentMb();

    QElapsedTimer clock;
    clock.start();
    w->workspace->load_table();
    const qint64 rebuilt = clock.elapsed();
    watch.waitForPaint();
    const qint64 shown = clock.elapsed();
    const double grid = residentMb() - before;

    // Let the idle measuring finish, so the edit below meets a settled grid.
    auto* rows = qobject_cast<RowHeader*>(w->table->verticalHeader());
    QElapsedTimer settle;
    settle.start();
    while (rows && rows->rowsWaiting() > 0) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    const qint64 settled = settle.elapsed();

    w->table->scrollToItem(w->table->item(n / 2, 1));
    watch.waitForPaint();
    QElapsedTimer edit;
    edit.start();
    w->table->item(n / 2, 1)->setText(QStringLiteral("edited, and now long enough to wrap over more than one line "
                                                     "of the target column of the grid"));
    watch.waitForPaint();
    const qint64 edited = edit.elapsed();

    std::printf("rows %d: loaded and shown %lld ms (rebuild %lld ms), grid memory %.0f MB, all rows measured "
                "%lld ms later, one edit shown %lld ms\n",
                n, static_cast<long long>(shown), static_cast<long long>(rebuilt), grid, static_cast<long long>(settled),
                static_cast<long long>(edited));
    std::fflush(stdout);
    // The window's own end of a run would delete the working database and end the process.
    std::_Exit(0);
}
