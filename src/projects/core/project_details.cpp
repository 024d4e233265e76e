#include "projects/core/project_details.h"

#include "platform/atomic_file.h"
#include "platform/json_guard.h"

namespace tess::projects {

namespace {

Json fromQString(const QString& text) { return Json(text.toStdString()); }

}  // namespace

QString toQString(const Json& value) {
    if (value.is_string()) {
        const auto& s = value.get_ref<const std::string&>();
        return QString::fromUtf8(s.data(), qsizetype(s.size()));
    }
    return QString::fromStdString(value.dump(-1, ' ', false, Json::error_handler_t::replace));
}

QByteArray detailsBytes(const ProjectDetails& d) {
    Json object = Json::object();
    object["Project Name"] = fromQString(d.project_name);
    object["Client Name"] = fromQString(d.client_name);
    object["Date"] = fromQString(d.date);
    object["Deadline"] = fromQString(d.deadline);
    object["Source Language"] = fromQString(d.source_language);
    object["Target Language"] = fromQString(d.target_language);
    // ensure_ascii escapes every raw line break inside values, so only layout newlines remain.
    const std::string text = object.dump(4, ' ', true, Json::error_handler_t::replace);
    QByteArray out;
    out.reserve(qsizetype(text.size() + 16));
    for (char c : text) {
        if (c == '\n') out.append('\r');
        out.append(c);
    }
    return out;
}

Status writeDetailsFile(const QString& path, const ProjectDetails& details) {
    return writeFileAtomically(path, detailsBytes(details));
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

QString sourceLanguageOf(const Json& object) {
    auto v = member(object, "Source Language");
    return v ? *v : QStringLiteral("Source");
}

QString targetLanguageOf(const Json& object) {
    auto v = member(object, "Target Language");
    return v ? *v : QStringLiteral("Target");
}

}  // namespace tess::projects
