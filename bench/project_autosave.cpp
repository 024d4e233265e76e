// Projects at scale: a store of 100 projects, one of them holding 100,000 rows and loaded into the
// grid. Measures an autosave tick with nothing changed, a tick after one edited cell, building
// the project page afresh (every project's progress measured) and rebuilding its list.
//
// Run from anywhere: it works in a temporary working directory of its own.
//   build/bench/bench_project_autosave

#include "app/prompts.h"
#include "app/resources.h"
#include "mainwindow/main_window.h"
#include "platform/sqlite.h"
#include "projects/core/project_store.h"
#include "projects/project_management.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTableWidget>
#include <QTemporaryDir>

#ifdef TESS_HAVE_GBENCH
#include <benchmark/benchmark.h>
#endif

using namespace tess;

namespace {

// Times autosave ticks and project page work against one main window that all the cases share. The
// first call of window() creates the temporary store, fills it and opens the window on the big
// project; later calls return that same window, so set-up cost stays outside the timed loops and
// one case sees the table as earlier ones left it. The globals hold this state until main deletes
// it. Without Google Benchmark no window is built and only a notice is printed.
constexpr int kProjects = 100;
constexpr int kBigRows = 100000;
constexpr int kSmallRows = 200;

// Every box is answered at once with its default button, as a user clicking OK would.
class SilentPrompts : public prompts::Prompts {
public:
    QMessageBox::StandardButton message(const prompts::Message& m) override {
        // NoButton means the caller named no default, so Ok stands in.
        return m.defaultButton != QMessageBox::NoButton ? m.defaultButton : QMessageBox::Ok;
    }
    std::optional<QString> getText(const prompts::TextQuestion&) override { return std::nullopt; }
    std::optional<int> getInt(const prompts::IntQuestion&) override { return std::nullopt; }
    prompts::FileAnswer getOpenFileName(const prompts::FileQuestion&) override { return {}; }
    prompts::FileAnswer getSaveFileName(const prompts::FileQuestion&) override { return {}; }
    QString getExistingDirectory(const prompts::FileQuestion&) override { return {}; }
    // Returns at once without opening the dialog; 0 is QDialog::Rejected. Progress dialogs do run,
    // in execProgress, which blocks until they close.
    int exec(QDialog&) override { return 0; }
    int execProgress(QDialog& dialog) override { return dialog.exec(); }
    void showProgress(QDialog& dialog) override { dialog.show(); }
    QAction* execMenu(QMenu&, const QPoint&) override { return nullptr; }
};

// Installed by address and static, so it outlives the window, which main deletes before returning.
SilentPrompts g_prompts;
QTemporaryDir* g_dir = nullptr;
MainWindow* g_window = nullptr;
QString g_big;

// The second call is needed because no event loop is running here: a plain sendPostedEvents() then
// leaves deleteLater() objects waiting, and naming DeferredDelete releases them.
void settle() {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Fills the project's database through one prepared statement in one transaction, so SQLite does
// not commit row by row.
void fillProject(const QString& folder, int rows) {
    auto c = sql::Connection::open(projects::databasePathOf(folder));
    (void)sql::inTransaction(*c, [&]() -> Status {
        auto st = c->prepare(QStringLiteral("INSERT INTO data (source, target) VALUES (?, ?)"));
        for (int i = 0; i < rows; ++i)
            (void)st->run({QStringLiteral("Segment %1: the <-1->quick<-1-> brown fox jumps.").arg(i),
                           i % 3 ? QStringLiteral("Segment %1: der schnelle braune Fuchs.").arg(i) : QString()});
        return {};
    });
}

MainWindow& window() {
    if (g_window) return *g_window;
    g_dir = new QTemporaryDir;
    // Must come before the relative paths below, which would otherwise land in the caller's
    // folder.
    QDir::setCurrent(g_dir->path());
    for (const char* dir : {"settings", "databases", "docs/licenses"}) QDir().mkpath(QString::fromLatin1(dir));
    for (const char* name : {"settings/settings.json", "docs/SHORTCUTS.md", "docs/licenses/EULA.md"}) {
        QFile file(QString::fromLatin1(name));
        file.open(QIODevice::WriteOnly);
        // Only the settings path starts with 's'; the two docs files get a stub heading.
        file.write(name[0] == 's' ? "{\"show_license\": false}" : "# -\n");
    }
    for (int p = 0; p < kProjects; ++p) {
        const QString name = p == 0 ? QStringLiteral("Big") : QStringLiteral("P%1").arg(p);
        auto folder = projects::createProject(projects::storeFolder(),
                                              {name, QStringLiteral("Client"), QStringLiteral("2025-01-01"),
                                               QStringLiteral("2025-12-31"), QStringLiteral("en"), QStringLiteral("de")});
        fillProject(*folder, p == 0 ? kBigRows : kSmallRows);
        if (p == 0) g_big = *folder;
    }
    registerResources();
    prompts::install(&g_prompts);
    g_window = new MainWindow(qApp, QStringLiteral("English"));
    g_window->show();
    g_window->pm->load_projects();
    g_window->pm->load_project(g_big);
    // Delivers what loading has queued, so that it does not fall into the first measurement.
    settle();
    return *g_window;
}

#ifdef TESS_HAVE_GBENCH

void BM_AutosaveTickNothingChanged(benchmark::State& state) {
    ProjectManagement* pm = window().pm;
    for (auto _ : state) pm->autosave_state();
    state.counters["rows"] = double(window().table->rowCount());
}

void BM_AutosaveTickAfterOneEdit(benchmark::State& state) {
    MainWindow& w = window();
    ProjectManagement* pm = w.pm;
    // Row 50,000 of the big project, which must still be loaded in the table.
    QTableWidgetItem* item = w.table->item(kBigRows / 2, 1);
    int i = 0;
    // Taken before the loop so that the counter reports only this run's full writes: 3 before and
    // 5 after gives 2.
    const int full = pm->sync()->fullWrites();
    for (auto _ : state) {
        state.PauseTiming();
        // The number changes with each pass because QTableWidgetItem ignores a text equal to its
        // present one, and the tick would then find no new edit.
        item->setText(QStringLiteral("edited %1").arg(++i));  // the working store follows here
        state.ResumeTiming();
        pm->autosave_state();
    }
    state.counters["full_writes"] = double(pm->sync()->fullWrites() - full);
}

// A new page measures every project's progress; the list rebuilt later measures none again.
void BM_BuildProjectPage(benchmark::State& state) {
    MainWindow& w = window();
    for (auto _ : state) {
        auto* page = new ProjectManagement(*w.workspace, &w);
        state.PauseTiming();
        // Deletion and the events it leaves are kept off the clock; only construction is timed.
        delete page;
        settle();
        state.ResumeTiming();
    }
}

void BM_RebuildProjectList(benchmark::State& state) {
    ProjectManagement* pm = window().pm;
    for (auto _ : state) {
        pm->load_projects();
        state.PauseTiming();
        settle();
        state.ResumeTiming();
    }
}

BENCHMARK(BM_AutosaveTickNothingChanged)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AutosaveTickAfterOneEdit)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildProjectPage)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_RebuildProjectList)->Unit(benchmark::kMillisecond);

#endif

}  // namespace

int main(int argc, char** argv) {
    // Set before QApplication, whose constructor picks the platform plugin; a value already given
    // by the user is kept.
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
#ifdef TESS_HAVE_GBENCH
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
#else
    fprintf(stderr, "Google Benchmark is not installed; nothing measured.\n");
#endif
    // The window goes first, while the application object and its working folder still exist;
    // deleting g_dir then removes the folder. Both are null if no case ran.
    delete g_window;
    delete g_dir;
    return 0;
}
