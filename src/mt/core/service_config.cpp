/*
 * Copies the network settings into a fresh ServiceConfig on each call, so a caller gets the values
 * netSettings() holds at that moment.
 */
#include "mt/core/service_config.h"

#include "platform/net_settings.h"

namespace tess::mt {

ServiceConfig serviceConfig() {
    const NetSettings& net = netSettings();
    ServiceConfig c;
    c.baseUrl = QUrl(net.translationBaseUrl);
    c.reachabilityUrl = QUrl(net.reachabilityUrl);
    c.requestTimeoutMs = net.translationTimeoutMs;
    c.reachabilityTimeoutMs = net.reachabilityTimeoutMs;
    c.pauseMs = net.machineTranslationPauseMs;
    return c;
}

}  // namespace tess::mt
