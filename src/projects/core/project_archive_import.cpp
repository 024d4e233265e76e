#include "projects/core/project_archive_import.h"

#include "platform/atomic_file.h"

#include "platform/json_guard.h"
#include "projects/core/project_details.h"
#include "projects/core/project_store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QRegularExpression>
#include <QSet>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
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

QByteArray native(const QString& path) { return QFile::encodeName(path); }

// Whether anything, a dangling link included, is at `path`.
bool entryExists(const QString& path) {
    struct stat st {};
    return ::lstat(native(path).constData(), &st) == 0;
}

bool isRealFolder(const QString& path) {
    struct stat st {};
    return ::lstat(native(path).constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The mount that holds the store: nothing of an import is removed or moved outside it.
struct Mount {
    quint32 devMajor = 0, devMinor = 0;
    bool idKnown = false;
    quint64 id = 0;
};

bool statEntry(const QString& path, struct statx& st) {
    return ::statx(AT_FDCWD, native(path).constData(), AT_SYMLINK_NOFOLLOW, STATX_TYPE | STATX_MNT_ID, &st) == 0;
}

Mount mountOf(const QString& path) {
    struct statx st {};
    Mount m;
    if (!statEntry(path, st)) return m;
    m.devMajor = st.stx_dev_major;
    m.devMinor = st.stx_dev_minor;
    m.idKnown = (st.stx_mask & STATX_MNT_ID) != 0;
    m.id = st.stx_mnt_id;
    return m;
}

// A bind mount of a folder of the same file system keeps the device: the mount id tells it.
bool leavesMount(const struct statx& st, const Mount& m) {
    if ((st.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) && (st.stx_attributes & STATX_ATTR_MOUNT_ROOT)) return true;
    if (st.stx_dev_major != m.devMajor || st.stx_dev_minor != m.devMinor) return true;
    return m.idKnown && (st.stx_mask & STATX_MNT_ID) && st.stx_mnt_id != m.id;
}

Error systemError(const QString& what, int error) { return Error{what + QStringLiteral(": ") + qt_error_string(error)}; }

// Removes `path` and everything below it, never following a link and never entering another
// mount: such a mount point stops the removal with an error.
Status removeTree(const QString& path, const Mount& mount) {
    const QString cannot = QStringLiteral("Cannot remove '%1'").arg(path);
    struct statx st {};
    if (!statEntry(path, st)) {
        const int error = errno;
        if (error == ENOENT) return {};
        return systemError(cannot, error);
    }
    if (leavesMount(st, mount)) return Error{QStringLiteral("'%1' is a mount point.").arg(path)};
    if (S_ISDIR(st.stx_mode)) {
        const QStringList entries = QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        for (const QString& entry : entries)
            if (Status s = removeTree(path + u'/' + entry, mount); !s) return s;
    }
    if ((S_ISDIR(st.stx_mode) ? ::rmdir(native(path).constData()) : ::unlink(native(path).constData())) != 0) {
        const int error = errno;
        if (error != ENOENT) return systemError(cannot, error);
    }
    return {};
}

void reachedStep(const ImportStepHook& hook, ImportStep step) {
    if (hook) hook(step);
}

// Removes a staging folder whose project is settled: replaced/, project/, the record last, then
// the folder. Stopped part-way, what is left still holds the record and is settled again.
Status removeStaging(const QString& staging, const Mount& mount, const ImportStepHook& hook) {
    const QString replaced = staging + u'/' + kReplaced;
    if (entryExists(replaced)) {
        if (isRealFolder(replaced)) {
            const QStringList entries =
                QDir(replaced).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
            for (const QString& entry : entries)
                if (Status s = removeTree(replaced + u'/' + entry, mount); !s) return s;
        }
        reachedStep(hook, ImportStep::ReplacedEmptied);
        if (Status s = removeTree(replaced, mount); !s) return s;
        reachedStep(hook, ImportStep::ReplacedRemoved);
    }
    if (Status s = removeTree(staging + u'/' + kUnpacked, mount); !s) return s;
    reachedStep(hook, ImportStep::UnpackedRemoved);
    if (Status s = removeTree(staging + u'/' + IMPORT_RECORD_FILE, mount); !s) return s;
    reachedStep(hook, ImportStep::RecordRemoved);
    return removeTree(staging, mount);
}

// A rename that never replaces what is at `to`; the system's reason when it fails.
Status renameEntry(const QString& from, const QString& to) {
    if (::renameat2(AT_FDCWD, native(from).constData(), AT_FDCWD, native(to).constData(), RENAME_NOREPLACE) == 0) return {};
    int error = errno;
    if (error == EINVAL && !entryExists(to)) {  // a file system without RENAME_NOREPLACE
        if (::rename(native(from).constData(), native(to).constData()) == 0) return {};
        error = errno;
    }
    return Error{qt_error_string(error)};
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
    const int fd = ::open(native(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return Error{qt_error_string(errno)};
    const int rc = ::syncfs(fd);
    const int error = errno;
    ::close(fd);
    if (rc != 0) return Error{qt_error_string(error)};
    return {};
}

// Writes the record under a temporary name and renames it into place: whoever finds it finds it
// whole. No sync of its own: the one sync after the unpacking covers it.
Status writeRecord(const QString& path, const ImportRecord& record) {
    const QByteArray bytes = importRecordBytes(record);
    const QByteArray temporary = native(path + QStringLiteral(".new"));
    const int fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) return Error{qt_error_string(errno)};
    Status written = writeAll(fd, bytes);
    if (::close(fd) != 0 && written) written = Error{qt_error_string(errno)};
    if (written && ::rename(temporary.constData(), native(path).constData()) != 0) written = Error{qt_error_string(errno)};
    if (!written) ::unlink(temporary.constData());
    return written;
}

// Puts back or completes what the record says the import was doing; an empty text when the
// staging folder may now go, else why it stays.
QString settleFromRecord(const QString& store, const QString& staging, const ImportRecord& record,
                         const ImportStepHook& hook, QList<ImportCleanupNote>& notes) {
    const QString replaced = staging + u'/' + kReplaced;
    if (!entryExists(replaced)) return {};
    if (!entryExists(staging + u'/' + record.root)) {
        // The new project is in place: only the archives of the replaced folder are still to keep.
        const QString created = store + u'/' + record.creates;
        if (!isRealFolder(created)) return QStringLiteral("'%1', the folder it created, is not there.").arg(created);
        if (isRealFolder(replaced))
            if (Status s = moveArchives(replaced, created); !s) return s.errorMessage();
        reachedStep(hook, ImportStep::ArchivesKept);
        return {};
    }
    // The second rename never ran: the replaced folder goes back under its own name.
    if (record.replaces.isEmpty()) return QStringLiteral("its record names no folder that '%1' came from.").arg(replaced);
    const QString target = store + u'/' + record.replaces;
    if (entryExists(target)) return QStringLiteral("'%1' is there again.").arg(target);
    if (Status s = renameEntry(replaced, target); !s)
        return QStringLiteral("Cannot rename '%1' to '%2': %3").arg(replaced, target, s.errorMessage());
    notes.append({false, QStringLiteral("Restored the project folder '%1' that an interrupted import had set aside.").arg(target)});
    return {};
}

// Settles one staging folder that holds a record; an empty text when it is gone, else why it stays.
QString settleStaging(const QString& store, const QString& staging, const Mount& mount, const ImportStepHook& hook,
                      QList<ImportCleanupNote>& notes) {
    const QStringList inside = QDir(staging).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& entry : inside)
        if (entry != IMPORT_RECORD_FILE && entry != kUnpacked && entry != kReplaced)
            return QStringLiteral("it holds '%1', which an import does not put there.").arg(entry);
    for (const QString& entry : {staging, staging + u'/' + kUnpacked, staging + u'/' + kReplaced}) {
        struct statx st {};
        if (statEntry(entry, st) && leavesMount(st, mount)) return QStringLiteral("'%1' is a mount point.").arg(entry);
    }
    auto record = readImportRecord(staging + u'/' + IMPORT_RECORD_FILE);
    if (!record) return QStringLiteral("its record cannot be read: ") + record.errorMessage();
    if (const QString why = settleFromRecord(store, staging, *record, hook, notes); !why.isEmpty()) return why;
    if (Status s = removeStaging(staging, mount, hook); !s) return s.errorMessage();
    return {};
}

// A single name that an import can have put there.
bool recordableName(const QString& name) { return !name.isEmpty() && !unsafeNameProblem(name); }

}  // namespace

QByteArray importRecordBytes(const ImportRecord& record) {
    Json object = Json::object();
    object["replaces"] = record.replaces.toStdString();
    object["creates"] = record.creates.toStdString();
    object["root"] = record.root.toStdString();
    return QByteArray::fromStdString(object.dump(4, ' ', true));
}

Result<ImportRecord> readImportRecord(const QString& path) {
    auto parsed = json::readGuardedFile(path);
    if (!parsed) return parsed.error();
    if (!parsed->is_object()) return Error{QStringLiteral("it is not a JSON object.")};
    ImportRecord record;
    const std::pair<const char*, QString*> keys[] = {
        {"replaces", &record.replaces}, {"creates", &record.creates}, {"root", &record.root}};
    for (const auto& [key, field] : keys) {
        auto it = parsed->find(key);
        if (it == parsed->end() || !it->is_string()) return Error{QStringLiteral("no text '%1'.").arg(QLatin1String(key))};
        *field = toQString(*it);
    }
    const QString top = record.root.mid(kUnpacked.size() + 1);
    const bool rootOk = record.root == kUnpacked ||
                        (record.root.startsWith(kUnpacked + u'/') && !top.isEmpty() && !top.contains(u'/') &&
                         top != u"." && top != u".." && acceptableMemberName(top));
    if (!recordableName(record.creates) || (!record.replaces.isEmpty() && !recordableName(record.replaces)) || !rootOk)
        return Error{QStringLiteral("it names a folder that no import makes.")};
    return record;
}

ImportStaging::ImportStaging(const QString& store) : m_store(store), m_storeExisted(QFileInfo(store).isDir()) {
    std::error_code ec;
    fs::create_directories(fs::path(native(store).toStdString()), ec);
    if (ec) {
        m_createError = QString::fromStdString(ec.message());
        return;
    }
    QByteArray path = native(store + u'/' + IMPORT_STAGING_PREFIX + QStringLiteral("XXXXXX"));
    if (!::mkdtemp(path.data())) {
        m_createError = qt_error_string(errno);
        return;
    }
    m_dir = QFile::decodeName(path);
    setRunning(m_dir, true);
}

ImportStaging::~ImportStaging() {
    if (!m_dir.isEmpty()) {
        // Stopped part-way, the removal leaves the record, and the next listing goes on with it.
        if (!m_keep) (void)removeStaging(m_dir, mountOf(m_store), onStep);
        setRunning(m_dir, false);
    }
    if (!m_storeExisted) QDir().rmdir(m_store);  // only when the import left it empty
}

void ImportStaging::reached(ImportStep step) const { reachedStep(onStep, step); }

Status ImportStaging::unpack(const QString& zipPath, const ArchiveLayout& layout, const QString& name,
                             const QString& replaced, qint64 maxTotalBytes, const UnpackProgress& progress) {
    const QString cannotCreate = QStringLiteral("Cannot create a folder in '%1': %2");
    if (m_dir.isEmpty()) return Error{cannotCreate.arg(m_store, m_createError)};
    const QString replacedName = QFileInfo(replaced).fileName();
    if (!replaced.isEmpty() && QDir::cleanPath(QFileInfo(replaced).absolutePath()) != QDir::cleanPath(m_store))
        return Error{QStringLiteral("'%1' does not lie directly in the project store.").arg(replaced)};
    // The record comes first: whatever a kill leaves of this folder is then settled from it.
    const ImportRecord record{replacedName, name, layout.top.isEmpty() ? kUnpacked : kUnpacked + u'/' + layout.top.chopped(1)};
    if (Status s = writeRecord(m_dir + u'/' + IMPORT_RECORD_FILE, record); !s)
        return Error{QStringLiteral("Cannot write in '%1': %2").arg(m_store, s.errorMessage())};
    // One level down: a folder made here gets the usual permissions, the staging folder not.
    const QString folder = m_dir + u'/' + kUnpacked;
    if (::mkdir(native(folder).constData(), 0777) != 0) return Error{cannotCreate.arg(m_store, qt_error_string(errno))};
    auto report = unpackArchive(zipPath, folder, maxTotalBytes, progress);
    if (!report) return report.error();
    const QString root = m_dir + u'/' + record.root;
    auto details = readDetailsJson(detailsPathOf(root));
    auto listed = details ? listedDetails(*details) : Result<ListedDetails>(details.error());
    if (!listed) return Error{QStringLiteral("The project details cannot be read: ") + listed.errorMessage()};
    if (Status s = renameDatabase(root, name); !s) return s;
    if (Status s = syncFileSystemOf(m_dir); !s) return s;
    m_record = record;
    return {};
}

Status ImportStaging::place() {
    if (!m_record) return Error{QStringLiteral("Nothing was unpacked.")};
    const QString root = m_dir + u'/' + m_record->root;
    const QString target = m_store + u'/' + m_record->creates;
    const QString replaced = m_record->replaces.isEmpty() ? QString() : m_store + u'/' + m_record->replaces;
    const QString old = m_dir + u'/' + kReplaced;
    if (!replaced.isEmpty()) {
        if (QFileInfo(replaced).isSymLink())
            return Error{QStringLiteral("'%1' is a link, not a project folder.").arg(replaced)};
        reached(ImportStep::BeforeSetAside);
        if (Status s = renameEntry(replaced, old); !s)
            return Error{QStringLiteral("Cannot replace '%1': %2").arg(replaced, s.errorMessage())};
    }
    reached(ImportStep::BeforePlacing);
    if (Status s = renameEntry(root, target); !s) {
        const QString failed = QStringLiteral("Cannot create the folder '%1': %2").arg(target, s.errorMessage());
        if (replaced.isEmpty() || renameEntry(old, replaced)) return Error{failed};
        // The replaced project must not go with the staging folder.
        m_keep = true;
        return Error{failed + QStringLiteral(" The project folder that was to be replaced stays in '%1'.").arg(old)};
    }
    m_record.reset();  // placed: nothing more to place
    reached(ImportStep::Placed);
    if (!replaced.isEmpty() && isRealFolder(old)) {
        if (Status s = moveArchives(old, target); !s) {
            // What could not be moved must not go with the staging folder.
            m_keep = true;
            return Error{s.errorMessage() + QStringLiteral(" It stays in '%1'.").arg(old)};
        }
    }
    reached(ImportStep::ArchivesKept);
    return {};
}

QList<ImportCleanupNote> recoverInterruptedImports(const QString& store, const ImportStepHook& onStep) {
    static const QRegularExpression stagingName(
        QStringLiteral("^") + QRegularExpression::escape(IMPORT_STAGING_PREFIX) + QStringLiteral("[A-Za-z0-9]{6}$"));
    QList<ImportCleanupNote> notes;
    const Mount mount = mountOf(store);
    const QStringList entries = QDir(store).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks);
    for (const QString& entry : entries) {
        const QString staging = store + u'/' + entry;
        // A folder without a record is not ours, whatever its name: it may be the user's.
        if (!stagingName.match(entry).hasMatch() || isRunning(staging) || !entryExists(staging + u'/' + IMPORT_RECORD_FILE))
            continue;
        if (const QString why = settleStaging(store, staging, mount, onStep, notes); !why.isEmpty())
            notes.append({true, QStringLiteral("Kept the folder of an interrupted import '%1': %2").arg(staging, why)});
        else notes.append({false, QStringLiteral("Removed the folder of an interrupted import '%1'.").arg(staging)});
    }
    return notes;
}

}  // namespace tess::projects
