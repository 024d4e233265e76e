#pragma once
// HTTP requests to the outside services, over one QNetworkAccessManager per thread.
//
// Two forms of the same request:
//   sendBlocking(request)            waits in a local event loop that takes no user input (timers
//                                    and network events still run); a second blocking call on the
//                                    same thread while one waits fails at once instead of nesting.
//   send(request, context, done)     returns at once; done(response) runs later on context's
//                                    thread, and never when context was destroyed first. The
//                                    request itself runs on context's thread, which needs an
//                                    event loop. done runs like a slot: wrap its body in guard().
// Both work on worker threads too.
//
// Every request ends within its timeoutMs (connecting, sending and reading together), and no reply
// is read past MAX_REPLY_BYTES: one byte more aborts the request with REPLY_TOO_LARGE. Replies are
// asked for gzip- or deflate-compressed and inflated here, bounded alike: one that would inflate
// past the limit is too large, one that does not inflate to its end fails. Redirects
// are followed only to the same scheme, host and port; a redirect elsewhere comes back as the
// 3xx reply itself. Keys go in headers or bodies, never in the URL, and no error text carries
// the URL: Response::error is one of a few short reasons, never QNetworkReply::errorString().
// Nothing here logs.

#include "platform/result.h"

#include <QByteArray>
#include <QJsonValue>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QUrl>
#include <functional>

namespace tess::http {

using HeaderList = QList<QPair<QByteArray, QByteArray>>;

struct Request {
    QByteArray method = "GET";
    QUrl url;
    HeaderList headers;
    QByteArray body;
    int timeoutMs = 10000;
};

struct Response {
    int status = 0;           // HTTP status of the final reply; 0 when none arrived. Also set
                              // with the errors that come after a status line: REPLY_TOO_LARGE,
                              // and a 2xx reply whose transfer failed (a body that would not
                              // inflate), which is no success
    QString reasonPhrase;     // the status line's text ("Not Found"), as the server sent it
    HeaderList headers;
    QByteArray body;
    // Empty when an HTTP reply arrived whole (whatever its status); otherwise a short reason such
    // as "Connection refused", "Timed out", "Host not found" or REPLY_TOO_LARGE. Never contains
    // the URL.
    QString error;
    // The request never reached the server: refused, unknown host, no route, or the time-out ran
    // out while connecting. False for "connected but no (complete) answer".
    bool connectionFailed = false;

    bool transportOk() const { return error.isEmpty(); }
    bool isSuccess() const { return transportOk() && status >= 200 && status <= 299; }
    QByteArray header(const QByteArray& name) const;  // first match, case-insensitive; empty if none
};

Response sendBlocking(const Request& request);
void send(const Request& request, QObject* context, std::function<void(const Response&)> done);

// The error text of a request refused before it is sent: a header value holding a control
// character (a key pasted with a line break) would end its header line and start another.
inline const QString HEADER_REFUSED = QStringLiteral("A header holds control characters");

// The error text a blocking call gets when another one is already waiting on its thread.
inline const QString REENTRY_REFUSED = QStringLiteral("Another request is still waiting");

// The most a reply body may hold: the guarded JSON reader's limit, so every reply that is read at
// all can also be parsed. A longer one ends as a failure with this error text.
inline constexpr qint64 MAX_REPLY_BYTES = 1024 * 1024;
inline const QString REPLY_TOO_LARGE = QStringLiteral("The reply is larger than 1 MiB.");

// application/x-www-form-urlencoded, UTF-8: "a=b&c=d", a blank as "+", everything outside
// A-Z a-z 0-9 - . _ ~ percent-encoded ("+" as %2B, "&" as %26, line feed as %0A).
QByteArray formEncode(const QList<QPair<QString, QString>>& fields);

// A compact JSON object whose members stand in the given order (QJsonObject would sort them).
QByteArray jsonObjectBytes(const QList<QPair<QString, QJsonValue>>& members);

}  // namespace tess::http
