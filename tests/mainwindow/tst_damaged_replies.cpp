// A reply that arrived with a success status but broke off on the way (a compressed body damaged
// near its end, or one that inflates without end) is no answer: every page that asks a service
// shows the failure in its usual message and uses nothing of the reply. Replies that arrive whole
// still pass, however they are framed. Driven through the main window against loopback fakes.

#include "grammar/grammar_checker.h"
#include "mainwindow/main_window.h"
#include "mt/auto_translation.h"
#include "mt/nmt.h"
#include "platform/http_client.h"
#include "platform/net_settings.h"
#include "settings_page/settings.h"
#include "support/core/fake_http_server.h"
#include "support/grid_helpers.h"
#include "support/main_window_fixture.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTextEdit>
#include <QtTest>

using namespace tess;
using namespace tess::test;

namespace {

const QByteArray TRANSLATED = R"({"data":{"translations":[{"translatedText":"Hallo Welt"}]}})";
const QByteArray LANGUAGES = R"({"data":{"languages":[{"language":"en","name":"English"},{"language":"de","name":"German"}]}})";
const QByteArray EDITS =
    R"({"edits":[{"sentence_start":0,"start":5,"end":8,"replacement":"is","sentence":"This are a test.",)"
    R"("general_error_type":"Grammar"}]})";

// body as the shape names it: "damaged" (gzip, its checksum and length spoilt), "bomb" (gzip of
// 64 MiB of blanks), "chunked" (gzip, no length) or "until close" (ended by Connection: close).
FakeReply shaped(const QString& shape, const QByteArray& body) {
    if (shape == u"bomb") {
        static const QByteArray bomb = gzip("{\"pad\":\"" + QByteArray(64 << 20, ' ') + "\"}");
        FakeReply reply = FakeReply::json(200, bomb);
        reply.headers.append(qMakePair(QByteArray("Content-Encoding"), QByteArray("gzip")));
        return reply;
    }
    FakeReply reply = shape == u"until close" ? FakeReply::json(200, body) : FakeReply::gzipJson(200, body);
    if (shape == u"damaged")
        for (qsizetype i = reply.body.size() - 8; i < reply.body.size(); ++i) reply.body[i] = char(~reply.body[i]);
    reply.chunked = shape == u"chunked";
    reply.untilClose = shape == u"until close";
    return reply;
}

// The main window with both keys stored and every service a loopback fake.
struct Services {
    Services() : f(R"({"show_license": false, "google_cloud_api_key": "CloudKey", "sapling_api_key": "GrammarKey"})") {
        // The page asked for its language list while the window was built, from a closed port.
        QTRY_VERIFY(f.log.contains(LogLevel::Warning, QStringLiteral("Language selectors not updated.")));
        NetSettings& net = netSettings();
        net.grammarBaseUrl = grammar.url(QString()).toString();
        net.translationBaseUrl = translation.url(QString()).toString();
        net.grammarSiteUrl = net.reachabilityUrl = site.url(QStringLiteral("/")).toString();
        net.grammarTimeoutMs = net.translationTimeoutMs = net.keyVerificationTimeoutMs = 8000;
        net.grammarSiteTimeoutMs = net.reachabilityTimeoutMs = 5000;
        net.machineTranslationPauseMs = 1;
        site.setDefaultReply({.status = 200, .body = "site"});
        // The page made its client while the service still pointed at the closed port.
        GrammarChecker* g = f->grammar_checker;
        g->sapling_client = std::make_unique<grammar::SaplingClient>(g->sapling_api_key, net.grammarBaseUrl, 8);
    }
    ~Services() { netSettings() = saved; }

