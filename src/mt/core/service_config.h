#pragma once
// The addresses, time-outs and pause that machine translation uses, taken from the program's
// network settings (tests point them at 127.0.0.1).

#include <QUrl>

namespace tess::mt {

struct ServiceConfig {
    QUrl baseUrl;          // the cloud translation service
    QUrl reachabilityUrl;  // the public page fetched before a pre-translation
    int requestTimeoutMs = 0;
    int reachabilityTimeoutMs = 0;
    int pauseMs = 0;       // before every row of a pre-translation
};

ServiceConfig serviceConfig();

}  // namespace tess::mt
