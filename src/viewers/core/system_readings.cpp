/*
 * Takes one set of facts about the computer and turns them into the text the dialog shows.
 * readSystem() fills a SystemReadings field by field, mostly through helpers that yield an empty
 * optional when the platform gives no usable answer, and the text functions turn such a gap into
 * UNKNOWN_READING. The processor model and the memory size come from different sources on Windows
 * and elsewhere, while the rest goes through QSysInfo.
 */
#include "viewers/core/system_readings.h"

#include <QFile>
#include <QSysInfo>

#ifdef Q_OS_WIN
#include <QSettings>
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace tess::viewers {

namespace {

// Text of nothing but white space counts as a failed reading, so its row says "Unknown" rather
// than looking blank.
std::optional<QString> nonEmpty(const QString& text) {
    const QString t = text.trimmed();
    return t.isEmpty() ? std::nullopt : std::optional<QString>(t);
}

std::optional<QString> readCpuModel() {
#ifdef Q_OS_WIN
    const QSettings cpu(QStringLiteral("HKEY_LOCAL_MACHINE\\HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\0"),
                        QSettings::NativeFormat);
    return nonEmpty(cpu.value(QStringLiteral("ProcessorNameString")).toString());
#else
    QFile file(QStringLiteral("/proc/cpuinfo"));
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    // /proc files report a size of 0, so atEnd() is true at once: read until a line comes back
    // empty, up to the first processor's model.
    for (QByteArray line = file.readLine(4096); !line.isEmpty(); line = file.readLine(4096)) {
        // A line such as "model name : Foo CPU" is cut after its first colon, and nonEmpty()
        // strips the space left in front of "Foo CPU".
        if (line.startsWith("model name") && line.contains(':'))
            return nonEmpty(QString::fromUtf8(line.mid(line.indexOf(':') + 1)));
    }
    return std::nullopt;
#endif
}

std::optional<qint64> readTotalRam() {
#ifdef Q_OS_WIN
    MEMORYSTATUSEX status;
    // GlobalMemoryStatusEx fails unless dwLength holds the size of the structure beforehand.
    status.dwLength = sizeof(status);
    if (!GlobalMemoryStatusEx(&status)) return std::nullopt;
    return qint64(status.ullTotalPhys);
#else
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGE_SIZE);
    // sysconf answers -1 for a value it cannot give.
    if (pages <= 0 || pageSize <= 0) return std::nullopt;
    // Both factors are widened first, since their product can overflow a 32-bit long.
    return qint64(pages) * qint64(pageSize);
#endif
}

std::optional<QString> readOsName() {
    const QString kernel = QSysInfo::kernelType();
    if (kernel == QLatin1String("winnt")) return QStringLiteral("Windows");
    if (kernel == QLatin1String("linux")) return QStringLiteral("Linux");
    if (kernel == QLatin1String("darwin")) return QStringLiteral("Darwin");
    return nonEmpty(kernel);
}

}  // namespace

SystemReadings readSystem() {
    SystemReadings r;
    r.cpuModel = readCpuModel();
    r.cpuArchitecture = nonEmpty(QSysInfo::currentCpuArchitecture());
    r.totalRamBytes = readTotalRam();
    r.osName = readOsName();
    r.osVersion = nonEmpty(QSysInfo::kernelVersion());
    r.hostName = nonEmpty(QSysInfo::machineHostName());
    return r;
}

QString totalRamText(std::optional<qint64> bytes) {
    if (!bytes || *bytes < 0) return UNKNOWN_READING;
    // Whole numbers, so that the half is exact at any size.
    constexpr qint64 kGiB = qint64(1) << 30;
    qint64 whole = *bytes / kGiB;
    const qint64 rest = *bytes % kGiB;
    // 2.5 GiB gives whole = 2 with rest exactly half, and 2 is even, so it stays 2; 3.5 GiB gives
    // whole = 3, which is odd and goes up to 4.
    if (rest > kGiB / 2 || (rest == kGiB / 2 && whole % 2 == 1)) ++whole;
    return QString::number(whole) + QStringLiteral(" GB");
}

QString internalIpText(const QList<QHostAddress>& addresses) {
    for (const QHostAddress& a : addresses)
        if (a.protocol() == QAbstractSocket::IPv4Protocol) return a.toString();
    return UNKNOWN_READING;
}

QList<QPair<QString, QString>> systemInfoRows(const SystemReadings& r) {
    const auto text = [](const std::optional<QString>& v) { return v ? *v : UNKNOWN_READING; };
    return {
        {QStringLiteral("CPU Model:"), text(r.cpuModel)},
        {QStringLiteral("CPU Architecture:"), text(r.cpuArchitecture)},
        {QStringLiteral("Total RAM:"), totalRamText(r.totalRamBytes)},
        {QStringLiteral("OS:"), text(r.osName)},
        {QStringLiteral("Version:"), text(r.osVersion)},
        {QStringLiteral("Computer Name:"), text(r.hostName)},
    };
}

}  // namespace tess::viewers
