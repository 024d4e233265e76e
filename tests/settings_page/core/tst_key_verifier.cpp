/*
 * Checks how an API key is verified for two services, grammar and translation, with a local fake
 * HTTP server standing in for both. A table of canned answers drives outcomes(), which follows
 * each one from status and body to the outcome, the reason and the status word. Other tests pin
 * the exact request, or build a KeyCheck by hand to compare its log line and message box texts.
 * The shared state is netSettings(), which the code under test reads, so it must be filled before
 * a check runs or a text is made. A rule tested throughout is that the key shows up in no URL, log
 * message or box.
 */
#include "platform/net_settings.h"
#include "settings_page/core/key_verifier.h"
#include "support/core/fake_http_server.h"
#include "support/core/log_capture.h"

#include <QTcpServer>
#include <QUrlQuery>
#include <QtTest>

using namespace tess;
using namespace tess::test;
using Outcome = KeyCheck::Outcome;

namespace {

// The tests search for SECRET, the part made of plain letters, because it reads the same however
// the characters around it are escaped.
const QString KEY = QStringLiteral(" AIza-SECRET+key/1 ");  // blanks kept, characters that need escaping

// Gives a local port that nothing listens on, so that connecting to it is refused at once instead
// of timing out. Listening on port 0 lets the system pick a free one; the number must be read
// before close(), after which serverPort() returns 0.
quint16 closedPort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

// Both services pointed at one fake; the time-out short enough for the silent case.
void pointAt(const FakeHttpServer& server) {
    const QString base = server.url(QString()).toString();
    netSettings().grammarBaseUrl = base;
    netSettings().translationBaseUrl = base;
    netSettings().grammarSiteUrl = QStringLiteral("https://sapling.example");
    netSettings().translationSiteUrl = QStringLiteral("https://cloud.example");
    // Each "silent" row waits this long in full, so a larger value slows the run directly.
    netSettings().keyVerificationTimeoutMs = 500;
}

}  // namespace

