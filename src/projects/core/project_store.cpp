/*
 * Finds, names, creates and deletes project folders below the store. A folder counts as a project
 * by its settings.json, so the search is a walk over the file system with no index to keep in
 * step. Creation checks the name, makes the folder, writes the details and then the database, and
 * takes the folder away again if one of the last two fails. Deletion first makes sure that the
 * path is no link and lies in the store, then probes for files in use before it removes anything.
 */
#include "projects/core/project_store.h"

#include "projects/core/project_database.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <filesystem>
#include <functional>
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
        // is_directory() follows links, so the link test is needed to keep linked folders, and
        // loops made of them, out of the walk. An entry whose type cannot be read is skipped as
        // well.
        std::error_code e2;
        if (entry.is_symlink(e2) || !entry.is_directory(e2)) continue;
        out << fromPath(entry.path());
    }
    return out;
}

// Every entry below `folder`, depth first; links are reported, never entered. `visit` returns
// false to stop. Folders that cannot be listed are passed over.
void forEachEntry(const QString& folder, const std::function<bool(const fs::directory_entry&)>& visit) {
    std::error_code ec;
    for (fs::recursive_directory_iterator it(toPath(folder), fs::directory_options::skip_permission_denied, ec), end;
         !ec && it != end; it.increment(ec))
        if (!visit(*it)) return;
}

// `store`: `folder` is the store, whose import staging folders are passed over.
void walk(const QString& folder, QStringList& out, bool store = false) {
    QStringList subs = subFolders(folder);
    if (store)
        subs.removeIf([](const QString& sub) { return QFileInfo(sub).fileName().startsWith(IMPORT_STAGING_PREFIX); });
    for (const QString& sub : subs) {
        const QString details = sub + u'/' + DETAILS_FILE;
        if (QFileInfo::exists(details)) out << details;
    }
    // The recursion leaves `store` at false, so the staging prefix is passed over directly below
    // the store and not deeper. With projects A and B/C the result is A, then B/C, as the folders
    // of one level are tested before the walk goes down.
    for (const QString& sub : subs) walk(sub, out);
}

}  // namespace

QString storeFolder() { return QDir::current().absoluteFilePath(STORE_FOLDER); }

// For "/w/user_projects/Alpha" this is "/w/user_projects/Alpha/Alpha.db". The path must not end in
// a slash, as fileName() would then be empty.
QString databasePathOf(const QString& projectFolder) {
    return projectFolder + u'/' + QFileInfo(projectFolder).fileName() + QStringLiteral(".db");
}
QString detailsPathOf(const QString& projectFolder) { return projectFolder + u'/' + DETAILS_FILE; }
QString stylesPathOf(const QString& projectFolder) { return projectFolder + u'/' + STYLES_FILE; }
QString folderOfDatabase(const QString& dbPath) { return QFileInfo(dbPath).absolutePath(); }

QStringList findProjects(const QString& store) {
    QStringList out;
    if (QFileInfo(store).isDir()) walk(store, out, true);
    return out;
}

QStringList removeInterruptedDetailsWrites(const QStringList& projectFolders) {
    // The six characters match what writeDetailsFile() draws for its temporary name; both have to
    // change together.
    static const QRegularExpression pattern(QStringLiteral("^") + QRegularExpression::escape(DETAILS_FILE + DETAILS_TEMPORARY_MARK) +
                                            QStringLiteral("[A-Za-z0-9]{6}$"));
    QStringList removed;
    for (const QString& folder : projectFolders) {
        std::error_code ec;
        if (fs::is_symlink(toPath(folder), ec)) continue;
        for (fs::directory_iterator it(toPath(folder), ec), end; !ec && it != end; it.increment(ec)) {
            // The entry gets an error code of its own: a file that cannot be examined or removed
            // must not set `ec` and so end the loop for this folder.
            std::error_code e2;
            if (it->is_symlink(e2) || !it->is_regular_file(e2)) continue;
            if (!pattern.match(fromPath(it->path().filename())).hasMatch()) continue;
            if (fs::remove(it->path(), e2)) removed << fromPath(it->path());
        }
    }
    return removed;
}

QStringList backupsInside(const QString& folder) {
    QStringList found;
    const QDir root(folder);
    // The folder itself is not among the entries, so a project does not report itself. A directory
    // called "old.zip" counts only if it holds a settings.json. Returning true keeps the search
    // going to the end.
    forEachEntry(folder, [&](const fs::directory_entry& entry) {
        std::error_code ec;
        if (entry.is_symlink(ec)) return true;
        const QString path = fromPath(entry.path());
        const bool archive = entry.is_regular_file(ec) && path.endsWith(QStringLiteral(".zip"), Qt::CaseInsensitive);
        const bool project = entry.is_directory(ec) && QFileInfo(path + u'/' + DETAILS_FILE).isFile();
        if (archive || project) found << root.relativeFilePath(path);
        return true;
    });
    found.sort();
    return found;
}

