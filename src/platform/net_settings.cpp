/*
 * Holds the one mutable settings object, built on first call.
 */
#include "platform/net_settings.h"

namespace tess {

NetSettings& netSettings() {
    static NetSettings settings;
    return settings;
}

}  // namespace tess
