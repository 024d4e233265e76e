#pragma once
// User files are replaced whole or not at all: a failed write leaves the old file as it was.

#include "platform/result.h"

#include <QByteArray>
#include <QFileDevice>
#include <QString>
#include <optional>

namespace tess {

Status writeFileAtomically(const QString& path, const QByteArray& bytes,
                           std::optional<QFileDevice::Permissions> permissions = std::nullopt);

// Writes a file of `size` bytes at `path` the same way and removes it again: whether its folder
// takes such a file now, and the system's reason when it does not. Callers whose own tools keep
// no reason (a lock file, a database) ask this to learn it.
Status tryWriteFile(const QString& path, qint64 size);

// Writes all of `bytes` to the open descriptor `fd`, going on after an interruption or a short
// write; a write of nothing is a full device, reported as such.
Status writeAll(int fd, const QByteArray& bytes);

}  // namespace tess
