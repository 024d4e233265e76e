// The timed check against a fake service: replies and their colours, Undo after colouring, a
// window that stays usable while a reply is out, and suggestions on text with emoji.

#include "grammar_service_fixture.h"

#include <QTextEdit>
#include <QtTest>

using namespace tess;
using test::FakePrompts;
using test::FakeReply;
using test::GrammarPageFixture;
using test::GrammarServiceFixture;
using test::MenuEntry;
using test::editsJson;

// Runs the page's timed check and its right-click menu against queued replies and compares what
// the editor then shows. Each test builds its own fixture and calls switchOn, which already costs
// two API requests, so the check of the first text set after it is request 3. A reply has to be
// queued before the action that asks for it, and an earlier request has to finish first, or it
// would take that reply. Results are read from the editor's selections, the recorded boxes and
// menus, and the log.
Q_DECLARE_METATYPE(tess::test::FakeReply)
Q_DECLARE_METATYPE(QList<tess::test::MenuEntry>)

namespace {

// One character to the service but two UTF-16 units in a QString, so behind it each service
// position is one lower than the editor's.
const QString kFace = QString::fromUtf8("\U0001F600");

// Reads the editor's extra selections in their stored order, so a comparison also checks which one
// is drawn last. Each entry joins text and colour, as in go=#00947B; name() gives lower-case
// digits, hence the upper case. A format with no foreground set reads as black, #000000.
QStringList colouredSelections(QTextEdit* edit) {
    QStringList out;
    for (const auto& s : edit->extraSelections())
        out.append(s.cursor.selectedText() + QLatin1Char('=') + s.format.foreground().color().name().toUpper());
    return out;
}

// start and end count from sentenceStart: 10, 0, 40 means 10..50 in the text. The two strings go
// in through one arg call, so a percent sign in the first is not taken for the second's
// placeholder. Both must be text that needs no JSON escaping.
QByteArray editJson(int sentenceStart, int start, int end, const char* replacement, const char* type) {
    return QStringLiteral(R"({"sentence_start": %1, "start": %2, "end": %3, "sentence": "s", "replacement": "%4", "general_error_type": "%5"})")
        .arg(sentenceStart).arg(start).arg(end).arg(QString::fromUtf8(replacement), QString::fromUtf8(type))
        .toUtf8();
}

// Puts text in the box and waits for the timed check it starts.
void checkText(GrammarServiceFixture& f, const QString& text) {
    // The count is taken before the text changes because the request leaves only when the timer
    // fires. Waiting on requestInFlight alone would succeed at once, before anything was sent.
    const int before = int(f.api.requests().size());
    f.page->edit()->setPlainText(text);
    QVERIFY(f.api.waitForRequests(before + 1, 4000));
    QTRY_VERIFY(!f->requestInFlight());
}

}  // namespace

