#pragma once
// Every network address, port, time-out and pause the program uses, with the real values as
// defaults. Tests point them at fakes on 127.0.0.1; nothing reads them from the settings file.

#include <QString>

namespace tess {

struct NetSettings {
    // Connectivity indicator: a TCP connection to a public DNS resolver.
    QString probeHost = QStringLiteral("1.1.1.1");
    quint16 probePort = 53;
    int probeTimeoutMs = 5000;
    int probeIntervalMs = 1000;
};

NetSettings& netSettings();

}  // namespace tess
