#include "projects/core/project_archive.h"

#include "projects/core/project_store.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <sys/stat.h>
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

Status extractFile(zip_t* zip, zip_uint64_t index, const QString& target, qint64& budget) {
    zip_file_t* in = zip_fopen_index(zip, index, 0);
    if (!in) return Error{zipError(zip)};
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly)) {
        zip_fclose(in);
        return Error{out.errorString()};
    }
    char buffer[65536];
    for (;;) {
        const zip_int64_t n = zip_fread(in, buffer, sizeof buffer);
        if (n < 0) {
            const QString message = QString::fromUtf8(zip_error_strerror(zip_file_get_error(in)));
            zip_fclose(in);
            return Error{message};
        }
        if (n == 0) break;
        budget -= n;
        if (budget < 0) {
            zip_fclose(in);
            return Error{QStringLiteral("The archive unpacks to more data than it declares.")};
        }
        if (out.write(buffer, n) != n) {
            zip_fclose(in);
            return Error{out.errorString()};
        }
    }
    zip_fclose(in);
    if (!out.commit()) return Error{out.errorString()};
    return {};
}

}  // namespace

QString unpackFolderOf(const QString& zipPath) {
    const QFileInfo info(zipPath);
    return info.absoluteDir().absoluteFilePath(info.completeBaseName());
}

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

Result<UnpackReport> unpackArchive(const QString& zipPath, const QString& folder, qint64 maxTotalBytes) {
    int code = 0;
    zip_t* zip = zip_open(QFile::encodeName(zipPath).constData(), ZIP_RDONLY, &code);
    if (!zip) return Error{openError(code), code};
    ZipCloser closer{zip};
    const zip_int64_t count = zip_get_num_entries(zip, 0);
    UnpackReport report;
    QList<zip_uint64_t> accepted;
    qint64 total = 0;
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* raw = zip_get_name(zip, zip_uint64_t(i), ZIP_FL_ENC_GUESS);
        const QString name = raw ? QString::fromUtf8(raw) : QString();
        zip_stat_t st;
        if (!acceptableMemberName(name) || isSymlinkMember(zip, zip_uint64_t(i)) ||
            zip_stat_index(zip, zip_uint64_t(i), 0, &st) != 0) {
            report.skipped << name;
            continue;
        }
        if (st.valid & ZIP_STAT_SIZE) total += qint64(st.size);
        if (total > maxTotalBytes)
            return Error{QStringLiteral("The archive unpacks to more than %1 bytes.").arg(maxTotalBytes)};
        accepted << zip_uint64_t(i);
    }
    qint64 budget = maxTotalBytes;
    for (zip_uint64_t index : std::as_const(accepted)) {
        const QString name = QString::fromUtf8(zip_get_name(zip, index, ZIP_FL_ENC_GUESS));
        const bool isDir = name.endsWith(u'/');
        const QString target = QDir(folder).absoluteFilePath(isDir ? name.chopped(1) : name);
        if (!QDir().mkpath(folder)) return Error{QStringLiteral("Cannot create the folder '%1'.").arg(folder)};
        // Resolved on disk: a link already in the folder must not carry a member outside it.
        if (!liesInside(target, folder)) {
            report.skipped << name;
            continue;
        }
        if (isDir) {
            if (!QDir().mkpath(target)) return Error{QStringLiteral("Cannot create the folder '%1'.").arg(target)};
        } else {
            const QString parent = QFileInfo(target).absolutePath();
            if (!QDir().mkpath(parent)) return Error{QStringLiteral("Cannot create the folder '%1'.").arg(parent)};
            if (!liesInside(target, folder)) {
                report.skipped << name;
                continue;
            }
            if (auto s = extractFile(zip, index, target, budget); !s) return s.error();
        }
        report.written << name;
    }
    return report;
}

}  // namespace tess::projects
