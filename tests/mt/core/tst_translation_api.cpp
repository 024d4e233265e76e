#include "mt/core/translation_api.h"

#include <QtTest>

using namespace tess;
using namespace tess::mt;

namespace {

const QUrl kBase(QStringLiteral("http://127.0.0.1:9/"));
const QString kKey = QStringLiteral("AIzaSECRET-key_123");

http::Response reply(int status, const QByteArray& body) {
    http::Response r;
    r.status = status;
    r.body = body;
    return r;
}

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
        const auto r = translateRequest(kBase, {QStringLiteral("a b&c+d\nÄé"), QStringLiteral("en"), QStringLiteral("de"), kKey}, 1234);
        QCOMPARE(r.method, QByteArray("POST"));
        QCOMPARE(r.url.path(), QStringLiteral("/language/translate/v2"));
        QVERIFY(!r.url.hasQuery());
        QVERIFY(!r.url.toString().contains(kKey));
        QCOMPARE(header(r, "X-Goog-Api-Key"), kKey.toUtf8());
        QCOMPARE(header(r, "Content-Type"), QByteArray("application/x-www-form-urlencoded"));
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
        const auto page = languagesRequest(QUrl(QStringLiteral("http://127.0.0.1:9/base/")), kKey, true, 500);
        QCOMPARE(page.url.toString(), QStringLiteral("http://127.0.0.1:9/base/language/translate/v2/languages?target=en"));
        QCOMPARE(page.timeoutMs, 500);
    }

    void replyErrors_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("text");
        const QByteArray quota403 = "{\"error\":{\"code\":403,\"errors\":[{\"reason\":\"dailyLimitExceeded\"}],\"status\":\"PERMISSION_DENIED\"}}";
        const QByteArray forbidden = "{\"error\":{\"code\":403,\"errors\":[{\"reason\":\"forbidden\"}]}}";
        const QByteArray keyInvalid = "{\"error\":{\"code\":400,\"message\":\"API key not valid.\",\"details\":[{\"reason\":\"API_KEY_INVALID\"}],\"status\":\"INVALID_ARGUMENT\"}}";
        QTest::newRow("403 quota") << 403 << quota403 << int(ServiceError::Kind::Quota)
                                   << "The translation service's quota or rate limit is used up (status 403 Forbidden, dailyLimitExceeded).";
        QTest::newRow("429") << 429 << QByteArray() << int(ServiceError::Kind::Quota)
                             << "The translation service's quota or rate limit is used up (status 429 Too Many Requests).";
        QTest::newRow("403 other") << 403 << forbidden << int(ServiceError::Kind::Status)
                                   << "The translation service answered with status 403 Forbidden, forbidden.";
        QTest::newRow("400 key") << 400 << keyInvalid << int(ServiceError::Kind::KeyRefused)
                                 << "The translation service refused the API key (status 400 Bad Request, API_KEY_INVALID).";
        QTest::newRow("400 plain") << 400 << QByteArray("not json") << int(ServiceError::Kind::Status)
                                   << "The translation service answered with status 400 Bad Request.";
        QTest::newRow("500") << 500 << QByteArray("{}") << int(ServiceError::Kind::Status)
                             << "The translation service answered with status 500 Internal Server Error.";
        QTest::newRow("201 is no success") << 201 << QByteArray("{}") << int(ServiceError::Kind::Status)
                                           << "The translation service answered with status 201 Created.";
        QTest::newRow("free-text reason left out") << 403 << QByteArray("{\"error\":{\"errors\":[{\"reason\":\"see http://x/?key=1\"}]}}")
                                                   << int(ServiceError::Kind::Status)
                                                   << "The translation service answered with status 403 Forbidden.";
    }

    void replyErrors() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(int, kind);
        QFETCH(QString, text);
        const auto r = readJsonReply(reply(status, body));
        QVERIFY(!r.ok());
        QCOMPARE(int(r.error().kind), kind);
        QCOMPARE(r.error().status, status);
        QCOMPARE(r.error().text, text);
        QVERIFY(r.error().text.contains(u"quota") == (kind == int(ServiceError::Kind::Quota)));
    }

    void noAnswerIsATransportError() {
        http::Response r;
        r.error = QStringLiteral("Connection refused");
        const auto result = readJsonReply(r);
        QVERIFY(!result.ok());
        QCOMPARE(result.error().kind, ServiceError::Kind::Transport);
        QCOMPARE(result.error().text, QStringLiteral("The translation service could not be reached: Connection refused"));
    }

    void notJson() {
        for (const QByteArray& body : {QByteArray("<html>"), QByteArray("[1]"), QByteArray()}) {
            const auto r = readJsonReply(reply(200, body));
            QVERIFY(!r.ok());
            QCOMPARE(r.error().kind, ServiceError::Kind::Unreadable);
        }
    }

    void translations_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("strict");   // "!" for an error
        QTest::addColumn<QString>("lenient");
        QTest::newRow("full") << QByteArray("{\"data\":{\"translations\":[{\"translatedText\":\"Hallo &amp;\"}]}}") << "Hallo &amp;" << "Hallo &amp;";
        QTest::newRow("no data") << QByteArray("{}") << "!" << "!";
        QTest::newRow("empty list") << QByteArray("{\"data\":{\"translations\":[]}}") << "!" << "!";
        QTest::newRow("no translatedText") << QByteArray("{\"data\":{\"translations\":[{}]}}") << "!" << "";
        QTest::newRow("null text") << QByteArray("{\"data\":{\"translations\":[{\"translatedText\":null}]}}") << "!" << "!";
        QTest::newRow("data not object") << QByteArray("{\"data\":[]}") << "!" << "!";
        QTest::newRow("text kept as is") << QByteArray("{\"data\":{\"translations\":[{\"translatedText\":\"  x \\n\"}]}}") << "  x \n" << "  x \n";
    }

    void translations() {
        QFETCH(QByteArray, body);
        QFETCH(QString, strict);
        QFETCH(QString, lenient);
        const auto parsed = readJsonReply(reply(200, body));
        QVERIFY(parsed.ok());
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
        QTest::newRow("no data") << QByteArray("{}") << 0;
        QTest::newRow("no languages") << QByteArray("{\"data\":{}}") << 0;
        QTest::newRow("entry without language") << QByteArray("{\"data\":{\"languages\":[{\"name\":\"X\"}]}}") << -1;
        QTest::newRow("data not object") << QByteArray("{\"data\":\"x\"}") << -1;
    }

    void languages() {
        QFETCH(QByteArray, body);
        QFETCH(int, count);
        const auto r = languagesFromReply(readJsonReply(reply(200, body)).value());
        QCOMPARE(r.ok(), count >= 0);
        if (count >= 0) QCOMPARE(r.value().size(), count);
    }
};

QTEST_GUILESS_MAIN(TestTranslationApi)
#include "tst_translation_api.moc"
