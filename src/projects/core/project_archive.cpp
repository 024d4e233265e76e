#include "projects/core/project_archive.h"

#include "projects/core/project_details.h"
#include "projects/core/project_store.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSet>
#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

namespace tess::projects {

namespace {

QString zipError(zip_t* zip) { return QString::fromUtf8(zip_strerror(zip)); }

QString openError(int code) {
    zip_error_t e;
    zip_error_init_with_code(&e, code);
    const QString text = QString::fromUtf8(zip_error_strerror(&e));
    zip_error_fini(&e);
    return text;
}

struct ZipCloser {
    zip_t* zip;
    ~ZipCloser() {
        if (zip) zip_discard(zip);
    }
};

bool isSymlinkMember(zip_t* zip, zip_uint64_t index) {
    zip_uint8_t opsys = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(zip, index, 0, &opsys, &attributes) != 0) return false;
    if (opsys != ZIP_OPSYS_UNIX) return false;
    return ((attributes >> 16) & S_IFMT) == S_IFLNK;
}

// The reason the system gave for the failure that just happened, or `fallback` without one.
QString systemReason(int savedErrno, const QString& fallback) {
    return savedErrno != 0 ? qt_error_string(savedErrno) : fallback;
}

// Writes one member, cut off at its declared size: a member that yields more than it declares
// (or less: a damaged one) is refused. Plain writes, no sync: the unpack folder is private until
// the caller has synced it and moved it into place. A link in place of the file is not followed
// (no value: the member is passed over).
Result<bool> extractFile(zip_t* zip, zip_uint64_t index, const QString& name, qint64 declared, const QByteArray& target) {
    zip_file_t* in = zip_fopen_index(zip, index, 0);
    if (!in) return Error{zipError(zip)};
    std::unique_ptr<zip_file_t, int (*)(zip_file_t*)> closer(in, zip_fclose);
    const int fd = ::open(target.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0 && errno == ELOOP) return false;
    if (fd < 0) return Error{systemReason(errno, QStringLiteral("Cannot write '%1'.").arg(name))};
    auto fdCloser = qScopeGuard([fd] { ::close(fd); });
    char buffer[65536];
    qint64 left = declared;
    for (;;) {
        // One byte more than is left reveals a member that holds more than it declares.
        const zip_int64_t n = zip_fread(in, buffer, zip_uint64_t(qMin<qint64>(qint64(sizeof buffer), left + 1)));
        if (n < 0) return Error{QString::fromUtf8(zip_error_strerror(zip_file_get_error(in)))};
        if (n == 0) break;
        if (n > left) return Error{QStringLiteral("The member '%1' holds more data than it declares.").arg(name)};
        left -= n;
        for (zip_int64_t done = 0; done < n;) {
            errno = 0;
            const ssize_t w = ::write(fd, buffer + done, size_t(n - done));
            if (w < 0 && errno == EINTR) continue;
            // A short write of nothing is a full device that gave no reason.
            if (w <= 0) return Error{systemReason(w == 0 ? ENOSPC : errno, QStringLiteral("Cannot write '%1'.").arg(name))};
            done += w;
        }
    }
    if (left != 0) return Error{QStringLiteral("The member '%1' holds less data than it declares.").arg(name)};
    fdCloser.dismiss();
    if (::close(fd) != 0) return Error{systemReason(errno, QStringLiteral("Cannot write '%1'.").arg(name))};
    return true;
}

// The folders below the unpack folder, each checked once when a member first needs it, so a
// member costs no system call per path component: the names are checked lexically, and a
// folder met on disk is either made here or found to be a real folder (a link there carries
// no member out of the unpack folder).
class UnpackTarget {
public:
    explicit UnpackTarget(QString folder) : m_folder(std::move(folder)) {}

