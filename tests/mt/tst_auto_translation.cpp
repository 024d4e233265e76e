/*
 * Runs the whole translation start in a real main window against two loopback servers, one for the
 * service and one for the reachability probe. Each test builds a Run, queues replies and prompt
 * answers, and only then calls go(). The start checks source text, key and network, fetches a
 * language list for each code it checks, then sends one request per row that has text. Queued
 * replies are used up in that order, so their number and sequence must match the path under test.
 * Afterwards the tests read the recorded requests, prompts, log and grid.
 */
#include "mainwindow/main_window.h"
#include "mt/auto_translation.h"
#include "mt/mt_test_net.h"
#include "support/grid_helpers.h"
#include "support/main_window_fixture.h"
#include "table/similarity_bar.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QProgressDialog>
#include <QPushButton>
#include <QHostAddress>
#include <QTableWidget>
#include <QTcpServer>
#include <QTimer>
#include <QtTest>

using namespace tess;
using test::FakeReply;
using test::MtNet;
using test::TextRow;

// Lets a FakeReply be a column of test data, as failingRow_data needs. The macro has to stand
// outside any namespace.
Q_DECLARE_METATYPE(tess::test::FakeReply)

namespace {

// The leak test searches for this text in logs, boxes and requests, so it must not occur in any of
// them by chance.
const QString kKey = QStringLiteral("SECRET-key-4711");

// The window is built without a key (so the page asks nothing); the key arrives afterwards, as
// when it is saved on the settings page.
struct Run {
    // Declared before the fixture on purpose: it saves the net settings before the fixture changes
    // them, and, being destroyed last, puts them back after the window is gone.
    MtNet net;
    test::MainWindowFixture f;
    QString summary;
    int execs = 0;

    // apply() has to run here, once the fixture exists, or the fixture's closed ports would
    // replace the fakes. A test that changes a timeout, the pause or an address must do so after
    // building its Run, since apply() sets them all.
    explicit Run(const QList<test::TextRow>& rows, const QString& src = "en", const QString& tgt = "de") {
        net.apply();
        test::seedTable(f.window(), rows);
        f->table->horizontalHeaderItem(0)->setText(src);
        f->table->horizontalHeaderItem(1)->setText(tgt);
        setKey(kKey);
    }
    // Writes the whole settings file anew, so a second call replaces the key and the last one
    // written before go() counts. The key is put into the JSON unescaped and must hold no quote or
    // backslash.
    void setKey(const QString& key) {
        f.workdir.writeFile(QStringLiteral("settings/settings.json"),
                            QStringLiteral("{\"google_cloud_api_key\": \"%1\"}").arg(key).toUtf8());
    }
    // Answers the summary dialog in place of a user: counts it, keeps its text, clicks the copy
    // button as often as asked and accepts. The handler holds a pointer to this Run, so the Run
    // must stay where it is until go() has returned.
    void answerSummary(int copies = 0) {
        f.prompts.answerExec([this, copies](QDialog& d) {
            ++execs;
            summary = d.findChild<QLabel*>()->text();
            for (QPushButton* b : d.findChildren<QPushButton*>())
                if (b->text() == u"Copy to Clipboard")
                    for (int i = 0; i < copies; ++i) b->click();
            return int(QDialog::Accepted);
        });
    }
    // The call returns only when the start has ended, dialogs included. Replies and answers must
    // therefore be in place beforehand, and results can be read right after it.
    void go() { f->auto_translate->auto_translate(); }
    QStringList targets() {
        QStringList out;
        for (const TextRow& r : test::gridRows(f.window())) out << r.second;
        return out;
    }
    // Title and text are joined with a bar, so one comparison covers both, and the list keeps the
    // order in which the boxes came up.
    QStringList messageTexts() const {
        QStringList out;
        for (const auto& m : f.prompts.messages()) out << m.title + u'|' + m.text;
        return out;
    }
    // -1 stands for a row without an indicator, which sets it apart from a similarity of 0.
    int indicator(int row) {
        const auto bar = similarityIndicator(f->table, row);
        return bar ? bar->value : -1;
    }
};

QByteArray body(const test::RecordedRequest& r) { return r.body; }

}  // namespace

