/*
 * Reads the settings file and picks the service key from it, handing a read error on to the
 * caller.
 */
#include "grammar/core/grammar_settings.h"

#include "app/core/settings_record.h"

namespace tess::grammar {

Result<QString> readSaplingKey(const QString& settingsFile) {
    auto record = settings::readSettingsFile(settingsFile);
    if (!record) return record.error();
    return settings::textOr(*record, "sapling_api_key", QString());
}

}  // namespace tess::grammar
