// Start-up to the first frame of the main window, as a user starts the program: every run is a
// fresh process in a fresh working directory (a first launch) that runs the program's own
// start-up and ends itself the moment the main window paints for the first time. The parent
// times each run from launching the process to its end and reads the run's peak memory.
//
//   build/bench/bench_startup_frame [runs]      (default 9; QT_QPA_PLATFORM=offscreen or a display)

#include "app/startup.h"
#include "program_files.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/resource.h>
#include <vector>

namespace {

constexpr const char* kChildFlag = "--first-frame-child";

// In a child run: the first paint of the main window ends the process with its peak memory.
class FirstFrame : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && watched->inherits("tess::MainWindow")) {
            rusage usage{};
            getrusage(RUSAGE_SELF, &usage);
            std::printf("peak_kb %ld\n", usage.ru_maxrss);
            std::fflush(stdout);
            std::_Exit(0);
        }
        return false;
    }
};

bool childRun = false;

void watchFirstFrame() {
    if (childRun) qApp->installEventFilter(new FirstFrame);
}
Q_COREAPP_STARTUP_FUNCTION(watchFirstFrame)


double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], kChildFlag) == 0) {
        childRun = true;
        return tess::runMain(argc, argv);
    }
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
    QCoreApplication app(argc, argv);
    std::vector<double> seconds, mib;
    for (int run = 0; run < runs; ++run) {
        QTemporaryDir dir;
        QProcess child;
        tess::bench::installProgramFiles(dir.path());
        child.setWorkingDirectory(dir.path());
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QElapsedTimer clock;
        clock.start();
        child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(kChildFlag)});
        if (!child.waitForFinished(60000) || child.exitCode() != 0) {
            std::fprintf(stderr, "run %d did not reach its first frame\n", run);
            return 1;
        }
        seconds.push_back(clock.nsecsElapsed() / 1e9);
        const QByteArray out = child.readAllStandardOutput();
        const qsizetype at = out.indexOf("peak_kb ");
        mib.push_back(at < 0 ? 0 : out.mid(at + 8).trimmed().toDouble() / 1024);
        std::printf("run %d: %.3f s, peak %.0f MiB\n", run + 1, seconds.back(), mib.back());
    }
    std::printf("start-up to the first frame: median %.3f s (min %.3f, max %.3f), peak memory median %.0f MiB over %d runs\n",
                median(seconds), *std::min_element(seconds.begin(), seconds.end()),
                *std::max_element(seconds.begin(), seconds.end()), median(mib), runs);
    return 0;
}
