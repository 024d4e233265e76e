#include "platform/http_client.h"

#include "platform/inflater.h"
#include "platform/json_guard.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <algorithm>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QScopedValueRollback>
#include <QThread>
#include <QTimer>
#include <memory>

namespace tess::http {

namespace {

constexpr int MAX_REDIRECTS = 5;

static_assert(MAX_REPLY_BYTES == json::Limits{}.maxBytes, "a reply that is read must also be parseable");

// One manager per thread: a manager may only be used on the thread that made it. The main
// thread's manager goes with the application object; a worker's when its thread finishes.
QNetworkAccessManager* threadManager() {
    thread_local QPointer<QNetworkAccessManager> manager;
    if (!manager) {
        manager = new QNetworkAccessManager;
        QThread* thread = QThread::currentThread();
        QCoreApplication* app = QCoreApplication::instance();
        if (app && thread == app->thread())
            manager->setParent(app);
        else
            QObject::connect(thread, &QThread::finished, manager, &QObject::deleteLater,
                             Qt::DirectConnection);
    }
    return manager;
}

// Short, URL-free reasons. errorString() is never used: it quotes the whole request URL.
QString reasonFor(QNetworkReply::NetworkError error) {
    switch (error) {
    case QNetworkReply::ConnectionRefusedError: return QStringLiteral("Connection refused");
    case QNetworkReply::RemoteHostClosedError: return QStringLiteral("Connection closed by the server");
    case QNetworkReply::HostNotFoundError: return QStringLiteral("Host not found");
    case QNetworkReply::TimeoutError: return QStringLiteral("Timed out");
    case QNetworkReply::OperationCanceledError: return QStringLiteral("Cancelled");
    case QNetworkReply::SslHandshakeFailedError: return QStringLiteral("Secure connection failed");
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError: return QStringLiteral("Network unavailable");
    case QNetworkReply::TooManyRedirectsError: return QStringLiteral("Too many redirects");
    case QNetworkReply::InsecureRedirectError: return QStringLiteral("Redirect refused");
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError:
    case QNetworkReply::ProxyAuthenticationRequiredError:
    case QNetworkReply::UnknownProxyError: return QStringLiteral("Proxy error");
    case QNetworkReply::ProtocolUnknownError:
    case QNetworkReply::ProtocolInvalidOperationError: return QStringLiteral("Unsupported address");
    case QNetworkReply::ProtocolFailure: return QStringLiteral("Malformed reply");
    case QNetworkReply::UnknownContentError: return QStringLiteral("Damaged reply");
    default: return QStringLiteral("Network error");
    }
}

// Errors that mean the server was never reached, whatever else happened.
bool isConnectError(QNetworkReply::NetworkError error) {
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::SslHandshakeFailedError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError:
    case QNetworkReply::UnknownProxyError: return true;
    default: return false;
    }
}

bool sameOrigin(const QUrl& a, const QUrl& b) {
    return a.scheme() == b.scheme() && a.host().compare(b.host(), Qt::CaseInsensitive) == 0 &&
           a.port(a.scheme() == QLatin1String("https") ? 443 : 80) ==
               b.port(b.scheme() == QLatin1String("https") ? 443 : 80);
}

// One request from start to its response, redirects included. Lives on the thread that sends.
class Exchange : public QObject {
public:
    using Finished = std::function<void(const Response&)>;

    Exchange(const Request& request, Finished finished)
        : m_request(request), m_finished(std::move(finished)) {
        m_deadline.setSingleShot(true);
        connect(&m_deadline, &QTimer::timeout, this, [this] { onDeadline(); });
    }
    ~Exchange() override { dropReply(true); }

    bool isDone() const { return m_done; }
    void setFinished(Finished finished) { m_finished = std::move(finished); }

