/*
 * Checks an API key by sending one small test request to its service and sorting the answer into a
 * KeyCheck. Each verify method builds its request, sends it with a blocking call and hands the
 * response to the matching judge method. The judge looks at transport trouble first, then at the
 * status and, for the translation service, at the body; make builds the verdict and masks the key
 * in it. The KeyCheck methods then turn the outcome into the texts a page logs and shows. No
 * verifier state is kept between calls.
 */
#include "settings_page/core/key_verifier.h"

#include "app/core/logger.h"
#include "platform/json_guard.h"
#include "platform/net_settings.h"

#include <optional>

namespace tess {

namespace {

QString serviceKeyName(KeyService service) {
    return service == KeyService::Grammar ? QStringLiteral("Sapling AI API key")
                                          : QStringLiteral("Google Cloud API key");
}

// The verdicts in this file are all built here, so the key is masked in one place whatever text a
// caller passes as the reason.
KeyCheck make(KeyService service, KeyCheck::Outcome outcome, const QString& reason, const QString& key) {
    KeyCheck check;
    check.service = service;
    check.outcome = outcome;
    check.reason = withoutKey(reason, key);
    return check;
}

// The status line as a description: "status 429 (Too Many Requests)". The phrase is the far
// side's text: short, on one line, the key masked.
QString statusDescription(const http::Response& r, const QString& key) {
    QString text = QStringLiteral("The service answered with status %1").arg(r.status);
    const QString phrase = shortServiceText(r.reasonPhrase, key, 60);
    // Without a phrase the brackets are left out: a bare 503 reads "The service answered with
    // status 503".
    if (!phrase.isEmpty()) text += QStringLiteral(" (%1)").arg(phrase);
    return text;
}

// What every check has in common before the service-specific verdict: transport failures.
std::optional<KeyCheck> transportFailure(KeyService service, const http::Response& r, const QString& key) {
    // An empty result means that an answer arrived, so the caller may go on to read its status.
    if (r.transportOk()) return std::nullopt;
    return make(service, r.connectionFailed ? KeyCheck::Outcome::ConnectionFailed : KeyCheck::Outcome::Failed,
                r.error, key);
}

}  // namespace

QString KeyCheck::logLine() const {
    const bool grammar = service == KeyService::Grammar;
    switch (outcome) {
    case Outcome::Valid: return {};
    case Outcome::Refused:
        return (grammar ? QStringLiteral("Invalid Sapling AI API Key: ") : QStringLiteral("Invalid Google Cloud API Key: ")) +
               reason;
    case Outcome::ConnectionFailed: return QStringLiteral("Connection error: ") + reason;
    // Both outcomes share one wording; the reason that follows tells a bad answer from a broken
    // request.
    case Outcome::ServiceError:
    case Outcome::Failed:
        return (grammar ? QStringLiteral("Error verifying Sapling AI API key: ")
                        : QStringLiteral("Error verifying Google Cloud API key: ")) +
               reason;
    }
    // Reached only by a value outside the enum. The switch has no default, so compilers can warn
    // here when an outcome is added.
    return {};
}

QString KeyCheck::boxTitle() const {
    switch (outcome) {
    case Outcome::Valid: return {};
    case Outcome::Refused: return QStringLiteral("Warning");
    case Outcome::ConnectionFailed: return QStringLiteral("Connection Error");
    default: return QStringLiteral("Error");
    }
}

QString KeyCheck::boxText() const {
    const NetSettings& net = netSettings();
    const bool grammar = service == KeyService::Grammar;
    switch (outcome) {
    case Outcome::Valid: return {};
    // The reason is not shown here, so a key refused before sending and one refused by the service
    // give the same box. The log line is where they differ.
    case Outcome::Refused:
        return QStringLiteral("The %1 is missing or invalid. You can get an API key at %2")
            .arg(grammar ? QStringLiteral("Sapling AI API key") : QStringLiteral("Google Cloud API key"),
                 grammar ? net.grammarSiteUrl : net.translationSiteUrl);
    case Outcome::ConnectionFailed:
        return QStringLiteral("Unable to connect to %1. Please check your internet connection or firewall settings.")
            .arg(grammar ? net.grammarBaseUrl : net.translationBaseUrl);
    default:
        // Both texts go into one arg call, which replaces the markers in a single pass: a "%1"
        // inside the reason stays as it is.
        return QStringLiteral("An error occurred while verifying the %1: %2").arg(serviceKeyName(service), reason);
    }
}

KeyCheck::Severity KeyCheck::severity() const {
    // A valid check would give Critical too, so the severity means something only once valid() has
    // returned false, the order reportKeyCheck keeps.
    return outcome == Outcome::Refused ? Severity::Warning : Severity::Critical;
}

QString KeyCheck::statusText() const {
    switch (outcome) {
    case Outcome::Valid: return QStringLiteral("Valid");
    case Outcome::Refused: return QStringLiteral("Invalid");
    default: return QStringLiteral("Error");
    }
}

http::Request KeyVerifier::saplingRequest(const QString& apiKey) {
    const NetSettings& net = netSettings();
    http::Request r;
    r.method = "POST";
    r.url = net.grammarEditsUrl();
    r.headers = {{"Content-Type", "application/json"}};
    r.body = http::jsonObjectBytes({{QStringLiteral("key"), apiKey},
                                    {QStringLiteral("text"), QStringLiteral("test")},
                                    {QStringLiteral("session_id"), QStringLiteral("test")},
                                    {QStringLiteral("lang"), QStringLiteral("en")}});
    r.timeoutMs = net.keyVerificationTimeoutMs;
    return r;
}

// Used both for the query and for the log line in verifyGoogleCloud, so the two cannot drift
// apart. A key added to this list would end up in the URL and in the log.
QList<QPair<QString, QString>> KeyVerifier::googleCloudParameters() {
    return {{QStringLiteral("q"), QStringLiteral("Checking Connection")},
            {QStringLiteral("source"), QStringLiteral("en")},
            {QStringLiteral("target"), QStringLiteral("pt")},
            {QStringLiteral("format"), QStringLiteral("text")}};
}

http::Request KeyVerifier::googleCloudRequest(const QString& apiKey) {
    const NetSettings& net = netSettings();
    http::Request r;
    r.method = "POST";
    r.url = net.translateUrl();
    // The pairs are already form-encoded, so the query is set as finished text; strict mode does
    // not try to repair it.
    r.url.setQuery(QString::fromLatin1(http::formEncode(googleCloudParameters())), QUrl::StrictMode);
    // The service takes its key from this header as well as from the query; the header keeps it
    // out of every URL, and so out of proxies' and servers' access logs.
    r.headers = {{"X-Goog-Api-Key", apiKey.toUtf8()}, {"Content-Type", "application/x-www-form-urlencoded"}};
    r.timeoutMs = net.keyVerificationTimeoutMs;
    return r;
}

KeyCheck KeyVerifier::judgeSapling(const http::Response& r, const QString& key) {
    const KeyService service = KeyService::Grammar;
    // This comes first because the status says nothing about the key when no answer arrived.
    if (auto failed = transportFailure(service, r, key)) return *failed;
    if (r.isSuccess()) return make(service, KeyCheck::Outcome::Valid, {}, key);
    if (r.status == 403) return make(service, KeyCheck::Outcome::Refused, QStringLiteral("Invalid Sapling AI API Key"), key);
    // Same outcome as 403, but with its own reason, so the log line reads "Invalid Sapling AI API
    // Key: Unexpected status code: 401".
    if (r.status == 401)
        return make(service, KeyCheck::Outcome::Refused, QStringLiteral("Unexpected status code: 401"), key);
    return make(service, KeyCheck::Outcome::ServiceError, statusDescription(r, key), key);
}

KeyCheck KeyVerifier::judgeGoogleCloud(const http::Response& r, const QString& key) {
    const KeyService service = KeyService::Translation;
    if (auto failed = transportFailure(service, r, key)) return *failed;
    // The query is fixed and the key is the part the user types, so a 400 is counted against the
    // key as well.
    if (r.status == 400 || r.status == 401 || r.status == 403)
        return make(service, KeyCheck::Outcome::Refused, QStringLiteral("Invalid Google Cloud API Key"), key);
    if (!r.isSuccess()) return make(service, KeyCheck::Outcome::ServiceError, statusDescription(r, key), key);
    const auto decoded = json::parseGuarded(r.body);
    // Valid JSON that is not an object, such as [], is reported in the same way as text that does
    // not parse.
    if (!decoded || !decoded->is_object())
        return make(service, KeyCheck::Outcome::ServiceError, QStringLiteral("The service's answer is not JSON"), key);
    // Logged before the test for "data", so that an answer without it can still be looked up in
    // the log.
    logger().info(QStringLiteral("Received response: ") +
                  shortServiceText(json::compactText(*decoded), key));
    if (!decoded->contains("data"))
        return make(service, KeyCheck::Outcome::ServiceError, QStringLiteral("The service's answer holds no data"), key);
    return make(service, KeyCheck::Outcome::Valid, {}, key);
}

KeyCheck KeyVerifier::verifySapling(const QString& apiKey) const {
    // Blocks the calling thread until the request ends. The key is passed on as well because the
    // judge needs it for masking.
    return judgeSapling(http::sendBlocking(saplingRequest(apiKey)), apiKey);
}

KeyCheck KeyVerifier::verifyGoogleCloud(const QString& apiKey) const {
    QStringList shown;
    for (const auto& [name, value] : googleCloudParameters())
        shown << QStringLiteral("'%1': '%2'").arg(name, value);
    logger().info(QStringLiteral("Sending request to Google Cloud Translation API: {") + shown.join(QStringLiteral(", ")) +
                  QLatin1Char('}'));
    // A line break in a header would end it and start another: such a key is no key.
    if (holdsControlCharacter(apiKey))
        return make(KeyService::Translation, KeyCheck::Outcome::Refused, KEY_HOLDS_CONTROL_CHARACTERS, apiKey);
    return judgeGoogleCloud(http::sendBlocking(googleCloudRequest(apiKey)), apiKey);
}

}  // namespace tess
