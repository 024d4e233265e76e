// The edits request as built and its reply as read: addresses, body member order, session ids,
// status handling and log lines that never carry the key.

#include "grammar/core/sapling_client.h"

#include "support/core/log_capture.h"

#include <QRegularExpression>
#include <QtTest>

using namespace tess;
using namespace tess::grammar;

// Checks the client without any network traffic: the address and body are built and compared as
// text, and readReply is static and takes a finished answer as a plain value. The rule running
// through the tests is that the key belongs in the request body and nowhere else, neither in error
// messages nor in the log.
class TestSaplingClient : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void addresses_data() {
        QTest::addColumn<QString>("hostname");
        QTest::addColumn<QString>("pathname");
        QTest::addColumn<QString>("url");
        // An empty host falls back to the base address and an empty path to /api/v1/, while
        // "edits" is added in either case.
        QTest::newRow("defaults") << QString() << QString() << QStringLiteral("https://api.example.test/api/v1/edits");
        // The host given here replaces the base address completely, including its scheme and port.
        QTest::newRow("own host and path") << QStringLiteral("http://127.0.0.1:8080") << QStringLiteral("/x/")
                                           << QStringLiteral("http://127.0.0.1:8080/x/edits");
    }
    void addresses() {
        QFETCH(QString, hostname);
        QFETCH(QString, pathname);
        QFETCH(QString, url);
        SaplingClient client(QStringLiteral("k"), QStringLiteral("https://api.example.test"), 120, hostname, pathname);
        QCOMPARE(client.editsUrl().toString(), url);
        QCOMPARE(client.timeout, 120);
    }

    void bodyOrderAndSession() {
        SaplingClient client(QStringLiteral("secret-key"), QStringLiteral("https://h"));
        SaplingClient other(QStringLiteral("secret-key"), QStringLiteral("https://h"));
        // The form of a random UUID, in lower case and without the braces that QUuid adds by
        // default: the third group starts with the version digit 4, the fourth with 8, 9, a or b.
        static const QRegularExpression uuid(QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"));
        QVERIFY(uuid.match(client.default_session_id).hasMatch());
        // The same key and address still give different ids, so the id belongs to the client
        // object and is not derived from its settings.
        QVERIFY(client.default_session_id != other.default_session_id);

        // The outer spaces and the line break must be sent too: the service's offsets count from
        // the start of the text, and trimming it would shift every edit.
        const QString text = QStringLiteral("  He go \"to\" school 😀 \n");
        const QByteArray body = client.editsBody(text, QString(), QStringLiteral("gb-variety"));
        // Compared as bytes, so the order key, text, session_id, lang is part of what is tested.
        // The text goes through Json to get the same escaping as in the body.
        const QByteArray expected = "{\"key\":\"secret-key\",\"text\":" +
                                    QByteArray::fromStdString(Json(text.toStdString()).dump()) + ",\"session_id\":\"" +
                                    client.default_session_id.toUtf8() + "\",\"lang\":\"gb-variety\"}";
        QCOMPARE(body, expected);
        // A session id that is passed in replaces the client's own, and leaving out the language
        // sends "en".
        QVERIFY(client.editsBody(QStringLiteral("t"), QStringLiteral("mine")).contains("\"session_id\":\"mine\",\"lang\":\"en\""));
        QVERIFY(!client.loggedBody(text).contains(QStringLiteral("secret-key")));
        // The logged form begins with the text because the key member is left out, not masked.
        QVERIFY(client.loggedBody(text).startsWith(QStringLiteral("{\"text\":")));
    }

    void replies_data() {
        QTest::addColumn<bool>("transportOk");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("failure");  // empty: accepted
        QTest::newRow("200") << true << 200 << QByteArray("{\"edits\":[]}") << QString();
        // Any status from 200 to 299 counts as success and 300 already fails. An object without
        // "edits" is accepted here as well.
        QTest::newRow("299") << true << 299 << QByteArray("{}") << QString();
        QTest::newRow("300") << true << 300 << QByteArray("moved") << QStringLiteral("HTTP 300");
        QTest::newRow("403") << true << 403 << QByteArray("{\"msg\":\"bad key\"}") << QStringLiteral("HTTP 403: bad key");
        // A reply that echoes the key shows the status and a known member only, the key masked.
        QTest::newRow("401 echoing the key") << true << 401 << QByteArray(R"({"msg":"Invalid API key: test-key"})")
                                             << QStringLiteral("HTTP 401: Invalid API key: ***");
        QTest::newRow("400 echoing the request") << true << 400 << QByteArray(R"({"echo":{"key":"test-key","text":"t"}})")
                                                 << QStringLiteral("HTTP 400");
        // The message must fit on one log line: the line break becomes a space, and the control
        // character with the space after it leaves just one space.
        QTest::newRow("500 message over lines") << true << 500
                                                << QByteArray(R"({"message":"down\nfor test-key\u0007 now"})")
                                                << QStringLiteral("HTTP 500: down for *** now");
        // 119 letters and the ellipsis make 120 characters, however long the service's reason is.
        QTest::newRow("429 long reason is cut") << true << 429 << QByteArray("{\"error\":\"" + QByteArray(300, 'z') + "\"}")
                                                << QStringLiteral("HTTP 429: ") + QString(119, u'z') + QChar(0x2026);
        QTest::newRow("200 echoing the key") << true << 200 << QByteArray(R"({"edits":[],"echo":{"key":"test-key"}})") << QString();
        // The nesting limit stops the reading early, so the depth a reply may reach is not left to
        // the sender.
        QTest::newRow("200 nested too deep") << true << 200 << QByteArray(100000, '[') + QByteArray(100000, ']')
                                             << QStringLiteral("The reply cannot be read: The JSON text is nested deeper than 64 levels.");
        // A successful status is not enough by itself: the empty body still has to be parsed, and
        // that fails.
        QTest::newRow("204 empty body") << true << 204 << QByteArray() << QStringLiteral("The reply is not valid JSON.");
        QTest::newRow("not an object") << true << 200 << QByteArray("[1]") << QStringLiteral("The reply is not a JSON object.");
        // With no answer there is no status to report, so the transport's own error text becomes
        // the message.
        QTest::newRow("no answer") << false << 0 << QByteArray() << QStringLiteral("Operation timed out");
    }
    void replies() {
        QFETCH(bool, transportOk);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, failure);
        test::LogCapture log;
        // Every row passes the same transport error text, but only the row without an answer may
        // show it; in the others the status and body decide.
        const auto r = SaplingClient::readReply({transportOk, status, body, QStringLiteral("Operation timed out")},
                                                QStringLiteral("test-key"));
        // Runs before the two outcomes are told apart, so logged replies are checked for the key
        // after a success as well as after a failure.
        for (const QString& m : log.messages()) QVERIFY2(!m.contains(QStringLiteral("test-key")), qPrintable(m));
        if (failure.isEmpty()) {
            QVERIFY(r.ok());
            QVERIFY(log.contains(LogLevel::Info, QStringLiteral("Edits fetched successfully")));
            QVERIFY(log.containsPrefix(LogLevel::Info, QStringLiteral("Response data: ")));
        } else {
            QVERIFY(!r.ok());
            QCOMPARE(r.errorMessage(), failure);
            // The log line repeats the message returned to the caller, so masking and shortening
            // must be done before either of them gets it.
            QVERIFY(log.contains(LogLevel::Error, QStringLiteral("Error fetching edits: ") + failure));
        }
    }
};

QTEST_GUILESS_MAIN(TestSaplingClient)
#include "tst_sapling_client.moc"
