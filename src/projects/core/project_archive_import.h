#pragma once
// Importing a project archive into the store. The archive is unpacked into a staging folder of
// its own inside the store (the same file system, so placing it is a rename), its top folder
// stripped, its single database renamed after the new folder, and its details checked; only then
// does it replace or become user_projects/<name>. A refused import leaves nothing behind and
// replaces nothing.
//
// The staging folder, "<store>/.import-XXXXXX", holds the unpacked project in "project" and,
// while a replacement is placed, the replaced folder in "replaced":
//   1. unpack into project/, then one filesystem-wide sync;
//   2. rename the replaced folder to replaced/  (first rename);
//   3. rename project/<root> to the target       (second rename);
//   4. move the *.zip files left in replaced/ into the target, then drop the staging folder.
// A run killed between these steps leaves a staging folder that the next listing settles
// (recoverInterruptedImports).

#include "platform/result.h"
#include "projects/core/project_archive.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <memory>

namespace tess::projects {

class ImportStaging {
public:
    // The staging folder is made inside `store` (created when missing); dropped, with whatever
    // is still in it, when the staging ends. Until then no cleanup of this program touches it.
    explicit ImportStaging(const QString& store);
    ~ImportStaging();
    ImportStaging(const ImportStaging&) = delete;
    ImportStaging& operator=(const ImportStaging&) = delete;

    // Unpacks and prepares the project that will be named `name`, then syncs the file system
    // once, so that what the renames of place() publish is on disk. May run on a worker thread.
    Status unpack(const QString& zipPath, const ArchiveLayout& layout, const QString& name,
                  qint64 maxTotalBytes = DEFAULT_UNPACK_CAP, const UnpackProgress& progress = {});

    // Puts the unpacked project at `target`. `replaced` (empty: none), an entry of the store,
    // goes whole, except for the *.zip archives directly in it, which move into the new folder
    // (an archive of the same name from the archive yields to them). On a failure before the
    // new folder is in place the replaced entry stays as it was.
    Status place(const QString& target, const QString& replaced);

    // Called with 1 and 2 just before each of the two renames of place() and with 3 just after
    // the second (whoever wants to see an import stop there, such as a kill test).
    std::function<void(int)> onRename;

private:
    QString m_store;
    bool m_storeExisted = false;
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_root;  // the unpacked project folder inside the staging folder
};

// What settling one staging folder found, for the log.
struct ImportCleanupNote {
    bool kept = false;  // the folder stays; `text` says why
    QString text;
};

// Settles the staging folders of imports that were killed: every folder directly in `store`
// named ".import-" and six letters or digits that holds nothing but "project" and/or "replaced"
// (never one with a settings.json at its top), unless an import of this program still uses it.
// A replaced folder whose project folder is missing is renamed back (its name taken from the
// single *.db in it); when the project folder is there, the *.zip files left in the replaced
// folder move into it. The staging folder goes only when all of that succeeded; otherwise it
// stays as it is.
QList<ImportCleanupNote> recoverInterruptedImports(const QString& store);

}  // namespace tess::projects
