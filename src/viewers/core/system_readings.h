#pragma once
// What the System information dialog shows about the computer: the readings, taken once, and
// their texts. A reading that fails shows as "Unknown" instead of an empty or invented value.
//
//   CPU Model:         Intel(R) Core(TM) i7-8650U CPU @ 1.90GHz
//   CPU Architecture:  x86_64
//   Total RAM:         16 GB        (bytes / 2^30, rounded half to even)
//   OS:                Linux
//   Version:           6.1.0-18-amd64
//   Computer Name:     workstation
//   Internal IP:       192.168.1.20 (the first IPv4 address the host name resolves to)

#include <QHostAddress>
#include <QList>
#include <QPair>
#include <QString>
#include <optional>

namespace tess::viewers {

inline const QString UNKNOWN_READING = QStringLiteral("Unknown");

struct SystemReadings {
    std::optional<QString> cpuModel;
    std::optional<QString> cpuArchitecture;
    std::optional<qint64> totalRamBytes;
    std::optional<QString> osName;
    std::optional<QString> osVersion;
    std::optional<QString> hostName;
};

// Reads this computer's facts. Asks no name server: the host name is the machine's own.
SystemReadings readSystem();

// "16 GB": whole gibibytes, an exact half going to the even neighbour (6.5 -> 6, 7.5 -> 8).
QString totalRamText(std::optional<qint64> bytes);

// The first IPv4 address in dotted form; "Unknown" when the list holds none.
QString internalIpText(const QList<QHostAddress>& addresses);

// The dialog's rows but the last ("Internal IP:", which needs a host-name lookup), as
// label/value pairs in display order.
QList<QPair<QString, QString>> systemInfoRows(const SystemReadings& readings);

}  // namespace tess::viewers
