#include "platform/atomic_file.h"

#include <QFile>
#include <QSaveFile>

#include <cerrno>
#include <unistd.h>

namespace tess {

namespace {

// A write that runs short (a full disk) leaves QSaveFile without a reason: "Unknown error".
// The system's own reason is then in errno.
QString failureReason(const QSaveFile& file, int savedErrno) {
    const QString why = file.errorString();
    if (file.error() != QFileDevice::NoError && !why.isEmpty() && why != QLatin1String("Unknown error"))
        return why;
    return savedErrno != 0 ? qt_error_string(savedErrno) : why;
}

}  // namespace

Status writeFileAtomically(const QString& path, const QByteArray& bytes,
                           std::optional<QFileDevice::Permissions> permissions) {
    QSaveFile file(path);
    // Unbuffered: a buffered tail is written only while committing, where QSaveFile drops a
    // failed write and renames the truncated file over the old one.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) return Error{file.errorString()};
    if (permissions && !file.setPermissions(*permissions)) {
        file.cancelWriting();
        return Error{file.errorString()};
    }
    // A short write is retried with the rest, so a full disk ends in a failing write that
    // carries the system's error.
    qint64 done = 0;
    while (done < bytes.size()) {
        errno = 0;
        const qint64 n = file.write(bytes.constData() + done, bytes.size() - done);
        if (n <= 0) {
            const QString why = failureReason(file, errno);
            file.cancelWriting();
            return Error{why};
        }
        done += n;
    }
    errno = 0;
    if (!file.commit()) return Error{failureReason(file, errno)};
    return {};
}

Status tryWriteFile(const QString& path, qint64 size) {
    const Status written = writeFileAtomically(path, QByteArray(size, '\0'));
    if (written) QFile::remove(path);
    return written;
}

Status writeAll(int fd, const QByteArray& bytes) {
    for (qsizetype done = 0; done < bytes.size();) {
        errno = 0;
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return Error{qt_error_string(n == 0 ? ENOSPC : errno)};
        done += n;
    }
    return {};
}

}  // namespace tess
