// Service text made fit for a box or a log line: the key masked however the text carries it,
// breaks folded, the length cut.

#include "platform/service_text.h"

#include <QtTest>

using namespace tess;

class TestServiceText : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void withoutKey_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("masked");
        QTest::newRow("letters only, twice") << "LETTERSONLYKEY" << "a LETTERSONLYKEY bLETTERSONLYKEY"
                                             << "a *** b***";
        QTest::newRow("no key, nothing masked") << "" << "abc" << "abc";
        // A reply written out again as JSON escapes what a JSON string cannot hold as it is.
        QTest::newRow("quote, as JSON writes it") << "k\"ey" << "{\"v\":\"k\\\"ey\"}" << R"({"v":"***"})";
        QTest::newRow("backslash, as JSON writes it") << "k\\ey" << "{\"v\":\"k\\\\ey\"}" << R"({"v":"***"})";
        QTest::newRow("line feed, as JSON writes it") << "k\ney" << "{\"v\":\"k\\ney\"}" << R"({"v":"***"})";
        // Keys are stored as typed; a server drops the blanks and tabs around a header value and
        // the service echoes the key it received.
        QTest::newRow("trailing blank, echoed without") << "LETTERSKEY " << "status LETTERSKEY." << "status ***.";
        QTest::newRow("leading blank, echoed without") << " LETTERSKEY" << "(LETTERSKEY)" << "(***)";
        QTest::newRow("blanks and tabs both ends, echoed both ways")
            << " \tLETTERSKEY\t " << "a LETTERSKEY b  \tLETTERSKEY\t  c" << "a *** b *** c";
        QTest::newRow("blank inside stays part of the key") << " LETTERS KEY " << "LETTERS KEY LETTERS" << "*** LETTERS";
        QTest::newRow("only blanks: nothing trimmed is masked") << "  " << "a  b" << "a***b";
        QTest::newRow("control character, as JSON writes it") << QStringLiteral("k\x01" "ey") << "{\"v\":\"k\\u0001ey\"}"
                                                               << R"({"v":"***"})";
    }
    void withoutKey() {
        QFETCH(QString, key);
        QFETCH(QString, text);
        QFETCH(QString, masked);
        QCOMPARE(tess::withoutKey(text, key), masked);
    }

    void shortText_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shortened");
        QTest::newRow("breaks folded") << "KEY" << " a\n\tb\x07 KEY \r\n" << "a b ***";
        // Folding the break into a blank would make the key whole again.
        QTest::newRow("a key with a blank, split by a line break") << "ab cd" << "x ab\ncd y" << "x *** y";
        QTest::newRow("cut in code points")
            << "" << QString(119, u'z') + QString::fromUtf8("\U0001F600\U0001F600")
            << QString(119, u'z') + QChar(0x2026);
        QTest::newRow("exactly the limit, outside the BMP")
            << "" << QString(118, u'z') + QString::fromUtf8("\U0001F600\U0001F600")
            << QString(118, u'z') + QString::fromUtf8("\U0001F600\U0001F600");
        QTest::newRow("key masked before the cut") << "KEYKEYKEY" << QString(115, u'z') + "KEYKEYKEY"
                                                   << QString(115, u'z') + "***";
    }
    void shortText() {
        QFETCH(QString, key);
        QFETCH(QString, text);
        QFETCH(QString, shortened);
        QCOMPARE(shortServiceText(text, key), shortened);
    }
};

QTEST_GUILESS_MAIN(TestServiceText)
#include "tst_service_text.moc"
