// Importing a project archive of 10,000 small members (the member cap, about 1 MB) through the
// project page, as a new project and as the replacement of an existing one (whose 10,000 files
// go with it). For each run: the whole import from the file dialog's answer to the last box
// (unpacking, the sync that makes it durable, the renames, the listing and dropping the staging
// folder), the time of each progress dialog, and the longest stretch with no progress dialog on
// screen. Target: the whole import under 3 s on a quiet machine, sync included.
//
// Run from anywhere: it works in a temporary working directory of its own, on the file system
// of the system's temporary folder (TMPDIR).
//   build/bench/bench_project_import [runs per kind, default 5]

#include "app/prompts.h"
#include "app/resources.h"
#include "mainwindow/main_window.h"
#include "projects/core/project_archive.h"
#include "projects/core/project_store.h"
#include "projects/project_management.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

using namespace tess;

namespace {

constexpr int kMembers = 10000;
constexpr qint64 kTargetMs = 3000;

// Answers the file dialog with the archive and Replace with Yes, and notes when each progress
// dialog comes and goes: the window stands still outside them.
class ImportPrompts : public prompts::Prompts {
public:
    QString path;
    QElapsedTimer clock;
    QList<QPair<qint64, qint64>> dialogs;  // shown, closed
    QStringList boxes;

    // The longest stretch up to `end` with no progress dialog on screen.
    qint64 longestStall(qint64 end) const {
        qint64 longest = 0, from = 0;
        for (const auto& [shown, closed] : dialogs) {
            longest = std::max(longest, shown - from);
            from = closed;
        }
        return std::max(longest, end - from);
    }

    QMessageBox::StandardButton message(const prompts::Message& m) override {
        boxes << m.text;
        if (m.buttons.testFlag(QMessageBox::Yes)) return QMessageBox::Yes;
        return m.defaultButton != QMessageBox::NoButton ? m.defaultButton : QMessageBox::Ok;
    }
    std::optional<QString> getText(const prompts::TextQuestion&) override { return std::nullopt; }
    std::optional<int> getInt(const prompts::IntQuestion&) override { return std::nullopt; }
    prompts::FileAnswer getOpenFileName(const prompts::FileQuestion&) override {
        clock.start();
        return {path, {}};
    }
    prompts::FileAnswer getSaveFileName(const prompts::FileQuestion&) override { return {}; }
    QString getExistingDirectory(const prompts::FileQuestion&) override { return {}; }
    int exec(QDialog& dialog) override { return dialog.exec(); }
    int execProgress(QDialog& dialog) override {
        const qint64 shown = clock.elapsed();
        const int result = dialog.exec();
        dialogs.append({shown, clock.elapsed()});
        return result;
    }
    void showProgress(QDialog& dialog) override { dialog.show(); }
    QAction* execMenu(QMenu&, const QPoint&) override { return nullptr; }
};

// A project folder that archives to kMembers members of about 100 bytes each (settings.json, the
// database, small text files in ten folders and the folders), archived outside the store.
QString makeArchive(const QString& scratch) {
    auto folder = projects::createProject(scratch, {QStringLiteral("Alpha"), QStringLiteral("Client"),
                                                    QStringLiteral("2025-01-01"), QStringLiteral("2025-12-31"),
                                                    QStringLiteral("en"), QStringLiteral("de")});
    if (!folder) qFatal("%s", qPrintable(folder.errorMessage()));
    for (int i = 0; i < kMembers - 13; ++i) {  // with the two files and eleven folders: kMembers
        const QString dir = *folder + QStringLiteral("/n/%1").arg(i % 10);
        if (i < 10) QDir().mkpath(dir);
        QFile f(dir + QStringLiteral("/%1").arg(i));
        if (!f.open(QIODevice::WriteOnly)) qFatal("cannot write");
        f.write(QStringLiteral("Note %1\n").arg(i).toUtf8());
    }
    const QString zip = QDir(scratch).absoluteFilePath(QStringLiteral("Alpha.zip"));
    if (!projects::writeProjectArchive(*folder, zip)) qFatal("cannot archive");
    return zip;
}

qint64 median(QList<qint64> v) {
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? -1 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    QTemporaryDir dir;
    QDir::setCurrent(dir.path());
    for (const char* d : {"settings", "databases", "docs/licenses"}) QDir().mkpath(QString::fromLatin1(d));
    for (const char* name : {"settings/settings.json", "docs/SHORTCUTS.md", "docs/licenses/EULA.md"}) {
        QFile file(QString::fromLatin1(name));
        file.open(QIODevice::WriteOnly);
        file.write(name[0] == 's' ? "{\"show_license\": false}" : "# -\n");
    }
    ImportPrompts prompts;
    prompts.path = makeArchive(dir.filePath(QStringLiteral("scratch")));
    std::printf("archive: %d members, %lld bytes; working directory %s\n", kMembers,
                qint64(QFileInfo(prompts.path).size()), qPrintable(dir.path()));
    registerResources();
    prompts::install(&prompts);
    auto* window = new MainWindow(qApp, QStringLiteral("English"));
    QDir().mkpath(projects::storeFolder());

    bool met = true;
    for (const bool replacing : {false, true}) {
        QList<qint64> totals, stalls;
        for (int run = 0; run < runs; ++run) {
            const QString alpha = projects::storeFolder() + QStringLiteral("/Alpha");
            if (!replacing) {
                QDir(alpha).removeRecursively();
                ::sync();  // what the removal left for the disk does not fall into the next run
            }
            prompts.dialogs.clear();
            prompts.boxes.clear();
            window->pm->import_project_button->click();
            const qint64 total = prompts.clock.elapsed();
            if (prompts.boxes.isEmpty() || prompts.boxes.last() != QStringLiteral("Project imported successfully."))
                qFatal("the import failed: %s", qPrintable(prompts.boxes.join(QStringLiteral(" | "))));
            totals << total;
            stalls << prompts.longestStall(total);
            QString dialogs;
            for (const auto& [shown, closed] : std::as_const(prompts.dialogs))
                dialogs += QStringLiteral(" %1 ms").arg(closed - shown);
            std::printf("%s run %d: %lld ms in all, longest %lld ms without a progress dialog; progress dialogs:%s\n",
                        replacing ? "replace" : "new    ", run + 1, total, stalls.last(),
                        dialogs.isEmpty() ? " none" : qPrintable(dialogs));
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        const qint64 worst = *std::max_element(totals.begin(), totals.end());
        met = met && worst < kTargetMs;
        std::printf("%s: median %lld ms in all (worst %lld), median longest %lld ms without a progress dialog; "
                    "target %lld ms: %s\n",
                    replacing ? "replace" : "new    ", median(totals), worst, median(stalls), kTargetMs,
                    worst < kTargetMs ? "met" : "missed");
    }
    delete window;
    return met ? 0 : 1;
}
