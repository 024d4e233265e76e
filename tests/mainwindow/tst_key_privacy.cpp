// The API keys never reach a message box, the log file, standard output or standard error,
// whatever the services answer. Every page that sends a key is walked through the main window
// with logging switched on (it ships off), against loopback fakes that echo the key in every
// field, header and status line of malformed and well-formed replies of each status. The fakes
// echo the key as a real service sees it: a server drops the blanks around a header value, so a
// key saved with blanks before or after it comes back without them.

#include "grammar/grammar_checker.h"
#include "mainwindow/main_window.h"
#include "mt/auto_translation.h"
#include "mt/core/language_codes.h"
#include "mt/nmt.h"
#include "platform/net_settings.h"
#include "settings_page/settings.h"
#include "support/core/fake_http_server.h"
#include "support/grid_helpers.h"
#include "support/main_window_fixture.h"

#include <QComboBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryFile>
#include <QTextEdit>
#include <QtTest>
#include <cstdio>
#include <iostream>
#include <unistd.h>

using namespace tess;
using namespace tess::test;

namespace {

// Standard output and standard error of the whole process go into a file while it lives.
class StdStreamsCapture {
public:
    StdStreamsCapture() {
        flushAll();
        if (!m_file.open()) qFatal("no temporary file");
        m_savedOut = ::dup(STDOUT_FILENO);
        m_savedErr = ::dup(STDERR_FILENO);
        ::dup2(m_file.handle(), STDOUT_FILENO);
        ::dup2(m_file.handle(), STDERR_FILENO);
    }
    ~StdStreamsCapture() { stop(); }

    // Puts both streams back; what was written to them meanwhile. A test that failed while they
    // were away gets its report shown after all.
    QByteArray stop() {
        if (m_savedOut < 0) return m_text;
        flushAll();
        ::dup2(m_savedOut, STDOUT_FILENO);
        ::dup2(m_savedErr, STDERR_FILENO);
        ::close(m_savedOut);
        ::close(m_savedErr);
        m_savedOut = m_savedErr = -1;
        m_file.seek(0);
        m_text = m_file.readAll();
        if (QTest::currentTestFailed()) std::fwrite(m_text.constData(), 1, size_t(m_text.size()), stdout);
        return m_text;
    }

private:
    static void flushAll() {
        std::cout.flush();
        std::cerr.flush();
        std::fflush(stdout);
        std::fflush(stderr);
    }

