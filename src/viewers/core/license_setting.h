#pragma once
// The licence notice's one setting, `show_license`, kept in the settings record beside keys the
// notice does not know. The notice merges its value in: every other key keeps its value and its
// place, a new key goes last, and the file is replaced atomically, so a failed write leaves the
// old file as it was.

#include "app/core/settings_record.h"
#include "platform/result.h"

namespace tess::viewers {

// The record in the file; an empty record when the file does not exist. A file that exists but
// cannot be read or does not hold a JSON object is an error, never an empty record: writing
// over it would lose the keys it may still hold.
Result<settings::Json> loadNoticeSettings(const QString& path = settings::SETTINGS_FILE);

// `show_license` of that record, true when the key is absent.
Result<bool> loadShowLicense(const QString& path = settings::SETTINGS_FILE);

// Merges the pairs of the object `pairs` into the record and writes it whole. A record whose
// written text the reader would refuse is not written (settings::writeSettingsFile).
Status mergeIntoSettings(const settings::Json& pairs, const QString& path = settings::SETTINGS_FILE);

}  // namespace tess::viewers
