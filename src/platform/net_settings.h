#pragma once
// Every network address, port, time-out and pause the program uses, with the real values as
// defaults. Tests point them at fakes on 127.0.0.1; nothing reads them from the settings file.

#include <QString>
#include <QUrl>

namespace tess {

struct NetSettings {
    // Connectivity indicator: a TCP connection to a public DNS resolver.
    QString probeHost = QStringLiteral("1.1.1.1");
    quint16 probePort = 53;
    int probeTimeoutMs = 5000;
    int probeIntervalMs = 1000;

    // Cloud translation service (Google Cloud Translation, version 2): scheme and host, no
    // trailing slash. The paths below it are fixed; see translateUrl() and languagesUrl().
    QString translationBaseUrl = QStringLiteral("https://translation.googleapis.com");
    int translationTimeoutMs = 10000;
    // Machine pre-translation waits this long before each row's request.
    int machineTranslationPauseMs = 500;
    // Reachability check before a pre-translation: a well-known public page that answers 200
    // without a redirect.
    QString reachabilityUrl = QStringLiteral("https://www.example.com/");
    int reachabilityTimeoutMs = 5000;
    // Where the user gets a translation key (shown, never contacted).
    QString translationSiteUrl = QStringLiteral("https://cloud.google.com/translate");

    // Grammar-checking service (Sapling): scheme and host of its API, no trailing slash; the
    // edits request goes to grammarEditsUrl().
    QString grammarBaseUrl = QStringLiteral("https://api.sapling.ai");
    int grammarTimeoutMs = 120000;
    // The service's public web site: the grammar page's reachability probe, and the address the
    // user is sent to for a key.
    QString grammarSiteUrl = QStringLiteral("https://sapling.ai");
    int grammarSiteTimeoutMs = 5000;

    // Verifying an API key on the settings page (and the grammar page's switch).
    int keyVerificationTimeoutMs = 10000;

    QUrl translateUrl() const { return QUrl(translationBaseUrl + QStringLiteral("/language/translate/v2")); }
    QUrl languagesUrl() const {
        return QUrl(translationBaseUrl + QStringLiteral("/language/translate/v2/languages"));
    }
    QUrl grammarEditsUrl() const { return QUrl(grammarBaseUrl + QStringLiteral("/api/v1/edits")); }
};

NetSettings& netSettings();

}  // namespace tess
