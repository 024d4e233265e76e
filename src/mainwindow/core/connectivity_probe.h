#pragma once
// Asynchronous reachability probe: a TCP connection to a public DNS resolver, closed as soon as
// it is established. It never blocks the caller's thread and keeps at most one attempt in flight.

#include <QObject>
#include <QTimer>

class QTcpSocket;

namespace tess {

class ConnectivityProbe : public QObject {
    Q_OBJECT
public:
    explicit ConnectivityProbe(QObject* parent = nullptr);
    ~ConnectivityProbe() override;

    // Starts an attempt with the host, port and time-out of tess::netSettings(); returns false
    // (and does nothing) while an earlier attempt is still under way.
    bool start();
    bool inFlight() const { return m_socket != nullptr; }

Q_SIGNALS:
    void finished(bool reachable);

private:
    void finish(bool reachable);

    QTcpSocket* m_socket = nullptr;
    QTimer m_timeout;
};

}  // namespace tess
