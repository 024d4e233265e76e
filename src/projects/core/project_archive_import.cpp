#include "projects/core/project_archive_import.h"

#include "projects/core/project_details.h"
#include "projects/core/project_store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>

namespace tess::projects {

namespace {

namespace fs = std::filesystem;

const QString kUnpacked = QStringLiteral("project");
const QString kReplaced = QStringLiteral("replaced");

// The staging folders of the imports running in this program, which no cleanup may touch.
QMutex g_runningMutex;
QSet<QString> g_running;

QString runningKey(const QString& folder) { return QDir::cleanPath(QFileInfo(folder).absoluteFilePath()); }

void setRunning(const QString& folder, bool running) {
    const QMutexLocker lock(&g_runningMutex);
    if (running) g_running.insert(runningKey(folder));
    else g_running.remove(runningKey(folder));
}

bool isRunning(const QString& folder) {
    const QMutexLocker lock(&g_runningMutex);
    return g_running.contains(runningKey(folder));
}

QStringList databasesIn(const QString& folder) {
    return QDir(folder).entryList({QStringLiteral("*.db")}, QDir::Files | QDir::Hidden);
}

// The archive's project keeps its database under whatever name its old folder had; the list
// looks for <folder>.db. Only a single database is unambiguous.
Status renameDatabase(const QString& root, const QString& name) {
    const QStringList dbs = databasesIn(root);
    if (dbs.size() > 1) return Error{QStringLiteral("The archive holds more than one project database.")};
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

// An archive that cannot take its place in the new folder (a folder of that name is there, or
// the rename fails) is a failure: it must not go with the staging folder.
Status moveArchives(const QString& from, const QString& to) {
    const QStringList zips = QDir(from).entryList({QStringLiteral("*.zip")}, QDir::Files | QDir::Hidden | QDir::NoSymLinks);
    for (const QString& zip : zips) {
        const QString dest = to + u'/' + zip;
        if (QFileInfo(dest).isDir() || (QFileInfo::exists(dest) && !QFile::remove(dest)) ||
            !QFile::rename(from + u'/' + zip, dest))
            return Error{QStringLiteral("Cannot keep the archive '%1'.").arg(zip)};
    }
    return {};
}

// One sync of the whole file system that holds `folder`: every file written below it is on
// disk afterwards, at the cost of one call instead of one per file.
Status syncFileSystemOf(const QString& folder) {
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return Error{qt_error_string(errno)};
    const int rc = ::syncfs(fd);
    const int error = errno;
    ::close(fd);
    if (rc != 0) return Error{qt_error_string(error)};
    return {};
}

bool isRealFolder(const QString& path) {
    const QFileInfo info(path);
    return info.isDir() && !info.isSymLink();
}

// Settles one staging folder that holds only "project" and/or "replaced"; an empty text when
// everything succeeded, else why the folder stays.
QString settleStaging(const QString& store, const QString& staging, QList<ImportCleanupNote>& notes) {
    const QString replaced = staging + u'/' + kReplaced;
    if (!QFileInfo::exists(replaced) && !QFileInfo(replaced).isSymLink()) return {};
    if (!isRealFolder(replaced)) return QStringLiteral("'%1' is not a folder.").arg(replaced);
    const QStringList dbs = databasesIn(replaced);
    if (dbs.size() != 1)
        return QStringLiteral("'%1' holds %2 project databases, not one.").arg(replaced).arg(dbs.size());
    const QString name = dbs.first().chopped(3);
    if (unsafeNameProblem(name)) return QStringLiteral("'%1' gives no project name.").arg(dbs.first());
    const QString target = store + u'/' + name;
    const QFileInfo targetInfo(target);
    if (!targetInfo.exists() && !targetInfo.isSymLink()) {
        if (!QDir().rename(replaced, target)) return QStringLiteral("Cannot rename '%1' to '%2'.").arg(replaced, target);
        notes.append({false, QStringLiteral("Restored the project folder '%1' that an interrupted import had set aside.").arg(target)});
        return {};
    }
    if (!isRealFolder(target)) return QStringLiteral("'%1' is not a folder.").arg(target);
    if (Status s = moveArchives(replaced, target); !s) return s.errorMessage();
    return {};
}

}  // namespace

ImportStaging::ImportStaging(const QString& store) : m_store(store), m_storeExisted(QFileInfo(store).isDir()) {
    if (!QDir().mkpath(store)) return;
    m_dir = std::make_unique<QTemporaryDir>(store + u'/' + IMPORT_STAGING_PREFIX + QStringLiteral("XXXXXX"));
    if (m_dir->isValid()) setRunning(m_dir->path(), true);
}

ImportStaging::~ImportStaging() {
    const QString path = m_dir && m_dir->isValid() ? m_dir->path() : QString();
    // The replaced folder's database goes last: a run killed while the staging folder is being
    // removed leaves what the next listing can still settle.
    if (!path.isEmpty() && m_dir->autoRemove()) {
        const QString old = path + u'/' + kReplaced;
        const QStringList keep = databasesIn(old);
        for (const QString& entry : QDir(old).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
            std::error_code ec;
            if (!keep.contains(entry)) fs::remove_all(fs::path(QFile::encodeName(old + u'/' + entry).toStdString()), ec);
        }
    }
    m_dir.reset();
    if (!path.isEmpty()) setRunning(path, false);
    if (!m_storeExisted) QDir().rmdir(m_store);  // only when the import left it empty
}

Status ImportStaging::unpack(const QString& zipPath, const ArchiveLayout& layout, const QString& name,
                             qint64 maxTotalBytes, const UnpackProgress& progress) {
    if (!m_dir || !m_dir->isValid())
        return Error{QStringLiteral("Cannot create a folder in '%1': %2").arg(m_store, m_dir ? m_dir->errorString() : QString())};
    // One level down: a folder made by mkpath gets the usual permissions, the staging folder not.
    const QString folder = m_dir->path() + u'/' + kUnpacked;
    auto report = unpackArchive(zipPath, folder, maxTotalBytes, progress);
    if (!report) return report.error();
    m_root = layout.top.isEmpty() ? folder : folder + u'/' + layout.top.chopped(1);
    auto details = readDetailsJson(detailsPathOf(m_root));
    auto listed = details ? listedDetails(*details) : Result<ListedDetails>(details.error());
    if (!listed) return Error{QStringLiteral("The project details cannot be read: ") + listed.errorMessage()};
    if (Status s = renameDatabase(m_root, name); !s) return s;
    return syncFileSystemOf(m_dir->path());
}

Status ImportStaging::place(const QString& target, const QString& replaced) {
    if (m_root.isEmpty()) return Error{QStringLiteral("Nothing was unpacked.")};
    const QString old = m_dir->path() + u'/' + kReplaced;
    const auto reached = [this](int step) {
        if (onRename) onRename(step);
    };
    if (!replaced.isEmpty()) {
        if (QFileInfo(replaced).isSymLink())
            return Error{QStringLiteral("'%1' is a link, not a project folder.").arg(replaced)};
        reached(1);
        if (!QDir().rename(replaced, old)) return Error{QStringLiteral("Cannot replace '%1'.").arg(replaced)};
    }
    reached(2);
    if (!QDir().rename(m_root, target)) {
        const QString failed = QStringLiteral("Cannot create the folder '%1'.").arg(target);
        if (replaced.isEmpty() || QDir().rename(old, replaced)) return Error{failed};
        // The replaced project must not go with the staging folder.
        m_dir->setAutoRemove(false);
        return Error{failed + QStringLiteral(" The project folder that was to be replaced stays in '%1'.").arg(old)};
    }
    reached(3);
    m_root.clear();
    if (replaced.isEmpty() || !QFileInfo(old).isDir()) return {};
    if (Status s = moveArchives(old, target); !s) {
        // What could not be moved must not go with the staging folder.
        m_dir->setAutoRemove(false);
        return Error{s.errorMessage() + QStringLiteral(" It stays in '%1'.").arg(old)};
    }
    return {};
}

QList<ImportCleanupNote> recoverInterruptedImports(const QString& store) {
    static const QRegularExpression stagingName(
        QStringLiteral("^") + QRegularExpression::escape(IMPORT_STAGING_PREFIX) + QStringLiteral("[A-Za-z0-9]{6}$"));
    QList<ImportCleanupNote> notes;
    const QStringList entries = QDir(store).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks);
    for (const QString& entry : entries) {
        const QString staging = store + u'/' + entry;
        if (!stagingName.match(entry).hasMatch() || isRunning(staging)) continue;
        // Anything else in it (a settings.json at its top, files of the user's) is not ours to settle.
        const QStringList inside = QDir(staging).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        if (!std::all_of(inside.begin(), inside.end(), [](const QString& n) { return n == kUnpacked || n == kReplaced; }))
            continue;
        if (const QString why = settleStaging(store, staging, notes); !why.isEmpty()) {
            notes.append({true, QStringLiteral("Kept the folder of an interrupted import '%1': %2").arg(staging, why)});
            continue;
        }
        std::error_code ec;
        fs::remove_all(fs::path(QFile::encodeName(staging).toStdString()), ec);
        if (ec)
            notes.append({true, QStringLiteral("Cannot remove the folder of an interrupted import '%1': %2")
                                    .arg(staging, QString::fromStdString(ec.message()))});
        else notes.append({false, QStringLiteral("Removed the folder of an interrupted import '%1'.").arg(staging)});
    }
    return notes;
}

}  // namespace tess::projects
