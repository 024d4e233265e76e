/*
 * Races a TCP connection against a one-shot timer and reports the outcome once per attempt.
 * start() creates the socket and arms both; a connection, a socket error and the time-out end in
 * finish(), which emits finished. m_socket doubles as the busy flag.
 */
#include "mainwindow/core/connectivity_probe.h"

#include "platform/net_settings.h"

#include <QTcpSocket>

namespace tess {

ConnectivityProbe::ConnectivityProbe(QObject* parent) : QObject(parent) {
    m_timeout.setSingleShot(true);
    connect(&m_timeout, &QTimer::timeout, this, [this] { finish(false); });
}

ConnectivityProbe::~ConnectivityProbe() {
    if (m_socket) {
        m_socket->disconnect(this);
        m_socket->abort();
        delete m_socket;
    }
}

bool ConnectivityProbe::start() {
    if (m_socket) return false;
    const NetSettings& net = netSettings();
    m_socket = new QTcpSocket(this);
    connect(m_socket, &QTcpSocket::connected, this, [this] { finish(true); });
    connect(m_socket, &QTcpSocket::errorOccurred, this, [this] { finish(false); });
    m_timeout.start(net.probeTimeoutMs);
    m_socket->connectToHost(net.probeHost, net.probePort);
    return true;
}

void ConnectivityProbe::finish(bool reachable) {
    if (!m_socket) return;
    m_timeout.stop();
    QTcpSocket* socket = m_socket;
    // Cleared before the signal goes out, so a handler of finished may call start() again at once.
    // The old socket goes through deleteLater() because its own signal may still be running.
    m_socket = nullptr;
    socket->disconnect(this);
    socket->abort();  // nothing is sent or received: the connection is only a reachability test
    socket->deleteLater();
    Q_EMIT finished(reachable);
}

}  // namespace tess
