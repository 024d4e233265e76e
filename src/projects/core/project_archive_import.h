#pragma once
// Importing a project archive into the store. The archive is unpacked into a staging folder of
// its own inside the store (the same file system, so placing it is a rename), its top folder
// stripped, its single database renamed after the new folder, and its details checked; only then
// does it replace or become user_projects/<name>. A refused import leaves nothing behind and
// replaces nothing.

#include "platform/result.h"
#include "projects/core/project_archive.h"

#include <QString>
#include <QTemporaryDir>
#include <memory>

namespace tess::projects {

class ImportStaging {
public:
    // The staging folder is made inside `store` (created when missing); dropped, with whatever
    // is still in it, when the staging ends.
    explicit ImportStaging(const QString& store);
    ~ImportStaging();
    ImportStaging(const ImportStaging&) = delete;
    ImportStaging& operator=(const ImportStaging&) = delete;

    // Unpacks and prepares the project that will be named `name`.
    Status unpack(const QString& zipPath, const ArchiveLayout& layout, const QString& name,
                  qint64 maxTotalBytes = DEFAULT_UNPACK_CAP);

    // Puts the unpacked project at `target`. `replaced` (empty: none), the store's entry of that
    // name in any letter case, goes whole, except for the *.zip archives directly in it, which
    // move into the new folder (an archive of the same name from the archive yields to them). On
    // a failure the replaced entry stays as it was.
    Status place(const QString& target, const QString& replaced);

private:
    QString m_store;
    bool m_storeExisted = false;
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_root;  // the unpacked project folder inside the staging folder
};

}  // namespace tess::projects
