#include "mt/network_check.h"

#include "app/core/logger.h"
#include "app/prompts.h"
#include "mt/core/service_config.h"
#include "platform/http_client.h"

namespace tess::mt {

bool check_network_connection(QWidget* window) {
    const ServiceConfig config = serviceConfig();
    http::Request request;
    request.url = config.reachabilityUrl;
    request.timeoutMs = config.reachabilityTimeoutMs;
    const http::Response reply = http::sendBlocking(request);
    // Only the status counts: a page too large or too broken to read has answered all the same.
    if (!reply.transportOk() && reply.status == 0) {
        // The client's short description: it never repeats the address.
        logger().error(QStringLiteral("Network connection error: ") + reply.error);
        prompts::critical(window,
                          QStringLiteral("Network connection error: ") + reply.error +
                              QStringLiteral(". Please check your internet connection."),
                          QStringLiteral("Network Error"));
        return false;
    }
    return reply.status == 200;
}

}  // namespace tess::mt