class TestKeyVerifier : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // In the answer column, "status:body" is split at its first colon, while "closed" and "silent"
    // stand for failures that bring no HTTP answer at all. The status word sums up the outcome:
    // Valid, Invalid for Refused, and Error for everything that says nothing about the key itself.
    void outcomes_data() {
        QTest::addColumn<bool>("grammar");
        QTest::addColumn<QString>("answer");  // "closed", "silent" or status:body
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QString>("status");
        const QByteArray data = R"({"data":{"translations":[{"translatedText":"x"}]}})";
        // The outcome goes through the table as an int, which spares registering the enum as a Qt
        // metatype; outcomes() casts its side the same way.
        auto row = [](const char* name, bool grammar, const QString& answer, Outcome o, const QString& reason,
                      const char* status) {
            QTest::newRow(name) << grammar << answer << int(o) << reason << QString::fromLatin1(status);
        };
        row("grammar valid", true, "200:{}", Outcome::Valid, "", "Valid");
        // The grammar check goes by the status alone, so an empty body is still valid. The
        // translation check also needs JSON with "data" in it.
        row("grammar valid, no body", true, "204:", Outcome::Valid, "", "Valid");
        row("grammar refused 403", true, "403:{\"msg\":\"bad key\"}", Outcome::Refused, "Invalid Sapling AI API Key", "Invalid");
        // A 401 refuses the key just as a 403 does, but the reason names the status code instead
        // of the service.
        row("grammar refused 401", true, "401:{}", Outcome::Refused, "Unexpected status code: 401", "Invalid");
        // Being rate limited does not show that the key is bad, so this must not come out as
        // Refused.
        row("grammar 429", true, "429:{}", Outcome::ServiceError,
            "The service answered with status 429 (Too Many Requests)", "Error");
        row("grammar 500", true, "500:oops", Outcome::ServiceError,
            "The service answered with status 500 (Internal Server Error)", "Error");
        row("grammar no answer", true, "silent", Outcome::Failed, "Timed out", "Error");
        row("grammar closed port", true, "closed", Outcome::ConnectionFailed, "Connection refused", "Error");
        row("cloud valid", false, "200:" + QString::fromLatin1(data), Outcome::Valid, "", "Valid");
        row("cloud refused 400", false, R"(400:{"error":{"message":"API key not valid."}})", Outcome::Refused,
            "Invalid Google Cloud API Key", "Invalid");
        row("cloud refused 403", false, "403:{}", Outcome::Refused, "Invalid Google Cloud API Key", "Invalid");
        row("cloud 429", false, "429:{\"error\":{}}", Outcome::ServiceError,
            "The service answered with status 429 (Too Many Requests)", "Error");
        // The body is the one that makes "cloud valid" pass, which shows that the status is judged
        // before the data.
        row("cloud 500 with data", false, "500:" + QString::fromLatin1(data), Outcome::ServiceError,
            "The service answered with status 500 (Internal Server Error)", "Error");
        row("cloud not JSON", false, "200:<html>hello</html>", Outcome::ServiceError, "The service's answer is not JSON", "Error");
        row("cloud no data", false, "200:{\"kind\":1}", Outcome::ServiceError, "The service's answer holds no data", "Error");
        row("cloud no answer", false, "silent", Outcome::Failed, "Timed out", "Error");
        row("cloud closed port", false, "closed", Outcome::ConnectionFailed, "Connection refused", "Error");
        // Nothing is read past 1 MiB, whatever the status: the check fails like any other.
        const QString padding(1024 * 1024, u'x');
        // The wrapper adds 10 bytes to the 1,048,576 of padding, so the reply is just over the
        // limit. Without the limit, status 200 would make this row valid.
        row("grammar reply too large", true, "200:{\"pad\":\"" + padding + "\"}", Outcome::Failed,
            "The reply is larger than 1 MiB.", "Error");
        // This body does hold "data", so only its size can make the check fail.
        row("cloud reply too large", false, "200:{\"data\":{},\"pad\":\"" + padding + "\"}", Outcome::Failed,
            "The reply is larger than 1 MiB.", "Error");
    }

    void outcomes() {
        QFETCH(bool, grammar);
        QFETCH(QString, answer);
        QFETCH(int, outcome);
        QFETCH(QString, reason);
        QFETCH(QString, status);
        FakeHttpServer server;
        pointAt(server);
        // Replaces the addresses set by pointAt(), so the fake server gets no request in this case
        // and the loop over its requests below has nothing to look at.
        if (answer == "closed") {
            const QString closed = QStringLiteral("http://127.0.0.1:%1").arg(closedPort());
            netSettings().grammarBaseUrl = netSettings().translationBaseUrl = closed;
        } else if (answer == "silent") {
            server.enqueue({.noAnswer = true});
        } else {
            // Only the first colon separates, since JSON bodies hold colons too: "401:{}" gives
            // status 401 and body "{}", and "204:" gives an empty body.
            const int colon = answer.indexOf(':');
            server.enqueue(FakeReply::json(answer.left(colon).toInt(), answer.mid(colon + 1).toUtf8()));
        }
        // Must exist before the check runs, or the messages logged during it would escape the
        // search for the key below.
        LogCapture log;
        const KeyCheck check = grammar ? KeyVerifier().verifySapling(KEY) : KeyVerifier().verifyGoogleCloud(KEY);
        QCOMPARE(int(check.outcome), outcome);
        QCOMPARE(check.reason, reason);
        QCOMPARE(check.statusText(), status);
        QCOMPARE(check.service, grammar ? KeyService::Grammar : KeyService::Translation);
        // The key reaches neither the URL nor any text made of the check.
        for (const RecordedRequest& r : server.requests()) QVERIFY(!QString::fromUtf8(r.path).contains("SECRET"));
        // Covers every text a user or a log reader could get from the check, because a reason may
        // carry words taken from the service's answer.
        for (const QString& text : {check.reason, check.logLine(), check.boxTitle(), check.boxText()})
            QVERIFY2(!text.contains(QStringLiteral("SECRET")), qPrintable(text));
        for (const QString& m : log.messages()) QVERIFY2(!m.contains(QStringLiteral("SECRET")), qPrintable(m));
    }

    // Refused is the one outcome shown as a warning, and its text points to the site where a key
    // can be had. A failed connection names the base URL that was tried instead, and the remaining
    // outcomes quote the reason.
    void reportTexts_data() {
        QTest::addColumn<bool>("grammar");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QString>("log");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("warning");
        QTest::newRow("grammar refused") << true << int(Outcome::Refused) << "Invalid Sapling AI API Key: why" << "Warning"
                                         << "The Sapling AI API key is missing or invalid. You can get an API key at https://sapling.example"
                                         << true;
        QTest::newRow("cloud refused") << false << int(Outcome::Refused) << "Invalid Google Cloud API Key: why" << "Warning"
                                       << "The Google Cloud API key is missing or invalid. You can get an API key at https://cloud.example"
                                       << true;
        QTest::newRow("grammar connection") << true << int(Outcome::ConnectionFailed) << "Connection error: why"
                                            << "Connection Error"
                                            << "Unable to connect to http://g.example. Please check your internet connection or firewall settings."
                                            << false;
        // The two services have different hosts here, g.example and t.example, so a text built
        // from the other service's setting would fail.
        QTest::newRow("cloud connection") << false << int(Outcome::ConnectionFailed) << "Connection error: why"
                                          << "Connection Error"
                                          << "Unable to connect to http://t.example. Please check your internet connection or firewall settings."
                                          << false;
        QTest::newRow("grammar service") << true << int(Outcome::ServiceError) << "Error verifying Sapling AI API key: why"
                                         << "Error" << "An error occurred while verifying the Sapling AI API key: why" << false;
        // Failed shares its wording with ServiceError; the row above covers the latter.
        QTest::newRow("cloud other") << false << int(Outcome::Failed) << "Error verifying Google Cloud API key: why"
                                     << "Error" << "An error occurred while verifying the Google Cloud API key: why" << false;
    }

    // Needs no server: the check is filled in by hand, and the texts take their addresses from
    // netSettings() when they are asked for.
    void reportTexts() {
        QFETCH(bool, grammar);
        QFETCH(int, outcome);
        QFETCH(QString, log);
        QFETCH(QString, title);
        QFETCH(QString, text);
        QFETCH(bool, warning);
        netSettings().grammarBaseUrl = QStringLiteral("http://g.example");
        netSettings().translationBaseUrl = QStringLiteral("http://t.example");
        netSettings().grammarSiteUrl = QStringLiteral("https://sapling.example");
        netSettings().translationSiteUrl = QStringLiteral("https://cloud.example");
        KeyCheck check;
        check.service = grammar ? KeyService::Grammar : KeyService::Translation;
        check.outcome = Outcome(outcome);
        check.reason = QStringLiteral("why");
        QCOMPARE(check.logLine(), log);
        QCOMPARE(check.boxTitle(), title);
        QCOMPARE(check.boxText(), text);
        QCOMPARE(check.severity() == KeyCheck::Severity::Warning, warning);
    }

    void grammarRequest() {
        FakeHttpServer server;
        pointAt(server);
        server.enqueue({.status = 200});
        QVERIFY(KeyVerifier().verifySapling(KEY).valid());
        const RecordedRequest r = server.requests().first();
        QCOMPARE(r.method, QByteArray("POST"));
        QCOMPARE(r.path, QByteArray("/api/v1/edits"));
        // Compared byte for byte, so the order of the fields counts, and so do the blanks at both
        // ends of the key, which must reach the service as typed.
        QCOMPARE(r.body, QByteArray(R"({"key":" AIza-SECRET+key/1 ","text":"test","session_id":"test","lang":"en"})"));
        QCOMPARE(r.header("Content-Type"), QByteArray("application/json"));
    }

    void cloudRequest() {
        FakeHttpServer server;
        pointAt(server);
        server.enqueue(FakeReply::json(200, R"({"data":{}})"));
        LogCapture log;
        QVERIFY(KeyVerifier().verifyGoogleCloud(KEY).valid());
        const RecordedRequest r = server.requests().first();
        QCOMPARE(r.method, QByteArray("POST"));
        QCOMPARE(r.path, QByteArray("/language/translate/v2?q=Checking+Connection&source=en&target=pt&format=text"));
        QCOMPARE(r.body, QByteArray());
        // The key travels in a header only (HTTP drops the blanks around a header's value).
        QCOMPARE(r.header("X-Goog-Api-Key"), KEY.trimmed().toUtf8());
        // The whole list is compared, so one more Info message, or another order, fails the test.
        // The logged request shows the query parameters without the key.
        QCOMPARE(log.messages(LogLevel::Info),
                 QStringList({"Sending request to Google Cloud Translation API: {'q': 'Checking Connection', "
                              "'source': 'en', 'target': 'pt', 'format': 'text'}",
                              "Received response: {\"data\":{}}"}));
    }

    // An empty key is not turned down locally: the request goes out with "key":"" and the
    // service's 403 decides.
    void emptyKeyIsSent() {
        FakeHttpServer server;
        pointAt(server);
        server.enqueue({.status = 403});
        QCOMPARE(KeyVerifier().verifySapling(QString()).outcome, Outcome::Refused);
        QVERIFY(server.requests().first().body.startsWith(R"({"key":"",)"));
    }

    // A service that echoes the key in its answer does not get it into the log or a box.
    void echoedKeyIsBlanked() {
        FakeHttpServer server;
        pointAt(server);
        // Valid JSON without "data", so the check ends in ServiceError after the answer has been
        // read, with the key inside it.
        server.enqueue(FakeReply::json(200, R"({"kind":")" + KEY.toUtf8() + R"("})"));
        LogCapture log;
        const KeyCheck check = KeyVerifier().verifyGoogleCloud(KEY);
        QCOMPARE(check.outcome, Outcome::ServiceError);
        for (const QString& m : log.messages()) QVERIFY2(!m.contains(QStringLiteral("SECRET")), qPrintable(m));
        QCOMPARE(withoutKey(QStringLiteral("a KEY b KEY"), QStringLiteral("KEY")), QStringLiteral("a *** b ***"));
        // Without a key there is nothing to blank, and the text must come back unchanged.
        QCOMPARE(withoutKey(QStringLiteral("abc"), QString()), QStringLiteral("abc"));
    }

    // A line break inside a header value would start a new header. Such a key is reported as
    // Refused before anything is sent, hence no reply is queued and the server must have seen no
    // request.
    void keyCannotAddHeaders() {
        FakeHttpServer server;
        pointAt(server);
        const KeyCheck check = KeyVerifier().verifyGoogleCloud(QStringLiteral("k\r\nX-Injected: 1"));
        QCOMPARE(check.outcome, Outcome::Refused);
        QCOMPARE(check.statusText(), QStringLiteral("Invalid"));
        QVERIFY(server.requests().isEmpty());
    }

    // A result is not remembered: checking the same key again asks the service again. The default
    // reply answers both requests, so none has to be queued for each.
    void twoChecksSendTwoRequests() {
        FakeHttpServer server;
        pointAt(server);
        server.setDefaultReply({.status = 200});
        QVERIFY(KeyVerifier().verifySapling(KEY).valid());
        QVERIFY(KeyVerifier().verifySapling(KEY).valid());
        QCOMPARE(server.requests().size(), 2);
    }
};

// Runs without a GUI application, so the box titles and texts have to be plain strings that need
// no widgets.
QTEST_GUILESS_MAIN(TestKeyVerifier)
#include "tst_key_verifier.moc"