    // The member's path on disk; no value when a link stands in its way (the member is passed
    // over). Creates the unpack folder and the member's parent folders.
    Result<std::optional<QByteArray>> prepare(const QString& name, bool isDir) {
        QStringList parts = name.split(u'/', Qt::SkipEmptyParts);
        parts.removeAll(QStringLiteral("."));
        if (parts.isEmpty()) return std::optional<QByteArray>();
        if (!m_made) {
            std::error_code ec;
            std::filesystem::create_directories(std::filesystem::path(QFile::encodeName(m_folder).toStdString()), ec);
            if (ec) return Error{QStringLiteral("Cannot create the folder '%1': %2").arg(m_folder, QString::fromStdString(ec.message()))};
            m_made = true;
        }
        QString relative;
        const qsizetype folders = isDir ? parts.size() : parts.size() - 1;
        for (qsizetype i = 0; i < folders; ++i) {
            if (i) relative += u'/';
            relative += parts[i];
            if (m_checked.contains(relative)) continue;
            auto ready = ensureFolder(relative);
            if (!ready) return ready.error();
            if (!*ready) return std::optional<QByteArray>();
            m_checked.insert(relative);
        }
        return std::optional(QFile::encodeName(m_folder + u'/' + parts.join(u'/')));
    }

private:
    // True: a real folder now; false: a link or something else that is no folder stands there.
    // Errors name the member's folder, not where the unpack folder happens to be.
    Result<bool> ensureFolder(const QString& relative) {
        const QString path = m_folder + u'/' + relative;
        const QByteArray native = QFile::encodeName(path);
        struct stat st {};
        if (::lstat(native.constData(), &st) == 0) {
            if (S_ISDIR(st.st_mode)) return true;
            if (S_ISLNK(st.st_mode)) return false;
            return Error{QStringLiteral("Cannot create the folder '%1': a file of that name is in the way.").arg(relative)};
        }
        if (errno == ENOENT && ::mkdir(native.constData(), 0777) == 0) return true;
        return Error{QStringLiteral("Cannot create the folder '%1': %2").arg(relative, qt_error_string(errno))};
    }

    QString m_folder;
    bool m_made = false;
    QSet<QString> m_checked;
};

struct Member {
    zip_uint64_t index;
    QString name;
    qint64 size;
};
struct Members {
    QList<Member> accepted;
    QStringList skipped;
};

// The archive's directory, checked against the caps before a byte is unpacked.
Result<Members> listMembers(zip_t* zip, qint64 maxTotalBytes) {
    const zip_int64_t count = zip_get_num_entries(zip, 0);
    if (count > MAX_ARCHIVE_MEMBERS)
        return Error{QStringLiteral("The archive holds more than %1 members.").arg(MAX_ARCHIVE_MEMBERS)};
    Members out;
    qint64 total = 0;
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* raw = zip_get_name(zip, zip_uint64_t(i), ZIP_FL_ENC_GUESS);
        const QString name = raw ? QString::fromUtf8(raw) : QString();
        zip_stat_t st;
        if (!acceptableMemberName(name) || isSymlinkMember(zip, zip_uint64_t(i)) ||
            zip_stat_index(zip, zip_uint64_t(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE)) {
            out.skipped << name;
            continue;
        }
        total += qint64(qMin<zip_uint64_t>(st.size, zip_uint64_t(maxTotalBytes) + 1));
        if (total > maxTotalBytes)
            return Error{QStringLiteral("The archive unpacks to more than %1 bytes.").arg(maxTotalBytes)};
        out.accepted.append({zip_uint64_t(i), name, qint64(st.size)});
    }
    return out;
}

// File members directly in the project's root whose name ends in ".db" in any letter case (as
// the import's own rename of the database counts them); journals and folders do not count.
int databasesAtTheRoot(const QSet<QString>& names, const QString& top) {
    int count = 0;
    for (const QString& name : names) {
        if (!name.startsWith(top)) continue;
        const QString rest = name.mid(top.size());
        if (!rest.contains(u'/') && rest.endsWith(QStringLiteral(".db"), Qt::CaseInsensitive)) ++count;
    }
    return count;
}

Result<zip_t*> openArchive(const QString& zipPath) {
    int code = 0;
    zip_t* zip = zip_open(QFile::encodeName(zipPath).constData(), ZIP_RDONLY, &code);
    if (!zip) return Error{openError(code), code};
    return zip;
}

}  // namespace

bool acceptableMemberName(const QString& name) {
    if (name.isEmpty() || name.startsWith(u'/') || name.contains(u'\\') || name.contains(QStringLiteral("..")) ||
        name.contains(u':'))
        return false;
    for (const QChar c : name)
        if (c.unicode() < 0x20) return false;
    return true;
}

