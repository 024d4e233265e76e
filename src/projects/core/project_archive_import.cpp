#include "projects/core/project_archive_import.h"

#include "projects/core/project_details.h"
#include "projects/core/project_store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace tess::projects {

namespace {

// The archive's project keeps its database under whatever name its old folder had; the list
// looks for <folder>.db. Only a single database is unambiguous.
Status renameDatabase(const QString& root, const QString& name) {
    const QStringList dbs = QDir(root).entryList({QStringLiteral("*.db")}, QDir::Files | QDir::Hidden);
    const QString wanted = name + QStringLiteral(".db");
    if (dbs.size() != 1 || dbs.first() == wanted) return {};
    QDir dir(root);
    const QString journal = dbs.first() + QStringLiteral("-journal");
    if (!dir.rename(dbs.first(), wanted))
        return Error{QStringLiteral("Cannot rename the project database '%1'.").arg(dbs.first())};
    if (dir.exists(journal) && !dir.rename(journal, wanted + QStringLiteral("-journal")))
        return Error{QStringLiteral("Cannot rename the journal '%1'.").arg(journal)};
    return {};
}

Status moveArchives(const QString& from, const QString& to) {
    const QStringList zips = QDir(from).entryList({QStringLiteral("*.zip"), QStringLiteral("*.ZIP")},
                                                  QDir::Files | QDir::Hidden | QDir::NoSymLinks);
    for (const QString& zip : zips) {
        const QString dest = to + u'/' + zip;
        if (QFileInfo(dest).isDir()) continue;
        QFile::remove(dest);
        if (!QFile::rename(from + u'/' + zip, dest))
            return Error{QStringLiteral("Cannot keep the archive '%1'.").arg(zip)};
    }
    return {};
}

}  // namespace

ImportStaging::ImportStaging(const QString& store) : m_store(store), m_storeExisted(QFileInfo(store).isDir()) {
    if (QDir().mkpath(store)) m_dir = std::make_unique<QTemporaryDir>(store + u'/' + IMPORT_STAGING_PREFIX + QStringLiteral("XXXXXX"));
}

ImportStaging::~ImportStaging() {
    m_dir.reset();
    if (!m_storeExisted) QDir().rmdir(m_store);  // only when the import left it empty
}

Status ImportStaging::unpack(const QString& zipPath, const ArchiveLayout& layout, const QString& name,
                             qint64 maxTotalBytes) {
    if (!m_dir || !m_dir->isValid())
        return Error{QStringLiteral("Cannot create a folder in '%1'.").arg(m_store)};
    // One level down: a folder made by mkpath gets the usual permissions, the staging folder not.
    const QString folder = m_dir->path() + QStringLiteral("/project");
    auto report = unpackArchive(zipPath, folder, maxTotalBytes);
    if (!report) return report.error();
    m_root = layout.top.isEmpty() ? folder : folder + u'/' + layout.top.chopped(1);
    auto details = readDetailsJson(detailsPathOf(m_root));
    auto listed = details ? listedDetails(*details) : Result<ListedDetails>(details.error());
    if (!listed) return Error{QStringLiteral("The project details cannot be read: ") + listed.errorMessage()};
    return renameDatabase(m_root, name);
}

Status ImportStaging::place(const QString& target, const QString& replaced) {
    if (m_root.isEmpty()) return Error{QStringLiteral("Nothing was unpacked.")};
    const QString old = m_dir->path() + QStringLiteral("/replaced");
    if (!replaced.isEmpty()) {
        if (QFileInfo(replaced).isSymLink())
            return Error{QStringLiteral("'%1' is a link, not a project folder.").arg(replaced)};
        if (!QDir().rename(replaced, old)) return Error{QStringLiteral("Cannot replace '%1'.").arg(replaced)};
    }
    if (!QDir().rename(m_root, target)) {
        if (!replaced.isEmpty()) QDir().rename(old, replaced);
        return Error{QStringLiteral("Cannot create the folder '%1'.").arg(target)};
    }
    m_root.clear();
    if (replaced.isEmpty() || !QFileInfo(old).isDir()) return {};
    if (Status s = moveArchives(old, target); !s) {
        // What could not be moved must not go with the staging folder.
        m_dir->setAutoRemove(false);
        return Error{s.errorMessage() + QStringLiteral(" It stays in '%1'.").arg(old)};
    }
    return {};
}

}  // namespace tess::projects
