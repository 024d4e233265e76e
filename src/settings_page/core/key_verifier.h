#pragma once
// KeyVerifier: the one check of an API key against its service, shared by the settings page and
// the grammar page. It sends one test request and sorts the answer into a KeyCheck; what the
// user then sees (log line, message box, status label) is spelt out by KeyCheck as well, so both
// pages report a check the same way.
//
//   Grammar service (Sapling): POST <grammarBaseUrl>/api/v1/edits, body
//     {"key":"<key>","text":"test","session_id":"test","lang":"en"} (the service wants its key
//     there). Valid: a 2xx status. Refused: 401 or 403.
//   Translation service (Google Cloud Translation v2): POST <translationBaseUrl>/language/translate/v2
//     ?q=Checking+Connection&source=en&target=pt&format=text, empty body, the key in the header
//     X-Goog-Api-Key. Valid: a 2xx status and a JSON object with a member "data". Refused: 400,
//     401 or 403.
// Any other status (429, 5xx, ...) or a 2xx reply of the wrong shape is a service error, not a
// refused key; a request that never reached the service is a connection failure. Addresses and
// the time-out come from netSettings(). The key never goes into a URL, a log line, a box text or
// a KeyCheck: whatever of the answer a KeyCheck quotes has the key blanked out.
//
// Usage, from a page on the GUI thread (the call blocks without taking user input):
//   const KeyCheck check = KeyVerifier().verifySapling(key);
//   if (!check.valid()) { logger().error(check.logLine()); show check.boxTitle()/boxText(); }
// settings_page/key_check_report.h does exactly that through the prompts layer.

#include "platform/http_client.h"
#include "platform/service_text.h"  // withoutKey, shortServiceText

#include <QString>

namespace tess {

enum class KeyService { Grammar, Translation };

struct KeyCheck {
    enum class Outcome {
        Valid,             // the service accepted the key
        Refused,           // the service turned the key down
        ConnectionFailed,  // the request never reached the service
        ServiceError,      // the service answered, but not with a verdict on the key
        Failed,            // anything else: no answer in time, a broken connection...
    };
    enum class Severity { Warning, Critical };

    KeyService service = KeyService::Grammar;
    Outcome outcome = Outcome::Failed;
    QString reason;  // Refused: why; otherwise the failure's short description. Never the key.

    bool valid() const { return outcome == Outcome::Valid; }
    // What a page reports for a check that is not valid (all empty for a valid one).
    QString logLine() const;
    QString boxTitle() const;
    QString boxText() const;
    Severity severity() const;
    // The row's status label after the check: "Valid", "Invalid" (refused) or "Error".
    QString statusText() const;
};

class KeyVerifier {
public:
    KeyCheck verifySapling(const QString& apiKey) const;
    KeyCheck verifyGoogleCloud(const QString& apiKey) const;

    // The test requests, as sent (for tests and for the log line that names the parameters).
    static http::Request saplingRequest(const QString& apiKey);
    static http::Request googleCloudRequest(const QString& apiKey);
    static QList<QPair<QString, QString>> googleCloudParameters();  // without the key

    // Sorting of an answer, apart from sending it.
    static KeyCheck judgeSapling(const http::Response& response, const QString& apiKey);
    static KeyCheck judgeGoogleCloud(const http::Response& response, const QString& apiKey);
};

}  // namespace tess
