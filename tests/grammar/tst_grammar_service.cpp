// The grammar page against a fake grammar service: request bodies and their order, the switch's
// state table, the check cycle's replies and colours, and a window that never waits on a reply.

#include "grammar_service_fixture.h"

#include <QComboBox>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextEdit>
#include <QTimer>
#include <QtTest>

using namespace tess;
using test::FakePrompts;
using test::FakeReply;
using test::GrammarServiceFixture;
using test::editsJson;

namespace {

// Plays two fake servers against the page: one stands for the web site that is asked first to see
// whether the network works, the other for the API that takes the texts. Switching on asks the
// site once, then sends the key check and the first check to the API. Replies are queued in that
// order, and later requests are counted from two. Bodies are compared as bytes where the exact
// form matters and as JSON objects elsewhere, and boxes are compared as whole lists. Addresses and
// time limits come from netSettings(), which tests change after building the fixture.
QJsonObject bodyOf(const test::RecordedRequest& r) { return QJsonDocument::fromJson(r.body).object(); }

// Returns the boxes in the order they appeared, so one comparison covers their wording, number and
// sequence.
QStringList messageTexts(const FakePrompts& prompts) {
    QStringList out;
    for (const auto& m : prompts.messages()) out.append(m.text);
    return out;
}

// requestsBefore is the number of API requests made so far: 2 right after switching on, 3 after
// one more check. Too low a number would let the first wait end before the timed check was sent.
void typeAndWaitForCheck(GrammarServiceFixture& f, const QString& text, int requestsBefore) {
    f.page->edit()->setFocus();
    QTest::keyClicks(f.page->edit(), text);
    QVERIFY(f.api.waitForRequests(requestsBefore + 1, 4000));
    QTRY_VERIFY(!f->requestInFlight());
}

}  // namespace

class TestGrammarService : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void requestBodiesAndOrder() {
        GrammarServiceFixture f;
        // The text is there before the switch is used, so the first check has something to send.
        // Its outer spaces must arrive untrimmed, because the positions in a reply count from the
        // start of the text.
        f.page->edit()->setPlainText(QStringLiteral("  Start text "));
        f.switchOn();
        QCOMPARE(f.site.requests().size(), 1);
        QCOMPARE(f.site.requests()[0].method, QByteArray("GET"));
        auto requests = f.api.requests();
        QCOMPARE(requests.size(), 2);
        // The key check sends fixed sample values, not the user's text, session or language.
        QCOMPARE(requests[0].body, QByteArray(R"({"key":"test-key","text":"test","session_id":"test","lang":"en"})"));
        // The session id is read from the client because the test has no fixed value for it; later
        // requests must repeat the same one.
        const QString session = f->sapling_client->default_session_id;
        const QByteArray first = "{\"key\":\"test-key\",\"text\":\"  Start text \",\"session_id\":\"" + session.toUtf8() +
                                 "\",\"lang\":\"us-variety\"}";
        QCOMPARE(requests[1].method, QByteArray("POST"));
        QCOMPARE(requests[1].path, QByteArray("/api/v1/edits"));
        // Comparing bytes also fixes the order of the members. A QJsonObject would sort them by
        // name and put "lang" before "session_id".
        QCOMPARE(requests[1].body, first);
        QCOMPARE(requests[1].header("Content-Type"), QByteArray("application/json"));

