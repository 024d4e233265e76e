/*
 * Checks strict UTF-8 decoding and the splitting of text into lines, mostly from tables of input
 * and expected result. Qt Test runs a function ending in _data first, then the slot of the same
 * name once per row, where QFETCH reads the columns by name. Column names and types must therefore
 * agree between the two functions.
 */
#include "platform/utf8_text.h"

#include <QtTest>

using namespace tess;

class TestUtf8Text : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void strictDecoding_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");   // expected text when valid
        QTest::addColumn<QString>("error");  // expected message when not
        QTest::newRow("ascii") << QByteArray("abc") << "abc" << "";
        QTest::newRow("multi-byte") << QByteArray("gr\xc3\xbc\xc3\x9f \xe2\x82\xac \xf0\x9f\x98\x80") << QStringLiteral("grüß € \U0001F600") << "";
        QTest::newRow("byte order mark dropped") << QByteArray("\xef\xbb\xbfhi") << "hi" << "";
        QTest::newRow("only a byte order mark") << QByteArray("\xef\xbb\xbf") << "" << "";
        QTest::newRow("second mark stays") << QByteArray("\xef\xbb\xbf\xef\xbb\xbfx") << QStringLiteral("\ufeffx") << "";
        // 0xe9 announces a three-byte sequence, so the "!" after it is the fault, yet the message
        // gives the lead byte and its position, 3.
        QTest::newRow("latin-1 byte") << QByteArray("caf\xe9!") << ""
                                      << "'utf-8' codec can't decode byte 0xe9 in position 3: invalid continuation byte";
        // The explicit length keeps the NUL bytes; without it the array would end after "h".
        QTest::newRow("UTF-16 with mark") << QByteArray("\xff\xfeh\0i\0", 6) << ""
                                          << "'utf-8' codec can't decode byte 0xff in position 0: invalid start byte";
        QTest::newRow("position counts the mark") << QByteArray("\xef\xbb\xbf\x80") << ""
                                                  << "'utf-8' codec can't decode byte 0x80 in position 3: invalid start byte";
        QTest::newRow("overlong slash") << QByteArray("\xc0\xaf") << ""
                                        << "'utf-8' codec can't decode byte 0xc0 in position 0: invalid start byte";
        // These bytes would spell U+D800. After 0xed only 0x80 to 0x9f may follow, so 0xa0 is
        // refused as a continuation.
        QTest::newRow("encoded surrogate") << QByteArray("\xed\xa0\x80") << ""
                                           << "'utf-8' codec can't decode byte 0xed in position 0: invalid continuation byte";
        QTest::newRow("beyond U+10FFFF") << QByteArray("\xf4\x90\x80\x80") << ""
                                         << "'utf-8' codec can't decode byte 0xf4 in position 0: invalid continuation byte";
        // 0xe2 needs two more bytes and gets one valid one, so the message names the range 2-3.
        QTest::newRow("truncated at end") << QByteArray("ab\xe2\x82") << ""
                                          << "'utf-8' codec can't decode bytes in position 2-3: unexpected end of data";
    }

    void strictDecoding() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QFETCH(QString, error);
        auto decoded = text::decodeUtf8Strict(bytes);
        // The error column alone decides the branch, so a row with empty text and empty error,
        // such as the lone mark, must still decode.
        if (error.isEmpty()) {
            QVERIFY2(decoded.ok(), qPrintable(decoded.errorMessage()));
            QCOMPARE(*decoded, text);
        } else {
            QVERIFY(!decoded.ok());
            QCOMPARE(decoded.errorMessage(), error);
        }
    }

    void universalLines_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("LF, CR LF and CR") << "a\nb\r\nc\rd" << QStringList{"a", "b", "c", "d"};
        QTest::newRow("final line end adds nothing") << "a\n" << QStringList{"a"};
        QTest::newRow("empty line after the final end") << "a\n\n" << QStringList{"a", ""};
        QTest::newRow("CR CR is two ends") << "a\r\rb" << QStringList{"a", "", "b"};
        // The literal is split before "c" because the hex escape would otherwise take that letter
        // as another digit.
        QTest::newRow("other separators are text") << QStringLiteral("a\u2028b\x0b" "c") << QStringList{QStringLiteral("a\u2028b\x0b" "c")};
        QTest::newRow("empty") << "" << QStringList{};
    }

    void universalLines() {
        QFETCH(QString, text);
        QFETCH(QStringList, lines);
        QCOMPARE(text::splitUniversalLines(text), lines);
    }

    void keptEndsAreTranslated() {
        // Both CR LF and CR come back as a line feed, and the last piece gets none because the
        // text has none there.
        QCOMPARE(text::splitUniversalLines(u"a\r\nb\rc", true), (QStringList{"a\n", "b\n", "c"}));
    }
};

QTEST_GUILESS_MAIN(TestUtf8Text)
#include "tst_utf8_text.moc"
