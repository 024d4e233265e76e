/*
 * Tests the guarded JSON reader against its limits and against nlohmann's own parser. Small
 * generators at the top build the texts, parseGuarded takes them, and the outcome is judged by a
 * word in the error or by the compact dump of the value. Where that dump is compared with
 * reference(), a difference in value or in member order shows as a difference in text. The file
 * tests put the size limit to readGuardedFile. Tests share no state, and each random sequence
 * starts from its own row's text.
 */
#include "platform/json_guard.h"

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

using namespace tess;
using json::Json;

namespace {

// A literal with its NUL bytes; QByteArray(const char*) would stop at the first.
template <std::size_t N>
QByteArray bytes(const char (&text)[N]) {
    // N counts the NUL the compiler appends as well, so one is taken off: bytes("123\0") has N = 5
    // and gives four bytes, the last of them the NUL that was written out.
    return QByteArray(text, N - 1);
}

QByteArray objectWithMembers(int count) {
    QByteArray out = "{";
    // The comma goes in front of every member but the first, so a count of 2 gives {"k0":0,"k1":1}
    // and a count of 0 gives {}.
    for (int i = 0; i < count; ++i) out += (i ? ",\"k" : "\"k") + QByteArray::number(i) + "\":" + QByteArray::number(i);
    return out + "}";
}

// Members "k<i>":<i>; extra members (duplicates among them) follow in the order given.
QByteArray objectWithMembers(int count, const QByteArray& extra) {
    QByteArray out = objectWithMembers(count);
    // The closing brace comes off so that extra can follow inside the object. A comma is added
    // only when there is something on both sides of it: a count of 1 with "a":2 gives
    // {"k0":0,"a":2}.
    out.chop(1);
    return out + (count && !extra.isEmpty() ? "," : "") + extra + "}";
}

// What nlohmann's own parser makes of the text, compact; empty when it refuses it.
std::string reference(const QByteArray& text) {
    // The last argument turns exceptions off, so a refused text comes back as a discarded value.
    // No accepted value dumps to nothing (even an empty string dumps as two quotes), which is why
    // an empty result can stand for a refusal.
    const Json parsed = Json::parse(text.begin(), text.end(), nullptr, false);
    return parsed.is_discarded() ? std::string() : parsed.dump();
}

// Applies one to three random edits to its own copy of the text, leaving the caller's seed as it
// was. The result may equal the input, since an edit can change nothing.
QByteArray mutated(QByteArray text, QRandomGenerator& random) {
    // Built with bytes() because the alphabet holds a NUL. The last two bytes form one UTF-8
    // character, but they are drawn singly, so an insertion often leaves broken UTF-8.
    static const QByteArray alphabet = bytes("{}[]\":,\\ \n0123456789-+.eEtrufalsn\0\xc3\xbc");
    for (int edits = 1 + random.bounded(3); edits > 0; --edits) {
        // The extra 1 allows a position just past the end, where the insertions append, and keeps
        // the bound above zero once removals have emptied the text.
        const int at = random.bounded(text.size() + 1);
        const char byte = alphabet.at(random.bounded(alphabet.size()));
        switch (random.bounded(4)) {
        // Just past the end there is no byte to overwrite, so this edit is skipped there.
        case 0: if (at < text.size()) text[at] = byte; break;
        case 1: text.insert(at, byte); break;
        case 2: text.remove(at, 1 + random.bounded(3)); break;
        // Copies up to 11 bytes from elsewhere in the text, which can repeat a key, a quote or a
        // bracket in a way single bytes rarely would.
        default: text.insert(at, text.mid(random.bounded(text.size() + 1), random.bounded(12))); break;
        }
    }
    return text;
}

// Depth counts repeats of the opening text, not JSON levels: nested(2) is [[]], while an opening
// text with two brackets adds two levels a time.
QByteArray nested(int depth, const QByteArray& open = "[", const QByteArray& close = "]") {
    return open.repeated(depth) + close.repeated(depth);
}

}  // namespace

