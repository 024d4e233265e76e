#pragma once
// The cloud translation key from the settings file, read anew by every caller.

#include <QString>
#include <optional>

namespace tess::mt {

// google_cloud_api_key of the settings file; none when the member is absent or not text. A missing
// or unreadable file is logged ("Error loading settings.json: ...") and gives none. The record is
// logged without the values of its API keys.
std::optional<QString> load_credentials(const QString& settingsPath);

// The page's reader: the key, or the fallback record's (empty) key when the file cannot be read,
// logged as "Error loading settings file: ... Using fallback settings.".
QString pageApiKey(const QString& settingsPath);

}  // namespace tess::mt
