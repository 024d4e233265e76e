#pragma once
// The grammar-service key from the settings file. Reading never writes: a file that cannot be
// read or parsed stays exactly as it is.

#include "platform/result.h"

#include <QString>

namespace tess::grammar {

// The record's sapling_api_key (empty text when the member is missing or not text), or the
// reason the file could not be used.
Result<QString> readSaplingKey(const QString& settingsFile);

}  // namespace tess::grammar
