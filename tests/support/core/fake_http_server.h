#pragma once
// An HTTP/1.1 server on 127.0.0.1 that answers from a script, for tests of the outside services.
//
// It runs on a thread of its own, so a blocking client on the test's thread is served. Each
// request takes the next scripted reply (or the default reply once the script is empty) and is
// recorded with its method, path and query, headers and body. A reply can wait before it is sent,
// never be sent at all (the connection stays open and silent) or close the connection after it.
//
//   FakeHttpServer server;                                  // listens on a port chosen by the system
//   server.enqueue({.status = 200, .body = R"({"data":{}})"});
//   auto r = http::sendBlocking({.url = server.url("/v2")});
//   server.requests().first().path                          // "/v2"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>
#include <memory>

namespace tess::test {

struct FakeReply {
    int status = 200;
    QList<QPair<QByteArray, QByteArray>> headers;  // Content-Length is added by the server
    QByteArray body;
    int delayMs = 0;         // wait this long before answering
    bool noAnswer = false;   // read the request, never answer
    bool close = false;      // close the connection after the answer
    QByteArray reason;       // the status line's reason phrase; empty: the usual one for the status
    bool chunked = false;    // no Content-Length: the body goes as one chunk and the closing one
    bool unfinished = false; // chunked, and the closing chunk never comes: the body never ends
    bool untilClose = false; // neither length nor chunks: the body ends as the connection closes

    static FakeReply json(int status, const QByteArray& body);
    // json with the body gzip-compressed and declared so (Content-Encoding: gzip).
    static FakeReply gzipJson(int status, const QByteArray& body);
};

// data as one gzip member (RFC 1952), as a server compresses a reply.
QByteArray gzip(const QByteArray& data);

struct RecordedRequest {
    QByteArray method;
    QByteArray path;  // path with query, as sent on the request line
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;

    QByteArray header(const QByteArray& name) const;  // case-insensitive, empty when absent
};

class FakeHttpServer {
public:
    FakeHttpServer();
    ~FakeHttpServer();
    FakeHttpServer(const FakeHttpServer&) = delete;
    FakeHttpServer& operator=(const FakeHttpServer&) = delete;

    quint16 port() const;
    QUrl url(const QString& path = QStringLiteral("/")) const;  // http://127.0.0.1:<port><path>

    void enqueue(const FakeReply& reply);
    void setDefaultReply(const FakeReply& reply);  // status 200, empty body unless set

    QList<RecordedRequest> requests() const;
    // Waits (running the caller's events) until at least count requests have arrived.
    bool waitForRequests(int count, int timeoutMs = 5000) const;

    class Worker;

private:
    std::unique_ptr<Worker> m_worker;
};

}  // namespace tess::test