class TestAutoTranslation : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void translatesEveryRowWithOneStoreWrite() {
        // The rows cover a tagged text with an old target, a row holding nothing but tags and
        // blanks, and a term in marks with an ampersand and a trailing blank.
        Run run({{QStringLiteral("<-1->Hello<-1->"), QStringLiteral("old")},
                 {QStringLiteral("  <-2-><-2-> "), QStringLiteral("kept")},
                 {QStringLiteral("\u02F9World\u02FA & more "), QString()}});
        // The source and the target code are checked with one request each, so two lists have to
        // be queued ahead of the translations.
        run.net.service.enqueue(FakeReply::json(200, test::kLanguages));
        run.net.service.enqueue(FakeReply::json(200, test::kLanguages));
        run.net.service.enqueue(FakeReply::json(200, test::translated("Hallo")));
        run.net.service.enqueue(FakeReply::json(200, test::translated("Welt &amp; mehr")));
        // Two clicks show that copying again leaves the same report on the clipboard.
        run.answerSummary(2);
        run.go();

        const auto reqs = run.net.service.requests();
        // Two lists and two translations: the middle row is empty once cleaned, so nothing is sent
        // for it.
        QCOMPARE(reqs.size(), 4);
        QCOMPARE(run.net.probe.requests().size(), 1);
        struct Expected { QByteArray method, path, body; };
        const QList<Expected> expected{
            {"GET", "/language/translate/v2/languages", ""},
            {"GET", "/language/translate/v2/languages", ""},
            {"POST", "/language/translate/v2", "q=Hello&source=en&target=de&format=text"},
            {"POST", "/language/translate/v2", "q=World+%26+more&source=en&target=de&format=text"}};
        // The order matters as much as the content: both codes are checked before any text leaves,
        // and the rows follow from top to bottom. The bodies hold the cleaned text, so "World &
        // more" goes out without its marks and end blank.
        for (int i = 0; i < 4; ++i) {
            QCOMPARE(reqs[i].method, expected[i].method);
            QCOMPARE(reqs[i].path, expected[i].path);
            QCOMPARE(body(reqs[i]), expected[i].body);
            QCOMPARE(reqs[i].header("X-Goog-Api-Key"), kKey.toUtf8());
        }
        // The row that was not sent keeps its target, and &amp; is stored exactly as the service
        // wrote it.
        QCOMPARE(run.targets(), QStringList({"Hallo", "kept", "Welt &amp; mehr"}));
        QCOMPARE(run.indicator(0), 100);
        QCOMPARE(run.indicator(2), 100);
        QCOMPARE(similarityIndicator(run.f->table, 0)->color, INDICATOR_FULL_COLOR);
        QCOMPARE(run.f->table->item(0, 1)->textAlignment(), int(Qt::AlignLeft | Qt::AlignTop));
        QCOMPARE(test::mirrorMismatch(run.f.window()), QString());
        QCOMPARE(run.execs, 1);
        // The row without text counts among the 3 segments but not as translated. "Hello" has 5
        // characters and "World & more" 12, together 17, and 17 x 2 / 1024 is 0.033 KB.
        QCOMPARE(run.summary, QStringLiteral("Content segments translated: 2.\n\nTotal segments: 3.\n\nKB consumed: 0.03.\n\n"
                                             "Total characters translated: 17.\n\nTotal API requests: 2."));
        QCOMPARE(QGuiApplication::clipboard()->text(),
                 QStringLiteral("Translated 2 content segments out of 3 total segments.\nApprox. 0.03 KB consumed.\n"
                                "Total characters translated: 17.\nTotal API requests made: 2."));
        QVERIFY(run.f.log.contains(LogLevel::Info, "Database updated with translated data"));
        QVERIFY(run.f.log.contains(LogLevel::Info, "Translation completed: 2 content segments, 0.03 KB consumed, "
                                                   "17 characters translated, 2 API requests made."));
        QVERIFY(run.f.log.contains(LogLevel::Info, "Header labels: ['en', 'de', 'Similarity']") ||
                run.f.log.containsPrefix(LogLevel::Info, "Header labels: ['en', 'de'"));
        QCOMPARE(run.f->auto_translate->source_lang, std::optional<QString>("en"));
    }

    // The start's checks, in their order; each ends the start before the next one asks anything.
    void startChecks_data() {
        QTest::addColumn<bool>("sourceText");
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("probeStatus");  // 0: nobody listens
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("probeRequests");
        QTest::addColumn<qint64>("probeBytes");
        // The key and the probe are both in order here, so the blank text alone must end the
        // start, before the probe is asked.
        QTest::newRow("no source text") << false << kKey << 200 << "Warning|No source text found." << 0 << qint64(1);
        QTest::newRow("no key") << true << "" << 200 << "Warning|Please set the Google Cloud API key in the settings." << 0
                                << qint64(1);
        // Only the start of the message is given, because the middle is the system's own error
        // text; the test checks the ending separately.
        QTest::newRow("no network") << true << kKey << 0 << "Network Error|Network connection error: " << 0 << qint64(1);
        // A 404 ends the start without any box: the probe was asked once, and the service gets no
        // request.
        QTest::newRow("probe 404") << true << kKey << 404 << "" << 1 << qint64(1);
        // The probe wants the status only: a page too large to read still answered.
        QTest::newRow("probe 404, page over 1 MiB") << true << kKey << 404 << "" << 1 << qint64(2 * 1024 * 1024);
    }
    void startChecks() {
        QFETCH(bool, sourceText);
        QFETCH(QString, key);
        QFETCH(int, probeStatus);
        QFETCH(QString, message);
        QFETCH(int, probeRequests);
        QFETCH(qint64, probeBytes);
        Run run({{sourceText ? QStringLiteral("Text") : QStringLiteral(" \t"), QString()}});
        // Replaces the key that Run has just written; an empty one stands for a key not set.
        run.setKey(key);
        if (probeStatus) {
            run.net.probe.setDefaultReply({probeStatus, {}, QByteArray(probeBytes, 'x')});
        } else {
            // Listening on port 0 makes the system pick a free port. The server is gone at the end
            // of this block, so the address points at a port that was free a moment ago and now
            // refuses connections.
            QTcpServer closed;
            closed.listen(QHostAddress::LocalHost, 0);
            netSettings().reachabilityUrl = QStringLiteral("http://127.0.0.1:%1/").arg(closed.serverPort());
        }
        run.go();
        // None of these checks may cost a request to the service.
        QCOMPARE(run.net.service.requests().size(), 0);
        // With nobody listening the address no longer leads to the probe, so its count would say
        // nothing.
        if (probeStatus) QCOMPARE(run.net.probe.requests().size(), probeRequests);
        const QStringList shown = run.messageTexts();
        QCOMPARE(shown.size(), message.isEmpty() ? 0 : 1);
        if (!message.isEmpty()) QVERIFY2(shown.first().startsWith(message), qPrintable(shown.first()));
        if (!probeStatus) QVERIFY(shown.first().endsWith(". Please check your internet connection."));
        QCOMPARE(run.execs, 0);
    }

    void invalidCodesAreAskedForAgain() {
        Run run({{QStringLiteral("Text"), QString()}}, QStringLiteral("EN"), QStringLiteral("de"));
        // A default reply is used instead of a queue, since the number of list requests depends on
        // how many codes are typed.
        run.net.service.setDefaultReply(FakeReply::json(200, test::kLanguages));
        run.f.prompts.answerText(QStringLiteral(" en"));  // not trimmed: invalid
        run.f.prompts.answerText(QStringLiteral("en"));
        run.f.prompts.answerText(std::nullopt);           // target dialog cancelled
        run.go();
        // Both codes are named in the first box although only the source is wrong, and both are
        // then asked for in turn. The second box answers " en", whose leading blank makes it a
        // different code.
        QCOMPARE(run.messageTexts(),
                 QStringList({"Warning|Invalid language codes detected:\n\nSource: EN\n\nTarget: de",
                              "Invalid Input|Please enter a valid language code for the source language.",
                              "Translation Canceled|Translation process canceled."}));
        // The accepted source code is already in the header when the target dialog is cancelled,
        // and it stays there. The target keeps its old text.
        QCOMPARE(run.f->table->horizontalHeaderItem(0)->text(), QStringLiteral("en"));
        QCOMPARE(run.f->table->horizontalHeaderItem(1)->text(), QStringLiteral("de"));
        QCOMPARE(run.f.prompts.count(test::FakePrompts::Kind::Text), 3);
        // EN, then each typed code: no request for the target code while the source one failed.
        QCOMPARE(run.net.service.requests().size(), 3);
        // Call 0 is the warning box, so call 1 is the first question for a code.
        QCOMPARE(run.f.prompts.calls[1].title, QStringLiteral("Change Language Code"));
        QCOMPARE(run.f.prompts.calls[1].text, QStringLiteral("Source Language Code:"));
        // A cancelled start leaves the language unset, unlike the completed one in the first test.
        QVERIFY(!run.f->auto_translate->source_lang.has_value());
    }

    // A refused or failed list ends the start with its reason instead of asking for codes forever.
    void failedLanguageList_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("text");
        // Only a refused key gets the hint to check the settings; the other failures are
        // introduced as codes that could not be checked.
        QTest::newRow("key refused") << 400
                                     << QByteArray("{\"error\":{\"code\":400,\"details\":[{\"reason\":\"API_KEY_INVALID\"}]}}")
                                     << "The translation service refused the API key (status 400 Bad Request, "
                                        "API_KEY_INVALID). Please check the Google Cloud API key in the settings.";
        QTest::newRow("500") << 500 << QByteArray("{}")
                             << "The language codes could not be checked: The translation service answered with "
                                "status 500 Internal Server Error.";
        QTest::newRow("not JSON") << 200 << QByteArray("<html>")
                                  << "The language codes could not be checked: The translation service's reply could "
                                     "not be read as JSON.";
        QTest::newRow("entry without code") << 200 << QByteArray("{\"data\":{\"languages\":[{\"name\":\"x\"}]}}")
                                            << "The language codes could not be checked: The language list could not "
                                               "be read: an entry has no language.";
    }
    void failedLanguageList() {
        QFETCH(int, status);
        QFETCH(QByteArray, reply);
        QFETCH(QString, text);
        Run run({{QStringLiteral("Text"), QString()}});
        run.net.service.setDefaultReply(FakeReply::json(status, reply));
        run.go();
        QCOMPARE(run.messageTexts(), QStringList({QStringLiteral("Error|") + text}));
        // No code is asked for, as a new one could not be checked either. The single request shows
        // that the start stops at the first failed list and does not fetch one for the target.
        QCOMPARE(run.f.prompts.count(test::FakePrompts::Kind::Text), 0);
        QCOMPARE(run.net.service.requests().size(), 1);
        QCOMPARE(run.execs, 0);
    }

    // However the row loop ends, the rows done so far stay, the store is written and the summary shown.
    void failingRow_data() {
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<QString>("message");
        // Quota failures get a fixed text without the service's reason, whether they come as 429
        // or as a 403 with a quota reason. Other failures show their own text after "An error
        // occurred".
        QTest::newRow("429") << FakeReply::json(429, "{}")
                             << "API Limit Reached|Translation API limit reached. Please try again later.";
        QTest::newRow("403 quota") << FakeReply::json(403, "{\"error\":{\"errors\":[{\"reason\":\"dailyLimitExceeded\"}]}}")
                                   << "API Limit Reached|Translation API limit reached. Please try again later.";
        QTest::newRow("403 other") << FakeReply::json(403, "{\"error\":{\"errors\":[{\"reason\":\"forbidden\"}]}}")
                                   << "Translation Error|An error occurred: The translation service answered with status "
                                      "403 Forbidden, forbidden.";
        QTest::newRow("400") << FakeReply::json(400, "{}")
                             << "Translation Error|An error occurred: The translation service answered with status 400 Bad Request.";
        QTest::newRow("500") << FakeReply::json(500, "")
                             << "Translation Error|An error occurred: The translation service answered with status 500 "
                                "Internal Server Error.";
        QTest::newRow("not JSON") << FakeReply{200, {}, "<html>"}
                                  << "Translation Error|An error occurred: The translation service's reply could not be read as JSON.";
        QTest::newRow("empty translations") << FakeReply::json(200, "{\"data\":{\"translations\":[]}}")
                                            << "Translation Error|An error occurred: The translation service's reply holds no translation.";
        // The text alone is 1 MiB, so the JSON around it pushes the reply over the limit.
        QTest::newRow("reply over 1 MiB") << FakeReply::json(200, test::translated(QByteArray(1024 * 1024, 'z')))
                                          << "Translation Error|An error occurred: The reply is larger than 1 MiB.";
        // The service takes the request and never replies, so only the timeout ends the wait. What
        // follows the colon is the transport's own wording, which is why the messages are compared
        // by their start.
        FakeReply silent;
        silent.noAnswer = true;
        QTest::newRow("no answer") << silent << "Translation Error|An error occurred: The translation service could not be reached: ";
    }
    void failingRow() {
        QFETCH(FakeReply, reply);
        QFETCH(QString, message);
        Run run({{QStringLiteral("one"), QString()}, {QStringLiteral("two"), QStringLiteral("old")}, {QStringLiteral("three"), QString()}});
        // Shortens the 3,000 ms set by Run, so the silent row does not hold up the test.
        netSettings().translationTimeoutMs = 400;
        run.net.service.enqueue(FakeReply::json(200, test::kLanguages));
        run.net.service.enqueue(FakeReply::json(200, test::kLanguages));
        run.net.service.enqueue(FakeReply::json(200, test::translated("eins")));
        // This is the fourth reply, after two lists and one good translation, so the failure meets
        // the second row.
        run.net.service.enqueue(reply);
        run.answerSummary();
        run.go();
        const QStringList shown = run.messageTexts();
        QCOMPARE(shown.size(), 1);
        QVERIFY2(shown.first().startsWith(message), qPrintable(shown.first()));
        // The first row keeps its new translation, the failed one its old target, and the third
        // was never reached.
        QCOMPARE(run.targets(), QStringList({"eins", "old", ""}));
        QCOMPARE(run.net.service.requests().size(), 4);  // the loop stopped at the failure
        QCOMPARE(run.execs, 1);
        QVERIFY(run.summary.startsWith(u"Content segments translated: 1.\n\nTotal segments: 3."));
        QCOMPARE(test::mirrorMismatch(run.f.window()), QString());
        QVERIFY(!shown.first().contains(kKey));
    }

    void cancelTakesEffectAfterTheRowInProgress() {
        Run run({{QStringLiteral("one"), QString()}, {QStringLiteral("two"), QString()}, {QStringLiteral("three"), QString()}});
        // The longer pause between rows gives the 1 ms timer below time to find the dialog and
        // cancel before the second row is sent.
        netSettings().machineTranslationPauseMs = 50;
        run.net.service.enqueue(FakeReply::json(200, test::kLanguages));
        run.net.service.enqueue(FakeReply::json(200, test::kLanguages));
        run.net.service.setDefaultReply(FakeReply::json(200, test::translated("x")));
        // go() does not return until the run is over, so the cancel has to come from a timer that
        // fires while it is still at work. It looks for the dialog on each tick, because the
        // dialog does not exist when the timer starts, and stops after one cancel.
        QTimer canceller;
        QObject::connect(&canceller, &QTimer::timeout, [&] {
            if (auto* d = run.f->findChild<QProgressDialog*>()) {
                d->cancel();
                canceller.stop();
            }
        });
        canceller.start(1);
        run.answerSummary();
        run.go();
        // The first row is completed although the cancel came during the run; the other two are
        // left empty.
        QCOMPARE(run.targets(), QStringList({"x", "", ""}));
        QVERIFY(run.summary.startsWith(u"Content segments translated: 1."));
        QCOMPARE(test::mirrorMismatch(run.f.window()), QString());
    }

    // The key travels only in its header: not in an address, a log line or a box.
    void keyNeverLeaksIntoLogsBoxesOrUrls() {
        Run run({{QStringLiteral("one"), QString()}, {QStringLiteral("two"), QString()}});
        run.net.service.enqueue(FakeReply::json(200, test::kLanguages));
        run.net.service.enqueue(FakeReply::json(200, test::kLanguages));
        run.net.service.enqueue(FakeReply::json(200, test::translated("eins")));
        // A reply that echoes the key back, with the key in its reason too.
        run.net.service.enqueue(FakeReply::json(
            403, "{\"error\":{\"message\":\"bad key " + kKey.toUtf8() + "\",\"errors\":[{\"reason\":\"" + kKey.toUtf8() + "\"}]}}"));
        run.answerSummary();
        run.go();
        // A second start whose list is refused, and one without a network.
        run.net.service.enqueue(FakeReply::json(400, "{\"error\":{\"message\":\"API key not valid: " + kKey.toUtf8() + "\"}}"));
        run.go();
        // The address itself holds the key, so an error text that quotes the address would show
        // it.
        netSettings().reachabilityUrl = QStringLiteral("http://127.0.0.1:1/?key=") + kKey;
        run.go();

        // Each of the three starts must have shown a box. Without this the loops below could pass
        // simply because there was nothing to look at.
        QVERIFY(run.f.prompts.messages().size() >= 3);
        for (const auto& m : run.f.prompts.calls) QVERIFY2(!(m.title + m.text).contains(kKey), qPrintable(m.text));
        for (const QString& line : run.f.log.messages()) QVERIFY2(!line.contains(kKey), qPrintable(line));
        // This covers the requests of the first two starts; the third has no network and gets no
        // further than the probe. The header check makes sure the key was really in use, so that
        // its absence elsewhere means something.
        for (const auto& r : run.net.service.requests()) {
            QVERIFY(!r.path.contains(kKey.toUtf8()));
            QVERIFY(!r.body.contains(kKey.toUtf8()));
            QCOMPARE(r.header("X-Goog-Api-Key"), kKey.toUtf8());
        }
        QVERIFY(!run.summary.contains(kKey));
    }
};

// The window and its dialogs are widgets, so this test needs a full application object, unlike the
// tests of the core, which run without a GUI.
QTEST_MAIN(TestAutoTranslation)
#include "tst_auto_translation.moc"
