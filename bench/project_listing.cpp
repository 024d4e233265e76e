// The project page with five projects whose settings.json each hold a 1 MB client name, beside
// five ordinary projects: start-up to the first frame (a fresh process each run, the program's
// own start-up, which lists the projects), a listing of the page (load_projects and the layout it
// asks for) and a paint of the page. Target: the large ones take at most twice the time of the
// ordinary ones, in each of the three. The listing's share that only reads and parses the five
// settings.json files is shown beside it.
//
//   build/bench/bench_project_listing [runs]      (default 5; QT_QPA_PLATFORM=offscreen or a display)

#include "app/prompts.h"
#include "app/resources.h"
#include "app/startup.h"
#include "mainwindow/main_window.h"
#include "projects/core/project_details.h"
#include "projects/core/project_store.h"
#include "projects/project_management.h"
#include "program_files.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

using namespace tess;

namespace {

constexpr const char* kChildFlag = "--first-frame-child";
constexpr int kProjects = 5;
constexpr int kLargeChars = 1000000;
constexpr double kTargetRatio = 2.0;

// In a child run: the first paint of the main window ends the process.
class FirstFrame : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && watched->inherits("tess::MainWindow")) std::_Exit(0);
        return false;
    }
};

bool childRun = false;

void watchFirstFrame() {
    if (childRun) qApp->installEventFilter(new FirstFrame);
}
Q_COREAPP_STARTUP_FUNCTION(watchFirstFrame)

// The program's own files, and settings that keep the licence window away.
void installProgramFiles(const QString& to) {
    bench::installProgramFiles(to);
    QDir(to).mkpath(QStringLiteral("settings"));
    QDir(to).mkpath(QStringLiteral("databases"));
    QFile settings(QDir(to).filePath(QStringLiteral("settings/settings.json")));
    if (!settings.open(QIODevice::WriteOnly) || settings.write("{\"show_license\": false}") < 0) std::abort();
}

// Five projects in the working directory's store; a large one's client name is kLargeChars long.
void makeProjects(const QString& dir, bool large) {
    const QString store = QDir(dir).filePath(QStringLiteral("user_projects"));
    QDir().mkpath(store);
    const QString client = large ? QString(kLargeChars, u'c') : QStringLiteral("Client");
    for (int i = 0; i < kProjects; ++i) {
        const QString name = QStringLiteral("Project%1").arg(i + 1);
        auto folder = projects::createProject(store, {name, QStringLiteral("Client"), QStringLiteral("2025-01-01"),
                                                      QStringLiteral("2025-12-31"), QStringLiteral("en"), QStringLiteral("de")});
        if (!folder) qFatal("%s", qPrintable(folder.errorMessage()));
        QFile details(projects::detailsPathOf(*folder));
        const QByteArray json = "{\"Project Name\": \"" + name.toUtf8() + "\", \"Client Name\": \"" + client.toUtf8() +
                                "\", \"Date\": \"2025-01-01\", \"Deadline\": \"2025-12-31\", \"Source Language\": \"en\", "
                                "\"Target Language\": \"de\"}";
        if (!details.open(QIODevice::WriteOnly) || details.write(json) != json.size()) std::abort();
    }
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

struct Figures {
    std::vector<double> startup, listing, paint, details;  // seconds
};

double startOnce(const QString& dir) {
    QProcess child;
    child.setWorkingDirectory(dir);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer clock;
    clock.start();
    child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(kChildFlag)});
    if (!child.waitForFinished(120000) || child.exitCode() != 0) qFatal("a start-up did not reach its first frame");
    return clock.nsecsElapsed() / 1e9;
}

// Start-ups first, in fresh processes; then listings and paints in this one, in the same folder.
Figures measure(bool large, int runs) {
    Figures out;
    QTemporaryDir dir;
    installProgramFiles(dir.path());
    makeProjects(dir.path(), large);
    for (int run = 0; run < runs; ++run) out.startup.push_back(startOnce(dir.path()));
    const QString before = QDir::currentPath();
    QDir::setCurrent(dir.path());
    {
        auto* window = new MainWindow(qApp, QStringLiteral("English"));
        window->show();
        QCoreApplication::processEvents();
        for (int run = 0; run < runs; ++run) {
            QElapsedTimer clock;
            clock.start();
            window->pm->load_projects();
            QCoreApplication::processEvents();  // the layout requests of the new rows
            out.listing.push_back(clock.nsecsElapsed() / 1e9);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            clock.restart();
            const QPixmap page = window->pm->grab();
            out.paint.push_back(clock.nsecsElapsed() / 1e9);
            clock.restart();
            for (const QString& path : projects::findProjects(projects::storeFolder()))
                if (!projects::readDetailsJson(path)) qFatal("unreadable details");
            out.details.push_back(clock.nsecsElapsed() / 1e9);
        }
        delete window;
    }
    QDir::setCurrent(before);
    return out;
}

bool compare(const char* what, const std::vector<double>& ordinary, const std::vector<double>& large) {
    const double ratio = median(large) / std::max(median(ordinary), 1e-6);
    std::printf("%-9s ordinary median %.3f s, large median %.3f s (max %.3f): %.2fx, target %.1fx %s\n", what,
                median(ordinary), median(large), *std::max_element(large.begin(), large.end()), ratio, kTargetRatio,
                ratio <= kTargetRatio ? "met" : "MISSED");
    return ratio <= kTargetRatio;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], kChildFlag) == 0) {
        childRun = true;
        return tess::runMain(argc, argv);
    }
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    QApplication app(argc, argv);
    registerResources();
    std::printf("%d projects, ordinary and with a client name of %d characters, %d runs each\n", kProjects, kLargeChars,
                runs);
    const Figures ordinary = measure(false, runs);
    const Figures large = measure(true, runs);
    bool met = compare("start-up", ordinary.startup, large.startup);
    met = compare("listing", ordinary.listing, large.listing) && met;
    std::printf("          of which reading the details: ordinary median %.3f s, large median %.3f s\n", median(ordinary.details),
                median(large.details));
    met = compare("paint", ordinary.paint, large.paint) && met;
    return met ? 0 : 1;
}
