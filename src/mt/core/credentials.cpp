/*
 * Reads the translation key from the settings file on each call, with two answers to an unreadable
 * file: load_credentials() gives none, while pageApiKey() takes the key from the fallback record.
 */
#include "mt/core/credentials.h"

#include "app/core/logger.h"
#include "app/core/settings_record.h"
#include "platform/json_guard.h"

namespace tess::mt {

namespace {
constexpr char KEY_MEMBER[] = "google_cloud_api_key";

// The record comes by value, so erasing the keys leaves the caller's record whole;
// load_credentials() still looks up the key in it after logging.
QString withoutKeys(settings::Json record) {
    record.erase(KEY_MEMBER);
    record.erase("sapling_api_key");
    return json::compactText(record);
}
}  // namespace

std::optional<QString> load_credentials(const QString& settingsPath) {
    auto record = settings::readSettingsFile(settingsPath);
    if (!record) {
        logger().error(QStringLiteral("Error loading settings.json: ") + record.errorMessage());
        return std::nullopt;
    }
    logger().info(QStringLiteral("Settings loaded: ") + withoutKeys(*record));
    const auto it = record->find(KEY_MEMBER);
    // A number or null counts as absent, but an empty string is returned as a key.
    if (it == record->end() || !it->is_string()) return std::nullopt;
    return settings::toQString(*it);
}

QString pageApiKey(const QString& settingsPath) {
    auto record = settings::readSettingsFile(settingsPath);
    if (!record) {
        logger().error(QStringLiteral("Error loading settings file: ") + record.errorMessage() +
                       QStringLiteral(". Using fallback settings."));
        return settings::toQString(settings::FALLBACK_SETTINGS().value(KEY_MEMBER, settings::Json()));
    }
    return settings::toQString(record->value(KEY_MEMBER, settings::Json()));
}

}  // namespace tess::mt
