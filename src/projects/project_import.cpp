// Importing a project archive (members of ProjectManagement): everything that can be checked is
// checked first, the unpacking runs on a worker under a progress dialog, and only then is the
// loaded project closed and the new folder put in place; the staging folder goes on a worker too.

#include "app/core/guard.h"
#include "app/core/logger.h"
#include "app/prompts.h"
#include "projects/archive_import_thread.h"
#include "projects/core/project_archive.h"
#include "projects/core/project_archive_import.h"
#include "projects/core/project_store.h"
#include "projects/project_management.h"
#include "table/progress_bar_thread.h"

#include <QDir>
#include <QFileInfo>
#include <QProgressBar>
#include <QScopedValueRollback>
#include <memory>

namespace tess {

void ProjectManagement::import_project() {
    const QString store = projects::storeFolder();
    const auto chosen = prompts::current().getOpenFileName(
        {this, QStringLiteral("Import Project"), store, QStringLiteral("Zip Files (*.zip)")});
    if (chosen.path.isEmpty()) return;
    auto fail = [this](const QString& why) {
        logger().error(QStringLiteral("Failed to import project: ") + why);
        prompts::critical(this, QStringLiteral("Failed to import project: ") + why);
    };
    const auto name = projects::importFolderName(chosen.path);
    if (!name) {
        // A name that is there but unsafe gets the rule it breaks, as a typed one does.
        const QString stem = projects::archiveStem(chosen.path);
        if (const auto problem = stem.isEmpty() ? std::nullopt : projects::unsafeNameProblem(stem)) return fail(*problem);
        return fail(QStringLiteral("the file name \"%1\" gives no usable project folder name.")
                        .arg(QFileInfo(chosen.path).fileName()));
    }
    // Everything that can be checked is checked before the loaded project is closed or a file written.
    auto layout = projects::inspectProjectArchive(chosen.path);
    if (!layout) return fail(layout.errorMessage());
    if (!*layout) {
        prompts::warning(this, QStringLiteral("Invalid project file."));
        return;
    }
    const QString replaced = projects::existingEntryFor(store, *name);
    const bool loaded = !replaced.isEmpty() && m_sync && projects::liesInside(m_sync->dbPath(), replaced);
    if (!replaced.isEmpty() && !confirmReplacement(replaced, loaded)) return;
    Status outcome;
    {
        const QScopedValueRollback importing(m_importing, true);
        auto staging = std::make_unique<projects::ImportStaging>(store);
        outcome = runImportStep([&](const std::function<void(int)>& progress) {
            return staging->unpack(chosen.path, **layout, *name, replaced, projects::DEFAULT_UNPACK_CAP,
                                   [&progress](qsizetype done, qsizetype total) {
                                       progress(total > 0 ? int(done * 100 / total) : 100);
                                   });
        });
        if (outcome) {
            if (loaded) unloadProject(true);
            outcome = staging->place();
            load_projects();  // the staging folder is still in use: the listing's cleanup leaves it be
        }
        // The staging folder may hold a whole project (the replaced one, or what was unpacked):
        // it goes off the GUI thread too, and before any box.
        (void)runImportStep(
            [&staging](const std::function<void(int)>&) {
                staging.reset();
                return Status{};
            },
            true);
    }
    if (!outcome) return fail(outcome.errorMessage());
    prompts::info(this, QStringLiteral("Project imported successfully."));
}

Status ProjectManagement::runImportStep(const std::function<Status(const std::function<void(int)>&)>& step, bool busy) {
    ArchiveImportThread worker(step);
    ProgressBarThread dialog(&worker, this);
    if (busy) dialog.progress_bar->setRange(0, 0);  // how far it has got is not known
    connect(&worker, &QThread::finished, &dialog, guard([&dialog] { dialog.close(); }));
    worker.start();
    prompts::current().execProgress(dialog);
    // The dialog closes when the worker has ended; should it go away sooner, the import waits.
    worker.wait();
    return worker.result;
}

bool ProjectManagement::refuseWhileImporting() {
    if (!m_importing) return false;
    prompts::warning(this, QStringLiteral("A project is being imported. Please wait until it has finished."));
    return true;
}

bool ProjectManagement::confirmReplacement(const QString& folder, bool holdsLoadedProject) {
    QString text = QStringLiteral("The project folder '") + folder +
                   QStringLiteral("' already exists. Replace it with the project of the archive? Everything in it "
                                  "will be deleted except the ZIP archives directly in it.");
    if (holdsLoadedProject)
        text += QStringLiteral(" It holds the loaded project, which will be closed without saving.");
    return prompts::show({this, QMessageBox::Question, QStringLiteral("Replace Project"), text,
                          QMessageBox::Yes | QMessageBox::Cancel, QMessageBox::Cancel}) == QMessageBox::Yes;
}

}  // namespace tess