std::optional<QString> unsafeNameProblem(const QString& name) {
    const QString problem = QStringLiteral(
        "The project name must be a single folder name: no path separators, drive prefixes, control "
        "characters or any of < > : \" | ? *, not \".\" or \"..\", no dot or blank at its end, and it must not "
        "begin with \"%1\".").arg(IMPORT_STAGING_PREFIX);
    if (name == u"." || name == u"..") return problem;
    // The list never shows such a folder and the listing's cleanup takes it for an import's.
    if (name.startsWith(IMPORT_STAGING_PREFIX)) return problem;
    for (const QChar c : name) {
        const ushort u = c.unicode();
        if (u < 0x20 || u == 0x7F || (u >= 0x80 && u < 0xA0)) return problem;
        if (QStringLiteral("/\\:<>\"|?*").contains(c)) return problem;
    }
    if (name.endsWith(u'.') || (!name.isEmpty() && name.back().isSpace())) return problem;
    // The stem ends at the first dot and is compared in upper case: "con.txt" gives "CON" and is
    // refused, "Console" gives "CONSOLE" and passes.
    const QString stem = name.section(u'.', 0, 0).toUpper();
    if (kReservedNames.contains(stem)) return problem;
    return std::nullopt;
}

QString existingEntryFor(const QString& store, const QString& name) {
    // Hidden and system entries are asked for too, because they block a folder name just as
    // visible ones do.
    const QStringList entries =
        QDir(store).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    // "Good" and "good" can both be there: the exact name is the one meant.
    if (entries.contains(name)) return QDir(store).absoluteFilePath(name);
    for (const QString& e : entries)
        if (e.compare(name, Qt::CaseInsensitive) == 0) return QDir(store).absoluteFilePath(e);
    return {};
}

std::optional<QString> duplicateNameProblem(const QString& name, const QString& store) {
    const QString taken = existingEntryFor(store, name);
    if (taken.isEmpty()) return std::nullopt;
    return QStringLiteral("A project named \"%1\" already exists. Please choose another name.").arg(QFileInfo(taken).fileName());
}

// Compares the resolved paths component by component, not as text: for the folder /w/store,
// /w/store/A lies inside, while /w/store2/A and /w/store itself do not. A path that cannot be
// resolved counts as outside, so removeProjectFolder() refuses it.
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
    // Has to be read before mkpath() creates the store; undo() needs it to know whether the store
    // was there.
    const bool storeExisted = QFileInfo(store).isDir();
    if (!QDir().mkpath(store)) return Error{QStringLiteral("Cannot create the folder '%1'.").arg(store)};
    if (auto p = duplicateNameProblem(name, store)) return Error{*p};
    const QString folder = QDir(store).absoluteFilePath(name);
    // mkdir() also fails when the folder has appeared since the check above. So undo(), which runs
    // after this point, deletes a folder that this call has made.
    if (!QDir(store).mkdir(name)) return Error{QStringLiteral("Cannot create the folder '%1'.").arg(folder)};
    // A half-made project would block its own name: what this creation made goes again.
    auto undo = [&](const Error& e) -> Result<QString> {
        std::error_code ec;
        fs::remove_all(toPath(folder), ec);
        if (!storeExisted) QDir().rmdir(store);  // only when empty
        return e;
    };
    if (auto s = writeDetailsFile(detailsPathOf(folder), details); !s) return undo(s.error());
    if (auto s = createDatabase(databasePathOf(folder)); !s) return undo(s.error());
    return folder;
}

Result<RemoveOutcome> removeProjectFolder(const QString& folder, const QString& store) {
    const QFileInfo info(folder);
    // This must precede liesInside(), which resolves links and would judge the target instead of
    // the link.
    if (info.isSymLink()) return Error{QStringLiteral("'%1' is a link, not a project folder.").arg(folder)};
    if (!liesInside(folder, store))
        return Error{QStringLiteral("'%1' does not lie inside the project store.").arg(folder)};
    RemoveOutcome out;
    // A file that another program holds without sharing deletion refuses a rename onto itself.
    forEachEntry(folder, [&](const fs::directory_entry& entry) {
        std::error_code ec;
        if (!entry.is_regular_file(ec) || entry.is_symlink(ec)) return true;
        fs::rename(entry.path(), entry.path(), ec);
        // Other rename errors do not count as in use; the probe goes on and leaves them to
        // remove_all().
        if (ec != std::errc::permission_denied) return true;
        out.inUse = fromPath(entry.path());
        return false;
    });
    if (!out.inUse.isEmpty()) return out;
    std::error_code ec;
    fs::remove_all(toPath(folder), ec);
    // remove_all() stops at an error, so part of the folder may be gone when permissionDenied is
    // set. The caller gets a value here, not an Error, and has to look at both fields to know
    // whether the folder was removed.
    if (ec == std::errc::permission_denied || ec == std::errc::operation_not_permitted || ec == std::errc::device_or_resource_busy) {
        out.permissionDenied = true;
        return out;
    }
    if (ec) return Error{QString::fromStdString(ec.message())};
    return out;
}

}  // namespace tess::projects
