#pragma once
// The grammar service's edits request, built and read without sending anything: the page hands
// the request to the HTTP layer and the reply back here.
//
// POST <hostname><pathname>edits with the JSON body, members in this order:
//   {"key": "<api key>", "text": "<text as given>", "session_id": "<uuid>", "lang": "<code>"}

#include "grammar/core/grammar_edit.h"
#include "platform/result.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

namespace tess::grammar {

inline const QString DEFAULT_PATHNAME = QStringLiteral("/api/v1/");

// What came back from one request, whatever carried it.
struct EditsReply {
    bool transportOk = false;  // an answer with a status arrived
    int status = 0;
    QByteArray body;
    QString transportError;    // the HTTP layer's description when no answer arrived
};

class SaplingClient {
public:
    // An empty hostname or pathname means the default; timeoutSeconds is 120 unless given.
    SaplingClient(QString api_key, QString defaultHostname, int timeoutSeconds = 120,
                  const QString& hostname = {}, const QString& pathname = {});

    QString api_key;
    int timeout;
    QString hostname;
    QString pathname;
    QString url_endpoint;
    QString default_session_id;

    QUrl editsUrl() const;
    // The JSON body; an empty session id sends default_session_id.
    QByteArray editsBody(const QString& text, const QString& session_id = {},
                         const QString& lang = QStringLiteral("en")) const;
    // The body as the "Request data: " log line shows it: without the key.
    QString loggedBody(const QString& text, const QString& session_id = {},
                       const QString& lang = QStringLiteral("en")) const;

    // The decoded reply for a status from 200 to 299 whose body is a JSON object (read through
    // the guarded JSON reader); otherwise the failure's text. A refused status gives
    // "HTTP <status>", followed by ": <reason>" when the body is a JSON object with a text member
    // "msg", "message" or "error", shortened. The body itself never reaches a text or a log
    // line, and apiKey is masked in everything that came back. Logs as the request ends.
    static Result<Json> readReply(const EditsReply& reply, const QString& apiKey);

private:
    Json body(const QString& text, const QString& session_id, const QString& lang, bool withKey) const;
};

// A new random version-4 UUID as 36 lower-case characters.
QString newSessionId();

}  // namespace tess::grammar
