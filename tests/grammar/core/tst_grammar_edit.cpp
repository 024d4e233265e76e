// Edits from the service's reply, code-point spans in editor positions, the suggestion choice and
// the length limit: the rules that keep text outside the BMP intact.

#include "grammar/core/grammar_edit.h"
#include "grammar/core/grammar_text.h"

#include <QtTest>

using namespace tess::grammar;

namespace {

// Builds one edit as the service sends it. A null type leaves general_error_type out altogether,
// which is how the tests reach the default error type; an empty replacement is still written as a
// member.
Json edit(qint64 sentenceStart, qint64 start, qint64 end, const char* replacement = "", const char* type = nullptr) {
    Json e = Json::object();
    e["sentence_start"] = sentenceStart;
    e["start"] = start;
    e["end"] = end;
    e["sentence"] = "s";
    e["replacement"] = replacement;
    if (type) e["general_error_type"] = type;
    return e;
}

// For lists that must be accepted: an error in them is a mistake in the test itself and ends the
// program. Tests that expect a refusal call editsFromReply directly.
QList<GrammarEdit> parsed(const Json& list) {
    Json reply = Json::object();
    reply["edits"] = list;
    auto r = editsFromReply(reply, QStringLiteral("test-key"));
    if (!r) qFatal("%s", qPrintable(r.errorMessage()));
    return *r;
}

const QString kFace = QString::fromUtf8("\U0001F600");  // one code point, two UTF-16 units

}  // namespace

// Follows an edit from the reply to the text box: editsFromReply turns JSON into edits, editorSpan
// converts their code-point offsets to UTF-16 positions, and chooseSuggestion picks the edit for
// the clicked word. The tests need neither a window nor a network, because replies are built in
// place. Offsets in the JSON count an emoji as one character, while editor positions count it as
// two.
class TestGrammarEdit : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void replyShapes() {
        // A reply without an "edits" member means there is nothing to correct; it is not an error.
        auto none = editsFromReply(Json::object(), QString());
        QVERIFY(none.ok());
        QVERIFY(none->isEmpty());

        auto list = parsed(Json::array({edit(10, 2, 5, "goes"), edit(0, 0, 1, "", "Spelling")}));
        QCOMPARE(list.size(), 2);
        // Offsets are relative to the sentence and stay so in the record: 10 + 2 gives the place
        // in the text. The list also keeps the reply's order, although the second edit comes
        // earlier in the text.
        QCOMPARE(list[0].sentence_start + list[0].start, 12);
        QCOMPARE(list[0].errorType(), QStringLiteral("Other"));
        QCOMPARE(list[1].errorType(), QStringLiteral("Spelling"));
        QCOMPARE(list[0].replacement, QStringLiteral("goes"));

