#include "app/core/settings_record.h"

#include "platform/atomic_file.h"
#include "platform/json_guard.h"

#include <QFile>

namespace tess::settings {

const Json& FALLBACK_SETTINGS() {
    static const Json record = [] {
        Json r = Json::object();
        r["show_license"] = true;
        r["ui_language"] = "English";
        r["theme"] = "dark";
        Json size = Json::object();
        size["width"] = 1080;
        size["height"] = 680;
        r["window_size"] = size;
        r["google_cloud_api_key"] = "";
        r["sapling_api_key"] = "";
        return r;
    }();
    return record;
}

Json firstLaunchRecord() {
    Json r = Json::object();
    r["ui_language"] = "English";
    return r;
}

QByteArray serialize(const Json& record) {
    // ensure_ascii escapes every non-ASCII character, so string values never hold a raw line
    // feed and the LF -> CR LF replacement touches only the layout.
    const std::string text = record.dump(4, ' ', true);
    QByteArray out;
    out.reserve(qsizetype(text.size() + text.size() / 16));
    for (char c : text) {
        if (c == '\n') out.append('\r');
        out.append(c);
    }
    return out;
}

Result<Json> readSettingsFile(const QString& path) {
    if (!QFile::exists(path)) return Error{QStringLiteral("No such file or directory: '%1'").arg(path)};
    // Every reader of the record comes through here, so a file nested too deep or holding too
    // many members is refused once for all of them, before any of them copies or dumps it.
    auto parsed = json::readGuardedFile(path);
    if (!parsed) return Error{QStringLiteral("The settings file cannot be used: ") + parsed.errorMessage()};
    if (!parsed->is_object()) return Error{QStringLiteral("The settings file does not hold a JSON object.")};
    return std::move(parsed).value();
}

Json load_settings(const QString& path) {
    auto r = readSettingsFile(path);
    return r ? std::move(r).value() : Json::object();
}

Status writeSettingsFile(const Json& record, const QString& path) {
    // The layout's indentation grows a deeply nested or long-listed record several times over;
    // a file the reader would refuse must never replace one it accepts.
    const QByteArray text = serialize(record);
    if (Status readable = json::checkLimits(text); !readable) return readable;
    return writeFileAtomically(path, text, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

bool truthy(const Json& v) {
    switch (v.type()) {
    case Json::value_t::null: return false;
    case Json::value_t::boolean: return v.get<bool>();
    case Json::value_t::number_integer: return v.get<std::int64_t>() != 0;
    case Json::value_t::number_unsigned: return v.get<std::uint64_t>() != 0;
    case Json::value_t::number_float: return v.get<double>() != 0.0;
    case Json::value_t::string: return !v.get_ref<const std::string&>().empty();
    case Json::value_t::array:
    case Json::value_t::object: return !v.empty();
    default: return true;
    }
}

QString toQString(const Json& value) {
    if (!value.is_string()) return QString();
    const auto& s = value.get_ref<const std::string&>();
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

Json fromQString(const QString& text) { return Json(text.toStdString()); }

QString textOr(const Json& record, const char* key, const QString& fallback) {
    if (!record.is_object()) return fallback;
    auto it = record.find(key);
    if (it == record.end() || !it->is_string()) return fallback;
    return toQString(*it);
}

QString uiLanguage(const Json& record) { return textOr(record, "ui_language", QStringLiteral("English")); }

QString theme(const Json& record) { return textOr(record, "theme", QStringLiteral("dark")); }

static int sizeMember(const Json& record, const char* member, int fallback) {
    if (!record.is_object()) return fallback;
    auto it = record.find("window_size");
    if (it == record.end() || !it->is_object()) return fallback;
    auto m = it->find(member);
    if (m == it->end() || !m->is_number_integer()) return fallback;
    return m->get<int>();
}

int windowWidth(const Json& record) { return sizeMember(record, "width", 1080); }
int windowHeight(const Json& record) { return sizeMember(record, "height", 680); }

}  // namespace tess::settings
