#pragma once
// Points the translation service and the reachability page at two loopback fakes for one test.

#include "platform/net_settings.h"
#include "support/core/fake_http_server.h"

namespace tess::test {

inline const QByteArray kLanguages =
    "{\"data\":{\"languages\":[{\"language\":\"en\",\"name\":\"English\"},{\"language\":\"de\",\"name\":\"German\"}]}}";

inline QByteArray translated(const QByteArray& text) {
    return "{\"data\":{\"translations\":[{\"translatedText\":\"" + text + "\"}]}}";
}

// Apply after the main window fixture, which points every service at a closed port.
struct MtNet {
    FakeHttpServer service;
    FakeHttpServer probe;
    NetSettings saved = netSettings();

    void apply() {
        NetSettings& n = netSettings();
        n.translationBaseUrl = service.url(QString()).toString();
        n.reachabilityUrl = probe.url(QStringLiteral("/")).toString();
        n.translationTimeoutMs = 3000;
        n.reachabilityTimeoutMs = 3000;
        n.machineTranslationPauseMs = 1;
        probe.setDefaultReply({200, {}, "ok"});
    }
    ~MtNet() { netSettings() = saved; }
};

}  // namespace tess::test