// QtTest calls a function ending in _data first and then runs the test of the same name once for
// each row. The row's column names must match those in QFETCH.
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
        // Each repeat opens an array and an object, so this reaches 129 levels. The innermost key
        // has no value, which makes the text invalid too, yet the depth must be the cause named.
        QTest::newRow("objects and arrays mixed beyond 64") << QByteArray("{\"a\":" + nested(64, "[{\"b\":", "}]") + "}") << "deeper";
        // The run stays below the size limit and is never closed, so the depth has to be reported
        // without waiting for the end of the text.
        QTest::newRow("deep unclosed run") << QByteArray(300000, '[') << "deeper";
        // The second string begins with an escaped quote. A scan that took it for the end of the
        // string would go on to count 5,000 braces.
        QTest::newRow("brackets inside strings do not count")
            << QByteArray("{\"s\":\"" + QByteArray(5000, '[') + "\",\"t\":\"\\\"" + QByteArray(5000, '{') + "\"}") << QString();
        QTest::newRow("10,000 members") << objectWithMembers(10000) << QString();
        QTest::newRow("10,001 members") << objectWithMembers(10001) << "members";
        QTest::newRow("colons inside keys and values do not count")
            << QByteArray("{\"a:b:c\":\"x:y:z\"}") << QString();
        // The two objects have 12,000 members between them, so a total over the whole text would
        // wrongly refuse this.
        QTest::newRow("members counted per object")
            << QByteArray("[" + objectWithMembers(6000) + "," + objectWithMembers(6000) + "]") << QString();
        // The outer object has two members of its own. Added to the inner 9,999 they would make
        // 10,001, so the outer count must resume where it was when the inner object closes.
        QTest::newRow("nested object's members do not count for the outer")
            << QByteArray("{\"a\":" + objectWithMembers(9999) + ",\"b\":1}") << QString();
        QTest::newRow("over one MiB") << QByteArray("\"" + QByteArray(1024 * 1024, 'x') + "\"") << "larger";
        // The two quotes count towards the size, so 1,048,574 letters fill the limit of 1,048,576
        // bytes exactly. The next row has one letter more.
        QTest::newRow("exactly one MiB") << QByteArray("\"" + QByteArray(1024 * 1024 - 2, 'x') + "\"") << QString();
        QTest::newRow("one byte over one MiB") << QByteArray("\"" + QByteArray(1024 * 1024 - 1, 'x') + "\"") << "larger";
        QTest::newRow("invalid JSON") << QByteArray("{\"a\":}") << "not valid";
        // nlohmann takes a NUL byte for the end of the text and would hand back what came before.
        QTest::newRow("text after a NUL") << bytes("{\"a\":1}\0[[[") << "NUL";
        QTest::newRow("number, then a NUL") << bytes("123\0") << "NUL";
        QTest::newRow("string, then a NUL") << bytes("\"abc\"\0") << "NUL";
        QTest::newRow("NUL between spaces after the value") << bytes("[1] \0 ") << "NUL";
        QTest::newRow("NUL alone") << QByteArray(1, '\0') << "NUL";
        QTest::newRow("NUL before the value") << bytes("\0{}") << "NUL";
        QTest::newRow("NUL inside an array") << bytes("[1,\0 2]") << "NUL";
        QTest::newRow("NUL inside a string") << bytes("[\"a\0b\"]") << "NUL";
        // The escape is six ordinary characters, so the text holds no NUL byte; only the decoded
        // string does.
        QTest::newRow("escaped NUL inside a string") << QByteArray("[\"a\\u0000b\"]") << QString();
        QTest::newRow("text after the value") << QByteArray("{\"a\":1} x") << "not valid";
        QTest::newRow("a second value") << QByteArray("{} {}") << "not valid";
        // Held in a signed char, 0xFF is -1, the usual value for end of input, so a parser that
        // mixes up the two would stop here and accept the text.
        QTest::newRow("byte 0xFF after the value") << QByteArray("{}\xff") << "not valid";
        QTest::newRow("byte 0x1A after the value") << QByteArray("{}\x1a") << "not valid";
        // Were the escaped backslash taken to escape the quote, the string would run on and hide the depth.
        QTest::newRow("escaped backslash ends before the quote")
            << QByteArray("{\"a\":\"\\\\\",\"b\":" + nested(64) + "}") << "deeper";
        // Past the first bytes of a string its end is searched for a quote at a time: the run of
        // backslashes before a quote decides, however long.
        QTest::newRow("long string of escaped quotes hides brackets")
            << QByteArray("[\"" + QByteArray("\\\"").repeated(3000) + nested(65) + "\"]") << QString();
        // 4,000 backslashes are 2,000 escaped pairs, so the quote after them closes the string and
        // the brackets count: the outer array and 64 more make 65. With one backslash more, in the
        // next row, the quote is escaped and the same brackets are string content.
        QTest::newRow("long even run of backslashes ends the string")
            << QByteArray("[\"" + QByteArray(4000, '\\') + "\"," + nested(64) + "]") << "deeper";
        QTest::newRow("long odd run of backslashes escapes the quote")
            << QByteArray("[\"" + QByteArray(4001, '\\') + "\"," + nested(64) + "\"]") << QString();
    }
    void limits() {
        QFETCH(QByteArray, text);
        QFETCH(QString, failure);
        const auto parsed = json::parseGuarded(text);
        if (failure.isEmpty()) {
            // A failure prints the guard's own message, which tells which limit or syntax check
            // refused the text.
            QVERIFY2(parsed.ok(), qPrintable(parsed.errorMessage()));
        } else {
            QVERIFY(!parsed.ok());
            QVERIFY2(parsed.errorMessage().contains(failure), qPrintable(parsed.errorMessage()));
            // Callers tell a reply beyond the limits from one that is no JSON by the code alone.
            const bool limit = failure == u"larger" || failure == u"deeper" || failure == u"members";
            // This checks both directions: the three limit words must carry BEYOND_LIMITS, and the
            // NUL and "not valid" refusals must not.
            QCOMPARE(parsed.error().code == json::BEYOND_LIMITS, limit);
        }
    }

    // The guard keeps nlohmann's treatment of a repeated key: the member stays where it first
    // appeared and takes the last value. Objects both below and above the size where the lookup
    // stops being a plain search, and sibling objects that must not share keys.
    void duplicateKeys_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("first place, last value") << QByteArray("{\"a\":1,\"b\":2,\"a\":3}") << QByteArray("{\"a\":3,\"b\":2}");
        QTest::newRow("three times") << QByteArray("{\"a\":1,\"a\":2,\"b\":0,\"a\":3}") << QByteArray("{\"a\":3,\"b\":0}");
        // A repeat may change the type of a value. The inner object of "a" must vanish whole when
        // 5 replaces it, and "c" turns from an array into an object without losing its place.
        QTest::newRow("object replaced by a number and back")
            << QByteArray("{\"a\":{\"x\":1},\"b\":0,\"a\":5,\"c\":[2],\"c\":{\"y\":[1]}}")
            << QByteArray("{\"a\":5,\"b\":0,\"c\":{\"y\":[1]}}");
        QTest::newRow("escaped and plain spelling are one key")
            << QByteArray("{\"\\u0061\":1,\"a\":2}") << QByteArray("{\"a\":2}");
        // All three keys begin with a, and a comparison that stopped at the NUL would merge them.
        // The lookup has to use the full length.
        QTest::newRow("keys differing after an escaped NUL are two")
            << QByteArray("{\"a\\u0000b\":1,\"a\":2,\"a\\u0000c\":3}") << QByteArray("{\"a\\u0000b\":1,\"a\":2,\"a\\u0000c\":3}");
        QTest::newRow("empty key") << QByteArray("{\"\":1,\"x\":2,\"\":3}") << QByteArray("{\"\":3,\"x\":2}");
        QTest::newRow("inner object's keys are its own")
            << QByteArray("{\"x\":{\"a\":1,\"a\":2},\"a\":3}") << QByteArray("{\"x\":{\"a\":2},\"a\":3}");
        QTest::newRow("sibling objects share nothing")
            << QByteArray("[{\"a\":1,\"b\":2},{\"b\":3,\"a\":4,\"b\":5}]") << QByteArray("[{\"a\":1,\"b\":2},{\"b\":5,\"a\":4}]");
        // The extras repeat k0 and k17 and add k40 as a new key, so k0 and k17 change in place
        // while k40 goes to the end.
        QTest::newRow("large object, repeats of the first and a middle key")
            << objectWithMembers(40, "\"k0\":\"x\",\"k17\":[],\"k40\":1")
            << QByteArray(reference(objectWithMembers(40, "\"k0\":\"x\",\"k17\":[],\"k40\":1")).c_str());
        // Positions remembered for the large object must not be used for the small one: k3 is
        // fourth in the first object and first in the second.
        QTest::newRow("large object, then a small sibling with one of its keys")
            << QByteArray("[" + objectWithMembers(40, "\"k3\":0") + ",{\"k3\":1,\"k39\":2,\"k3\":4}]")
            << QByteArray("[" + QByteArray(reference(objectWithMembers(40, "\"k3\":0")).c_str()) + ",{\"k3\":4,\"k39\":2}]");
        // Writes k39 down to k0, so nearly every key stands at another position than in the object
        // before it. The loop leaves a trailing comma, which the two repeats after it need.
        QByteArray reversed = "{";
        for (int i = 39; i >= 0; --i) reversed += "\"k" + QByteArray::number(i) + "\":" + QByteArray::number(i) + ",";
        reversed += "\"k39\":\"again\",\"k0\":\"again\"}";
        QTest::newRow("large objects side by side, the keys in another order")
            << QByteArray("[" + objectWithMembers(40) + "," + reversed + "]")
            << QByteArray("[" + QByteArray(reference(objectWithMembers(40)).c_str()) + "," + QByteArray(reference(reversed).c_str()) + "]");
    }
    void duplicateKeys() {
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, expected);
        const auto parsed = json::parseGuarded(text);
        QVERIFY2(parsed.ok(), qPrintable(parsed.errorMessage()));
        QCOMPARE(QByteArray::fromStdString(parsed->dump()), expected);
        // Holding nlohmann to the same expectation proves the table itself, so a wrong row cannot
        // pass as the guard's behaviour.
        QCOMPARE(QByteArray::fromStdString(reference(text)), expected);
    }

    // Objects at the member limit, inside one another, beside one another and 64 levels deep, with
    // repeated keys: the same value and member order as nlohmann's own parse.
    void nearTheLimitsAsNlohmannParses_data() {
        QTest::addColumn<QByteArray>("text");
        // These are two members, both repeating earlier keys. Added to 9,998 generated ones they
        // make 10,000 written members, the most an object may have.
        const QByteArray repeats = "\"k0\":\"again\",\"k5000\":{\"z\":[true]}";
        QByteArray deep = "{\"end\":null}";
        // Wraps the innermost object 63 times from the inside out, giving 64 levels. The empty
        // array in "next2" sits one level below its object, so even in the innermost wrapper it
        // only reaches level 64.
        for (int level = 0; level < 63; ++level)
            deep = objectWithMembers(50, "\"next\":" + deep + ",\"k7\":" + QByteArray::number(level) + ",\"next2\":[]");
        // The outer object reaches 10,000 as 9,997 generated members, "inner" and the two repeats.
        QTest::newRow("object at the limit inside one at the limit")
            << objectWithMembers(9997, "\"inner\":" + objectWithMembers(9998, repeats) + "," + repeats);
        QTest::newRow("three objects at the limit side by side")
            << QByteArray("[" + objectWithMembers(9998, repeats) + "," + objectWithMembers(10000) + "," + objectWithMembers(9998, repeats) + "]");
        QTest::newRow("64 levels, each past the plain search") << deep;
    }
    void nearTheLimitsAsNlohmannParses() {
        QFETCH(QByteArray, text);
        // The limits are checked alone first, so a count or depth gone wrong fails here and not as
        // a parse error further down.
        QVERIFY(json::checkLimits(text).ok());
        const auto parsed = json::parseGuarded(text);
        QVERIFY2(parsed.ok(), qPrintable(parsed.errorMessage()));
        const std::string expected = reference(text);
        // Without this a text nlohmann refuses would give an empty expectation, and the row would
        // no longer compare two parsed values.
        QVERIFY(!expected.empty());
        QVERIFY(parsed->dump() == expected);
    }

    // Mutated small texts: where nlohmann accepts a text without a NUL byte, the guard gives the
    // same value with the same member order; where nlohmann refuses, or the text holds a NUL byte
    // (nlohmann stops reading there), the guard refuses.
    void mutatedTextsAsNlohmannParses_data() {
        QTest::addColumn<QByteArray>("seed");
        QTest::newRow("settings record")
            << QByteArray("{\"show_license\": true, \"ui_language\": \"English\", \"theme\": \"dark\", \"window_size\": "
                          "{\"width\": 1080, \"height\": 680}, \"google_cloud_api_key\": \"\", \"sapling_api_key\": \"\"}");
        QTest::newRow("repeated keys at depth")
            << QByteArray("{\"a\":[1,{\"b\":2,\"b\":-3.5e2,\"c\":{\"a\":null}}],\"a\":{\"\\u00fc\":\"\\ud83d\\ude00\",\"x\":false},\"d\":1}");
        QTest::newRow("object past the plain search, repeats")
            << objectWithMembers(30, "\"k1\":2,\"k29\":{\"k1\":[0]},\"k1\":true");
        QTest::newRow("array of small objects") << QByteArray("[{\"a\":1},{\"a\":2,\"b\":[]},{},[],\"s\",0.5,-0,1e300]");
        QTest::newRow("scalar") << QByteArray("123");
        // Strings long enough that the guard decodes them itself instead of nlohmann's lexer; the
        // mutations land mostly inside them (escapes, quotes, UTF-8 lead bytes cut or added).
        const QByteArray plain(300, 'c');
        const QByteArray mixed =
            QByteArray("M\\u00fcller \\ud83d\\ude00 \\\\ \\\\\\\" \\/ \\b\\f\\n\\r\\t \xc3\xbc\xe2\x82\xac\xf0\x9f\x98\x80 ").repeated(12);
        QTest::newRow("long values and a long key")
            << QByteArray("{\"Project Name\": \"" + plain + "\", \"" + mixed + "\": [\"" + mixed + "\", 1], \"Date\": \"" + plain + "\"}");
        // The first string ends in an escaped backslash, so its quote closes it. The second has an
        // escaped quote just before the closing one. A single edit there can shift where either
        // string ends.
        QTest::newRow("long string ending in escapes") << QByteArray("[\"" + plain + "\\\\\", \"" + plain + "\\\"\"]");
        QTest::newRow("long repeated key") << QByteArray("{\"" + plain + "\":1,\"b\":2,\"" + plain + "\":3}");
    }
    void mutatedTextsAsNlohmannParses() {
        QFETCH(QByteArray, seed);
        // The generator starts from a hash of the seed text, not from a random value, so a failing
        // mutation comes up again when the row is rerun.
        QRandomGenerator random(qHash(seed));
        int accepted = 0;
        const int rounds = 3000;
        for (int round = 0; round < rounds; ++round) {
            const QByteArray text = mutated(seed, random);
            const auto parsed = json::parseGuarded(text);
            const std::string expected = reference(text);
            // Percent-encoding keeps NUL bytes and broken UTF-8 readable in a failure message.
            const QByteArray shown = "text " + text.toPercentEncoding();
            // The NUL test is needed besides the empty expectation, because nlohmann may accept
            // the part before a NUL and return a value for it.
            if (text.contains('\0') || expected.empty()) {
                QVERIFY2(!parsed.ok(), shown.constData());
                continue;
            }
            QVERIFY2(parsed.ok(), (shown + ": " + parsed.errorMessage().toUtf8()).constData());
            QVERIFY2(parsed->dump() == expected, shown.constData());
            ++accepted;
        }
        // More than 150 of the 3,000 texts must have been accepted. Otherwise the loop would have
        // compared little but refusals and proved almost nothing about values.
        QVERIFY2(accepted > rounds / 20, qPrintable(QString::number(accepted)));
    }

    // A fragment inside a string long enough for the guard to decode it itself: accepted and
    // refused, and decoded, as nlohmann's lexer does it, in a value and in a key.
    void longStringsAsNlohmannParses_data() {
        QTest::addColumn<QByteArray>("fragment");
        QTest::addColumn<bool>("valid");
        QTest::newRow("plain") << QByteArray("abc") << true;
        QTest::newRow("every short escape") << QByteArray("\\\"\\\\\\/\\b\\f\\n\\r\\t") << true;
        QTest::newRow("escapes upper and lower case") << QByteArray("\\u00FC\\u00fc\\u20aC\\u0000\\u007f") << true;
        // The second pair is the highest there is and stands for U+10FFFF, the last code point.
        QTest::newRow("surrogate pair") << QByteArray("\\ud83d\\ude00\\uDBFF\\uDFFF") << true;
        QTest::newRow("high surrogate alone") << QByteArray("\\ud83d x") << false;
        QTest::newRow("high surrogate, then a non-surrogate") << QByteArray("\\ud83d\\u0041") << false;
        QTest::newRow("low surrogate alone") << QByteArray("\\ude00") << false;
        // A blank stands where the fourth hex digit belongs.
        QTest::newRow("three hex digits") << QByteArray("\\u00f x") << false;
        QTest::newRow("unknown escape") << QByteArray("\\x41") << false;
        QTest::newRow("escaped apostrophe") << QByteArray("\\'") << false;
        // JSON allows bytes below 0x20 in a string only as escapes. DEL, in the next row, is above
        // that range and may stand as it is.
        QTest::newRow("raw tab") << QByteArray("a\tb") << false;
        // The literal is split because a hex escape takes every hex digit that follows, and b is
        // one.
        QTest::newRow("raw DEL") << QByteArray("a\x7f" "b") << true;
        // These are the edges of the valid ranges: U+0080 and U+07FF in two bytes, U+0800, U+D7FF
        // and U+FFFF in three, U+10000 and U+10FFFF in four. Several rows below lie one step
        // outside them.
        QTest::newRow("UTF-8 up to four bytes") << QByteArray("\xc2\x80\xdf\xbf\xe0\xa0\x80\xed\x9f\xbf\xef\xbf\xbf\xf0\x90\x80\x80\xf4\x8f\xbf\xbf") << true;
        // This would be U+007F, which fits in one byte. The next two rows do the same with U+07FF
        // in three bytes and U+FFFF in four.
        QTest::newRow("overlong two bytes") << QByteArray("\xc1\xbf") << false;
        QTest::newRow("overlong three bytes") << QByteArray("\xe0\x9f\xbf") << false;
        QTest::newRow("overlong four bytes") << QByteArray("\xf0\x8f\xbf\xbf") << false;
        QTest::newRow("surrogate in UTF-8") << QByteArray("\xed\xa0\x80") << false;
        QTest::newRow("past U+10FFFF") << QByteArray("\xf4\x90\x80\x80") << false;
        QTest::newRow("lone continuation byte") << QByteArray("\x80") << false;
        // The lead byte announces three bytes, but the padding's letter c follows where the third
        // belongs.
        QTest::newRow("cut sequence") << QByteArray("\xe2\x82") << false;
        QTest::newRow("byte 0xFF") << QByteArray("\xff") << false;
        QTest::newRow("backslash run before the end") << QByteArray("\\\\\\\\") << true;
    }
    void longStringsAsNlohmannParses() {
        QFETCH(QByteArray, fragment);
        QFETCH(bool, valid);
        // Padding on both sides puts the fragment in the middle of a string of more than 600
        // bytes, away from both quotes.
        const QByteArray pad(300, 'c');
        const QByteArray value = "\"" + pad + fragment + pad + "\"";
        // The string is tried as a value inside an object and an array, as a key that occurs twice
        // and so must be found again after decoding, and as the whole text.
        for (const QByteArray& text : {QByteArray("{\"a\":" + value + ",\"b\":[" + value + "]}"),
                                       QByteArray("{" + value + ":1,\"x\":2," + value + ":3}"), value}) {
            const auto parsed = json::parseGuarded(text);
            const std::string expected = reference(text);
            // The reference is checked before the guard, so a row with a wrong "valid" flag shows
            // up as a mistake in the table.
            QCOMPARE(!expected.empty(), valid);
            QCOMPARE(parsed.ok(), valid);
            if (valid) QVERIFY(parsed->dump() == expected);
        }
    }

    // A refusal names its cause; the text itself may hold a key or other private data.
    void errorsNeverQuoteTheText() {
        // The three texts fail in different ways: a NUL, text after a complete value, and a bare
        // word as a value. nlohmann's own parse errors quote what was last read, so passing such a
        // message on would fail here.
        for (const QByteArray& text : {bytes("{\"key\":\"LiveKeyLetters\"}\0LiveKeyLetters"),
                                       QByteArray("{\"key\":\"LiveKeyLetters\"} LiveKeyLetters"),
                                       QByteArray("{\"key\":LiveKeyLetters}")}) {
            const auto parsed = json::parseGuarded(text);
            QVERIFY(!parsed.ok());
            // Only the first letters are searched for, so a quotation cut short is caught as well.
            QVERIFY2(!parsed.errorMessage().contains(QStringLiteral("LiveKey")), qPrintable(parsed.errorMessage()));
        }
    }

    void valuesSurviveTheGuard() {
        const auto parsed = json::parseGuarded("{\"b\":[1,2,{\"c\":\"\\u00fc\"}],\"a\":true}");
        QVERIFY(parsed.ok());
        // Member b stays ahead of a, so order is kept and not sorted, and the escape comes out as
        // the two UTF-8 bytes it stands for.
        QCOMPARE(parsed->dump(), std::string("{\"b\":[1,2,{\"c\":\"\xc3\xbc\"}],\"a\":true}"));
    }

    void fileAtTheSizeLimit_data() {
        // QtTest checks the type of each cell against its column, so this must stay the type of
        // maxBytes.
        QTest::addColumn<qint64>("size");
        QTest::addColumn<bool>("read");
        QTest::newRow("exactly the limit") << json::Limits{}.maxBytes << true;
        QTest::newRow("one byte more") << json::Limits{}.maxBytes + 1 << false;
    }
    void fileAtTheSizeLimit() {
        QFETCH(qint64, size);
        QFETCH(bool, read);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("edge.json"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The brackets take two of the bytes and blanks fill the rest. The text is a valid empty
        // array at either size, so only the size can cause a refusal.
        f.write("[" + QByteArray(size - 2, ' ') + "]");
        // Closing writes out what is still buffered; without it the file could be shorter than the
        // size under test when it is read.
        f.close();
        const auto parsed = json::readGuardedFile(path);
        QCOMPARE(parsed.ok(), read);
        if (!read) QCOMPARE(parsed.error().code, json::BEYOND_LIMITS);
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
        // A file that is not there also comes back as an error result.
        QVERIFY(!json::readGuardedFile(dir.filePath(QStringLiteral("missing.json"))).ok());
    }
};

QTEST_GUILESS_MAIN(TestJsonGuard)
#include "tst_json_guard.moc"
