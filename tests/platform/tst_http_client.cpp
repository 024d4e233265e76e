/*
 * Checks the HTTP client end to end against a fake server started inside the test, then its form
 * and JSON encoders on their own. Most tests follow one path: queue the replies the server is to
 * give, send a request to its address in the blocking form or the callback form, then compare the
 * response with what was queued and the server's record with what was sent. Replies must be queued
 * before the request goes out. The callback form delivers through the event loop, so those tests
 * have to keep that loop running until the callback has set its flag.
 */
#include "platform/http_client.h"
#include "platform/json_guard.h"
#include "support/core/fake_http_server.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QThread>
#include <QtTest>

using namespace tess;
using namespace tess::test;

// Lets a FakeReply travel as a column value in the data table of compressedAndFramedReplies. It
// stands at global scope because the macro specializes a Qt template there.
Q_DECLARE_METATYPE(tess::test::FakeReply)

namespace {

using Headers = QList<QPair<QByteArray, QByteArray>>;

// A port nothing listens on: bound once by the system, then released.
quint16 closedPort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    // Read before close(): a server that no longer listens reports port 0.
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

}  // namespace

// Qt Test runs each slot once for every row that the slot of the same name with _data has added.
// Tests that talk to a server create their own, so queued replies and recorded requests do not
// carry over from one row to the next.
class TestHttpClient : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void requestReachesServer_data() {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<Headers>("headers");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("GET") << QByteArray("GET") << "/language/translate/v2/languages" << Headers{} << QByteArray();
        // The %2B has to arrive still escaped. Decoded to a bare plus on the way, it would read as
        // a blank to a server that takes the query as form data.
        QTest::newRow("GET with query") << QByteArray("GET") << "/a?target=en&x=%2B" << Headers{} << QByteArray();
        QTest::newRow("key in a header") << QByteArray("GET") << "/v2" << Headers{{"X-Goog-Api-Key", "k-123"}} << QByteArray();
        QTest::newRow("POST form") << QByteArray("POST") << "/language/translate/v2"
                                   << Headers{{"Content-Type", "application/x-www-form-urlencoded"}}
                                   << QByteArray("q=a+b%26c&target=de");
        QTest::newRow("POST JSON") << QByteArray("POST") << "/api/v1/edits"
                                   << Headers{{"Content-Type", "application/json"}}
                                   << QByteArray(R"({"key":"s","text":"test"})");
        QTest::newRow("POST empty body") << QByteArray("POST") << "/p" << Headers{{"Content-Type", "text/plain"}} << QByteArray();
        QTest::newRow("PUT") << QByteArray("PUT") << "/p" << Headers{{"Content-Type", "text/plain"}} << QByteArray("x");
        QTest::newRow("DELETE") << QByteArray("DELETE") << "/p/1" << Headers{} << QByteArray();
    }

    void requestReachesServer() {
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        // The alias is needed here: the comma inside the spelled-out pair type would split the
        // macro's arguments.
        QFETCH(Headers, headers);
        QFETCH(QByteArray, body);
        FakeHttpServer server;
        server.enqueue(FakeReply::json(200, R"({"ok":true})"));
        const http::Response r = http::sendBlocking({method, server.url(path), headers, body});
        QVERIFY2(r.isSuccess(), qPrintable(r.error));
        QCOMPARE(r.body, QByteArray(R"({"ok":true})"));
        // Only the start is compared, which leaves room for a charset parameter after the type.
        QVERIFY(r.header("content-type").startsWith("application/json"));
        QCOMPARE(server.requests().size(), 1);
        const RecordedRequest got = server.requests().first();
        QCOMPARE(got.method, method);
        QCOMPARE(QString::fromLatin1(got.path), path);
        QCOMPARE(got.body, body);
        // Only the row's own headers are compared, so others that the network library adds do not
        // matter.
        for (const auto& [name, value] : headers) QCOMPARE(got.header(name), value);
        // Checked only for the methods that carry a body. The row with an empty POST body expects
        // a declared length of "0", not a missing header.
        if (method == "POST" || method == "PUT") QCOMPARE(got.header("Content-Length"), QByteArray::number(body.size()));
    }

    void statusReplies_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("success");
        QTest::addColumn<QString>("reason");
        QTest::newRow("200") << 200 << true << "OK";
        QTest::newRow("204") << 204 << true << "No Content";
        QTest::newRow("400") << 400 << false << "Bad Request";
        QTest::newRow("403") << 403 << false << "Forbidden";
        QTest::newRow("404") << 404 << false << "Not Found";
        QTest::newRow("429") << 429 << false << "Too Many Requests";
        QTest::newRow("500") << 500 << false << "Internal Server Error";
        QTest::newRow("503") << 503 << false << "Service Unavailable";
    }

    // An HTTP answer of any status is a transport success: the caller judges the status.
    void statusReplies() {
        QFETCH(int, status);
        QFETCH(bool, success);
        QFETCH(QString, reason);
        FakeHttpServer server;
        // A 204 has no body by definition, so the reply is queued without one and the comparison
        // below expects an empty array.
        const QByteArray body = status == 204 ? QByteArray() : QByteArray(R"({"error":"why"})");
        server.enqueue(FakeReply::json(status, body));
        const http::Response r = http::sendBlocking({"GET", server.url("/s")});
        QVERIFY(r.transportOk());
        QVERIFY(r.error.isEmpty());
        QCOMPARE(r.status, status);
        QCOMPARE(r.reasonPhrase, reason);
        QCOMPARE(r.isSuccess(), success);
        QCOMPARE(r.body, body);
        QVERIFY(!r.connectionFailed);
    }

    void failures_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("error");
        // True where no connection came about: the port refuses, or the scheme is not one the
        // client handles. In the time-out rows the server can be reached but its answer does not
        // come in time, which has to be told apart.
        QTest::addColumn<bool>("connectionFailed");
        QTest::newRow("closed port") << "closed" << "Connection refused" << true;
        QTest::newRow("answer too late") << "late" << "Timed out" << false;
        QTest::newRow("no answer") << "silent" << "Timed out" << false;
        QTest::newRow("not http") << "scheme" << "Unsupported address" << true;
        QTest::newRow("no answer to an empty POST") << "silent POST" << "Timed out" << false;
        QTest::newRow("no answer to a POST") << "silent POST body" << "Timed out" << false;
    }

    // Every failure comes back as a short reason that never quotes the address or its query.
    void failures() {
        QFETCH(QString, kind);
        QFETCH(QString, error);
        QFETCH(bool, connectionFailed);
        FakeHttpServer server;
        // Path and query carry marked words, so that the loop at the end can find any piece of the
        // address that slipped into the error text.
        QUrl url = server.url("/secret/path?key=SECRET-KEY");
        if (kind == "closed") url.setPort(closedPort());
        if (kind == "late") server.enqueue({.body = "late", .delayMs = 5000});
        // The kind works as a set of switches. "silent POST body" starts with "silent", so the
        // server gives no answer; it contains "POST", which sets the method; and it ends with
        // "body", which sends "b". "silent POST" differs only in its empty body.
        if (kind.startsWith("silent")) server.enqueue({.noAnswer = true});
        if (kind == "scheme") url.setScheme("gopher");
        const QByteArray method = kind.contains("POST") ? "POST" : "GET";
        const QByteArray body = kind.endsWith("body") ? "b" : "";
        QElapsedTimer clock;
        clock.start();
        const http::Response r = http::sendBlocking({method, url, {{"Content-Type", "text/plain"}}, body, 300});
        // The bound lies below the 5000 ms delay of the late reply, so a call that sat out the
        // delay fails here, and far enough above the 300 ms time-out for a slow machine to pass.
        QVERIFY(clock.elapsed() < 4000);
        QCOMPARE(r.error, error);
        QVERIFY(!r.transportOk());
        QVERIFY(!r.isSuccess());
        QCOMPARE(r.status, 0);
        QCOMPARE(r.connectionFailed, connectionFailed);
        // In the closed-port row url already holds the replaced port, so the number looked for is
        // the one that was really tried.
        for (const QString& part : {QStringLiteral("SECRET"), QStringLiteral("127.0.0.1"),
                                    QString::number(url.port()), QStringLiteral("secret/path")})
            QVERIFY2(!r.error.contains(part), qPrintable(r.error));
    }

    void timeOutWhileConnecting() {
        // A non-routable address in a loopback-only namespace: either refused at once or left
        // hanging; both must end within the time-out as a connection failure.
        const http::Response r = http::sendBlocking({"GET", QUrl("http://10.255.255.1:81/"), {}, {}, 300});
        // The error text depends on which of the two outcomes the network gives, so only what they
        // share is checked.
        QVERIFY(!r.transportOk());
        QVERIFY(r.connectionFailed);
        QVERIFY(!r.error.contains("10.255"));
    }

    // The blocking call keeps the event loop running while it waits. The timer therefore fires 50
    // ms into the outer call, whose answer takes 300 ms, and the second call starts while the
    // first is still open. It has to come back at once with an error instead of nesting a second
    // wait inside the first.
    void blockingCallRefusesReentry() {
        FakeHttpServer server;
        server.enqueue({.body = "outer", .delayMs = 300});
        http::Response inner;
        bool innerRan = false;
        QTimer::singleShot(50, [&] {
            inner = http::sendBlocking({"GET", server.url("/inner")});
            innerRan = true;
        });
        const http::Response outer = http::sendBlocking({"GET", server.url("/outer")});
        QVERIFY(innerRan);
        QCOMPARE(inner.error, http::REENTRY_REFUSED);
        QVERIFY(outer.isSuccess());
        QCOMPARE(outer.body, QByteArray("outer"));
        // Just the outer request was recorded: the refused call failed before it sent anything.
        QCOMPARE(server.requests().size(), 1);
        // Once the first call returned, the next one is served again.
        QVERIFY(http::sendBlocking({"GET", server.url("/again")}).isSuccess());
    }

    void redirects_data() {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("sameHost");
        QTest::addColumn<int>("finalStatus");
        QTest::addColumn<QByteArray>("secondMethod");
        QTest::newRow("302 same host") << QByteArray("GET") << 302 << true << 200 << QByteArray("GET");
        QTest::newRow("303 after POST") << QByteArray("POST") << 303 << true << 200 << QByteArray("GET");
        QTest::newRow("307 keeps POST") << QByteArray("POST") << 307 << true << 200 << QByteArray("POST");
        // Here the redirect itself is the final answer, with its status 302. The empty second
        // method is not compared, since no second request may come.
        QTest::newRow("other host not followed") << QByteArray("GET") << 302 << false << 302 << QByteArray();
    }

    void redirects() {
        QFETCH(QByteArray, method);
        QFETCH(int, status);
        QFETCH(bool, sameHost);
        QFETCH(int, finalStatus);
        QFETCH(QByteArray, secondMethod);
        FakeHttpServer server;
        // A bare path is resolved against the address of the request and so stays on the host. The
        // other form names localhost with this same server's port, so the host name is what
        // differs, not the port.
        const QByteArray location = sameHost ? QByteArray("/final")
                                             : "http://localhost:" + QByteArray::number(server.port()) + "/final";
        server.enqueue({.status = status, .headers = {{"Location", location}}});
        // Queued in every row. Where the redirect must not be followed it stays unused, and the
        // request count below shows that.
        server.enqueue({.body = "final"});
        const http::Response r = http::sendBlocking(
            {method, server.url("/start"), {{"Content-Type", "text/plain"}}, method == "POST" ? "b" : ""});
        QVERIFY(r.transportOk());
        QCOMPARE(r.status, finalStatus);
        QCOMPARE(server.requests().size(), sameHost ? 2 : 1);
        if (sameHost) {
            QCOMPARE(server.requests().at(1).method, secondMethod);
            QCOMPARE(server.requests().at(1).path, QByteArray("/final"));
            QCOMPARE(r.body, QByteArray("final"));
        }
    }

    void endlessRedirectsEnd() {
        FakeHttpServer server;
        // As the default reply, this answers every request with the next redirect, so only the
        // client's own limit can end the chain.
        server.setDefaultReply({.status = 302, .headers = {{"Location", "/loop?key=SECRET"}}});
        const http::Response r = http::sendBlocking({"GET", server.url("/loop")});
        QCOMPARE(r.error, QStringLiteral("Too many redirects"));
        // An upper bound, not an exact count: the test does not tie itself to the precise limit.
        // The error compared above is a fixed text, so the key in the redirect address cannot be
        // part of it.
        QVERIFY(server.requests().size() <= 7);
    }

    // A header value that would end its line and start another never leaves the program.
    void headersWithControlCharactersAreNotSent_data() {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<bool>("async");
        for (const bool async : {false, true}) {
            const char* form = async ? "async" : "blocking";
            QTest::addRow("%s: an injected header line", form) << QByteArray("key\r\nX-Injected: 1") << async;
            QTest::addRow("%s: a trailing tab", form) << QByteArray("key\t") << async;
            // The y is no hexadecimal digit, so the escape ends before it and the value has four
            // bytes, with DEL as the third.
            QTest::addRow("%s: DEL", form) << QByteArray("ke\x7Fy") << async;
        }
    }

    void headersWithControlCharactersAreNotSent() {
        QFETCH(QByteArray, value);
        QFETCH(bool, async);
        FakeHttpServer server;
        // The refused request must not use up this reply. It stays queued and answers the clean
        // request at the end.
        server.enqueue(FakeReply::json(200, "{}"));
        const http::Request request{"POST", server.url("/key"), {{"X-Goog-Api-Key", value}}, "{}"};
        http::Response r;
        if (async) {
            QObject context;
            bool called = false;
            // The callback writes to local variables, so the wait below has to see it run before
            // they go out of scope. That wait processes events, without which the callback could
            // not be delivered.
            http::send(request, &context, [&](const http::Response& got) {
                r = got;
                called = true;
            });
            QTRY_VERIFY(called);
        } else {
            r = http::sendBlocking(request);
        }
        QCOMPARE(r.error, http::HEADER_REFUSED);
        QVERIFY(!r.connectionFailed);
        // Gives a request that was sent in spite of the error time to arrive and be recorded;
        // checked at once, the empty list would prove little.
        QTest::qWait(50);
        QVERIFY(server.requests().isEmpty());
        // A clean value goes through.
        const http::Response clean = http::sendBlocking({"POST", server.url("/key"), {{"X-Goog-Api-Key", "key"}}, "{}"});
        QVERIFY2(clean.isSuccess(), qPrintable(clean.error));
        QCOMPARE(server.requests().size(), 1);
    }

    void asynchronousRequest() {
        FakeHttpServer server;
        server.enqueue(FakeReply::json(201, "{}"));
        QObject context;
        http::Response got;
        QThread* ranOn = nullptr;
        http::send({"POST", server.url("/async"), {{"Content-Type", "text/plain"}}, "hi"}, &context,
                   [&](const http::Response& r) {
                       got = r;
                       ranOn = QThread::currentThread();
                   });
        // The pointer doubles as a flag: it stays null until the callback has run.
        QCOMPARE(ranOn, nullptr);  // never answered inside the call
        // Waiting for the status also waits for the callback, which sets both variables in one go,
        // so ranOn can be read right after.
        QTRY_COMPARE(got.status, 201);
        QCOMPARE(ranOn, QThread::currentThread());
        QCOMPARE(server.requests().first().body, QByteArray("hi"));
    }

    void asynchronousRequestOutlivedByNothing() {
        FakeHttpServer server;
        server.enqueue({.body = "late", .delayMs = 200});
        bool called = false;
        {
            auto* context = new QObject;
            http::send({"GET", server.url("/gone")}, context, [&](const http::Response&) { called = true; });
            // The context is deleted only once the server holds the request. This makes it the
            // case of an answer still on its way, not of a request that never went out.
            QVERIFY(server.waitForRequests(1));
            delete context;
        }
        // Twice the 200 ms delay of the reply, so the answer had time to come in and call the
        // callback if the deleted context had not cancelled it.
        QTest::qWait(400);
        QVERIFY(!called);
    }

    void asynchronousTimeOut() {
        FakeHttpServer server;
        server.enqueue({.noAnswer = true});
        QObject context;
        http::Response got;
        bool called = false;
        // The last value is the time-out, 200 ms, well within the five seconds that QTRY_VERIFY
        // waits by default.
        http::send({"GET", server.url("/silent"), {}, {}, 200}, &context, [&](const http::Response& r) {
            got = r;
            called = true;
        });
        QTRY_VERIFY(called);
        QCOMPARE(got.error, QStringLiteral("Timed out"));
    }

    void replySizeLimit_data() {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<QString>("framing");  // "length", "chunked" (no length), "endless" (chunked, never ends)
        QTest::addColumn<bool>("async");
        QTest::addColumn<bool>("fits");
        const qint64 limit = http::MAX_REPLY_BYTES;
        for (const bool async : {false, true}) {
            const char* form = async ? "async" : "blocking";
            QTest::addRow("%s: exactly the limit", form) << limit << "length" << async << true;
            // With a declared length an oversized reply can be refused from its headers. Without
            // one the excess shows only while the bytes are counted, so both framings are tried on
            // each side of the limit.
            QTest::addRow("%s: exactly the limit, no length", form) << limit << "chunked" << async << true;
            QTest::addRow("%s: one byte more", form) << limit + 1 << "length" << async << false;
            QTest::addRow("%s: one byte more, no length", form) << limit + 1 << "chunked" << async << false;
            QTest::addRow("%s: 23 MB", form) << 23 * limit << "length" << async << false;
            // Without the limit this one would only end at the time-out.
            QTest::addRow("%s: a body that never ends", form) << 3 * limit << "endless" << async << false;
        }
    }

    // No reply is read past the guarded JSON reader's limit: one byte more fails the request at
    // once, whether the length was declared or not, in both forms of the call.
    void replySizeLimit() {
        QFETCH(qint64, size);
        QFETCH(QString, framing);
        QFETCH(bool, async);
        QFETCH(bool, fits);
        FakeHttpServer server;
        FakeReply reply{.body = QByteArray(size, 'x')};
        reply.chunked = framing != u"length";
        // The endless row sets both flags: chunked, since it is not "length", and unfinished, so
        // the end of the body never comes.
        reply.unfinished = framing == u"endless";
        server.enqueue(reply);
        const http::Request request{"GET", server.url("/big"), {}, {}, 8000};
        QElapsedTimer clock;
        clock.start();
        http::Response r;
        if (async) {
            QObject context;
            bool called = false;
            http::send(request, &context, [&](const http::Response& got) {
                r = got;
                called = true;
            });
            QTRY_VERIFY_WITH_TIMEOUT(called, 10000);
        } else {
            r = http::sendBlocking(request);
        }
        // The three times depend on each other. 6000 ms lies below the request's own 8000 ms
        // time-out, so an oversized reply has to fail by its size and not by the clock. The 10000
        // ms wait for the callback is longer than both, so it does not cut the request off first.
        QVERIFY(clock.elapsed() < 6000);
        if (fits) {
            QVERIFY2(r.isSuccess(), qPrintable(r.error));
            QCOMPARE(r.body.size(), size);
        } else {
            QCOMPARE(r.error, QStringLiteral("The reply is larger than 1 MiB."));
            QVERIFY(!r.transportOk());
            QVERIFY(!r.connectionFailed);
            QVERIFY(r.body.isEmpty());
            QCOMPARE(r.status, 200);  // the status line came: a probe may still use it
        }
        // A reply over the limit must not make the client ask again.
        QCOMPARE(server.requests().size(), 1);
        // The connection is free again: the next request is answered.
        server.enqueue({.body = "next"});
        const http::Response next = http::sendBlocking({"GET", server.url("/next")});
        QVERIFY2(next.isSuccess(), qPrintable(next.error));
        QCOMPARE(next.body, QByteArray("next"));
    }

    void compressedAndFramedReplies_data() {
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<QString>("error");  // empty: the reply arrives whole
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("async");
        const QByteArray json = R"({"data":{"translations":[{"translatedText":"Hallo Welt"}]}})";
        FakeReply damaged = FakeReply::gzipJson(200, json);
        // The checksum and length at the end: every byte of the text inflates, then it fails.
        for (qsizetype i = damaged.body.size() - 8; i < damaged.body.size(); ++i) damaged.body[i] = char(~damaged.body[i]);
        FakeReply cut = FakeReply::gzipJson(200, json);
        // The gzip trailer is eight bytes long, so cutting twelve also removes the last four bytes
        // of the compressed data, and the stream stops before its end mark.
        cut.body.chop(12);
        // Copied after the damage was done: the same broken body under a refusing status, where
        // the status still counts as an answer.
        FakeReply damagedRefusal = damaged;
        damagedRefusal.status = 400;
        // 64 MiB of blanks in some 64 KiB.
        const FakeReply bomb = FakeReply::gzipJson(200, "{\"pad\":\"" + QByteArray(64 << 20, ' ') + "\"}");
        // Random letters out of 26 carry about 4.7 bits each, so these 3 MiB shrink only to some
        // 1.8 MiB. That is the opposite of the blanks above: the size has to stop it, as the ratio
        // is unremarkable. The fixed seed gives the same bytes on every run.
        QByteArray noise(3 << 20, Qt::Uninitialized);
        QRandomGenerator seeded(7);
        for (char& c : noise) c = char('a' + seeded.bounded(26));
        const FakeReply bigAtLowRatio = FakeReply::gzipJson(200, noise);
        FakeReply chunked = FakeReply::gzipJson(200, json);
        chunked.chunked = true;
        FakeReply untilClose = FakeReply::json(200, json);
        untilClose.untilClose = true;
        FakeReply gzipUntilClose = FakeReply::gzipJson(200, json);
        gzipUntilClose.untilClose = true;
        // "deflate" comes zlib-wrapped as the standard says, or raw as some servers send it.
        const QByteArray zlib = qCompress(json).mid(4);
        // qCompress puts four bytes of length ahead of its zlib stream. They are Qt's own and were
        // cut off above, since no HTTP reply has them.
        FakeReply deflate = FakeReply::json(200, zlib);
        deflate.headers.append(qMakePair(QByteArray("Content-Encoding"), QByteArray("deflate")));
        // Copied once the header is in place, so both variants declare "deflate" and differ only
        // in their bytes.
        FakeReply rawDeflate = deflate;
        // A zlib stream is raw deflate data between a two-byte header and a four-byte checksum.
        // Starting at 2 and taking six bytes less leaves just the data.
        rawDeflate.body = zlib.mid(2, zlib.size() - 6);
        FakeReply unknownCoding = FakeReply::json(200, json);
        // The body is plain JSON and only the header claims otherwise. The declared coding alone
        // must fail the reply, even though its bytes could be read.
        unknownCoding.headers.append(qMakePair(QByteArray("Content-Encoding"), QByteArray("br")));
        // No bytes at all are not a valid gzip stream either, but a reply without a body has
        // nothing to inflate and must not be reported as damaged.
        FakeReply emptyGzip = FakeReply::json(204, {});
        emptyGzip.headers.append(qMakePair(QByteArray("Content-Encoding"), QByteArray("gzip")));
        // Inflating to exactly the limit, and to one byte more.
        const QByteArray atLimit = "{\"pad\":\"" + QByteArray(http::MAX_REPLY_BYTES - 10, 'y') + "\"}";
        const FakeReply gzipAtLimit = FakeReply::gzipJson(200, atLimit);
        // The JSON around the padding takes ten bytes, eight before it and two after. Padding of
        // the limit less 10 therefore inflates to exactly the limit, and the limit less 9 to one
        // byte more.
        const FakeReply gzipOverLimit = FakeReply::gzipJson(200, "{\"pad\":\"" + QByteArray(http::MAX_REPLY_BYTES - 9, 'y') + "\"}");
        const QString damagedReply = QStringLiteral("Damaged reply");
        for (const bool async : {false, true}) {
            const char* form = async ? "async" : "blocking";
            QTest::addRow("%s: 200, gzip damaged near the end", form) << damaged << damagedReply << QByteArray() << async;
            QTest::addRow("%s: 200, gzip cut short", form) << cut << damagedReply << QByteArray() << async;
            QTest::addRow("%s: 200, a coding not asked for", form) << unknownCoding << damagedReply << QByteArray() << async;
            QTest::addRow("%s: 200, gzip bomb", form) << bomb << http::REPLY_TOO_LARGE << QByteArray() << async;
            QTest::addRow("%s: 200, gzip of 3 MiB", form) << bigAtLowRatio << http::REPLY_TOO_LARGE << QByteArray() << async;
            QTest::addRow("%s: 200, gzip of exactly the limit", form) << gzipAtLimit << "" << atLimit << async;
            QTest::addRow("%s: 200, gzip of one byte more", form) << gzipOverLimit << http::REPLY_TOO_LARGE << QByteArray() << async;
            // Other statuses keep their handling: an answer, with no body when it would not inflate.
            QTest::addRow("%s: 400, gzip damaged near the end", form) << damagedRefusal << "" << QByteArray() << async;
            QTest::addRow("%s: 200, gzip, chunked", form) << chunked << "" << json << async;
            QTest::addRow("%s: 200, ended by Connection: close", form) << untilClose << "" << json << async;
            QTest::addRow("%s: 200, gzip, ended by Connection: close", form) << gzipUntilClose << "" << json << async;
            QTest::addRow("%s: 200, deflate", form) << deflate << "" << json << async;
            QTest::addRow("%s: 200, raw deflate", form) << rawDeflate << "" << json << async;
            QTest::addRow("%s: 204, gzip declared, no body", form) << emptyGzip << "" << QByteArray() << async;
        }
    }

    // A success that did not arrive whole is no success, and a compressed reply is read no
    // further than a plain one. Other statuses, and whole replies however framed, are as sent.
    void compressedAndFramedReplies() {
        QFETCH(FakeReply, reply);
        QFETCH(QString, error);
        QFETCH(QByteArray, body);
        QFETCH(bool, async);
        FakeHttpServer server;
        server.enqueue(reply);
        const http::Request request{"GET", server.url("/v2?key=SECRET-KEY"), {}, {}, 8000};
        http::Response r;
        if (async) {
            QObject context;
            bool called = false;
            http::send(request, &context, [&](const http::Response& got) {
                r = got;
                called = true;
            });
            QTRY_VERIFY_WITH_TIMEOUT(called, 10000);
        } else {
            r = http::sendBlocking(request);
        }
        QCOMPARE(r.error, error);
        QCOMPARE(r.transportOk(), error.isEmpty());
        // The status is kept in the failing rows too: a damaged 200 reports its error and still
        // has status 200.
        QCOMPARE(r.status, reply.status);
        QCOMPARE(r.body, body);
        QVERIFY(!r.connectionFailed);
        // Qt may send a GET (safe to repeat) once more when the connection that answered it
        // closes; the answer is the first reply all the same.
        if (!reply.untilClose) QCOMPARE(server.requests().size(), 1);
    }

    void tooLargeRedirectBody() {
        FakeHttpServer server;
        // The body of a redirect counts against the limit like any other. The reply queued after
        // it would let a client that skipped this body and followed the redirect succeed, and so
        // fail the test.
        server.enqueue({.status = 302, .headers = {{"Location", "/final"}}, .body = QByteArray(http::MAX_REPLY_BYTES + 1, 'r')});
        server.enqueue({.body = "final"});
        const http::Response r = http::sendBlocking({"GET", server.url("/start")});
        QCOMPARE(r.error, http::REPLY_TOO_LARGE);
        QCOMPARE(r.status, 302);
        QCOMPARE(server.requests().size(), 1);
    }

    void blockingOnWorkerThread() {
        FakeHttpServer server;
        // A default reply, not a queued one, because the worker asks three times.
        server.setDefaultReply({.body = "worker"});
        QList<http::Response> replies;
        // The list is shared without a lock: this thread reads it only after wait() has seen the
        // worker end. While it waits, this thread runs no event loop, so the server must be able
        // to answer without one here. The three calls in a row also show that the guard against
        // nested calls is released after each.
        QThread* worker = QThread::create([&] {
            for (int i = 0; i < 3; ++i) replies.append(http::sendBlocking({"GET", server.url("/w")}));
        });
        worker->start();
        QVERIFY(worker->wait(10000));
        // The caller owns a thread made by QThread::create and may delete it only after it has
        // finished.
        delete worker;
        QCOMPARE(replies.size(), 3);
        for (const auto& r : replies) QCOMPARE(r.body, QByteArray("worker"));
    }

    void formEncode_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QByteArray>("encoded");
        QTest::newRow("plain") << "abc" << QByteArray("abc");
        QTest::newRow("blank as plus") << "a b" << QByteArray("a+b");
        QTest::newRow("plus escaped") << "1+1" << QByteArray("1%2B1");
        QTest::newRow("ampersand and equals") << "a&b=c" << QByteArray("a%26b%3Dc");
        QTest::newRow("line feed") << "a\nb" << QByteArray("a%0Ab");
        QTest::newRow("unreserved kept") << "A-z_0.9~" << QByteArray("A-z_0.9~");
        // The asterisk is escaped and, in the row above, the tilde is kept. Browsers do the
        // reverse when they encode a form.
        QTest::newRow("reserved escaped") << "/?#[]@!$'()*,;:%" << QByteArray("%2F%3F%23%5B%5D%40%21%24%27%28%29%2A%2C%3B%3A%25");
        QTest::newRow("two-byte letter") << QStringLiteral("\u00e9") << QByteArray("%C3%A9");
        // QString holds this character as two surrogates. They have to be joined before the
        // conversion to UTF-8, which then gives one sequence of four bytes, each escaped by
        // itself.
        QTest::newRow("outside the BMP") << QStringLiteral("\U0001F600") << QByteArray("%F0%9F%98%80");
        QTest::newRow("empty") << "" << QByteArray();
    }

    void formEncode() {
        QFETCH(QString, value);
        QFETCH(QByteArray, encoded);
        QCOMPARE(http::formEncode({{"q", value}}), "q=" + encoded);
        // Names are encoded like values, so "a b" becomes "a+b", and the pairs keep their given
        // order.
        QCOMPARE(http::formEncode({{"a b", value}, {"key", "k"}}), "a+b=" + encoded + "&key=k");
    }

    void jsonHelpers() {
        const QByteArray body = http::jsonObjectBytes(
            {{"key", "k\"1"}, {"text", QStringLiteral("t\u00e9\n")}, {"n", 3}, {"b", true}, {"a", QJsonArray{1}}});
        // The members stand in the order given. A QJsonObject would sort them by name and put "a"
        // first. The accented letter is written as its two UTF-8 bytes, while the quote and the
        // line feed are escaped.
        QCOMPARE(body, QByteArray("{\"key\":\"k\\\"1\",\"text\":\"t\xc3\xa9\\n\",\"n\":3,\"b\":true,\"a\":[1]}"));
        auto parsed = json::parseGuarded(body);
        QVERIFY(parsed.ok());
        QCOMPARE((*parsed)["key"].get<std::string>(), std::string("k\"1"));
        // An empty list still gives an object, not an empty text or null.
        QCOMPARE(http::jsonObjectBytes({}), QByteArray("{}"));
    }
};

// A QCoreApplication is enough: the requests and the waits need an event loop but no windows.
QTEST_GUILESS_MAIN(TestHttpClient)
#include "tst_http_client.moc"