    QTemporaryFile m_file;
    int m_savedOut = -1;
    int m_savedErr = -1;
    QByteArray m_text;
};

// Logging switched on as a set-up object created with enable_logging true does it: the log file
// and its console copy on standard error, for every record of the program's logger.
class LoggingOn {
public:
    LoggingOn() : m_setup(true) { m_setup.setup_logger(); }
    ~LoggingOn() { resetLoggingForTests(); }

private:
    Logger m_setup;
};

// A reply that echoes the key in its status line and a header as well as in its body.
FakeReply echoing(int status, const QByteArray& key, const QByteArray& bodyTemplate) {
    FakeReply reply = FakeReply::json(status, QByteArray(bodyTemplate).replace("KEY", key));
    reply.reason = key;
    reply.headers.append({"X-Echo", key});
    return reply;
}

// Refusals of each status, with the key in every member the services' error replies use.
QList<FakeReply> refusals(const QByteArray& key) {
    const QByteArray structured =
        R"({"error":{"code":400,"status":"KEY","message":"KEY","errors":[{"reason":"KEY","message":"KEY","domain":"KEY"}],)"
        R"("details":[{"reason":"KEY","@type":"KEY"}]},"msg":"KEY","message":"KEY","KEY":"KEY"})";
    const QByteArray flat = R"({"error":"KEY","msg":["KEY"],"KEY":"KEY"})";
    QList<FakeReply> out;
    for (const int status : {400, 401, 403, 429, 500}) {
        out << echoing(status, key, structured);
        out << echoing(status, key, flat);
    }
    out << echoing(503, key, "KEY");
    return out;
}

FakeReply tooLarge(const QByteArray& key) {
    return echoing(200, key, R"({"KEY":")" + QByteArray(http::MAX_REPLY_BYTES, 'K') + R"("})");
}

// A reply of exactly the most that is read, whose "PAD" becomes the key with a long run after it:
// it is read and used whole, so whatever of it reaches a log line must be cut as well as masked.
FakeReply atTheLimit(const QByteArray& key, const QByteArray& bodyTemplate) {
    FakeReply reply = echoing(200, key, bodyTemplate);
    const qint64 room = http::MAX_REPLY_BYTES - (reply.body.size() - 3) - key.size() - 1;
    reply.body.replace("PAD", key + ' ' + QByteArray(room, 'K'));
    Q_ASSERT(reply.body.size() == http::MAX_REPLY_BYTES);
    return reply;
}

QList<FakeReply> grammarReplies(const QByteArray& key) {
    QList<FakeReply> out;
    for (const QByteArray& body :
         {QByteArray(R"({"edits":[["KEY"]]})"),
          QByteArray(R"({"edits":[{"start":"KEY","end":4,"replacement":"KEY","sentence":"KEY","sentence_start":0,"echo":"KEY"}]})"),
          QByteArray(R"({"edits":[{"sentence_start":0,"start":0,"end":4},{"sentence_start":0,"start":1.5,"end":2,"KEY":"KEY"}]})"),
          QByteArray(R"({"edits":"KEY","KEY":"KEY"})"), QByteArray(R"("KEY")"), QByteArray("KEY"),
          // Well-formed: one edit coloured, one outside the text.
          QByteArray(R"({"edits":[{"sentence_start":0,"start":0,"end":4,"replacement":"KEY","sentence":"KEY",)"
                     R"("general_error_type":"KEY","KEY":["KEY"]},{"sentence_start":0,"start":2,"end":99999,)"
                     R"("replacement":"KEY","sentence":"KEY"}],"KEY":"KEY"})")})
        out << echoing(200, key, body);
    out << atTheLimit(key, R"({"edits":[{"sentence_start":0,"start":0,"end":4,"replacement":"KEY","echo":"PAD"}]})");
    out << echoing(299, key, R"({"edits":[{"sentence_start":"KEY"}]})") << refusals(key) << tooLarge(key);
    return out;
}

QList<FakeReply> languageListReplies(const QByteArray& key) {
    QList<FakeReply> out;
    for (const QByteArray& body :
         {QByteArray(R"({"data":{"languages":[{"language":["KEY"],"name":"KEY"}]},"KEY":"KEY"})"),
          QByteArray(R"({"data":{"languages":"KEY"}})"), QByteArray(R"({"data":"KEY"})"), QByteArray(R"(["KEY"])"),
          QByteArray("KEY")})
        out << echoing(200, key, body);
    out << atTheLimit(key, R"({"data":{"languages":[{"language":"KEY","name":"KEY"}]},"KEY":"PAD"})");
    return out << refusals(key) << tooLarge(key);
}

QByteArray goodLanguages(const QByteArray& key) {
    return QByteArray(R"({"data":{"languages":[{"language":"en","name":"KEY"},{"language":"de","name":"German KEY"},)"
                      R"({"language":"KEY","name":"KEY"}]},"KEY":"KEY"})")
        .replace("KEY", key);
}

QList<FakeReply> translateReplies(const QByteArray& key) {
    QList<FakeReply> out;
    for (const QByteArray& body :
         {QByteArray(R"({"data":{"translations":[{"translatedText":["KEY"],"KEY":"KEY"}]}})"),
          QByteArray(R"({"data":{"translations":"KEY"}})"), QByteArray(R"({"data":{"translations":[]},"KEY":"KEY"})"),
          QByteArray(R"({"data":"KEY"})"), QByteArray(R"("KEY")"), QByteArray("KEY"),
          // Well-formed: the key comes back as the translation itself.
          QByteArray(R"({"data":{"translations":[{"translatedText":"KEY","detectedSourceLanguage":"KEY"}]},"KEY":"KEY"})")})
        out << echoing(200, key, body);
    out << atTheLimit(key, R"({"data":{"translations":[{"translatedText":"KEY"}]},"KEY":"PAD"})");
    return out << refusals(key) << tooLarge(key);
}

QList<FakeReply> keyCheckReplies(const QByteArray& key) {
    QList<FakeReply> out;
    for (const QByteArray& body :
         {QByteArray(R"({"data":"KEY","KEY":"KEY"})"), QByteArray(R"({"KEY":"KEY"})"), QByteArray("KEY")})
        out << echoing(200, key, body);
    out << atTheLimit(key, R"({"data":{},"KEY":"PAD"})");
    return out << refusals(key) << tooLarge(key);
}

// The key as a JSON string holds it, quotes included.
QString jsonString(const QString& text) {
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(array.mid(1, array.size() - 2));
}

// The key as the service receives it: without the blanks and tabs around it.
QString received(const QString& key) {
    qsizetype begin = 0;
    qsizetype end = key.size();
    while (begin < end && (key[begin] == u' ' || key[begin] == u'\t')) ++begin;
    while (end > begin && (key[end - 1] == u' ' || key[end - 1] == u'\t')) --end;
    return key.mid(begin, end - begin);
}

// The main window with both keys stored as typed, logging on, and every service a loopback fake.
struct Walk {
    explicit Walk(const QString& key)
        : key(key),
          echoed(received(key)),
          f(QStringLiteral(R"({"show_license": false, "google_cloud_api_key": %1, "sapling_api_key": %1})")
                .arg(jsonString(key))
                .toUtf8()) {
        // The page asked for its language list while the window was built, from a closed port.
        QTRY_VERIFY(f.log.contains(LogLevel::Warning, QStringLiteral("Language selectors not updated.")));
        NetSettings& net = netSettings();
        net.grammarBaseUrl = grammar.url(QString()).toString();
        net.translationBaseUrl = translation.url(QString()).toString();
        net.grammarSiteUrl = net.reachabilityUrl = site.url(QStringLiteral("/")).toString();
        net.grammarTimeoutMs = net.translationTimeoutMs = net.keyVerificationTimeoutMs = 5000;
        net.grammarSiteTimeoutMs = net.reachabilityTimeoutMs = 5000;
        net.machineTranslationPauseMs = 1;
        site.setDefaultReply({.status = 200, .body = "site"});
        // The page made its client while the service still pointed at the closed port.
        GrammarChecker* g = f->grammar_checker;
        g->sapling_client = std::make_unique<grammar::SaplingClient>(g->sapling_api_key, net.grammarBaseUrl, 5);
    }
    ~Walk() { netSettings() = saved; }