    void start() {
        const auto unsafe = [](const auto& header) {
            return std::any_of(header.second.begin(), header.second.end(), [](char c) { return uchar(c) < 0x20 || c == 0x7F; });
        };
        if (std::any_of(m_request.headers.begin(), m_request.headers.end(), unsafe)) {
            Response refused;
            refused.error = HEADER_REFUSED;
            deliver(refused);
            return;
        }
        m_deadline.start(qMax(1, m_request.timeoutMs));
        issue(m_request.url, m_request.method, m_request.body);
    }

private:
    void issue(const QUrl& url, const QByteArray& method, const QByteArray& body) {
        dropReply();
        m_sent = false;
        m_url = url;
        QNetworkRequest req(url);
        req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        // Compressed replies are asked for here and inflated by the exchange, which alone can
        // tell a body that grew too large from a damaged one: Qt reports both alike. Qt inflates
        // what it asked for itself only; should it ever, its safety check stops a body that
        // grows far beyond its compressed size at the same bound, not at its default of 10 MiB.
        req.setRawHeader("Accept-Encoding", "gzip, deflate");
        req.setDecompressedSafetyCheckThreshold(MAX_REPLY_BYTES);
        for (const auto& [name, value] : m_request.headers) req.setRawHeader(name, value);
        // Without a body no upload device is made: with an empty one Qt never reports the
        // request as sent, and a silent server would pass for an unreachable one. Some servers
        // refuse a POST without a length (411), so an empty one states its length.
        if (body.isEmpty() && method != "GET" && method != "HEAD" && method != "DELETE")
            req.setHeader(QNetworkRequest::ContentLengthHeader, 0);
        m_reply = body.isEmpty() ? threadManager()->sendCustomRequest(req, method)
                                 : threadManager()->sendCustomRequest(req, method, body);
        m_reply->setParent(this);
        // Qt stops taking bytes off the socket once this much waits unread, so a reply that runs
        // on costs no more memory than the limit while it is cut off.
        m_reply->setReadBufferSize(MAX_REPLY_BYTES + 1);
        m_body.clear();
        m_received = 0;
        m_inflater.reset();
        m_encodingKnown = false;
        m_undecodable = false;
        m_method = method;
        connect(m_reply, &QNetworkReply::requestSent, this, [this] { m_sent = true; });
        connect(m_reply, &QNetworkReply::readyRead, this, [this] { takeBody(); });
        connect(m_reply, &QNetworkReply::finished, this, [this] { onFinished(); });
    }

    // Moves what has arrived into m_body, inflated when it came compressed, one byte past the
    // limit at most; the bytes as they came are bounded alike. A body that reaches that byte ends
    // the exchange as too large: false, and nothing more is read.
    bool takeBody() {
        if (!m_reply || m_done) return false;
        if (!m_encodingKnown) {
            m_encodingKnown = true;
            const QByteArray encoding = m_reply->rawHeader("Content-Encoding");
            if (Inflater::reads(encoding)) m_inflater = std::make_unique<Inflater>(encoding);
            m_undecodable = !m_inflater && !encoding.trimmed().isEmpty() &&
                            encoding.trimmed().compare("identity", Qt::CaseInsensitive) != 0;
        }
        const QByteArray piece = m_reply->read(MAX_REPLY_BYTES + 1 - m_received);
        m_received += piece.size();
        if (m_inflater) m_inflater->feed(piece, m_body, MAX_REPLY_BYTES + 1);
        else m_body += piece;
        if (m_body.size() <= MAX_REPLY_BYTES && m_received <= MAX_REPLY_BYTES) return true;
        // The status line did arrive: a caller that only asks whether the server answers (a
        // reachability probe) may still use it.
        Response tooLarge;
        tooLarge.error = REPLY_TOO_LARGE;
        tooLarge.status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        deliver(tooLarge);
        return false;
    }

    // Whether the body read is the whole body sent: an empty one is, whatever its coding; a
    // compressed one when it inflated to its end.
    bool bodyWhole() const {
        if (m_received == 0) return true;
        return !m_undecodable && (!m_inflater || m_inflater->state() == Inflater::State::Ended);
    }

    // Replies are children of the exchange, so a blocking call frees them when it returns even
    // on a thread whose event loop never runs deferred deletes. One left behind by a redirect
    // may still be inside its own signal, so it goes later.
    void dropReply(bool now = false) {
        if (!m_reply) return;
        QNetworkReply* reply = m_reply;
        m_reply = nullptr;
        reply->disconnect(this);
        reply->abort();
        if (now) delete reply;
        else reply->deleteLater();
    }

    void onDeadline() {
        Response r;
        r.error = QStringLiteral("Timed out");
        r.connectionFailed = !m_sent;
        deliver(r);
    }

    void onFinished() {
        QNetworkReply* reply = m_reply;
        if (!reply || m_done) return;
        const QVariant statusAttr = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        const QNetworkReply::NetworkError error = reply->error();
        Response r;
        if (statusAttr.isValid() && error != QNetworkReply::RemoteHostClosedError &&
            error != QNetworkReply::OperationCanceledError) {
            r.status = statusAttr.toInt();
            r.reasonPhrase = QString::fromLatin1(
                reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toByteArray());
            r.headers = reply->rawHeaderPairs();
            if (!takeBody()) return;
            // A success that did not arrive whole (Qt reports an error, or the body would not
            // inflate to its end) is no success: the bytes read so far are not the reply.
            const bool whole = bodyWhole();
            if ((error != QNetworkReply::NoError || !whole) && r.status >= 200 && r.status <= 299) {
                Response failed;
                failed.status = r.status;
                failed.error = reasonFor(error != QNetworkReply::NoError ? error : QNetworkReply::UnknownContentError);
                deliver(failed);
                return;
            }
            // Other statuses are read as they came; a body that would not inflate is none.
            if (whole) r.body = m_body;
            if (followRedirect(r)) return;
        } else {
            r.error = reasonFor(reply->error());
            r.connectionFailed = isConnectError(reply->error()) || !m_sent;
        }
        deliver(r);
    }

