/*
 * Checks both halves of the talk with the translation service without opening a connection: the
 * requests built for it, and the reading of replies put together by hand. A reply first goes
 * through readJsonReply, which sorts failures into kinds with a fixed text; only a JSON object
 * read with status 200 reaches translationFromReply or languagesFromReply. The texts are compared
 * word for word because they end up in message boxes. A second theme runs through the tests: the
 * API key may appear in its header and nowhere else, even when the service sends it back.
 */
#include "mt/core/translation_api.h"

#include <QtTest>

using namespace tess;
using namespace tess::mt;

namespace {

// Only the address is looked at, so nothing has to listen on this port.
const QUrl kBase(QStringLiteral("http://127.0.0.1:9/"));
const QString kKey = QStringLiteral("AIzaSECRET-key_123");

http::Response reply(int status, const QByteArray& body) {
    http::Response r;
    r.status = status;
    r.body = body;
    return r;
}

// Header names are compared without regard to case, as HTTP demands, and the first match wins. A
// missing header gives an empty value, which fails a comparison with the expected text instead of
// stopping the test.
QByteArray header(const http::Request& r, const QByteArray& name) {
    for (const auto& h : r.headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0) return h.second;
    return {};
}

}  // namespace

class TestTranslationApi : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void translateRequestCarriesKeyInHeaderOnly() {
        // The text mixes a blank, the separators & and +, a line break and two non-ASCII letters,
        // so each kind of form encoding shows up in the expected body.
        const auto r = translateRequest(kBase, {QStringLiteral("a b&c+d\nÄé"), QStringLiteral("en"), QStringLiteral("de"), kKey}, 1234);
        QCOMPARE(r.method, QByteArray("POST"));
        QCOMPARE(r.url.path(), QStringLiteral("/language/translate/v2"));
        QVERIFY(!r.url.hasQuery());
        QVERIFY(!r.url.toString().contains(kKey));
        QCOMPARE(header(r, "X-Goog-Api-Key"), kKey.toUtf8());
        QCOMPARE(header(r, "Content-Type"), QByteArray("application/x-www-form-urlencoded"));
        // A blank becomes +, so a real + has to be sent as %2B or it would be read back as a
        // blank; a bare & would start a new field. Letters outside ASCII are escaped byte by byte
        // from UTF-8: Ä is C3 84 and é is C3 A9.
        QCOMPARE(r.body, QByteArray("q=a+b%26c%2Bd%0A%C3%84%C3%A9&source=en&target=de&format=text"));
        QVERIFY(!r.body.contains(kKey.toUtf8()));
        QCOMPARE(r.timeoutMs, 1234);
    }

    void languagesRequests() {
        const auto validation = languagesRequest(kBase, kKey, false, 500);
        QCOMPARE(validation.method, QByteArray("GET"));
        QCOMPARE(validation.url.toString(), QStringLiteral("http://127.0.0.1:9/language/translate/v2/languages"));
        QCOMPARE(header(validation, "X-Goog-Api-Key"), kKey.toUtf8());
        QVERIFY(validation.body.isEmpty());
        // The API path is added to the path the base address already has, without doubling the
        // slash. The true argument adds target=en, which the validation request above goes
        // without.
        const auto page = languagesRequest(QUrl(QStringLiteral("http://127.0.0.1:9/base/")), kKey, true, 500);
        QCOMPARE(page.url.toString(), QStringLiteral("http://127.0.0.1:9/base/language/translate/v2/languages?target=en"));
        QCOMPARE(page.timeoutMs, 500);
    }

    void replyErrors_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("text");
        // The status says PERMISSION_DENIED, yet the reason inside errors decides: the same 403 is
        // a quota failure here and a plain status failure in the next body.
        const QByteArray quota403 = "{\"error\":{\"code\":403,\"errors\":[{\"reason\":\"dailyLimitExceeded\"}],\"status\":\"PERMISSION_DENIED\"}}";
        const QByteArray forbidden = "{\"error\":{\"code\":403,\"errors\":[{\"reason\":\"forbidden\"}]}}";
        const QByteArray keyInvalid = "{\"error\":{\"code\":400,\"message\":\"API key not valid.\",\"details\":[{\"reason\":\"API_KEY_INVALID\"}],\"status\":\"INVALID_ARGUMENT\"}}";
        QTest::newRow("403 quota") << 403 << quota403 << int(ServiceError::Kind::Quota)
                                   << "The translation service's quota or rate limit is used up (status 403 Forbidden, dailyLimitExceeded).";
        // Status 429 means quota by itself, so an empty body is enough and no reason follows the
        // phrase.
        QTest::newRow("429") << 429 << QByteArray() << int(ServiceError::Kind::Quota)
                             << "The translation service's quota or rate limit is used up (status 429 Too Many Requests).";
        QTest::newRow("403 other") << 403 << forbidden << int(ServiceError::Kind::Status)
                                   << "The translation service answered with status 403 Forbidden, forbidden.";
        // A bad key arrives as an ordinary 400; the reason in details turns it into KeyRefused,
        // and it is shown in preference to INVALID_ARGUMENT.
        QTest::newRow("400 key") << 400 << keyInvalid << int(ServiceError::Kind::KeyRefused)
                                 << "The translation service refused the API key (status 400 Bad Request, API_KEY_INVALID).";
        // An error status is judged before the body, so a body that is not JSON costs only the
        // reason and does not change the kind to Unreadable.
        QTest::newRow("400 plain") << 400 << QByteArray("not json") << int(ServiceError::Kind::Status)
                                   << "The translation service answered with status 400 Bad Request.";
        QTest::newRow("500") << 500 << QByteArray("{}") << int(ServiceError::Kind::Status)
                             << "The translation service answered with status 500 Internal Server Error.";
        // Success means exactly 200, not the whole 2xx range.
        QTest::newRow("201 is no success") << 201 << QByteArray("{}") << int(ServiceError::Kind::Status)
                                           << "The translation service answered with status 201 Created.";
        // A reason is shown only if it looks like an identifier. Free text could carry an address
        // or other content from the service into a message box.
        QTest::newRow("free-text reason left out") << 403 << QByteArray("{\"error\":{\"errors\":[{\"reason\":\"see http://x/?key=1\"}]}}")
                                                   << int(ServiceError::Kind::Status)
                                                   << "The translation service answered with status 403 Forbidden.";
    }

    void replyErrors() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(int, kind);
        QFETCH(QString, text);
        const auto r = readJsonReply(reply(status, body), kKey);
        QVERIFY(!r.ok());
        QCOMPARE(int(r.error().kind), kind);
        QCOMPARE(r.error().status, status);
        QCOMPARE(r.error().text, text);
        // This works in both directions: quota failures must mention the quota, and no other
        // failure may.
        QVERIFY(r.error().text.contains(u"quota") == (kind == int(ServiceError::Kind::Quota)));
    }

    // The service may echo the key as its reason or status phrase; a key of letters and
    // underscores looks like any identifier, so the key is masked before a reason is weighed.
    void echoedKeyStaysOutOfErrors_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("phrase");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("text");
        const QString letters = QStringLiteral("LETTERSONLYKEY");
        const QString mixed = QStringLiteral("AIzaSy3xK9d1g1ts42");
        QTest::newRow("error.status is the key") << letters << 400 << QByteArray("Bad Request")
                                                 << QByteArray(R"({"error":{"code":400,"status":"LETTERSONLYKEY"}})")
                                                 << "The translation service answered with status 400 Bad Request.";
        // A reason that is dropped does not end the search, so the second entry still supplies
        // "forbidden".
        QTest::newRow("errors[].reason is the key, a later reason shown")
            << letters << 403 << QByteArray("Forbidden")
            << QByteArray(R"({"error":{"errors":[{"reason":"LETTERSONLYKEY"},{"reason":"forbidden"}]}})")
            << "The translation service answered with status 403 Forbidden, forbidden.";
        // The key is only part of the reason here. Comparing the whole reason with the key would
        // miss it, so it has to be looked for inside the text.
        QTest::newRow("details[].reason holds the key") << letters << 400 << QByteArray("Bad Request")
                                                        << QByteArray(R"({"error":{"details":[{"reason":"A_LETTERSONLYKEY"}]}})")
                                                        << "The translation service answered with status 400 Bad Request.";
        // A phrase holding the key is not shown; the standard phrase for the number takes its
        // place.
        QTest::newRow("status phrase is the key") << letters << 500 << QByteArray("LETTERSONLYKEY") << QByteArray("{}")
                                                  << "The translation service answered with status 500 Internal Server Error.";
        // No standard phrase is put in for 418, so the bare number is left, without the "Denied"
        // that stood beside the key.
        QTest::newRow("status phrase holds the key") << letters << 418 << QByteArray("Denied LETTERSONLYKEY") << QByteArray()
                                                     << "The translation service answered with status 418.";
        QTest::newRow("letters and digits, key refused") << mixed << 401 << QByteArray("Unauthorized")
                                                         << QByteArray(R"({"error":{"status":"AIzaSy3xK9d1g1ts42"}})")
                                                         << "The translation service refused the API key (status 401 Unauthorized).";
        // The masked status and phrase must not hide the usable reason beside them, and the 429
        // still counts as quota.
        QTest::newRow("quota reason beside the key") << letters << 429 << QByteArray("LETTERSONLYKEY")
                                                     << QByteArray(R"({"error":{"errors":[{"reason":"rateLimitExceeded"}],"status":"LETTERSONLYKEY"}})")
                                                     << "The translation service's quota or rate limit is used up (status 429 Too Many Requests, rateLimitExceeded).";
    }
    void echoedKeyStaysOutOfErrors() {
        QFETCH(QString, key);
        QFETCH(int, status);
        QFETCH(QByteArray, phrase);
        QFETCH(QByteArray, body);
        QFETCH(QString, text);
        http::Response r = reply(status, body);
        r.reasonPhrase = QString::fromLatin1(phrase);
        const auto result = readJsonReply(r, key);
        QVERIFY(!result.ok());
        QCOMPARE(result.error().text, text);
    }

    void replyTooLarge() {
        http::Response r;
        // An oversized reply comes in through the same error field as a failed connection. It has
        // to be recognised by this value and reported as Unreadable, since the service did answer;
        // other error texts become Transport, as noAnswerIsATransportError shows.
        r.error = http::REPLY_TOO_LARGE;
        const auto result = readJsonReply(r, kKey);
        QVERIFY(!result.ok());
        QCOMPARE(result.error().kind, ServiceError::Kind::Unreadable);
        QCOMPARE(result.error().text, QStringLiteral("The reply is larger than 1 MiB."));
    }

    // Replies go through the guarded reader: beyond its limits a reply is unreadable, and the
    // error says which limit (in the reader's words).
    void guardedReading_data() {
        QTest::addColumn<QByteArray>("body");
        // The brackets are balanced, so depth is the only thing wrong with this body.
        QTest::newRow("nested too deep") << QByteArray(100, '[') + QByteArray(100, ']');
        QByteArray members = "{";
        // The bound is inclusive, which gives 10,001 members named "0" to "10000". The comma goes
        // before each member but the first, so the object stays valid JSON and only the count can
        // be refused.
        for (int i = 0; i <= 10000; ++i) members += (i ? ",\"" : "\"") + QByteArray::number(i) + "\":0";
        QTest::newRow("too many members") << members + "}";
    }
    void guardedReading() {
        QFETCH(QByteArray, body);
        const auto r = readJsonReply(reply(200, body), kKey);
        QVERIFY(!r.ok());
        QCOMPARE(r.error().kind, ServiceError::Kind::Unreadable);
        // The expected ending is taken from the reader itself, so a rewording there does not break
        // this test, while dropping or replacing its message does.
        QCOMPARE(r.error().text, QStringLiteral("The translation service's reply could not be read: ") +
                                     tess::json::checkLimits(body).errorMessage());
    }

    void replyLogLines_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("line");
        // The body is logged from its parsed form, so the blanks between the tokens are gone.
        QTest::newRow("JSON written again") << QByteArray("{ \"data\" : {\"k\": \"AIzaSECRET-key_123\"} }")
                                            << R"({"data":{"k":"***"}})";
        QTest::newRow("escaped key") << QByteArray(R"({"k":"\u0041IzaSECRET-key_123"})") << R"({"k":"***"})";
        // Nothing of a body that cannot be parsed is logged except its size: 6 bytes of opening
        // tag, 18 of key and 7 of closing tag make 31.
        QTest::newRow("not JSON") << QByteArray("<html>AIzaSECRET-key_123</html>") << "(31 bytes, not JSON)";
    }
    void replyLogLines() {
        QFETCH(QByteArray, body);
        QFETCH(QString, line);
        QCOMPARE(replyLogText(body, kKey), line);
    }

    void noAnswerIsATransportError() {
        http::Response r;
        r.error = QStringLiteral("Connection refused");
        const auto result = readJsonReply(r, kKey);
        QVERIFY(!result.ok());
        QCOMPARE(result.error().kind, ServiceError::Kind::Transport);
        QCOMPARE(result.error().text, QStringLiteral("The translation service could not be reached: Connection refused"));
    }

    void notJson() {
        // [1] is valid JSON but no object, and an empty body with status 200 is no answer either;
        // both count as unreadable like the HTML.
        for (const QByteArray& body : {QByteArray("<html>"), QByteArray("[1]"), QByteArray()}) {
            const auto r = readJsonReply(reply(200, body), kKey);
            QVERIFY(!r.ok());
            QCOMPARE(r.error().kind, ServiceError::Kind::Unreadable);
        }
    }

    void translations_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("strict");   // "!" for an error
        QTest::addColumn<QString>("lenient");
        // The entity stays as it came: decoding &amp; is not part of reading the reply.
        QTest::newRow("full") << QByteArray("{\"data\":{\"translations\":[{\"translatedText\":\"Hallo &amp;\"}]}}") << "Hallo &amp;" << "Hallo &amp;";
        QTest::newRow("no data") << QByteArray("{}") << "!" << "!";
        QTest::newRow("empty list") << QByteArray("{\"data\":{\"translations\":[]}}") << "!" << "!";
        // This is the one row where the two readings differ. Lenient takes a missing
        // translatedText as an empty translation, but a null one, as in the next row, is an error
        // for both.
        QTest::newRow("no translatedText") << QByteArray("{\"data\":{\"translations\":[{}]}}") << "!" << "";
        QTest::newRow("null text") << QByteArray("{\"data\":{\"translations\":[{\"translatedText\":null}]}}") << "!" << "!";
        QTest::newRow("data not object") << QByteArray("{\"data\":[]}") << "!" << "!";
        QTest::newRow("text kept as is") << QByteArray("{\"data\":{\"translations\":[{\"translatedText\":\"  x \\n\"}]}}") << "  x \n" << "  x \n";
    }

    void translations() {
        QFETCH(QByteArray, body);
        QFETCH(QString, strict);
        QFETCH(QString, lenient);
        const auto parsed = readJsonReply(reply(200, body), kKey);
        QVERIFY(parsed.ok());
        // Both readings take the same parsed value, so each row shows side by side what Lenient
        // accepts beyond Strict.
        for (auto [reading, expected] : {std::pair{Reading::Strict, strict}, std::pair{Reading::Lenient, lenient}}) {
            const auto r = translationFromReply(parsed.value(), reading);
            if (expected == u"!") {
                QVERIFY(!r.ok());
                QCOMPARE(r.error().kind, ServiceError::Kind::Unreadable);
            } else {
                QVERIFY(r.ok());
                QCOMPARE(r.value(), expected);
            }
        }
    }

    void languages_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("count");  // -1: error
        QTest::newRow("two") << QByteArray("{\"data\":{\"languages\":[{\"language\":\"en\",\"name\":\"English\"},{\"language\":\"de\"}]}}") << 2;
        QTest::newRow("empty list") << QByteArray("{\"data\":{\"languages\":[]}}") << 0;
        // A missing level counts as an empty list, while one of the wrong type, as in the last
        // row, is an error.
        QTest::newRow("no data") << QByteArray("{}") << 0;
        QTest::newRow("no languages") << QByteArray("{\"data\":{}}") << 0;
        // One entry without a code fails the whole list; it is not skipped.
        QTest::newRow("entry without language") << QByteArray("{\"data\":{\"languages\":[{\"name\":\"X\"}]}}") << -1;
        QTest::newRow("data not object") << QByteArray("{\"data\":\"x\"}") << -1;
    }

    void languages() {
        QFETCH(QByteArray, body);
        QFETCH(int, count);
        // The parsed value is taken without a check, so each body in the table has to be a
        // readable JSON object. Errors expected here come from languagesFromReply alone.
        const auto r = languagesFromReply(readJsonReply(reply(200, body), kKey).value());
        QCOMPARE(r.ok(), count >= 0);
        if (count >= 0) QCOMPARE(r.value().size(), count);
    }
};

QTEST_GUILESS_MAIN(TestTranslationApi)
#include "tst_translation_api.moc"
