#pragma once
// Reading a whole input file that the user chose: regular files only, and no larger than the
// reader's stated cap. A link to /dev/zero, a FIFO or a device would otherwise be read until memory
// runs out (or block forever); a huge file would be held in memory several times over while parsed.

#include "platform/result.h"

#include <QByteArray>
#include <QString>

namespace tess::input {

// Error::code of every failure from this file.
enum class InputError {
    Missing = 1,  // nothing at the path
    NotRegular,   // a folder, FIFO, socket or device (also through a symbolic link)
    TooLarge,     // larger than the cap
    Unreadable,   // cannot be opened or read
};

inline InputError inputErrorOf(const Error& e) { return InputError(e.code); }

constexpr qint64 kMiB = 1024 * 1024;

// The whole file. `kind` names the reader's files in the size message ("TMX files"). The checks
// are made on the opened file itself, so a path swapped after the check cannot slip through.
Result<QByteArray> readRegularFile(const QString& path, qint64 maxBytes, const QString& kind);

// "<kind> are read up to <N> MB; '<path>' is larger."
QString tooLargeMessage(const QString& path, qint64 maxBytes, const QString& kind);

}  // namespace tess::input
