/*
 * Loads the settings record for two uses: reading one flag that defaults to true, and merging
 * pairs, which changes the loaded record in memory and writes it back whole.
 */
#include "viewers/core/license_setting.h"

#include <QFileInfo>

namespace tess::viewers {

Result<settings::Json> loadNoticeSettings(const QString& path) {
    if (!QFileInfo::exists(path)) return settings::Json::object();
    return settings::readSettingsFile(path);
}

Result<bool> loadShowLicense(const QString& path) {
    auto record = loadNoticeSettings(path);
    if (!record) return record.error();
    const auto it = record->find("show_license");
    if (it == record->end()) return true;
    return settings::truthy(*it);
}

Status mergeIntoSettings(const settings::Json& pairs, const QString& path) {
    auto record = loadNoticeSettings(path);
    // Returning on a failed read keeps the write below from replacing a file whose keys were not
    // loaded.
    if (!record) return record.error();
    // ordered_json: assigning to a present key keeps its place; a new key is appended.
    for (const auto& [key, value] : pairs.items()) (*record)[key] = value;
    return settings::writeSettingsFile(*record, path);
}

}  // namespace tess::viewers
