// System information texts from injected readings: memory rounding, unknown readings, addresses.

#include "viewers/core/system_readings.h"

#include "support/core/prerequisites.h"

#include <QtTest>

using namespace tess;
using namespace tess::viewers;

namespace {

// Compares the system information texts with exact strings. The table-driven tests feed byte
// counts, full or empty readings and address lists to totalRamText, systemInfoRows and
// internalIpText, so their results do not depend on the machine. The last test alone calls
// readSystem and compares the processor model with /proc/cpuinfo. The unit is a qint64, so
// products such as 16 * kGiB are computed in 64 bits.
constexpr qint64 kGiB = qint64(1) << 30;

}  // namespace

class TestSystemReadings : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void totalRam_data() {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("whole") << 16 * kGiB << "16 GB";
        // An exact half goes to the even neighbour: 6.5 gives 6 and 7.5 gives 8, and further down
        // 0.5 gives 0. Rounding halves up would give 7 here.
        QTest::newRow("half goes down to even") << 6 * kGiB + kGiB / 2 << "6 GB";
        QTest::newRow("half goes up to even") << 7 * kGiB + kGiB / 2 << "8 GB";
        QTest::newRow("a byte past the half") << 6 * kGiB + kGiB / 2 + 1 << "7 GB";
        QTest::newRow("a byte short of the half") << 7 * kGiB + kGiB / 2 - 1 << "7 GB";
        QTest::newRow("half of one") << kGiB / 2 << "0 GB";
        QTest::newRow("nothing") << qint64(0) << "0 GB";
        // This is about 15.51 units, so it rounds up to 16; cutting off the fraction would show
        // 15.
        QTest::newRow("typical odd size") << qint64(16'652'656'640) << "16 GB";
        // A byte past the half, at a size where a double no longer holds single bytes.
        QTest::newRow("beyond double precision") << (qint64(1) << 62) + kGiB / 2 + 1 << "4294967297 GB";
        // A negative count is treated as no reading, while zero above is a real value and keeps
        // its number.
        QTest::newRow("negative reading") << qint64(-1) << "Unknown";
    }
    void totalRam() {
        QFETCH(qint64, bytes);
        QFETCH(QString, text);
        QCOMPARE(totalRamText(bytes), text);
    }

    void rows_data() {
        QTest::addColumn<bool>("known");
        QTest::newRow("every reading") << true;
        QTest::newRow("no reading") << false;
    }
    void rows() {
        QFETCH(bool, known);
        SystemReadings r;
        if (known) {
            // The values fill the members by position, so their order must follow the declaration
            // of SystemReadings. Without this assignment every reading stays unset.
            r = {QStringLiteral("Model X"), QStringLiteral("x86_64"), 8 * kGiB, QStringLiteral("Linux"),
                 QStringLiteral("6.1.0"), QStringLiteral("desk")};
        }
        // Lists are equal only with the same rows in the same order, so this also fixes the order
        // shown to the user.
        const QList<QPair<QString, QString>> expected = {
            {"CPU Model:", known ? "Model X" : "Unknown"},
            {"CPU Architecture:", known ? "x86_64" : "Unknown"},
            {"Total RAM:", known ? "8 GB" : "Unknown"},
            {"OS:", known ? "Linux" : "Unknown"},
            {"Version:", known ? "6.1.0" : "Unknown"},
            {"Computer Name:", known ? "desk" : "Unknown"},
        };
        QCOMPARE(systemInfoRows(r), expected);
    }

    void internalIp_data() {
        QTest::addColumn<QStringList>("addresses");
        QTest::addColumn<QString>("text");
        QTest::newRow("IPv4") << QStringList{"192.168.1.20"} << "192.168.1.20";
        QTest::newRow("IPv6 before IPv4") << QStringList{"fe80::1", "10.0.0.7", "10.0.0.8"} << "10.0.0.7";
        QTest::newRow("only IPv6") << QStringList{"::1"} << "Unknown";
        QTest::newRow("lookup failed") << QStringList{} << "Unknown";
    }
    void internalIp() {
        QFETCH(QStringList, addresses);
        QFETCH(QString, text);
        QList<QHostAddress> list;
        for (const QString& a : addresses) list.append(QHostAddress(a));
        QCOMPARE(internalIpText(list), text);
    }

    // This machine answers every reading without a name server.
    void readsThisMachine() {
        const SystemReadings r = readSystem();
        QVERIFY(r.hostName.has_value());
        // The check for a value comes first, so an unset reading fails the test without being
        // dereferenced.
        QVERIFY(r.totalRamBytes.has_value() && *r.totalRamBytes > 0);
        QVERIFY(r.osName.has_value());
        QVERIFY(r.cpuArchitecture.has_value());
        // The processor's model as the system describes it (a file without a size of its own).
        QFile cpuinfo(QStringLiteral("/proc/cpuinfo"));
        if (!cpuinfo.open(QIODevice::ReadOnly)) TESS_SKIP("no /proc/cpuinfo here");
        const QByteArray info = cpuinfo.readAll();
        // The file repeats this entry for each logical processor; the first one is used.
        const qsizetype at = info.indexOf("model name");
        if (at < 0) TESS_SKIP("this processor reports no model name");
        const QByteArray line = info.mid(at, info.indexOf('\n', at) - at);
        // The text after the first colon is trimmed and compared as an optional, so an unset model
        // fails here as a mismatch.
        QCOMPARE(r.cpuModel, std::optional<QString>(QString::fromUtf8(line.mid(line.indexOf(':') + 1)).trimmed()));
    }
};

TESS_GUILESS_TEST_MAIN(TestSystemReadings)
#include "tst_system_readings.moc"
