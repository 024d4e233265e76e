#include "mainwindow/core/connectivity_probe.h"
#include "platform/net_settings.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

using namespace tess;

class TestConnectivityProbe : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() {
        netSettings().probeHost = QStringLiteral("127.0.0.1");
        netSettings().probeTimeoutMs = 2000;
    }

    void listeningServerIsReachableAndConnectionIsDropped() {
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost, 0));
        netSettings().probePort = server.serverPort();
        ConnectivityProbe probe;
        QSignalSpy done(&probe, &ConnectivityProbe::finished);
        QVERIFY(probe.start());
        QVERIFY(!probe.start());  // one attempt at a time
        QVERIFY(done.wait(3000));
        QCOMPARE(done.first().first().toBool(), true);
        QVERIFY(!probe.inFlight());
        // The probe leaves no open connection behind: the accepted socket sees it closed.
        QVERIFY(server.hasPendingConnections() || server.waitForNewConnection(1000));
        QTcpSocket* accepted = server.nextPendingConnection();
        QVERIFY(accepted);
        if (accepted->state() == QAbstractSocket::ConnectedState)
            QVERIFY(accepted->waitForDisconnected(2000) || accepted->state() != QAbstractSocket::ConnectedState);
        QCOMPARE(accepted->bytesAvailable(), 0);
    }

    void closedPortIsUnreachable() {
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost, 0));
        netSettings().probePort = server.serverPort();
        server.close();
        ConnectivityProbe probe;
        QSignalSpy done(&probe, &ConnectivityProbe::finished);
        QVERIFY(probe.start());
        QVERIFY(done.wait(3000));
        QCOMPARE(done.first().first().toBool(), false);
    }

    void unroutableHostIsUnreachable() {
        // Outside the loopback-only test namespace nothing answers: the attempt fails at once
        // (no route) or at its time-out, and either way counts as unreachable.
        netSettings().probeHost = QStringLiteral("10.255.255.1");
        netSettings().probePort = 53;
        netSettings().probeTimeoutMs = 200;
        ConnectivityProbe probe;
        QSignalSpy done(&probe, &ConnectivityProbe::finished);
        QVERIFY(probe.start());
        QVERIFY(done.size() == 1 || done.wait(3000));
        QCOMPARE(done.first().first().toBool(), false);
        QVERIFY(probe.start());  // a new attempt can start after the time-out
    }
};

QTEST_GUILESS_MAIN(TestConnectivityProbe)
#include "tst_connectivity_probe.moc"
