/*
 * Loads a whole file into memory in three stages: a look at the path, a second look at the opened
 * descriptor, then a read in chunks. Each stage can end the call with an Error whose code is an
 * InputError. The size cap is checked on the descriptor and again after each chunk.
 */
#include "platform/input_file.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace tess::input {

namespace {

Error failure(InputError kind, const QString& message) { return Error{message, int(kind)}; }

}  // namespace

QString tooLargeMessage(const QString& path, qint64 maxBytes, const QString& kind) {
    // The division drops fractions, so a cap of 1.5 MiB reads as 1 MB. The path goes in last: a
    // "%1" within it is then not taken for a placeholder.
    return QStringLiteral("%1 are read up to %2 MB; '%3' is larger").arg(kind).arg(maxBytes / kMiB).arg(path);
}

Result<QByteArray> readRegularFile(const QString& path, qint64 maxBytes, const QString& kind) {
    const QFileInfo info(path);
    // These looks come before the open because opening a FIFO for reading can block until a writer
    // appears.
    if (!info.exists())
        return failure(InputError::Missing, QStringLiteral("No such file or directory: '%1'").arg(path));
    if (info.isDir()) return failure(InputError::NotRegular, QStringLiteral("Is a directory: '%1'").arg(path));
    if (!info.isFile())
        return failure(InputError::NotRegular, QStringLiteral("Not a regular file: '%1'").arg(path));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return failure(InputError::Unreadable, QStringLiteral("%1: '%2'").arg(file.errorString(), path));
    // The path may have changed between the look above and the open: decide on what was opened.
    struct stat st {};
    if (::fstat(file.handle(), &st) != 0)
        return failure(InputError::Unreadable, QStringLiteral("%1: '%2'").arg(QString::fromLocal8Bit(std::strerror(errno)), path));
    if (!S_ISREG(st.st_mode))
        return failure(InputError::NotRegular, QStringLiteral("Not a regular file: '%1'").arg(path));
    if (st.st_size > maxBytes) return failure(InputError::TooLarge, tooLargeMessage(path, maxBytes, kind));
    // Read in chunks up to the cap, so that a file that grows while it is read is still cut off.
    QByteArray bytes;
    bytes.reserve(qsizetype(st.st_size));
    constexpr qint64 kChunk = 4 * kMiB;
    for (;;) {
        const qsizetype had = bytes.size();
        // The one byte past the cap tells a full file from a larger one. With a 10 MiB cap the
        // requests are 4 MiB, 4 MiB, then 2 MiB + 1.
        const qint64 want = qMin(kChunk, maxBytes + 1 - had);
        bytes.resize(had + qsizetype(want));
        const qint64 got = file.read(bytes.data() + had, want);
        if (got < 0)
            return failure(InputError::Unreadable, QStringLiteral("%1: '%2'").arg(file.errorString(), path));
        bytes.resize(had + qsizetype(got));
        if (bytes.size() > maxBytes) return failure(InputError::TooLarge, tooLargeMessage(path, maxBytes, kind));
        // Only an empty read ends the loop; a short one just leads to another.
        if (got == 0) break;
    }
    return bytes;
}

}  // namespace tess::input