    int boxes() const { return f.prompts.count(FakePrompts::Kind::Message); }

    const QString key;     // as stored
    const QString echoed;  // as the services receive and echo it
    NetSettings saved = netSettings();
    MainWindowFixture f;
    FakeHttpServer grammar;
    FakeHttpServer translation;
    FakeHttpServer site;
};

void grammarPage(Walk& w) {
    GrammarChecker* g = w.f->grammar_checker;
    const QByteArray key = w.echoed.toUtf8();
    const auto settle = [g] { QTRY_VERIFY_WITH_TIMEOUT(!g->requestInFlight(), 8000); };
    g->grammar_checker_text_edit->setPlainText(QStringLiteral("This are a test."));
    g->timer->stop();
    // The immediate check when switching on, after the key is accepted.
    for (const FakeReply& reply : grammarReplies(key)) {
        w.grammar.enqueue(echoing(200, key, R"({"KEY":"KEY"})"));  // the key is accepted
        w.grammar.enqueue(reply);
        const int before = w.boxes();
        g->toggle_grammar_check_button->click();
        settle();
        QVERIFY(g->grammar_check_enabled);
        QVERIFY(w.boxes() > before);  // at least "Grammar check has been enabled."
        g->toggle_grammar_check_button->click();  // off again: no request
        QVERIFY(!g->grammar_check_enabled);
    }
    // The key check on the way, refused or failed.
    for (const FakeReply& refusal : refusals(key) + QList<FakeReply>{tooLarge(key)}) {
        w.grammar.enqueue(refusal);
        const int before = w.boxes();
        g->toggle_grammar_check_button->click();
        settle();
        QVERIFY(!g->grammar_check_enabled);
        QCOMPARE(w.boxes(), before + 1);
    }
    // The timed check: switched on, then one check per reply, the first one a second after typing.
    w.grammar.enqueue(echoing(200, key, R"({"KEY":"KEY"})"));
    w.grammar.enqueue(echoing(200, key, R"({"edits":[]})"));
    g->toggle_grammar_check_button->click();
    settle();
    QVERIFY(g->grammar_check_enabled);
    bool typed = false;
    for (const FakeReply& reply : grammarReplies(key)) {
        w.grammar.enqueue(reply);
        const int requests = w.grammar.requests().size();
        if (!typed) {
            g->grammar_checker_text_edit->setFocus();
            QTest::keyClicks(g->grammar_checker_text_edit, QStringLiteral(" Again."));
            typed = true;
        } else {
            // A new language checks at once: the same check the timer runs, without the wait.
            QComboBox* languages = g->grammar_check_language_combobox;
            languages->setCurrentIndex(languages->currentIndex() == 1 ? 2 : 1);
        }
        QVERIFY(w.grammar.waitForRequests(requests + 1, 5000));
        settle();
    }
    QVERIFY(w.f.log.contains(LogLevel::Error, QStringLiteral("Error checking errors: Edit 1 is not a JSON object.")));
    QVERIFY(w.f.log.contains(LogLevel::Error,
                             QStringLiteral("Error performing immediate grammar check: Edit 1 has no whole-number 'start' field.")));
    QVERIFY(w.f.log.contains(LogLevel::Warning, QStringLiteral("Edit outside the checked text, not coloured: edit 2")));
    QVERIFY(w.f.log.containsPrefix(LogLevel::Error, QStringLiteral("Error highlighted: ")));
    QVERIFY(w.f.log.contains(LogLevel::Error, QStringLiteral("Error checking errors: The reply is larger than 1 MiB.")));
}

void machineTranslationPage(Walk& w) {
    NMT* page = w.f->nmt_pane;
    const QByteArray key = w.echoed.toUtf8();
    // The language lists, the last one good so that a translation can be asked for.
    for (const FakeReply& reply : languageListReplies(key) + QList<FakeReply>{echoing(200, key, goodLanguages(key))}) {
        const int answered = w.f.log.messages().filter(QStringLiteral("Language selectors not updated.")).size() +
                             w.f.log.messages().filter(QStringLiteral("Populating combobox")).size();
        w.translation.enqueue(reply);
        page->update_language_selectors();
        QTRY_VERIFY(w.f.log.messages().filter(QStringLiteral("Language selectors not updated.")).size() +
                        w.f.log.messages().filter(QStringLiteral("Populating combobox")).size() >
                    answered);
    }
    QCOMPARE(page->src_language_selector->count(), 3);
    page->source_text->setPlainText(QStringLiteral("Hello"));
    for (const FakeReply& reply : translateReplies(key)) {
        w.translation.enqueue(reply);
        const int before = w.boxes();
        page->translate_button->click();
        QVERIFY(!page->translate_button->isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(page->translate_button->isEnabled(), 8000);
        QVERIFY(w.boxes() > before || page->result_text->toPlainText() == w.echoed);
    }
    QVERIFY(w.f.log.contains(LogLevel::Info, QStringLiteral("Translated text: ***")));
}

void tablePreTranslation(Walk& w) {
    const QByteArray key = w.echoed.toUtf8();
    seedTable(w.f.window(), QList<TextRow>{{QStringLiteral("Hello"), QString()}});
    w.f->table->horizontalHeaderItem(0)->setText(QStringLiteral("en"));
    w.f->table->horizontalHeaderItem(1)->setText(QStringLiteral("de"));
    // A refused or broken language list ends the start with a box.
    for (const FakeReply& reply : languageListReplies(key)) {
        w.translation.enqueue(reply);
        const int before = w.boxes();
        w.f->auto_translate->auto_translate();
        QVERIFY(w.boxes() > before);
    }
    for (const FakeReply& reply : translateReplies(key)) {
        w.translation.enqueue(echoing(200, key, goodLanguages(key)));
        w.translation.enqueue(echoing(200, key, goodLanguages(key)));
        w.translation.enqueue(reply);
        const int requests = w.translation.requests().size();
        w.f->auto_translate->auto_translate();
        QCOMPARE(w.translation.requests().size(), requests + 3);
    }
    QVERIFY(w.f.log.containsPrefix(LogLevel::Info, QStringLiteral("Row: 0, Source Text: Hello, Translated Text: ***")));
}

void keyVerification(Walk& w) {
    const QByteArray key = w.echoed.toUtf8();
    Settings* page = w.f->settings;
    QCOMPARE(page->sapling_api_key_input->text(), w.key);
    QCOMPARE(page->google_cloud_api_key_input->text(), w.key);
    for (const FakeReply& reply : keyCheckReplies(key)) {
        w.grammar.enqueue(reply);
        page->sapling_api_key_validate_button->click();
        w.translation.enqueue(reply);
        page->google_cloud_api_key_validate_button->click();
    }
    QVERIFY(w.f.log.containsPrefix(LogLevel::Info, QStringLiteral("Received response: ")));
    QVERIFY(w.f.log.contains(LogLevel::Error,
                             QStringLiteral("Error verifying Google Cloud API key: The reply is larger than 1 MiB.")));
}

}  // namespace

class TestKeyPrivacy : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void keysStayOutOfBoxesLogsAndStreams_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("page");
        // A key of letters only passes every filter that lets identifiers through. Keys are saved
        // as typed, blanks included.
        for (const QString& key : {QStringLiteral("LettersOnlyApiKey"), QStringLiteral("AIzaSy3xK9d1g1ts42Key"),
                                   QStringLiteral(" LettersOnlyApiKey"), QStringLiteral("LettersOnlyApiKey "),
                                   QStringLiteral("  LettersOnlyApiKey  ")})
            for (const QString& page : {QStringLiteral("grammar"), QStringLiteral("machine translation"),
                                        QStringLiteral("pre-translation"), QStringLiteral("key checks")})
                QTest::addRow("%s, '%s'", qPrintable(page), qPrintable(key)) << key << page;
    }

    void keysStayOutOfBoxesLogsAndStreams() {
        QFETCH(QString, key);
        QFETCH(QString, page);
        Walk w(key);
        QByteArray streams;
        {
            LoggingOn logging;
            StdStreamsCapture capture;
            if (page == u"grammar") grammarPage(w);
            else if (page == u"machine translation") machineTranslationPage(w);
            else if (page == u"pre-translation") tablePreTranslation(w);
            else keyVerification(w);
            streams = capture.stop();
            if (QTest::currentTestFailed()) return;
        }
        const QByteArray logFile = w.f.workdir.readFile(LOG_FILE);
        // Logging was on, and its console copy was caught: the walk's failures are in both.
        const QByteArray failure = "- ERROR - ";
        QVERIFY(logFile.contains("- INFO - Session 1 - Start"));
        QVERIFY(logFile.contains(failure));
        QVERIFY(streams.contains(failure));

        // The form the services echo is part of the stored one: neither may show.
        const QString shown = received(key);
        const QByteArray secret = shown.toUtf8();
        for (const QByteArray& line : logFile.split('\n')) QVERIFY2(!line.contains(secret), line.constData());
        for (const QByteArray& line : streams.split('\n')) QVERIFY2(!line.contains(secret), line.constData());
        for (const QString& m : w.f.log.messages()) QVERIFY2(!m.contains(shown), qPrintable(m));
        // Replies of up to 1 MiB were read and used: none of them reached a log line whole.
        for (const QString& m : w.f.log.messages()) QVERIFY2(m.size() < 4096, qPrintable(m.left(300)));
        QVERIFY(w.boxes() > 0);
        for (const FakePrompts::Call& call : w.f.prompts.calls)
            for (const QString& text : {call.title, call.text, call.prefill})
                QVERIFY2(!text.contains(shown), qPrintable(text));
    }

    void cloudKeysWithControlCharactersAreNeverSent_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("box");
        for (const QString& key : {QStringLiteral("LettersOnlyApiKey\t"), QStringLiteral("LettersOnly\r\nX-Extra: ApiKey"),
                                   QStringLiteral("\x7fLettersOnlyApiKey")}) {
            const QString shown = QString(key).replace(u'\r', u'R').replace(u'\n', u'N').replace(u'\t', u'T');
            QTest::addRow("machine translation, '%s'", qPrintable(shown))
                << key << "machine translation"
                << "An error occurred during translation: The key holds control characters.";
            QTest::addRow("pre-translation, '%s'", qPrintable(shown))
                << key << "pre-translation"
                << "The key holds control characters. Please check the Google Cloud API key in the settings.";
        }
    }

    // The cloud key travels in a header, where a control character would end it early.
    void cloudKeysWithControlCharactersAreNeverSent() {
        QFETCH(QString, key);
        QFETCH(QString, page);
        QFETCH(QString, box);
        Walk w(key);
        w.translation.setDefaultReply(echoing(200, w.echoed.toUtf8(), goodLanguages(w.echoed.toUtf8())));
        if (page == u"machine translation") {
            NMT* nmt = w.f->nmt_pane;
            nmt->fill_language_selectors(mt::languageMap({{QStringLiteral("en"), QStringLiteral("English")},
                                                          {QStringLiteral("de"), QStringLiteral("German")}}));
            nmt->source_text->setPlainText(QStringLiteral("Hello"));
            nmt->translate_button->click();
            QTRY_VERIFY_WITH_TIMEOUT(nmt->translate_button->isEnabled(), 8000);
            QVERIFY(nmt->result_text->toPlainText().isEmpty());
        } else {
            seedTable(w.f.window(), QList<TextRow>{{QStringLiteral("Hello"), QString()}});
            w.f->table->horizontalHeaderItem(0)->setText(QStringLiteral("en"));
            w.f->table->horizontalHeaderItem(1)->setText(QStringLiteral("de"));
            w.f->auto_translate->auto_translate();
            QVERIFY(!w.f->table->item(0, 1) || w.f->table->item(0, 1)->text().isEmpty());
        }
        QVERIFY(w.translation.requests().isEmpty());
        QCOMPARE(w.f.prompts.lastMessage().text, box);
        for (const QString& m : w.f.log.messages()) QVERIFY2(!m.contains(w.echoed), qPrintable(m));
    }
};

QTEST_MAIN(TestKeyPrivacy)
#include "tst_key_privacy.moc"