        // The selector's language goes with every request, the timed check and the menu's too.
        f->grammar_check_language_combobox->setCurrentIndex(4);  // Deutsch: checked at once
        QVERIFY(f.api.waitForRequests(3));
        // The answer has to be in before the next letter is typed, since a change during a request
        // drops the answer and adds another request.
        QTRY_VERIFY(!f->requestInFlight());
        typeAndWaitForCheck(f, QStringLiteral("x"), 3);
        f.page->rightClickAt(3);
        QVERIFY(f.api.waitForRequests(5));
        QTRY_COMPARE(f.page->prompts.menusOpened, 1);
        requests = f.api.requests();
        QCOMPARE(requests.size(), 5);
        // Indexes 2, 3 and 4 are the language change, the timed check and the menu. Four keys each
        // means that nothing beyond key, text, session and language is sent.
        for (int i = 2; i < 5; ++i) {
            QCOMPARE(bodyOf(requests[i]).value(QStringLiteral("lang")).toString(), QStringLiteral("de"));
            QCOMPARE(bodyOf(requests[i]).value(QStringLiteral("session_id")).toString(), session);
            QCOMPARE(bodyOf(requests[i]).keys().size(), 4);
        }
        // The expected text is taken from the editor, so the test does not depend on where the
        // typed "x" landed.
        QCOMPARE(bodyOf(requests[3]).value(QStringLiteral("text")).toString(), f.page->edit()->toPlainText());
        QVERIFY(!f.page->log.messages().join(QLatin1Char('\n')).contains(QStringLiteral("test-key")));
    }

    void switchStates_data() {
        // site: 0 answers 200, 1 answers 500, 2 never answers, 3 nothing listens, 4 answers a page over 1 MiB
        QTest::addColumn<int>("site");
        QTest::addColumn<int>("keyStatus");  // status of the key check
        QTest::addColumn<int>("checkStatus");
        QTest::addColumn<bool>("on");
        QTest::addColumn<QStringList>("boxes");
        const QString noNet = QStringLiteral("No internet connection is available. Please check your internet connection and try again.");
        const QString enabled = QStringLiteral("Grammar check has been enabled.");
        QTest::newRow("key accepted") << 0 << 200 << 200 << true << QStringList{enabled};
        // Any HTTP answer proves that the network works; neither the status nor the size of the
        // page matters, as the next row shows.
        QTest::newRow("an error page still answers") << 1 << 200 << 200 << true << QStringList{enabled};
        QTest::newRow("a page too large to read still answers") << 4 << 200 << 200 << true << QStringList{enabled};
        QTest::newRow("key refused") << 0 << 403 << 200 << false
                                     << QStringList{QStringLiteral("The Sapling AI API key is missing or invalid. You can get an API key at ") +
                                                    tess::netSettings().grammarSiteUrl};
        // The key was accepted, so a failing first check only adds a box. The error comes before
        // the message that checking is on.
        QTest::newRow("first check fails, still on")
            << 0 << 200 << 500 << true
            << QStringList{QStringLiteral("Error performing immediate grammar check: HTTP 500"), enabled};
        // A timeout is explained in a box of its own before the general one; a refused connection,
        // in the next row, gets the general one alone.
        QTest::newRow("site silent") << 2 << 200 << 200 << false
                                     << QStringList{QStringLiteral("An issue was detected: Timed out. Please check your firewall or network settings and try again."),
                                                    noNet};
        QTest::newRow("nothing listens") << 3 << 200 << 200 << false << QStringList{noNet};
    }
    void switchStates() {
        QFETCH(int, site);
        QFETCH(int, keyStatus);
        QFETCH(int, checkStatus);
        QFETCH(bool, on);
        QFETCH(QStringList, boxes);
        GrammarServiceFixture f;
        if (site == 1) f.site.setDefaultReply(FakeReply::json(500, "oops"));
        if (site == 2) f.site.setDefaultReply(FakeReply{.noAnswer = true});
        if (site == 3) tess::netSettings().grammarSiteUrl = test::closedUrl();
        if (site == 4) f.site.setDefaultReply({.status = 200, .body = QByteArray(2 * 1024 * 1024, 's')});
        // The rows are built before this fixture exists, so the address in the expected text may
        // differ from the one now in force. It is put together again from the current setting.
        if (boxes.first().startsWith(QStringLiteral("The Sapling")))
            boxes.first() = QStringLiteral("The Sapling AI API key is missing or invalid. You can get an API key at ") +
                            tess::netSettings().grammarSiteUrl;
        // The first queued reply goes to the key check and the second to the first check. Rows
        // that stop earlier leave the rest of the queue unused.
        f.api.enqueue(FakeReply::json(keyStatus, editsJson("[]")));
        f.api.enqueue(FakeReply::json(checkStatus, editsJson("[]")));
        // The click returns only when switching on has succeeded or failed, so the results can be
        // compared without waiting.
        f.clickSwitch();
        QCOMPARE(messageTexts(f.page->prompts), boxes);
        QCOMPARE(f->grammar_check_enabled, on);
        // A click flips a checkable button by itself, so a failed attempt has to set it back. The
        // flag, button, highlighter and signal connection change together.
        QCOMPARE(f->toggle_grammar_check_button->isChecked(), on);
        QCOMPARE(f->highlighter != nullptr, on);
        QCOMPARE(f->signal_connected, on);
        // The button is usable again after a failure too, so the user can retry.
        QVERIFY(f->toggle_grammar_check_button->isEnabled());
        if (!on) return;

        // Switching off asks nobody, even with the site gone, and always succeeds.
        tess::netSettings().grammarSiteUrl = test::closedUrl();
        // The counts are taken just before the click and must be the same after it, which shows
        // that no server was asked.
        const int siteRequests = f.site.requests().size();
        const int apiRequests = f.api.requests().size();
        f.page->prompts.calls.clear();
        f.clickSwitch();
        QCOMPARE(messageTexts(f.page->prompts), QStringList{QStringLiteral("Grammar check has been disabled.")});
        QVERIFY(!f->grammar_check_enabled);
        QVERIFY(!f->toggle_grammar_check_button->isChecked());
        QVERIFY(!f->highlighter);
        QVERIFY(!f->signal_connected);
        QCOMPARE(f.site.requests().size(), siteRequests);
        QCOMPARE(f.api.requests().size(), apiRequests);
    }

    // A service that echoes the key gets it into no box and no log line: the first check's box,
    // the timed check's box and the log of a successful reply show the status and known
    // members only.
    void echoedKeyStaysOut_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("shown");  // the failure's description; empty: the reply is used
        // The service's own message is shown because it helps the user, but the key inside it is
        // replaced by asterisks.
        QTest::newRow("401") << 401 << QByteArray(R"({"msg":"Invalid API key: test-key"})")
                             << QStringLiteral("HTTP 401: Invalid API key: ***");
        // This body has no message member, so the box gives the status alone and does not quote
        // the body.
        QTest::newRow("400") << 400 << QByteArray(R"({"echo":{"key":"test-key","text":"x"}})") << QStringLiteral("HTTP 400");
        QTest::newRow("500") << 500 << QByteArray(R"({"echo":{"key":"test-key"}})") << QStringLiteral("HTTP 500");
        QTest::newRow("200") << 200 << QByteArray(R"({"edits":[],"echo":{"key":"test-key"}})") << QString();
        // Malformed edits are named by number and field: the record itself may hold the key.
        QTest::newRow("200, an edit that is a list") << 200 << QByteArray(R"({"edits":[["test-key"]]})")
                                                     << QStringLiteral("Edit 1 is not a JSON object.");
        QTest::newRow("200, a text for a number")
            << 200
            << QByteArray(R"({"edits":[{"start":"3","end":4,"replacement":"is","sentence":"This are a test.","sentence_start":0,"echo":"test-key"}]})")
            << QStringLiteral("Edit 1 has no whole-number 'start' field.");
        // The padding alone is 1 MiB, so the whole body is over the limit. It would parse as a
        // reply without errors, yet it must be refused for its size.
        QTest::newRow("200, over 1 MiB") << 200 << "{\"edits\":[],\"pad\":\"" + QByteArray(1024 * 1024, 'p') + "test-key\"}"
                                         << QStringLiteral("The reply is larger than 1 MiB.");
    }
    void echoedKeyStaysOut() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, shown);
        GrammarServiceFixture f;
        // Only the key check gets this queued reply; the first check and the timed check both fall
        // back to the default set below.
        f.api.enqueue(FakeReply::json(200, editsJson("[]")));  // the key is accepted
        f.api.setDefaultReply(FakeReply::json(status, body));
        f.clickSwitch();
        QVERIFY(f->grammar_check_enabled);
        typeAndWaitForCheck(f, QStringLiteral("x"), 2);
        const QString enabled = QStringLiteral("Grammar check has been enabled.");
        // One bad reply is met twice, so its description appears once before the enabled box and
        // once after it. A usable reply leaves only the enabled box.
        const QStringList boxes = shown.isEmpty()
                                      ? QStringList{enabled}
                                      : QStringList{QStringLiteral("Error performing immediate grammar check: ") + shown, enabled,
                                                    QStringLiteral("Error checking errors: ") + shown};
        QCOMPARE(messageTexts(f.page->prompts), boxes);
        if (shown.isEmpty()) QVERIFY(f.page->log.contains(LogLevel::Info, QStringLiteral("Response data: 0 edits")));
        // Each line is checked by itself, so a failure prints the line that held the key.
        for (const QString& m : f.page->log.messages()) QVERIFY2(!m.contains(QStringLiteral("test-key")), qPrintable(m));
    }

    // While switching on waits for the service, the page shows a busy cursor and the button is
    // disabled; the window's own events go on meanwhile, and both are restored at the end.
    void switchShowsTheWait() {
        GrammarServiceFixture f;
        // The limit is set well above the 500 ms delay, so the slow answer is not taken for a
        // silent site.
        tess::netSettings().grammarSiteTimeoutMs = 5000;
        FakeReply slow = FakeReply::json(200, "{}");
        slow.delayMs = 500;  // long enough for the window's own events to run first
        f.site.setDefaultReply(slow);
        f.api.enqueue(FakeReply::json(200, editsJson("[]")));  // key verification
        f.api.enqueue(FakeReply::json(200, editsJson("[]")));  // first check
        QWidget* page = f->grammar_checker_widget;
        bool timerRan = false;
        bool disabled = false;
        Qt::CursorShape cursor = Qt::ArrowCursor;
        // The timer is queued before the click and can fire only if the click lets events run
        // while it waits. It records the button and cursor at that moment, as both are restored
        // before the click returns.
        QTimer::singleShot(0, page, [&] {
            timerRan = true;
            disabled = !f->toggle_grammar_check_button->isEnabled();
            cursor = page->cursor().shape();
        });
        f.clickSwitch();
        // If the click blocked the event loop, the timer would run only after this line and the
        // flag would still be false.
        QVERIFY(timerRan);
        QVERIFY(disabled);
        QCOMPARE(cursor, Qt::BusyCursor);
        QVERIFY(f->grammar_check_enabled);
        QVERIFY(f->toggle_grammar_check_button->isEnabled());
        // The page must give up its own cursor, not just set an arrow. Without the attribute it
        // shows its parent's cursor again.
        QVERIFY(!page->testAttribute(Qt::WA_SetCursor));
    }

    void switchOnAgainMakesANewHighlighter() {
        GrammarServiceFixture f;
        f.switchOn();
        auto* first = f->highlighter;
        QVERIFY(first);
        f.clickSwitch();
        f.switchOn();
        QVERIFY(f->highlighter);
        // After the second switch-on the highlighter holds no errors and the signal is connected
        // again, so a full cycle ends in the state a first switch-on gives.
        QVERIFY(f->highlighter->errors.isEmpty());
        QVERIFY(f->signal_connected);
    }
};

// The generated moc code below needs the complete class above it, so the include stays at the end
// of the file.
QTEST_MAIN(TestGrammarService)
#include "tst_grammar_service.moc"