class TestGrammarCheckCycle : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void replies_data() {
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<QStringList>("coloured");
        QTest::addColumn<QString>("box");  // empty: none
        // Positions in these rows refer to "He go to school. Yes": 3..5 is "go", 9..15 is "school"
        // and 3..8 is "go to".
        const QByteArray go = editJson(0, 3, 5, "goes", "Grammar");
        QTest::newRow("two errors") << FakeReply::json(200, editsJson("[" + go + "," + editJson(0, 9, 15, "", "Spelling") + "]"))
                                    << QStringList{"go=#00947B", "school=#DE5246"} << QString();
        // A missing member counts as no errors and clears the earlier colour; a member of the
        // wrong type, further down, is a failure and clears nothing.
        QTest::newRow("no edits member") << FakeReply::json(200, "{}") << QStringList{} << QString();
        QTest::newRow("overlapping: both kept, later drawn last")
            << FakeReply::json(200, editsJson("[" + editJson(0, 3, 8, "", "Punctuation") + "," + go + "]"))
            << QStringList{"go to=#FFA500", "go=#00947B"} << QString();
        // The first edit covers 10..50 in a text of 20 characters. It is dropped alone, and the
        // valid edit behind it is still coloured.
        QTest::newRow("past the end is left out")
            << FakeReply::json(200, editsJson("[" + editJson(10, 0, 40, "", "Spelling") + "," + go + "]"))
            << QStringList{"go=#00947B"} << QString();
        QTest::newRow("unknown type has no colour")
            << FakeReply::json(200, editsJson("[" + editJson(0, 3, 5, "", "Capitalisation") + "]"))
            << QStringList{"go=#000000"} << QString();
        QTest::newRow("key refused") << FakeReply::json(403, "Forbidden") << QStringList{"He=#00947B"}
                                     << QStringLiteral("Error checking errors: HTTP 403");
        QTest::newRow("edits is no list") << FakeReply::json(200, "{\"edits\": 3}") << QStringList{"He=#00947B"}
                                          << QStringLiteral("Error checking errors: The reply's 'edits' member is not a list.");
        QTest::newRow("no answer in time") << FakeReply{.noAnswer = true} << QStringList{"He=#00947B"}
                                           << QStringLiteral("Error checking errors: Timed out");
    }
    void replies() {
        QFETCH(FakeReply, reply);
        QFETCH(QStringList, coloured);
        QFETCH(QString, box);
        GrammarServiceFixture f;
        f.switchOn();
        // An earlier check's colours, which a failed check must leave in place.
        f.api.enqueue(FakeReply::json(200, editsJson("[" + editJson(0, 0, 2, "", "Other") + "]")));
        checkText(f, QStringLiteral("He go to school."));
        QCOMPARE(colouredSelections(f.page->edit()), QStringList{"He=#00947B"});
        const auto before = f->errors.size();

        f.api.enqueue(reply);
        const int sent = int(f.api.requests().size());
        // A separate cursor appends to the document. setPlainText would replace the whole content,
        // and the range coloured by the first check would be lost with it.
        QTextCursor end(f.page->edit()->document());
        end.movePosition(QTextCursor::End);
        end.insertText(QStringLiteral(" Yes"));  // keeps the earlier colour's place
        QVERIFY(f.api.waitForRequests(sent + 1, 4000));
        // The longer limit is for the row that never gets a reply, where the flag falls only when
        // the page gives up waiting.
        QTRY_VERIFY_WITH_TIMEOUT(!f->requestInFlight(), 6000);
        QCOMPARE(colouredSelections(f.page->edit()), coloured);
        if (box.isEmpty()) {
            // This counts boxes since switchOn, which must leave no record of its own "has been
            // enabled" box for zero to be right.
            QCOMPARE(f.page->prompts.count(FakePrompts::Kind::Message), 0);
        } else {
            QCOMPARE(f.page->prompts.lastMessage().text, box);
            // A failed check leaves the stored errors alone as well, so they still match the
            // colours on screen.
            QCOMPARE(f->errors.size(), before);
            QVERIFY(f.page->log.contains(LogLevel::Error, box));
        }
    }

    void colouringStaysOutOfTheUndoHistory() {
        GrammarServiceFixture f;
        f.switchOn();
        f.api.enqueue(FakeReply::json(200, editsJson("[" + editJson(0, 0, 3, "", "Spelling") + "]")));
        f.page->edit()->setFocus();
        // The text is typed, not set, because setPlainText resets the undo history and there would
        // be nothing to undo.
        QTest::keyClicks(f.page->edit(), QStringLiteral("abc"));
        QVERIFY(f.api.waitForRequests(3, 4000));
        QTRY_VERIFY(!f->requestInFlight());
        QCOMPARE(colouredSelections(f.page->edit()), QStringList{"abc=#DE5246"});
        // Typing in one run forms a single undo step. Had the colours been written into the
        // document as formats, this key press would take back those and leave "abc" standing.
        QTest::keyClick(f.page->edit(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(f.page->edit()->toPlainText(), QString());  // the typing went, not a colour step
        QVERIFY(!f.page->edit()->document()->isUndoAvailable());
    }

    void windowStaysUsableWhileAReplyIsOut() {
        GrammarServiceFixture f;
        f.switchOn();
        auto slow = FakeReply::json(200, editsJson("[" + editJson(0, 0, 2, "", "Spelling") + "]"));
        // The fake service records a request when it arrives and answers later, so request 3 can
        // be seen while its reply is still out.
        slow.delayMs = 1500;
        f.api.enqueue(slow);
        f.page->edit()->setFocus();
        QTest::keyClicks(f.page->edit(), QStringLiteral("ab"));
        QVERIFY(f.api.waitForRequests(3, 4000));
        QVERIFY(f->requestInFlight());
        // The handler has returned: typing goes on while the reply is out, and the reply, made
        // for the old text, is dropped. The change asks again once the first answer is in.
        QTest::keyClicks(f.page->edit(), QStringLiteral("cd"));
        QCOMPARE(f.page->edit()->toPlainText(), QStringLiteral("abcd"));
        // Both conditions are tested together: the flag may be down for a moment between the
        // dropped answer and request 4.
        QTRY_VERIFY_WITH_TIMEOUT(f.api.requests().size() == 4 && !f->requestInFlight(), 6000);
        QCOMPARE(f.api.requests()[3].body.contains("\"text\":\"abcd\""), true);
        QVERIFY(f.page->log.contains(LogLevel::Info, QStringLiteral("Text changed while it was checked; answer dropped.")));
        QCOMPARE(f.page->prompts.count(FakePrompts::Kind::Message), 0);
    }

    void suggestionOnTextWithEmoji_data() {
        QTest::addColumn<int>("clickAt");  // editor position inside the clicked word
        QTest::addColumn<QString>("replacement");
        QTest::addColumn<QList<MenuEntry>>("menu");
        QTest::addColumn<QString>("after");  // empty: the entry is not picked
        // "😀 He go to school." — the service counts 😀 as one character: "go" is 5..7.
        const QString text = kFace + QStringLiteral(" He go to school.");
        auto entries = [](QList<MenuEntry> top) { return top + GrammarPageFixture::editingEntries(); };
        // In editor units the emoji takes 0..2 and "go" is 6..8, so 7 lies between its two
        // letters; 13 in the next row lies inside "school".
        QTest::newRow("the erroneous word") << 7 << "goes" << entries({{"goes"}, {"-"}})
                                            << kFace + QStringLiteral(" He goes to school.");
        QTest::newRow("another word of the sentence") << 13 << "goes" << entries({}) << QString();
        QTest::newRow("no replacement offered") << 7 << "" << entries({{"No suggestions for 'go'", false}}) << QString();
    }
    void suggestionOnTextWithEmoji() {
        QFETCH(int, clickAt);
        QFETCH(QString, replacement);
        QFETCH(QList<MenuEntry>, menu);
        QFETCH(QString, after);
        GrammarServiceFixture f;
        f.switchOn();
        f.page->edit()->setPlainText(kFace + QStringLiteral(" He go to school."));
        // The timed check must be finished before the reply is queued, or it would use up the
        // reply meant for the menu.
        QTRY_VERIFY_WITH_TIMEOUT(!f->requestInFlight() && f.api.requests().size() == 3, 4000);  // its timed check
        // The sentence starts at 1, behind the emoji, so 4..6 becomes 5..7 in the service's count.
        f.api.enqueue(FakeReply::json(200, editsJson("[" + editJson(1, 4, 6, replacement.toUtf8().constData(), "Grammar") + "]")));
        if (!after.isEmpty()) f.page->prompts.pickEntry = replacement;
        f.page->rightClickAt(clickAt);
        QTRY_COMPARE(f.page->prompts.menusOpened, 1);
        QCOMPARE(f.page->prompts.lastMenu, menu);
        if (!after.isEmpty()) {
            // Without the conversion to editor units, 5..7 would cover the space and the "g", and
            // the text would read "Hegoeso to school."
            QCOMPARE(f.page->edit()->toPlainText(), after);
            QVERIFY(f.page->edit()->extraSelections().isEmpty());
        }
    }

    void menuRequestFailureStillOffersEditing() {
        GrammarServiceFixture f;
        f.switchOn();
        f.page->edit()->setPlainText(QStringLiteral("He go to school."));
        QTRY_VERIFY_WITH_TIMEOUT(!f->requestInFlight() && f.api.requests().size() == 3, 4000);
        f.api.enqueue(FakeReply::json(500, "down"));
        f.page->rightClickAt(4);
        // The menu opens only once the failed reply is in, so by then the error box has been
        // recorded too.
        QTRY_COMPARE(f.page->prompts.menusOpened, 1);
        QCOMPARE(f.page->prompts.lastMessage().text, QStringLiteral("Error showing context menu: HTTP 500"));
        QCOMPARE(f.page->prompts.lastMenu, GrammarPageFixture::editingEntries());
    }
};

// Runs the private slots as tests, with a slot ending in _data supplying the rows for its
// namesake. The class is declared in a source file, so moc's output has to be included after it.
QTEST_MAIN(TestGrammarCheckCycle)
#include "tst_grammar_check_cycle.moc"