Status writeProjectArchive(const QString& folder, const QString& archivePath) {
    int code = 0;
    zip_t* zip = zip_open(QFile::encodeName(archivePath).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!zip) return Error{openError(code), code};
    ZipCloser closer{zip};
    const QDir root(folder);
    const QString archiveAbs = QFileInfo(archivePath).absoluteFilePath();
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    QStringList dirs, files;
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        if (info.isSymLink()) continue;
        const QString name = root.relativeFilePath(info.absoluteFilePath());
        if (info.isDir()) dirs << name;
        else if (info.isFile() && info.absoluteFilePath() != archiveAbs) files << name;
    }
    // A folder's member comes before the members inside it.
    std::sort(dirs.begin(), dirs.end());
    for (const QString& d : std::as_const(dirs))
        if (zip_dir_add(zip, (d).toUtf8().constData(), ZIP_FL_ENC_UTF_8) < 0) return Error{zipError(zip)};
    for (const QString& f : std::as_const(files)) {
        zip_source_t* src =
            zip_source_file(zip, QFile::encodeName(root.absoluteFilePath(f)).constData(), 0, -1);
        if (!src) return Error{zipError(zip)};
        const zip_int64_t index = zip_file_add(zip, f.toUtf8().constData(), src, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            zip_source_free(src);
            return Error{zipError(zip)};
        }
        zip_set_file_compression(zip, zip_uint64_t(index), ZIP_CM_DEFLATE, 0);
    }
    if (zip_close(zip) != 0) return Error{zipError(zip)};
    closer.zip = nullptr;
    return {};
}

Result<UnpackReport> unpackArchive(const QString& zipPath, const QString& folder, qint64 maxTotalBytes,
                                   const UnpackProgress& progress) {
    auto opened = openArchive(zipPath);
    if (!opened) return opened.error();
    ZipCloser closer{*opened};
    auto members = listMembers(*opened, maxTotalBytes);
    if (!members) return members.error();
    UnpackReport report;
    report.skipped = members->skipped;
    UnpackTarget target(folder);
    const qsizetype total = members->accepted.size();
    qsizetype done = 0;
    for (const Member& m : std::as_const(members->accepted)) {
        const bool isDir = m.name.endsWith(u'/');
        auto path = target.prepare(m.name, isDir);
        if (!path) return path.error();
        bool written = path->has_value();
        if (written && !isDir) {
            auto extracted = extractFile(*opened, m.index, m.name, m.size, **path);
            if (!extracted) return extracted.error();
            written = *extracted;
        }
        (written ? report.written : report.skipped) << m.name;
        if (progress) progress(++done, total);
    }
    return report;
}

Result<std::optional<ArchiveLayout>> inspectProjectArchive(const QString& zipPath, qint64 maxTotalBytes) {
    auto opened = openArchive(zipPath);
    if (!opened) return opened.error();
    ZipCloser closer{*opened};
    auto members = listMembers(*opened, maxTotalBytes);
    if (!members) return members.error();
    QSet<QString> names, tops;
    for (const Member& m : std::as_const(members->accepted)) {
        names.insert(m.name);
        // A file at the root has no top folder of its own.
        tops.insert(m.name.contains(u'/') ? m.name.section(u'/', 0, 0) + u'/' : QString());
    }
    std::optional<ArchiveLayout> layout;
    if (names.contains(DETAILS_FILE)) layout = ArchiveLayout{};
    else if (tops.size() == 1 && !tops.begin()->isEmpty() && names.contains(*tops.begin() + DETAILS_FILE))
        layout = ArchiveLayout{*tops.begin()};
    // The list finds a project's rows in the one database named after its folder: with two,
    // which one holds them cannot be told.
    if (layout && databasesAtTheRoot(names, layout->top) > 1)
        return Error{QStringLiteral("The archive holds more than one project database.")};
    return layout;
}

QString archiveStem(const QString& zipPath) {
    QString name = QFileInfo(zipPath).fileName();
    if (name.endsWith(QStringLiteral(".zip"), Qt::CaseInsensitive)) name.chop(4);
    return name;
}

std::optional<QString> importFolderName(const QString& zipPath) {
    const QString name = archiveStem(zipPath);
    if (name.isEmpty() || unsafeNameProblem(name)) return std::nullopt;
    return name;
}

}  // namespace tess::projects
