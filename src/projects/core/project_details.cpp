/*
 * Turns a project's details into the fixed bytes of its settings.json and back. Writing builds the
 * JSON text, puts it into a fresh temporary file in the same folder and renames that over the old
 * file, so a reader meets either the old content or the new. Reading starts with
 * readDetailsJson(); the object it yields goes to the lookups, which share member() and so agree
 * on missing keys and on values that are not strings.
 */
#include "projects/core/project_details.h"

#include "platform/atomic_file.h"

#include "platform/json_guard.h"

#include <QFile>
#include <QRandomGenerator>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tess::projects {

namespace {

Json fromQString(const QString& text) { return Json(text.toStdString()); }

}  // namespace

// A number 5 comes out as "5" and a null as "null". The replace handler substitutes invalid UTF-8
// where dump() would otherwise throw.
QString toQString(const Json& value) {
    if (value.is_string()) {
        const auto& s = value.get_ref<const std::string&>();
        return QString::fromUtf8(s.data(), qsizetype(s.size()));
    }
    return QString::fromStdString(value.dump(-1, ' ', false, Json::error_handler_t::replace));
}

QByteArray detailsBytes(const ProjectDetails& d) {
    Json object = Json::object();
    // Json is the ordered variant, so the order of these assignments is the order of the members
    // in the file.
    object["Project Name"] = fromQString(d.project_name);
    object["Client Name"] = fromQString(d.client_name);
    object["Date"] = fromQString(d.date);
    object["Deadline"] = fromQString(d.deadline);
    object["Source Language"] = fromQString(d.source_language);
    object["Target Language"] = fromQString(d.target_language);
    // ensure_ascii escapes every raw line break inside values, so only layout newlines remain.
    const std::string text = object.dump(4, ' ', true, Json::error_handler_t::replace);
    QByteArray out;
    // Six members give seven line breaks: one after the opening brace, five after commas, one
    // before the closing brace. The 16 spare bytes hold the added carriage returns.
    out.reserve(qsizetype(text.size() + 16));
    for (char c : text) {
        if (c == '\n') out.append('\r');
        out.append(c);
    }
    return out;
}

namespace {

QString randomLetters(int count) {
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QString out;
    // 26 + 26 + 10 characters make 62; bounded(62) yields 0 to 61, which leaves out the array's
    // closing NUL.
    for (int i = 0; i < count; ++i) out += QLatin1Char(letters[QRandomGenerator::global()->bounded(62)]);
    return out;
}

// A new file of a name no user would type, beside `path`; -1 and errno when none can be made.
int createTemporaryBeside(const QString& path, QString& temporary) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = path + DETAILS_TEMPORARY_MARK + randomLetters(6);
        const int fd = ::open(QFile::encodeName(temporary).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        // O_EXCL reports a name that exists as EEXIST, and another draw can cure that. Other
        // errors, such as a missing folder, would come back on a retry, so they end the loop at
        // once.
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

}  // namespace

Status writeDetailsFile(const QString& path, const ProjectDetails& details) {
    // Our own temporary name, so that the listing can tell a leftover of a killed write from a
    // user's "settings.json.backup"; the file is on disk before it takes the place of the old.
    QString temporary;
    const int fd = createTemporaryBeside(path, temporary);
    if (fd < 0) return Error{qt_error_string(errno)};
    struct stat old {};
    // An existing file hands its permission bits to its successor; a first write keeps what the
    // umask left of 0666. If fchmod fails, nothing is written.
    Status written = ::stat(QFile::encodeName(path).constData(), &old) == 0 && ::fchmod(fd, old.st_mode & 07777) != 0
                         ? Error{qt_error_string(errno)}
                         : writeAll(fd, detailsBytes(details));
    if (written && ::fsync(fd) != 0) written = Error{qt_error_string(errno)};
    // The descriptor is closed even after a failure, but an error from close() counts only when
    // nothing failed earlier, so the first cause is the one reported.
    if (::close(fd) != 0 && written) written = Error{qt_error_string(errno)};
    if (written && ::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(path).constData()) != 0)
        written = Error{qt_error_string(errno)};
    if (!written) ::unlink(QFile::encodeName(temporary).constData());
    return written;
}

Result<Json> readDetailsJson(const QString& path) {
    // A hostile file (an imported archive) must not reach the parser unbounded: deep nesting
    // overflows the stack, a huge object makes every lookup slow.
    auto parsed = json::readGuardedFile(path);
    if (!parsed) return parsed.error();
    if (!parsed->is_object()) return Error{QStringLiteral("The file does not hold a JSON object.")};
    return parsed;
}

Result<QString> member(const Json& object, const char* key) {
    auto it = object.find(key);
    if (it == object.end()) return Error{QStringLiteral("'%1'").arg(QString::fromUtf8(key))};
    return toQString(*it);
}

// The languages are not asked for, so a file without them can still be listed while fullDetails()
// refuses it.
Result<ListedDetails> listedDetails(const Json& object) {
    ListedDetails out;
    const std::pair<const char*, QString*> keys[] = {{"Project Name", &out.project_name},
                                                     {"Client Name", &out.client_name},
                                                     {"Date", &out.date},
                                                     {"Deadline", &out.deadline}};
    for (const auto& [key, field] : keys) {
        auto v = member(object, key);
        if (!v) return v.error();
        *field = *v;
    }
    return out;
}

Result<ProjectDetails> fullDetails(const Json& object) {
    ProjectDetails out;
    const std::pair<const char*, QString*> keys[] = {
        {"Project Name", &out.project_name},       {"Client Name", &out.client_name},
        {"Date", &out.date},                       {"Deadline", &out.deadline},
        {"Source Language", &out.source_language}, {"Target Language", &out.target_language}};
    for (const auto& [key, field] : keys) {
        auto v = member(object, key);
        if (!v) return v.error();
        *field = *v;
    }
    return out;
}

// Falls back on a missing key alone: an empty string in the file is returned as it is.
QString sourceLanguageOf(const Json& object) {
    auto v = member(object, "Source Language");
    return v ? *v : QStringLiteral("Source");
}

QString targetLanguageOf(const Json& object) {
    auto v = member(object, "Target Language");
    return v ? *v : QStringLiteral("Target");
}

}  // namespace tess::projects
