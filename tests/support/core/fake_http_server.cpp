/*
 * Serves scripted HTTP replies from a QTcpServer that lives on its own thread. The test's thread
 * fills the script and reads the recorded requests through FakeHttpServer, while the connection
 * handlers on the server's thread take replies and add records; one mutex guards what both sides
 * touch. Each connection collects bytes in a buffer, cuts whole requests off its front and answers
 * them one after another. The helpers above the worker do the parsing, the reply framing and the
 * gzip wrapping.
 */
#include "support/core/fake_http_server.h"

#include <QHostAddress>
#include <QMutex>
#include <QMutexLocker>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <array>
#include <functional>
#include <memory>

namespace tess::test {

namespace {

QByteArray reasonPhrase(int status) {
    switch (status) {
    case 200: return "OK";
    case 201: return "Created";
    case 204: return "No Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 303: return "See Other";
    case 307: return "Temporary Redirect";
    case 308: return "Permanent Redirect";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 429: return "Too Many Requests";
    case 500: return "Internal Server Error";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    default: return "Status";
    }
}

// The first header of that name wins, whatever its case.
QByteArray headerValue(const QList<QPair<QByteArray, QByteArray>>& headers, const QByteArray& name) {
    for (const auto& [key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0) return value;
    return {};
}

// Picks how the client learns where the body ends. untilClose goes before chunked, and without
// either the length is sent.
QByteArray replyBytes(const FakeReply& reply) {
    const QByteArray reason = reply.reason.isEmpty() ? reasonPhrase(reply.status) : reply.reason;
    QByteArray out = "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reason + "\r\n";
    for (const auto& [name, value] : reply.headers) out += name + ": " + value + "\r\n";
    if (reply.close || reply.untilClose) out += "Connection: close\r\n";
    if (reply.untilClose) return out + "\r\n" + reply.body;
    if (!reply.chunked) return out + "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n\r\n" + reply.body;
    out += "Transfer-Encoding: chunked\r\n\r\n";
    // Chunk sizes are hexadecimal, so 26 bytes are announced as "1a". An empty body writes no
    // chunk here, because a chunk of size 0 would already mean the end.
    if (!reply.body.isEmpty()) out += QByteArray::number(reply.body.size(), 16) + "\r\n" + reply.body + "\r\n";
    return reply.unfinished ? out : out + "0\r\n\r\n";
}

// The reflected CRC-32 that gzip uses, one table lookup per byte. The table is built once, on the
// first call.
quint32 crc32(const QByteArray& data) {
    static const auto table = [] {
        std::array<quint32, 256> t{};
        for (quint32 n = 0; n < 256; ++n) {
            quint32 c = n;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    quint32 crc = 0xFFFFFFFFu;
    for (const char byte : data) crc = table[(crc ^ quint8(byte)) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

// Lowest byte first, as the gzip trailer wants it: 0x01020304 is written as 04 03 02 01.
void appendLittleEndian(QByteArray& out, quint32 value) {
    for (int i = 0; i < 4; ++i) out += char((value >> (8 * i)) & 0xFF);
}

// Parses one request off the front of buffer; false while it is still incomplete.
bool takeRequest(QByteArray& buffer, RecordedRequest& out) {
    const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
    if (headerEnd < 0) return false;
    // Splitting at the line feed leaves a carriage return on the lines, which the trimming below
    // removes.
    const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    RecordedRequest request;
    request.method = requestLine.value(0);
    request.path = requestLine.value(1);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        if (colon > 0) request.headers.append({lines[i].left(colon).trimmed(), lines[i].mid(colon + 1).trimmed()});
    }
    // Without the header the value is empty and converts to 0, so the request ends at the blank
    // line.
    const qsizetype length = headerValue(request.headers, "Content-Length").toLongLong();
    if (buffer.size() < headerEnd + 4 + length) return false;
    request.body = buffer.mid(headerEnd + 4, length);
    // Bytes after the body belong to the next request on the same connection and stay in the
    // buffer.
    buffer.remove(0, headerEnd + 4 + length);
    out = request;
    return true;
}

}  // namespace

FakeReply FakeReply::json(int status, const QByteArray& body) {
    FakeReply reply;
    reply.status = status;
    reply.headers = {{"Content-Type", "application/json; charset=UTF-8"}};
    reply.body = body;
    return reply;
}

FakeReply FakeReply::gzipJson(int status, const QByteArray& body) {
    // The body is compressed before the reply is built, so the Content-Length sent later counts
    // the compressed bytes.
    FakeReply reply = json(status, gzip(body));
    reply.headers.append(qMakePair(QByteArray("Content-Encoding"), QByteArray("gzip")));
    return reply;
}

QByteArray gzip(const QByteArray& data) {
    // qCompress writes a 4-byte length and a zlib stream: a 2-byte header, the deflate data and
    // a 4-byte checksum. A gzip member wraps the same deflate data differently.
    const QByteArray zlib = qCompress(data, 9);
    // The explicit length is needed because the header contains zero bytes, at which a plain C
    // string would end.
    QByteArray out("\x1f\x8b\x08\x00\x00\x00\x00\x00\x02\xff", 10);
    // Skips 4 + 2 bytes in front and drops 4 at the end, 10 in all: of 30 bytes, the 20 from
    // offset 6 remain.
    out += zlib.mid(6, zlib.size() - 10);
    // The trailer describes the uncompressed data: its checksum, then its size.
    appendLittleEndian(out, crc32(data));
    appendLittleEndian(out, quint32(data.size()));
    return out;
}

QByteArray RecordedRequest::header(const QByteArray& name) const { return headerValue(headers, name); }

// The state shared between the test's thread and the server's.
class FakeHttpServer::Worker {
public:
    // The blocking call returns once listen() has run on the server's thread, so the port is known
    // when the constructor ends.
    Worker() {
        thread.start();
        QMetaObject::invokeMethod(&anchor(), [this] { listen(); }, Qt::BlockingQueuedConnection);
    }
    // The server and its sockets must be deleted on the thread they live on, so this happens
    // before the thread is told to quit. Replies still waiting for their delay are dropped with
    // their sockets.
    ~Worker() {
        QMetaObject::invokeMethod(&anchor(), [this] { delete server; }, Qt::BlockingQueuedConnection);
        thread.quit();
        thread.wait();
    }

    FakeReply next() {
        QMutexLocker lock(&mutex);
        return script.isEmpty() ? defaultReply : script.takeFirst();
    }

    QThread thread;
    QTcpServer* server = nullptr;
    // Written once by listen() before the constructor returns, which is why port() reads it
    // without the mutex.
    quint16 port = 0;
    // Guards script, defaultReply and recorded.
    mutable QMutex mutex;
    QList<FakeReply> script;
    FakeReply defaultReply;
    QList<RecordedRequest> recorded;

private:
    // An object living on the server's thread, to run calls there.
    QObject& anchor() {
        // Made by the first call, in the constructor, and then moved, since an object can be
        // pushed to another thread only from the one it belongs to.
        if (!m_anchor) {
            m_anchor = std::make_unique<QObject>();
            m_anchor->moveToThread(&thread);
        }
        return *m_anchor;
    }

    void listen() {
        server = new QTcpServer;
        // Port 0 lets the system choose a free one, so servers can run side by side.
        server->listen(QHostAddress::LocalHost, 0);
        port = server->serverPort();
        QObject::connect(server, &QTcpServer::newConnection, server, [this] {
            while (QTcpSocket* socket = server->nextPendingConnection()) serve(socket);
        });
    }

    // The state is per connection and shared by its handlers. busy holds back the next request
    // until the current reply is written, which keeps replies in order. silent stays set after a
    // noAnswer reply, so later requests on that connection are not taken up.
    void serve(QTcpSocket* socket) {
        auto buffer = std::make_shared<QByteArray>();
        auto busy = std::make_shared<bool>(false);
        auto silent = std::make_shared<bool>(false);
        // The function refers to itself through a weak pointer, because a strong one would keep it
        // alive for ever. The readyRead connection owns it and lets go when the socket dies.
        auto pump = std::make_shared<std::function<void()>>();
        *pump = [this, socket, buffer, busy, silent, weak = std::weak_ptr(pump)] {
            RecordedRequest request;
            while (!*busy && !*silent && takeRequest(*buffer, request)) {
                {
                    QMutexLocker lock(&mutex);
                    // Recorded before the reply is chosen, so a client that has its answer also
                    // finds its request in requests().
                    recorded.append(request);
                }
                const FakeReply reply = next();
                if (reply.noAnswer) {
                    *silent = true;
                    return;
                }
                *busy = true;
                // The socket is the timer's context, so nothing is written if it is gone by then.
                // Even a delay of 0 goes through the event loop.
                QTimer::singleShot(reply.delayMs, socket, [socket, reply, busy, weak] {
                    socket->write(replyBytes(reply));
                    *busy = false;
                    // On an open connection the pump runs again, as requests already in the buffer
                    // trigger no further readyRead.
                    if (reply.close || reply.untilClose) socket->disconnectFromHost();
                    else if (auto p = weak.lock()) (*p)();
                });
            }
        };
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket, buffer, pump] {
            *buffer += socket->readAll();
            (*pump)();
        });
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        // The sockets die with the server at the end: they are its children.
        socket->setParent(server);
    }

    std::unique_ptr<QObject> m_anchor;
};

FakeHttpServer::FakeHttpServer() : m_worker(std::make_unique<Worker>()) {}
FakeHttpServer::~FakeHttpServer() = default;

quint16 FakeHttpServer::port() const { return m_worker->port; }

QUrl FakeHttpServer::url(const QString& path) const {
    // The path is put in last, so a percent sequence in it, as in "/a%20b", is not taken for a
    // place marker.
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(port()).arg(path));
}

void FakeHttpServer::enqueue(const FakeReply& reply) {
    QMutexLocker lock(&m_worker->mutex);
    m_worker->script.append(reply);
}

void FakeHttpServer::setDefaultReply(const FakeReply& reply) {
    QMutexLocker lock(&m_worker->mutex);
    m_worker->defaultReply = reply;
}

// Returns a copy, which the test can go through while the server records more.
QList<RecordedRequest> FakeHttpServer::requests() const {
    QMutexLocker lock(&m_worker->mutex);
    return m_worker->recorded;
}

bool FakeHttpServer::waitForRequests(int count, int timeoutMs) const {
    // The condition takes the mutex anew on each check, so the server's thread can record in
    // between. The result is false if the time runs out first.
    return QTest::qWaitFor([&] { return requests().size() >= count; }, timeoutMs);
}

}  // namespace tess::test
