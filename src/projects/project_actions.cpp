// Editing, deleting and exporting projects (members of ProjectManagement).

#include "app/core/logger.h"
#include "app/prompts.h"
#include "projects/core/project_archive.h"
#include "projects/core/project_details.h"
#include "projects/core/project_store.h"
#include "projects/create_project.h"
#include "projects/project_management.h"

#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>

namespace tess {

// Reads and checks the stored details before a dialog exists, so a damaged settings file ends in a
// message rather than a half-filled form. A folder without a settings file is passed over
// silently. The list is rebuilt after the dialog closes, whether the user saved or cancelled.
void ProjectManagement::edit_project(const QString& directory) {
    const QString settings_path = projects::detailsPathOf(directory);
    if (!QFileInfo::exists(settings_path)) return;
    auto json = projects::readDetailsJson(settings_path);
    // A failed read is carried over as an error of the second result type, so the single check
    // below covers both an unreadable file and details that cannot be converted.
    auto details = json ? projects::fullDetails(*json) : Result<projects::ProjectDetails>(json.error());
    if (!details) {
        logger().error(QStringLiteral("Error reading ") + settings_path + QStringLiteral(": ") + details.errorMessage());
        prompts::critical(this, QStringLiteral("Error reading ") + settings_path + QStringLiteral(": ") +
                                    details.errorMessage());
        return;
    }
    CreateProject dialog(this, QStringLiteral("edit"), *details, true);
    // Has to be set before the dialog runs: an empty project_directory stands for no folder, and
    // the constructor does not take one.
    dialog.project_directory = directory;
    prompts::current().exec(dialog);
    load_projects();
}

namespace {

// Nobody should lose a backup or a nested copy by surprise: the question names them.
QString backupsNote(const QString& directory) {
    constexpr int kShown = 10;
    // With 12 finds the note lists the first 10 and ends in "and 2 more"; with none it is empty
    // and the question stays short.
    const QStringList found = projects::backupsInside(directory);
    if (found.isEmpty()) return {};
    QString note = QStringLiteral(" These archives and project folders inside it will be deleted too: ") +
                   QStringList(found.mid(0, kShown)).join(QStringLiteral(", "));
    if (found.size() > kShown) note += QStringLiteral(" and %1 more").arg(found.size() - kShown);
    return note + u'.';
}

}  // namespace

// Asks first, removes the folder, and changes the loaded state and the list after the removal has
// gone through. A removal that fails, meets a file in use or is denied returns early, leaving the
// project loaded and its row in place.
void ProjectManagement::delete_project(const QString& directory) {
    // With the folder already gone there is nothing to delete. Agreeing just rebuilds the list
    // from what the store holds; declining leaves the stale row on show.
    if (!QFileInfo::exists(directory)) {
        if (prompts::question(this, QStringLiteral("The project directory '") + directory +
                                        QStringLiteral("' no longer exists. Do you want to remove the entry?")))
            load_projects();
        return;
    }
    if (!prompts::question(this, QStringLiteral("Are you sure you want to delete the project in ") + directory +
                                     QStringLiteral("? Its folder and every file in it will be deleted.") +
                                     backupsNote(directory)))
        return;
    // Worked out while the folder still exists, but acted on after the removal has succeeded.
    const bool loaded = m_sync && projects::liesInside(m_sync->dbPath(), directory);
    auto outcome = projects::removeProjectFolder(directory, projects::storeFolder());
    if (!outcome) {
        logger().error(QStringLiteral("Failed to delete project entry: ") + outcome.errorMessage());
        prompts::critical(this, QStringLiteral("Failed to delete project entry: ") + outcome.errorMessage());
        return;
    }
    // A file in use is not an error of the outcome: it arrives as a name inside a successful
    // result, so it needs its own check after the one above.
    if (!outcome->inUse.isEmpty()) {
        prompts::warning(this,
                         QStringLiteral("The file '") + outcome->inUse +
                             QStringLiteral("' is currently in use by another application. Please close any open "
                                            "files and try again."),
                         QStringLiteral("File in Use"));
        return;
    }
    if (outcome->permissionDenied) {
        prompts::info(this, QStringLiteral("One or more files in the project directory are currently in use by another "
                                           "application. Please close any open files and try again."));
        return;
    }
    // The deleted project can no longer be saved: it stops being the loaded one, its rows stay on show.
    if (loaded) unloadProject(false);
    load_projects();
    prompts::info(this, QStringLiteral("Project entry deleted successfully."));
}

// Compares the typed text with the labels of each row, not just the ID column, so an exact project
// or client name finds its row too. The first match from the top whose settings file exists wins.
// Returns the folder, or nullopt when no row fits.
std::optional<QString> ProjectManagement::get_project_info_by_id(const QString& project_id) {
    logger().info(QStringLiteral("Searching for project with ID: ") + project_id);
    for (const Row& row : std::as_const(m_rows)) {
        for (const QLabel* label : row.labels) {
            logger().info(QStringLiteral("Checking widget with text: ") + label->text());
            if (label->text() != project_id) {
                logger().info(QStringLiteral("Project ID mismatch: ") + label->text() + QStringLiteral(" != ") + project_id);
                continue;
            }
            logger().info(QStringLiteral("Found matching project with directory: ") + row.directory);
            const QString settings_path = projects::detailsPathOf(row.directory);
            if (!QFileInfo::exists(settings_path)) {
                logger().info(QStringLiteral("Settings path does not exist: ") + settings_path);
                // Leaves the label loop alone; the search goes on with the next row, where the
                // same text may still lead to a usable folder.
                break;  // the other labels of this row lead to the same folder
            }
            return row.directory;
        }
    }
    logger().error(QStringLiteral("Project not found"));
    return std::nullopt;
}

// Keeps asking until an ID leads to a folder or the user cancels. The loaded project is closed
// first if it is the one being exported, so that its database is not held open while it is packed.
void ProjectManagement::export_project() {
    std::optional<QString> folder;
    while (!folder) {
        auto id = prompts::current().getText(
            {this, QStringLiteral("Export Project"), QStringLiteral("Enter the ID of the project to export:")});
        if (!id) {
            prompts::warning(this, QStringLiteral("Export canceled by user."));
            return;
        }
        logger().info(QStringLiteral("User entered project ID: ") + *id);
        folder = get_project_info_by_id(*id);
        if (!folder) prompts::warning(this, QStringLiteral("Project ID not found. Please enter a valid ID."));
    }
    logger().info(QStringLiteral("Found project info: ") + *folder);
    // The archive is named after the folder, which the store vouches for, never after a value
    // read from the details.
    const QString name = QFileInfo(*folder).fileName();
    // The archive lands inside the folder it packs: a folder named Alpha gets Alpha/Alpha.zip.
    const QString archive = *folder + u'/' + name + QStringLiteral(".zip");
    if (m_sync && projects::liesInside(m_sync->dbPath(), *folder)) {
        // May refuse, in which case the export ends here with the project still loaded. It must
        // come before unloadProject, after which there would be no edits left to settle.
        if (!settleUnsavedEdits(QStringLiteral("exporting the project"))) return;
        unloadProject(true);
        prompts::info(this, QStringLiteral("Project closed successfully."));
    }
    // A save killed part-way must not travel as a hot journal beside a half-written database.
    recoverJournal(projects::databasePathOf(*folder));
    if (Status s = projects::writeProjectArchive(*folder, archive); !s) {
        logger().error(QStringLiteral("Failed to export project: ") + s.errorMessage());
        prompts::critical(this, QStringLiteral("Failed to export project: ") + s.errorMessage());
        return;
    }
    // For display alone: the path is made relative to the working directory, while the archive was
    // written using the full folder path.
    const QString shown = QDir::toNativeSeparators(QDir::current().relativeFilePath(*folder));
    prompts::info(this, QStringLiteral("Project exported successfully as ") + name + QStringLiteral(".zip in ") + shown +
                            QStringLiteral("."));
}

}  // namespace tess