    // Follows a same-origin redirect; true when a new request went out (or failed for too many).
    bool followRedirect(const Response& r) {
        static const QList<int> redirects{301, 302, 303, 307, 308};
        if (!redirects.contains(r.status) || r.header("Location").isEmpty()) return false;
        const QUrl target = m_url.resolved(QUrl::fromEncoded(r.header("Location")));
        if (!target.isValid() || !sameOrigin(m_url, target)) return false;
        if (++m_redirects > MAX_REDIRECTS) {
            Response failed;
            failed.error = reasonFor(QNetworkReply::TooManyRedirectsError);
            deliver(failed);
            return true;
        }
        const bool keepMethod = r.status == 307 || r.status == 308 || m_method == "GET" || m_method == "HEAD";
        if (keepMethod)
            issue(target, m_method, m_method == m_request.method ? m_request.body : QByteArray());
        else
            issue(target, "GET", QByteArray());
        return true;
    }

    void deliver(const Response& r) {
        if (m_done) return;
        m_done = true;
        m_deadline.stop();
        if (m_reply) {
            m_reply->disconnect(this);
            m_reply->abort();  // a no-op when it finished; stops it on the deadline
        }
        m_finished(r);
    }

    Request m_request;
    Finished m_finished;
    QTimer m_deadline;
    QPointer<QNetworkReply> m_reply;
    QByteArray m_body;  // of the reply in m_reply, as far as it has been read (and inflated)
    qint64 m_received = 0;  // of the reply in m_reply: its body's bytes as they came
    std::unique_ptr<Inflater> m_inflater;  // for a compressed body
    bool m_encodingKnown = false;
    bool m_undecodable = false;  // a Content-Encoding that is not read here
    QUrl m_url;
    QByteArray m_method;
    int m_redirects = 0;
    bool m_sent = false;
    bool m_done = false;
};

// Qt encodes a lone value only inside a container: encode a one-element array, drop the brackets.
QByteArray jsonScalar(const QJsonValue& value) {
    const QByteArray array = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return array.mid(1, array.size() - 2);
}

}  // namespace

QByteArray Response::header(const QByteArray& name) const {
    for (const auto& [key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0) return value;
    return {};
}

Response sendBlocking(const Request& request) {
    thread_local bool waiting = false;
    if (waiting) {
        Response refused;
        refused.error = REENTRY_REFUSED;
        return refused;
    }
    QScopedValueRollback<bool> busy(waiting, true);
    Response result;
    QEventLoop loop;
    Exchange exchange(request, [&](const Response& r) {
        result = r;
        loop.quit();
    });
    exchange.start();
    if (!exchange.isDone()) loop.exec(QEventLoop::ExcludeUserInputEvents);
    return result;
}

void send(const Request& request, QObject* context, std::function<void(const Response&)> done) {
    if (!context || !done) return;
    // Runs on context's thread: the manager, the reply and done all live there. A context that
    // dies first takes the queued start, or the exchange, with it.
    QMetaObject::invokeMethod(
        context,
        [request, context, done = std::move(done)] {
            QPointer<QObject> alive(context);
            auto* exchange = new Exchange(request, {});
            exchange->setFinished([exchange, alive, done](const Response& r) {
                exchange->deleteLater();
                if (alive) done(r);
            });
            QObject::connect(context, &QObject::destroyed, exchange, &QObject::deleteLater);
            exchange->start();
        },
        Qt::QueuedConnection);
}

QByteArray formEncode(const QList<QPair<QString, QString>>& fields) {
    QByteArray out;
    for (const auto& [name, value] : fields) {
        if (!out.isEmpty()) out += '&';
        out += QUrl::toPercentEncoding(name, " ").replace(' ', '+');
        out += '=';
        out += QUrl::toPercentEncoding(value, " ").replace(' ', '+');
    }
    return out;
}

QByteArray jsonObjectBytes(const QList<QPair<QString, QJsonValue>>& members) {
    QByteArray out = "{";
    for (const auto& [name, value] : members) {
        if (out.size() > 1) out += ',';
        out += jsonScalar(name) + ':' + jsonScalar(value);
    }
    return out + '}';
}

}  // namespace tess::http
