#include "platform/json_guard.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace tess;

namespace {

QByteArray objectWithMembers(int count) {
    QByteArray out = "{";
    for (int i = 0; i < count; ++i) out += (i ? ",\"k" : "\"k") + QByteArray::number(i) + "\":" + QByteArray::number(i);
    return out + "}";
}

QByteArray nested(int depth, const QByteArray& open = "[", const QByteArray& close = "]") {
    return open.repeated(depth) + close.repeated(depth);
}

}  // namespace

class TestJsonGuard : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void limits_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("failure");  // a word of the error; empty: accepted
        QTest::newRow("settings record")
            << QByteArray("{\r\n    \"theme\": \"dark\",\r\n    \"window_size\": {\"width\": 1080, \"height\": 680}\r\n}") << QString();
        QTest::newRow("depth 64 of arrays") << nested(64) << QString();
        QTest::newRow("depth 65 of arrays") << nested(65) << "deeper";
        QTest::newRow("objects and arrays mixed beyond 64") << QByteArray("{\"a\":" + nested(64, "[{\"b\":", "}]") + "}") << "deeper";
        QTest::newRow("deep unclosed run") << QByteArray(300000, '[') << "deeper";
        QTest::newRow("brackets inside strings do not count")
            << QByteArray("{\"s\":\"" + QByteArray(5000, '[') + "\",\"t\":\"\\\"" + QByteArray(5000, '{') + "\"}") << QString();
        QTest::newRow("10,000 members") << objectWithMembers(10000) << QString();
        QTest::newRow("10,001 members") << objectWithMembers(10001) << "members";
        QTest::newRow("colons inside keys and values do not count")
            << QByteArray("{\"a:b:c\":\"x:y:z\"}") << QString();
        QTest::newRow("members counted per object")
            << QByteArray("[" + objectWithMembers(6000) + "," + objectWithMembers(6000) + "]") << QString();
        QTest::newRow("nested object's members do not count for the outer")
            << QByteArray("{\"a\":" + objectWithMembers(9999) + ",\"b\":1}") << QString();
        QTest::newRow("over one MiB") << QByteArray("\"" + QByteArray(1024 * 1024, 'x') + "\"") << "larger";
        QTest::newRow("invalid JSON") << QByteArray("{\"a\":}") << "not valid";
        // Were the escaped backslash taken to escape the quote, the string would run on and hide the depth.
        QTest::newRow("escaped backslash ends before the quote")
            << QByteArray("{\"a\":\"\\\\\",\"b\":" + nested(64) + "}") << "deeper";
    }
    void limits() {
        QFETCH(QByteArray, text);
        QFETCH(QString, failure);
        const auto parsed = json::parseGuarded(text);
        if (failure.isEmpty()) {
            QVERIFY2(parsed.ok(), qPrintable(parsed.errorMessage()));
        } else {
            QVERIFY(!parsed.ok());
            QVERIFY2(parsed.errorMessage().contains(failure), qPrintable(parsed.errorMessage()));
        }
    }

    void valuesSurviveTheGuard() {
        const auto parsed = json::parseGuarded("{\"b\":[1,2,{\"c\":\"\\u00fc\"}],\"a\":true}");
        QVERIFY(parsed.ok());
        QCOMPARE(parsed->dump(), std::string("{\"b\":[1,2,{\"c\":\"\xc3\xbc\"}],\"a\":true}"));
    }

    void fileLargerThanTheLimitIsNotRead() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("big.json"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[" + QByteArray(2 * 1024 * 1024, ' ') + "]");
        f.close();
        const auto read = json::readGuardedFile(path);
        QVERIFY(!read.ok());
        QVERIFY(read.errorMessage().contains(QStringLiteral("larger")));
        QVERIFY(!json::readGuardedFile(dir.filePath(QStringLiteral("missing.json"))).ok());
    }
};

QTEST_GUILESS_MAIN(TestJsonGuard)
#include "tst_json_guard.moc"
