#pragma once
// The settings record and its file "settings/settings.json".
//
// File layout, whoever writes it: four blanks per level, ": " between key and value, non-ASCII as
// \u escapes (so the file is ASCII), CR LF line ends and no line end after the closing brace.

#include "platform/result.h"

#include <QByteArray>
#include <QString>
#include <nlohmann/json.hpp>

namespace tess::settings {

using Json = nlohmann::ordered_json;

inline const QString SETTINGS_DIR = QStringLiteral("settings");
inline const QString SETTINGS_FILE = QStringLiteral("settings/settings.json");

// show_license, ui_language, theme, window_size {width, height}, google_cloud_api_key,
// sapling_api_key - in this order, with their built-in values. Never changed; copy it.
const Json& FALLBACK_SETTINGS();

Json firstLaunchRecord();  // {"ui_language": "English"}

QByteArray serialize(const Json& record);

// The whole record, or an error text when the file is missing, unreadable, beyond the guarded
// reader's limits (size, depth, members), not JSON or not an object.
Result<Json> readSettingsFile(const QString& path = SETTINGS_FILE);

// Start-up's reader: the record, or an empty object whenever readSettingsFile fails.
Json load_settings(const QString& path = SETTINGS_FILE);

// Atomic replace; the file is created readable and writable by its owner only, because it can
// hold API keys. A record whose text would be beyond the reader's limits is not written: the
// error (code json::BEYOND_LIMITS) names the limit and the file stays as it was.
Status writeSettingsFile(const Json& record, const QString& path = SETTINGS_FILE);

// Python truthiness of a JSON value: false, null, 0, "", [] and {} are false.
bool truthy(const Json& value);

// Typed reads with the fallback value for a missing or mistyped key.
QString textOr(const Json& record, const char* key, const QString& fallback);
QString uiLanguage(const Json& record);
QString theme(const Json& record);
int windowWidth(const Json& record);
int windowHeight(const Json& record);

QString toQString(const Json& value);  // a JSON string's text; empty for anything else
Json fromQString(const QString& text);

}  // namespace tess::settings
