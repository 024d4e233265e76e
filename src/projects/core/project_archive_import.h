#pragma once
// Importing a project archive into the store. The archive is unpacked into a staging folder of
// its own inside the store (the same file system, so placing it is a rename), its top folder
// stripped, its single database renamed after the new folder, and its details checked; only then
// does it replace or become user_projects/<name>. A refused import leaves nothing behind and
// replaces nothing.
//
// The staging folder, "<store>/.import-XXXXXX", holds the import's record (import.json), the
// unpacked project in "project" and, while a replacement is placed, the replaced folder in
// "replaced":
//   1. write the record (the folder replaced, the folder created, the unpacked root), unpack
//      into project/, then one sync of the whole file system;
//   2. rename the replaced folder to replaced/  (first rename);
//   3. rename the unpacked root to the target   (second rename);
//   4. move the *.zip files left in replaced/ into the target, then remove replaced/, project/
//      and, last, the record.
// A run killed between these steps leaves a staging folder that the next listing settles from
// its record alone (recoverInterruptedImports); a folder without a record is never touched.

#include "platform/result.h"
#include "projects/core/project_archive.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>

namespace tess::projects {

inline const QString IMPORT_RECORD_FILE = QStringLiteral("import.json");

// What an import is about to do, written into its staging folder before the first rename:
//   {
//       "replaces": "Good",
//       "creates": "Good",
//       "root": "project/Good"
//   }
// `replaces` and `creates` are names of entries directly in the store ("replaces" empty: none);
// `root` is the unpacked project folder relative to the staging folder: "project" or
// "project/<top folder>".
struct ImportRecord {
    QString replaces;
    QString creates;
    QString root;
};
QByteArray importRecordBytes(const ImportRecord& record);
// An error when the file cannot be read or names anything but what an import writes.
Result<ImportRecord> readImportRecord(const QString& path);

// The points of an import, and of the settling of a staging folder, where a test may stop it.
enum class ImportStep {
    BeforeSetAside = 1,   // just before the first rename
    BeforePlacing,        // just before the second rename
    Placed,               // just after the second rename
    ArchivesKept,         // the *.zip files of replaced/ are in the new folder
    ReplacedEmptied,      // everything in replaced/ is gone, its database too; replaced/ is there
    ReplacedRemoved,      // replaced/ is gone
    UnpackedRemoved,      // project/ is gone; the record is still there
    RecordRemoved,        // only the empty staging folder is left
};
using ImportStepHook = std::function<void(ImportStep)>;

class ImportStaging {
public:
    // The staging folder is made inside `store` (created when missing); dropped, with whatever
    // is still in it, when the staging ends. Until then no cleanup of this program touches it.
    explicit ImportStaging(const QString& store);
    ~ImportStaging();
    ImportStaging(const ImportStaging&) = delete;
    ImportStaging& operator=(const ImportStaging&) = delete;

    // Records the import, unpacks and prepares the project that will be named `name`, then
    // syncs the file system once, so that the record and what the renames of place() publish are
    // on disk. `replaced` (empty: none) is the entry of the store that place() replaces. May run
    // on a worker thread.
    Status unpack(const QString& zipPath, const ArchiveLayout& layout, const QString& name, const QString& replaced,
                  qint64 maxTotalBytes = DEFAULT_UNPACK_CAP, const UnpackProgress& progress = {});

    // Puts the unpacked project at <store>/<name>. The replaced entry goes whole, except for the
    // *.zip archives directly in it, which move into the new folder (an archive of the same name
    // from the archive yields to them). On a failure before the new folder is in place the
    // replaced entry stays as it was.
    Status place();

    // Called at each step of place() and of the removal of the staging folder.
    ImportStepHook onStep;

private:
    void reached(ImportStep step) const;

    QString m_store;
    bool m_storeExisted = false;
    QString m_dir;          // the staging folder; empty when it could not be made
    QString m_createError;  // why not
    bool m_keep = false;    // it holds what must not be removed
    std::optional<ImportRecord> m_record;
};

// What settling one staging folder found, for the log.
struct ImportCleanupNote {
    bool kept = false;  // the folder stays; `text` says why
    QString text;
};

// Settles the staging folders of imports that were killed: every folder directly in `store`
// named ".import-" and six letters or digits that holds the record of an import (beside it only
// "project" and "replaced"), unless an import of this program still uses it. From the record
// alone: with the unpacked root still there, a replaced folder goes back under its recorded
// name; with the root gone (the new project is in place), the *.zip files left in the replaced
// folder move into the new one. Then the staging folder is removed, the record last. Nothing is
// removed across a mount point; a folder that cannot be settled so stays as it is, with a note
// saying why. Folders without a record are not this program's and are left alone.
QList<ImportCleanupNote> recoverInterruptedImports(const QString& store, const ImportStepHook& onStep = {});

}  // namespace tess::projects