    NetSettings saved = netSettings();
    MainWindowFixture f;
    FakeHttpServer grammar;
    FakeHttpServer translation;
    FakeHttpServer site;
};

// Runs the surface against a reply of the shape; what it shows: its result when it succeeded
// ("Hallo Welt", the coloured span, "Valid"), else the text of its failure box.
QString run(Services& s, const QString& surface, const QString& shape) {
    const int boxes = s.f.prompts.messages().size();
    const auto failure = [&]() -> QString {
        return s.f.prompts.messages().size() > boxes ? s.f.prompts.lastMessage().text : QStringLiteral("(no box)");
    };
    if (surface == u"translation page") {
        NMT* page = s.f->nmt_pane;
        s.translation.enqueue(FakeReply::json(200, LANGUAGES));
        page->update_language_selectors();
        [&] { QTRY_COMPARE(page->src_language_selector->count(), 2); }();
        s.translation.enqueue(shaped(shape, TRANSLATED));
        page->source_text->setPlainText(QStringLiteral("Hello world"));
        page->translate_button->click();
        [&] { QTRY_VERIFY_WITH_TIMEOUT(page->translate_button->isEnabled(), 10000); }();
        const QString result = page->result_text->toPlainText();
        return result.isEmpty() ? failure() : result;
    }
    if (surface == u"pre-translation") {
        seedTable(s.f.window(), QList<TextRow>{{QStringLiteral("Hello world"), QString()}});
        s.f->table->horizontalHeaderItem(0)->setText(QStringLiteral("en"));
        s.f->table->horizontalHeaderItem(1)->setText(QStringLiteral("de"));
        s.translation.enqueue(FakeReply::json(200, LANGUAGES));
        s.translation.enqueue(FakeReply::json(200, LANGUAGES));
        s.translation.enqueue(shaped(shape, TRANSLATED));
        s.f->auto_translate->auto_translate();
        const QTableWidgetItem* target = s.f->table->item(0, 1);
        if (target && !target->text().isEmpty()) return target->text();
        const QList<FakePrompts::Call> shown = s.f.prompts.messages().mid(boxes);
        for (const FakePrompts::Call& call : shown)
            if (call.title == u"Translation Error") return call.text;
        return QStringLiteral("(no error box)");
    }
    if (surface == u"grammar check") {
        GrammarChecker* g = s.f->grammar_checker;
        g->grammar_checker_text_edit->setPlainText(QStringLiteral("This are a test."));
        s.grammar.enqueue(FakeReply::json(200, "{}"));  // the key is accepted
        s.grammar.enqueue(shaped(shape, EDITS));        // the check as it is switched on
        g->toggle_grammar_check_button->click();
        [&] { QTRY_VERIFY_WITH_TIMEOUT(!g->requestInFlight(), 10000); }();
        const QList<FakePrompts::Call> shown = s.f.prompts.messages().mid(boxes);
        for (const FakePrompts::Call& call : shown)
            if (call.text.startsWith(u"Error performing immediate grammar check")) return call.text;
        return g->grammar_checker_text_edit->extraSelections().size() == 1 ? QStringLiteral("coloured")
                                                                             : QStringLiteral("(neither)");
    }
    Settings* page = s.f->settings;
    const bool grammar = surface == u"grammar key check";
    (grammar ? s.grammar : s.translation).enqueue(shaped(shape, grammar ? QByteArray("{}") : TRANSLATED));
    (grammar ? page->sapling_api_key_validate_button : page->google_cloud_api_key_validate_button)->click();
    const QString status = (grammar ? page->sapling_api_key_status : page->google_cloud_api_key_status)->text();
    return status == u"Valid" ? status : failure() + QStringLiteral(" [") + status + QLatin1Char(']');
}

}  // namespace

class TestDamagedReplies : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void successThatBrokeOffIsNoAnswer_data() {
        QTest::addColumn<QString>("surface");
        QTest::addColumn<QString>("shape");
        QTest::addColumn<QString>("shown");
        const QString broken = QStringLiteral("Damaged reply");
        const QString large = http::REPLY_TOO_LARGE;
        const auto translation = [](const QString& why) {
            return why == http::REPLY_TOO_LARGE ? why
                                                : QStringLiteral("The translation service's reply could not be read: %1.").arg(why);
        };
        for (const QString& shape : {QStringLiteral("damaged"), QStringLiteral("bomb")}) {
            const QString why = shape == u"damaged" ? broken : large;
            QTest::addRow("translation page, %s", qPrintable(shape))
                << "translation page" << shape << "An error occurred during translation: " + translation(why);
            QTest::addRow("pre-translation, %s", qPrintable(shape))
                << "pre-translation" << shape << "An error occurred: " + translation(why);
            QTest::addRow("grammar check, %s", qPrintable(shape))
                << "grammar check" << shape << "Error performing immediate grammar check: " + why;
            QTest::addRow("grammar key check, %s", qPrintable(shape))
                << "grammar key check" << shape
                << "An error occurred while verifying the Sapling AI API key: " + why + " [Error]";
            QTest::addRow("cloud key check, %s", qPrintable(shape))
                << "cloud key check" << shape
                << "An error occurred while verifying the Google Cloud API key: " + why + " [Error]";
        }
        for (const QString& shape : {QStringLiteral("chunked"), QStringLiteral("until close")}) {
            QTest::addRow("translation page, %s", qPrintable(shape)) << "translation page" << shape << "Hallo Welt";
            QTest::addRow("pre-translation, %s", qPrintable(shape)) << "pre-translation" << shape << "Hallo Welt";
            QTest::addRow("grammar check, %s", qPrintable(shape)) << "grammar check" << shape << "coloured";
            QTest::addRow("grammar key check, %s", qPrintable(shape)) << "grammar key check" << shape << "Valid";
            QTest::addRow("cloud key check, %s", qPrintable(shape)) << "cloud key check" << shape << "Valid";
        }
    }

    void successThatBrokeOffIsNoAnswer() {
        QFETCH(QString, surface);
        QFETCH(QString, shape);
        QFETCH(QString, shown);
        Services s;
        QCOMPARE(run(s, surface, shape), shown);
        // Nothing of a reply that broke off reached the page or the log.
        if (shape == u"damaged" || shape == u"bomb")
            for (const QString& m : s.f.log.messages()) QVERIFY2(!m.contains(u"Hallo Welt"), qPrintable(m));
    }
};

QTEST_MAIN(TestDamagedReplies)
#include "tst_damaged_replies.moc"