        Json broken = Json::object();
        // Without sentence_start the edit cannot be placed, and one such edit makes the whole
        // reply fail instead of being left out.
        broken["edits"] = Json::array({Json{{"start", 1}, {"end", 2}}});
        QVERIFY(!editsFromReply(broken, QString()).ok());
        broken["edits"] = "nope";
        QVERIFY(!editsFromReply(broken, QString()).ok());
        // The list has to be wrapped in an object; a bare list is refused even when it is empty.
        QVERIFY(!editsFromReply(Json::array(), QString()).ok());
    }

    // A malformed edit is named by its number and field, never quoted: the service may echo the
    // key into it (a key of letters only passes any letter filter), and it may be of any size.
    void malformedEditsNamedNotQuoted_data() {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("error");
        // A valid edit that fills the places before the broken one, so that the number in the
        // message is seen to count from 1. It has no replacement, which shows that this member may
        // be missing.
        const QByteArray good = R"({"sentence_start":0,"start":0,"end":1,"sentence":"s"})";
        QTest::newRow("an edit that is a list") << QByteArray(R"({"edits":[["LETTERSONLYKEY"]]})")
                                                << "Edit 1 is not a JSON object.";
        // The text "3" is refused and not converted to a number, although sentence_start and end
        // are fine.
        QTest::newRow("a text for a number, third edit")
            << "{\"edits\":[" + good + "," + good +
                   R"(,{"start":"3","end":4,"replacement":"is","sentence":"This are a test.","sentence_start":0,"echo":"LETTERSONLYKEY"}]})"
            << "Edit 3 has no whole-number 'start' field.";
        QTest::newRow("no sentence_start") << QByteArray(R"({"edits":[{"start":1,"end":2,"LETTERSONLYKEY":true}]})")
                                           << "Edit 1 has no whole-number 'sentence_start' field.";
        QTest::newRow("a fraction for end") << "{\"edits\":[" + good + R"(,{"sentence_start":0,"start":1,"end":2.5,"x":"LETTERSONLYKEY"}]})"
                                            << "Edit 2 has no whole-number 'end' field.";
        // Over a million characters stand where an edit should be, yet the expected message is as
        // short as for any other wrong type.
        QTest::newRow("a huge edit") << "{\"edits\":[" + good + ",\"" + QByteArray(1 << 20, 'A') + "LETTERSONLYKEY\"]}"
                                     << "Edit 2 is not a JSON object.";
        QTest::newRow("edits is a text") << QByteArray(R"({"edits":"LETTERSONLYKEY"})")
                                         << "The reply's 'edits' member is not a list.";
    }
    void malformedEditsNamedNotQuoted() {
        QFETCH(QByteArray, reply);
        QFETCH(QString, error);
        const auto r = editsFromReply(Json::parse(reply.toStdString()), QStringLiteral("LETTERSONLYKEY"));
        QVERIFY(!r.ok());
        // The whole message is compared, so any piece of the reply that slipped into it would fail
        // the row.
        QCOMPARE(r.errorMessage(), error);
    }

    // The record's text, which log lines show, never holds the key, however the reply wrote it.
    void recordTextMasksTheKey_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QByteArray>("field");  // a JSON value holding the key
        QTest::newRow("letters only") << "LETTERSONLYKEY" << QByteArray(R"("LETTERSONLYKEY")");
        QTest::newRow("letters and digits, inside a word") << "AIzaSy3xK9d1g1ts42" << QByteArray(R"("xAIzaSy3xK9d1g1ts42x")");
        QTest::newRow("written with escapes") << "LETTERSONLYKEY" << QByteArray(R"("\u004cETTERSONLY\u004bEY")");
        // Inside JSON text this key is written with extra backslashes, so a plain search for it in
        // the finished record would not find it.
        QTest::newRow("a key with a quote and a backslash") << "k\"e\\y" << QByteArray("\"k\\\"e\\\\y\"");
    }
    void recordTextMasksTheKey() {
        QFETCH(QString, key);
        QFETCH(QByteArray, field);
        const QByteArray reply = R"({"edits":[{"sentence_start":0,"start":0,"end":1,"sentence":)" + field +
                                 R"(,"replacement":)" + field + R"(,"echo":{"deep":[)" + field + R"(]}}]})";
        const auto r = editsFromReply(Json::parse(reply.toStdString()), key);
        QVERIFY(r.ok());
        QCOMPARE(r->first().number, 1);
        QVERIFY2(!r->first().toText().contains(key), qPrintable(r->first().toText()));
        // One mask each for the sentence, the replacement and the value nested under "echo". The
        // count matters for the key with a quote: its escaped form would pass the check above even
        // if it were left unmasked.
        QCOMPARE(r->first().toText().count(QStringLiteral("***")), 3);
    }

    // A record as large as a reply may be reaches its log lines (one per block on every
    // highlighting pass) cut short, the key masked before the cut, wherever the record holds it.
    void recordTextIsShort_data() {
        QTest::addColumn<QByteArray>("before");  // what precedes the key in the "echo" member
        QTest::newRow("key first") << QByteArray();
        // Puts the key so far back that the cut removes it, whereas in the first row it lies in
        // the part that is kept.
        QTest::newRow("key at the end") << QByteArray(1024 * 1024 - 200, 'p');
    }
    void recordTextIsShort() {
        QFETCH(QByteArray, before);
        const QString key = QStringLiteral("LETTERSONLYKEY");
        const QByteArray opening = "{\"sentence_start\":0,\"start\":0,\"end\":1,\"echo\":\"";
        // The filling after the key shrinks as the part before it grows, so both rows give a reply
        // of the same size, just under 1 MiB.
        const QByteArray reply = "{\"edits\":[" + opening + before +
                                 "LETTERSONLYKEY " + QByteArray(1024 * 1024 - 200 - before.size(), 'q') + "\"}]}";
        QVERIFY(reply.size() < 1024 * 1024);
        const auto r = editsFromReply(Json::parse(reply.toStdString()), key);
        QVERIFY(r.ok());
        const QString text = r->first().toText();
        QVERIFY2(text.size() <= RECORD_LOG_CHARS, qPrintable(QString::number(text.size())));
        // The record's text starts exactly as the reply wrote it, so members keep their order and
        // no spaces are added between them.
        QVERIFY(text.startsWith(QString::fromLatin1(opening)));
        // The ellipsis marks the cut and is itself counted within RECORD_LOG_CHARS.
        QVERIFY(text.endsWith(QChar(0x2026)));
        QVERIFY(!text.contains(key));
        // With the key first, the mask must be visible. With the key at the end, the cut has
        // dropped that part, so there is no mask to see.
        QCOMPARE(text.contains(QStringLiteral("***")), before.isEmpty());
    }
    // A real record, however long its sentence, is logged whole.
    void ordinaryRecordIsWhole() {
        const QByteArray sentence(600, 's');
        const QByteArray record = "{\"sentence_start\":0,\"start\":0,\"end\":1,\"replacement\":\"is\",\"sentence\":\"" +
                                  sentence + "\",\"general_error_type\":\"Grammar\",\"id\":\"0f3e4a5b-6c7d-8e9f-0a1b\"}";
        const auto r = editsFromReply(Json::parse(("{\"edits\":[" + record + "]}").toStdString()), QStringLiteral("KEY"));
        QVERIFY(r.ok());
        // Equality with the input shows that nothing is cut, reordered or reformatted, and that no
        // ellipsis is added to a record of this length.
        QCOMPARE(r->first().toText(), QString::fromLatin1(record));
    }

    void spans_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("sentenceStart");
        QTest::addColumn<qint64>("start");
        QTest::addColumn<qint64>("end");
        QTest::addColumn<int>("editorStart");  // -1: refused
        QTest::addColumn<int>("editorEnd");
        const QString plain = QStringLiteral("0123456789abcdefghij");
        // 10 + 2 = 12 and 10 + 5 = 15; without surrogate pairs, code points and editor positions
        // are the same.
        QTest::newRow("sentence offset added") << plain << qint64(10) << qint64(2) << qint64(5) << 12 << 15;
        QTest::newRow("empty span") << plain << qint64(0) << qint64(3) << qint64(3) << 3 << 3;
        // The text has 20 characters and the end is exclusive, so 20 is still valid and 21 in the
        // next row is not.
        QTest::newRow("to the very end") << plain << qint64(0) << qint64(18) << qint64(20) << 18 << 20;
        QTest::newRow("past the end") << plain << qint64(0) << qint64(18) << qint64(21) << -1 << -1;
        QTest::newRow("negative") << plain << qint64(0) << qint64(-1) << qint64(2) << -1 << -1;
        QTest::newRow("reversed") << plain << qint64(0) << qint64(5) << qint64(2) << -1 << -1;
        // Adding the two largest values would overflow qint64 and could land on a small number
        // that looks valid, so the range has to be checked without relying on that sum.
        QTest::newRow("huge offsets do not wrap")
            << plain << qint64(std::numeric_limits<qint64>::max()) << qint64(std::numeric_limits<qint64>::max()) << qint64(1) << -1 << -1;
        // "a😀 bb": the service counts 😀 as one character, the editor as two positions.
        const QString emoji = QStringLiteral("a") + kFace + QStringLiteral(" bb");
        // In code points the text is a, emoji, space, b, b, so "bb" is 3 to 5. The emoji's second
        // unit moves both ends by one, to 4 and 6.
        QTest::newRow("after an emoji") << emoji << qint64(0) << qint64(3) << qint64(5) << 4 << 6;
        QTest::newRow("the emoji itself") << emoji << qint64(0) << qint64(1) << qint64(2) << 1 << 3;
        // The text has five code points but six UTF-16 units. An end of 6 would pass a check
        // against QString's size, so the limit must be the number of code points.
        QTest::newRow("past the end counted in code points") << emoji << qint64(0) << qint64(3) << qint64(6) << -1 << -1;
        // A high surrogate with no partner takes one position in both counts, so "b" stays at 2 to
        // 3 and nothing is shifted.
        const QString lone = QStringLiteral("a") + QChar(0xD83D) + QStringLiteral("b");
        QTest::newRow("a lone surrogate is one character") << lone << qint64(0) << qint64(2) << qint64(3) << 2 << 3;
    }
    void spans() {
        QFETCH(QString, text);
        QFETCH(qint64, sentenceStart);
        QFETCH(qint64, start);
        QFETCH(qint64, end);
        QFETCH(int, editorStart);
        QFETCH(int, editorEnd);
        const auto list = parsed(Json::array({edit(sentenceStart, start, end)}));
        const auto span = editorSpan(list[0], CodePointIndex(text));
        if (editorStart < 0) {
            QVERIFY(!span);
        } else {
            QVERIFY(span);
            // The extra parentheses keep the comma inside the braces from being read by the macro
            // as another argument.
            QCOMPARE(*span, (EditorSpan{editorStart, editorEnd}));
        }
    }

    void suggestionChoice_data() {
        QTest::addColumn<int>("wordStart");
        QTest::addColumn<int>("wordEnd");
        QTest::addColumn<int>("editIndex");  // -1: nothing chosen
        // "He go to school 😀 wel." — edits: "go"→"goes" (3..5), "wel"→"well" (18..21 in code points)
        QTest::newRow("the erroneous word") << 3 << 5 << 0;
        QTest::newRow("another word of the same sentence") << 9 << 15 << -1;
        // The emoji takes positions 16 and 17, so "wel", which is 18 to 21 in code points, is 19
        // to 22 in the editor.
        QTest::newRow("after the emoji, in editor positions") << 19 << 22 << 1;
        // The end of a span is exclusive: an empty word at 5 does not belong to the edit covering
        // 3 to 5.
        QTest::newRow("word touching only the end of a span") << 5 << 5 << -1;
    }
    void suggestionChoice() {
        QFETCH(int, wordStart);
        QFETCH(int, wordEnd);
        QFETCH(int, editIndex);
        const QString text = QStringLiteral("He go to school ") + kFace + QStringLiteral(" wel.");
        const auto edits = parsed(Json::array({edit(0, 3, 5, "goes", "Grammar"), edit(0, 18, 21, "well", "Spelling")}));
        const auto choice = chooseSuggestion(edits, text, wordStart, wordEnd);
        if (editIndex < 0) {
            QVERIFY(!choice);
            return;
        }
        QVERIFY(choice);
        QCOMPARE(choice->editIndex, editIndex);
        QCOMPARE(choice->replacement, edits[editIndex].replacement);
        QString applied = text;
        // The span is applied as the editor would apply it. Positions that were off by one around
        // the emoji would cut the pair in half, and the next check would fail.
        applied.replace(choice->span.start, choice->span.end - choice->span.start, choice->replacement);
        QVERIFY(applied.contains(kFace));
        QVERIFY(applied.contains(choice->replacement));
    }

    void firstOverlappingEditWins() {
        // The first edit lies far from the word, and both others overlap "ab". Order in the list
        // decides, not the closeness of the fit or whether there is a replacement.
        const auto edits = parsed(Json::array({edit(0, 20, 22, "far"), edit(0, 0, 2, ""), edit(0, 1, 2, "later")}));
        const auto choice = chooseSuggestion(edits, QStringLiteral("ab cd efgh ijkl mnop qrs"), 0, 2);
        QVERIFY(choice);
        QCOMPARE(choice->editIndex, 1);
        QVERIFY(choice->replacement.isEmpty());  // offers no suggestion; the later edit is not looked at
    }

    void insertionTouchingWord() {
        // An insertion has an empty span. At 6 it lies beyond "Hello", which ends at 5, and is not
        // chosen; at 5 it touches the end of the word and is. A span with a length would have to
        // overlap the word.
        const auto edits = parsed(Json::array({edit(0, 6, 6, ",")}));
        const auto choice = chooseSuggestion(edits, QStringLiteral("Hello world"), 0, 5);
        QVERIFY(!choice);
        const auto atEnd = chooseSuggestion(parsed(Json::array({edit(0, 5, 5, ",")})), QStringLiteral("Hello world"), 0, 5);
        QVERIFY(atEnd);
        QCOMPARE(atEnd->span, (EditorSpan{5, 5}));
    }

    void limit_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("cut");  // empty: not cut
        const QString a5120 = QString(5120, QLatin1Char('a'));
        QTest::newRow("5120 passes") << a5120 << QString();
        QTest::newRow("5121 is cut") << a5120 + QLatin1Char('b') << a5120;
        QTest::newRow("emoji count once: 5120 characters in 10240 units") << kFace.repeated(5120) << QString();
        // 5119 letters and two emoji make 5121 characters. The first emoji is number 5120 and
        // stays, so the result has 5121 UTF-16 units and is still within the limit.
        QTest::newRow("a pair at the limit is kept whole") << QString(5119, QLatin1Char('a')) + kFace + kFace
                                                           << QString(5119, QLatin1Char('a')) + kFace;
        QTest::newRow("a pair just past the limit is dropped whole")
            << QString(5120, QLatin1Char('a')) + kFace << a5120;
    }
    void limit() {
        QFETCH(QString, text);
        QFETCH(QString, cut);
        const auto result = cutToLimit(text);
        if (cut.isEmpty()) {
            // No value means the text fits and can be used as it is; a value is always the
            // shortened text.
            QVERIFY(!result);
            return;
        }
        QVERIFY(result);
        QCOMPARE(*result, cut);
        // A high surrogate at the end would mean that the cut went through a pair.
        QVERIFY(!result->back().isHighSurrogate());
    }

    void languageMap() {
        const auto& map = grammar_check_language_map();
        // The entries are pairs in a fixed order, code first, and the lookup goes the other way,
        // from the displayed name to the code. A name that is not listed gives no value, not a
        // default language.
        QCOMPARE(map.size(), 17);
        QCOMPARE(map.first().first, QStringLiteral("us-variety"));
        QCOMPARE(languageCodeFor(QStringLiteral("English (UK)")), std::optional<QString>(QStringLiteral("gb-variety")));
        QCOMPARE(languageCodeFor(QStringLiteral("日本語")), std::optional<QString>(QStringLiteral("jp")));
        QVERIFY(!languageCodeFor(QStringLiteral("Klingon")));
    }
};

QTEST_GUILESS_MAIN(TestGrammarEdit)
#include "tst_grammar_edit.moc"
