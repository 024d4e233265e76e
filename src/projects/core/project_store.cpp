#include "projects/core/project_store.h"

#include "projects/core/project_database.h"

#include <QDir>
#include <QFileInfo>
#include <filesystem>
#include <system_error>

namespace tess::projects {

namespace fs = std::filesystem;

namespace {

fs::path toPath(const QString& s) { return fs::path(s.toStdString()); }
QString fromPath(const fs::path& p) { return QString::fromStdString(p.string()); }

const QStringList kReservedNames = {
    QStringLiteral("CON"),  QStringLiteral("PRN"),  QStringLiteral("AUX"),  QStringLiteral("NUL"),
    QStringLiteral("COM1"), QStringLiteral("COM2"), QStringLiteral("COM3"), QStringLiteral("COM4"),
    QStringLiteral("COM5"), QStringLiteral("COM6"), QStringLiteral("COM7"), QStringLiteral("COM8"),
    QStringLiteral("COM9"), QStringLiteral("LPT1"), QStringLiteral("LPT2"), QStringLiteral("LPT3"),
    QStringLiteral("LPT4"), QStringLiteral("LPT5"), QStringLiteral("LPT6"), QStringLiteral("LPT7"),
    QStringLiteral("LPT8"), QStringLiteral("LPT9")};

// Sub-folders of one folder in listing order, links excluded.
QStringList subFolders(const QString& folder) {
    QStringList out;
    std::error_code ec;
    fs::directory_iterator it(toPath(folder), ec);
    if (ec) return out;
    for (const auto& entry : it) {
        std::error_code e2;
        if (entry.is_symlink(e2) || !entry.is_directory(e2)) continue;
        out << fromPath(entry.path());
    }
    return out;
}

void walk(const QString& folder, QStringList& out) {
    const QStringList subs = subFolders(folder);
    for (const QString& sub : subs) {
        const QString details = sub + u'/' + DETAILS_FILE;
        if (QFileInfo::exists(details)) out << details;
    }
    for (const QString& sub : subs) walk(sub, out);
}

}  // namespace

QString storeFolder() { return QDir::current().absoluteFilePath(STORE_FOLDER); }

QString databasePathOf(const QString& projectFolder) {
    return projectFolder + u'/' + QFileInfo(projectFolder).fileName() + QStringLiteral(".db");
}
QString detailsPathOf(const QString& projectFolder) { return projectFolder + u'/' + DETAILS_FILE; }
QString stylesPathOf(const QString& projectFolder) { return projectFolder + u'/' + STYLES_FILE; }
QString folderOfDatabase(const QString& dbPath) { return QFileInfo(dbPath).absolutePath(); }

QStringList findProjects(const QString& store) {
    QStringList out;
    if (QFileInfo(store).isDir()) walk(store, out);
    return out;
}

std::optional<QString> unsafeNameProblem(const QString& name) {
    const QString problem = QStringLiteral(
        "The project name must be a single folder name: no path separators, drive prefixes, control "
        "characters or any of < > : \" | ? *, not \".\" or \"..\", and no dot or blank at its end.");
    if (name == u"." || name == u"..") return problem;
    for (const QChar c : name) {
        const ushort u = c.unicode();
        if (u < 0x20 || u == 0x7F || (u >= 0x80 && u < 0xA0)) return problem;
        if (QStringLiteral("/\\:<>\"|?*").contains(c)) return problem;
    }
    if (name.endsWith(u'.') || (!name.isEmpty() && name.back().isSpace())) return problem;
    const QString stem = name.section(u'.', 0, 0).toUpper();
    if (kReservedNames.contains(stem)) return problem;
    return std::nullopt;
}

std::optional<QString> duplicateNameProblem(const QString& name, const QString& store) {
    const QDir dir(store);
    const QStringList entries = dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& e : entries)
        if (e.compare(name, Qt::CaseInsensitive) == 0)
            return QStringLiteral("A project named \"%1\" already exists. Please choose another name.").arg(e);
    return std::nullopt;
}

bool liesInside(const QString& path, const QString& folder) {
    std::error_code ec;
    const fs::path p = fs::weakly_canonical(toPath(path), ec);
    if (ec) return false;
    const fs::path f = fs::weakly_canonical(toPath(folder), ec);
    if (ec) return false;
    auto pi = p.begin();
    for (auto fi = f.begin(); fi != f.end(); ++fi, ++pi) {
        if (fi->empty()) continue;  // trailing separator
        if (pi == p.end() || *pi != *fi) return false;
    }
    while (pi != p.end() && pi->empty()) ++pi;
    return pi != p.end();
}

Result<QString> createProject(const QString& store, const ProjectDetails& details) {
    const QString name = details.project_name;
    if (auto p = unsafeNameProblem(name)) return Error{*p};
    if (!QDir().mkpath(store)) return Error{QStringLiteral("Cannot create the folder '%1'.").arg(store)};
    if (auto p = duplicateNameProblem(name, store)) return Error{*p};
    const QString folder = QDir(store).absoluteFilePath(name);
    if (!QDir(store).mkdir(name)) return Error{QStringLiteral("Cannot create the folder '%1'.").arg(folder)};
    if (auto s = writeDetailsFile(detailsPathOf(folder), details); !s) return s.error();
    if (auto s = createDatabase(databasePathOf(folder)); !s) return s.error();
    return folder;
}

Result<RemoveOutcome> removeProjectFolder(const QString& folder, const QString& store) {
    const QFileInfo info(folder);
    if (info.isSymLink()) return Error{QStringLiteral("'%1' is a link, not a project folder.").arg(folder)};
    if (!liesInside(folder, store))
        return Error{QStringLiteral("'%1' does not lie inside the project store.").arg(folder)};
    RemoveOutcome out;
    std::error_code ec;
    // A file that another program holds without sharing deletion refuses a rename onto itself.
    for (fs::recursive_directory_iterator it(toPath(folder), fs::directory_options::skip_permission_denied, ec), end;
         !ec && it != end; it.increment(ec)) {
        std::error_code e2;
        if (!it->is_regular_file(e2) || it->is_symlink(e2)) continue;
        fs::rename(it->path(), it->path(), e2);
        if (e2 == std::errc::permission_denied) {
            out.inUse = fromPath(it->path());
            return out;
        }
    }
    ec.clear();
    fs::remove_all(toPath(folder), ec);
    if (ec == std::errc::permission_denied || ec == std::errc::operation_not_permitted || ec == std::errc::device_or_resource_busy) {
        out.permissionDenied = true;
        return out;
    }
    if (ec) return Error{QString::fromStdString(ec.message())};
    return out;
}

}  // namespace tess::projects
