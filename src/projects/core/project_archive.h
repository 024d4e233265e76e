#pragma once
// Project archives: a ZIP of one project folder (members relative to the folder, "/" between
// components, directories as "name/" stored, files deflated), and unpacking one into a folder.
//
// Unpacking never writes outside its folder: members whose name starts with "/" or "\", holds a
// backslash, "..", or a drive colon are passed over, as are symbolic-link members and members
// that a link already in the folder would carry outside it. Sizes come from the archive and are not
// trusted: an archive whose accepted members declare more than the size cap, or more members
// than the count cap, is refused before anything is written, and every member is cut off at its
// declared size: one that yields more refuses the archive.

#include "platform/result.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace tess::projects {

inline constexpr qint64 DEFAULT_UNPACK_CAP = qint64(1) << 30;  // 1 GiB
inline constexpr qint64 MAX_ARCHIVE_MEMBERS = 10000;

// Replaces `archivePath` whole (libzip writes a temporary file and renames it at the end).
// The archive itself and symbolic links are left out.
Status writeProjectArchive(const QString& folder, const QString& archivePath);

// Whether a member name may be unpacked at all (the name test alone).
bool acceptableMemberName(const QString& name);

struct UnpackReport {
    QStringList written;  // member names written
    QStringList skipped;  // member names passed over
};

// Members handled so far and all the members to handle, after each member.
using UnpackProgress = std::function<void(qsizetype done, qsizetype total)>;

// The folder is created when the first member needs it. On an error, members already written
// stay: callers unpack into a folder of their own and drop it. Nothing is synced: a caller that
// needs the files durable syncs once when all are written.
Result<UnpackReport> unpackArchive(const QString& zipPath, const QString& folder,
                                   qint64 maxTotalBytes = DEFAULT_UNPACK_CAP, const UnpackProgress& progress = {});

// Where a project archive keeps its project: settings.json at the root (top empty) or inside
// one folder that holds every member (top = that folder's name and "/").
struct ArchiveLayout {
    QString top;
};
// Reads the archive's directory without writing anything. An error: not a readable ZIP, over
// the caps, or more than one project database (*.db) in the project's root. No value: a ZIP that
// holds no project.
Result<std::optional<ArchiveLayout>> inspectProjectArchive(const QString& zipPath,
                                                           qint64 maxTotalBytes = DEFAULT_UNPACK_CAP);

// The archive's file name without ".zip" (any letter case).
QString archiveStem(const QString& zipPath);
// The project folder an archive's file name gives: the name without ".zip" (any letter case).
// No value when that is no safe single folder name (empty, ".", "..", a trailing dot, ...).
std::optional<QString> importFolderName(const QString& zipPath);

}  // namespace tess::projects
