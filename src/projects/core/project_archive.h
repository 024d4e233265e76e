#pragma once
// Project archives: a ZIP of one project folder (members relative to the folder, "/" between
// components, directories as "name/" stored, files deflated), and unpacking one into a folder.
//
// Unpacking never writes outside its folder: members whose name starts with "/" or "\", holds a
// backslash, "..", or a drive colon are passed over, as are symbolic-link members and members
// whose resolved target would lie outside the folder. An archive whose accepted members unpack
// to more than the size cap is refused before anything is written.

#include "platform/result.h"

#include <QString>
#include <QStringList>

namespace tess::projects {

inline constexpr qint64 DEFAULT_UNPACK_CAP = qint64(4) << 30;  // 4 GiB

// Replaces `archivePath` whole (libzip writes a temporary file and renames it at the end).
// The archive itself and symbolic links are left out.
Status writeProjectArchive(const QString& folder, const QString& archivePath);

// Whether a member name may be unpacked at all (the name test alone).
bool acceptableMemberName(const QString& name);

struct UnpackReport {
    QStringList written;  // member names written
    QStringList skipped;  // member names passed over
};

// The folder is created when the first member needs it.
Result<UnpackReport> unpackArchive(const QString& zipPath, const QString& folder,
                                   qint64 maxTotalBytes = DEFAULT_UNPACK_CAP);

// The folder an archive unpacks into: its path without the extension.
QString unpackFolderOf(const QString& zipPath);

}  // namespace tess::projects
