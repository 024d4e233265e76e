/*
 * Holds the two process-wide header names; reset() must repeat the initial values given here.
 */
#include "app/core/header_config.h"

namespace tess {

QString HeaderConfig::source_lang = QStringLiteral("Source");
QString HeaderConfig::target_lang = QStringLiteral("Target");

void HeaderConfig::reset() {
    source_lang = QStringLiteral("Source");
    target_lang = QStringLiteral("Target");
}

}  // namespace tess
