#pragma once
// The project store: the folder user_projects in the working directory, one folder per project
// holding settings.json, <folder name>.db and, once saved, styles.xml. A project is any folder
// below the store (not the store itself) that holds a settings.json.

#include "platform/result.h"
#include "projects/core/project_details.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace tess::projects {

inline const QString STORE_FOLDER = QStringLiteral("user_projects");
inline const QString STYLES_FILE = QStringLiteral("styles.xml");
// An import unpacks into a hidden folder of this prefix directly below the store; one that a
// killed run left behind is never listed as a project.
inline const QString IMPORT_STAGING_PREFIX = QStringLiteral(".import-");

// user_projects resolved against the current working directory, absolute.
QString storeFolder();

QString databasePathOf(const QString& projectFolder);  // folder/<last component>.db
QString detailsPathOf(const QString& projectFolder);   // folder/settings.json
QString stylesPathOf(const QString& projectFolder);    // folder/styles.xml
QString folderOfDatabase(const QString& dbPath);       // the database's parent folder

// The settings.json files below the store, in walk order: each folder's projects, then, depth
// first, the folders below it. Symbolic links and import staging folders are not followed. A
// missing store gives nothing.
QStringList findProjects(const QString& store);

// Removes the temporary files that an interrupted details write leaves beside settings.json
// ("settings.json.tess-" and six letters or digits) directly in each of these project folders,
// and nowhere else: a file of that name elsewhere is not ours, nor is any other name there
// ("settings.json.backup"). Links are not followed. Returns the paths removed.
QStringList removeInterruptedDetailsWrites(const QStringList& projectFolders);

// What deleting `folder` takes with it that someone may want back: the ZIP archives and the
// project folders below it, as paths relative to `folder`, sorted.
QStringList backupsInside(const QString& folder);

// A name the dialog's own checks let through can still leave the store or fail on disk: one
// folder name only, and none that the store keeps for an import's staging folder. Returns the
// warning to show, none when the name is safe.
std::optional<QString> unsafeNameProblem(const QString& name);
// The entry directly in `store` that `name` would take: the one of exactly that name, else one
// that differs only in letter case; empty when none.
QString existingEntryFor(const QString& store, const QString& name);
// The warning for a name already taken directly below the store, letter case ignored.
std::optional<QString> duplicateNameProblem(const QString& name, const QString& store);

// Whether `path` lies strictly inside `folder` once both are resolved (symbolic links and "..").
bool liesInside(const QString& path, const QString& folder);

// Creation in the store: the folder (refused when one of that name, in any case, exists), the
// details and the empty database. Returns the project folder.
Result<QString> createProject(const QString& store, const ProjectDetails& details);

// Removes a project folder with everything below it, never following a symbolic link. Refuses a
// folder that does not lie inside the store or that is itself a link. `inUse` receives the first
// file another program holds (the rename probe), and then nothing is removed.
struct RemoveOutcome {
    QString inUse;  // non-empty: the probe refused this file
    bool permissionDenied = false;
};
Result<RemoveOutcome> removeProjectFolder(const QString& folder, const QString& store);

}  // namespace tess::projects
