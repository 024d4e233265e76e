/*
 * Builds a main window that a test can drive without leaving the machine or ending the process.
 * The constructor prepares resources, network settings and files in the working directory before
 * it creates the window, then replaces the window's exit and restart actions with ones that only
 * record the call in the fixture.
 */
#include "support/main_window_fixture.h"

#include "app/resources.h"
#include "platform/net_settings.h"

#include <QTcpServer>

namespace tess::test {

void useLoopbackNetwork() {
    NetSettings& net = netSettings();
    net.probeHost = QStringLiteral("127.0.0.1");
    // A port that was just free: connections to it are refused at once.
    QTcpServer probe;
    // Port 0 lets the system choose a free port. Its number has to be read before close, since a
    // server that no longer listens reports port 0.
    probe.listen(QHostAddress::LocalHost, 0);
    net.probePort = probe.serverPort();
    probe.close();
    net.probeTimeoutMs = 500;
    // Every service address points at the same closed port.
    const QString closed = QStringLiteral("http://127.0.0.1:%1").arg(net.probePort);
    net.translationBaseUrl = closed;
    net.grammarBaseUrl = closed;
    net.reachabilityUrl = closed + QStringLiteral("/");
    net.grammarSiteUrl = closed;
    net.translationTimeoutMs = net.grammarTimeoutMs = net.keyVerificationTimeoutMs = 2000;
    net.reachabilityTimeoutMs = net.grammarSiteTimeoutMs = 500;
}

MainWindowFixture::MainWindowFixture(const QByteArray& settingsJson) {
    registerResources();
    useLoopbackNetwork();
    workdir.installAppData();
    // An empty array that is not null still writes a file, one without content.
    if (!settingsJson.isNull()) workdir.writeFile(QStringLiteral("settings/settings.json"), settingsJson);
    m_window = std::make_unique<MainWindow>(qApp, QStringLiteral("English"));
    m_window->end_process = [this](int code) { exitCodes << code; };
    m_window->start_new_instance = [this] {
        ++newInstances;
        return true;
    };
}

MainWindowFixture::~MainWindowFixture() {
    // The window goes first, while the members its callbacks write to through `this` still exist.
    m_window.reset();
}

}  // namespace tess::test
