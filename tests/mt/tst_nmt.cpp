/*
 * Drives the translation page, NMT, from its widgets and checks what reaches the fake translation
 * service, the log, the message boxes, the clipboard and the exported file. Each test builds its
 * own Page, which puts a main window fixture, a scripted network and a separate NMT page together.
 * Replies are queued before the action that asks for them: the language list before the page is
 * built, a translation before the button is clicked. Answers to menus and save dialogs are
 * likewise queued before the signal or click that opens them. Since replies come asynchronously,
 * tests with a key wait for the language list first, and a translation counts as over once the
 * translate button is enabled again.
 */
#include "mainwindow/main_window.h"
#include "mt/mt_test_net.h"
#include "mt/nmt.h"
#include "mt/nmt_thread.h"
#include "mt/whole_text_box.h"
#include "support/main_window_fixture.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTextBlock>
#include <QTextEdit>
#include <QtTest>

using namespace tess;
using test::FakeReply;
using test::MtNet;

// Lets a FakeReply travel through QVariant, which QTest::addColumn and QFETCH need. The macro
// specializes a template of Qt's, so it stands at global scope with the full type name, outside
// the anonymous namespace.
Q_DECLARE_METATYPE(tess::test::FakeReply)

namespace {

// A string unlikely to turn up by chance, so that finding it in a log line, a box or a URL can
// only mean the key got there.
const QString kKey = QStringLiteral("SECRET-key-4711");

// The key goes into the JSON as it is, without escaping, so it must hold no quotation mark or
// backslash. An empty key gives a valid file with an empty value, which is how tests get a page
// without a key.
QByteArray settingsWithKey(const QString& key) {
    return QStringLiteral("{\"show_license\": false, \"google_cloud_api_key\": \"%1\"}").arg(key).toUtf8();
}

QStringList items(const QComboBox* c) {
    QStringList out;
    for (int i = 0; i < c->count(); ++i) out << c->itemText(i);
    return out;
}

// A page built as the main window builds it (beside the window's own, which the fixture built
// before the service pointed at the fake), its language list answered by `languages`.
struct Page {
    // Declared first, so destroyed last: the fake service outlives the page and the window that
    // may still talk to it.
    MtNet net;
    std::unique_ptr<test::MainWindowFixture> f;
    std::unique_ptr<NMT> page;
    // A plain view of `page`. It dangles once a test resets `page`, so nothing may go through it
    // after that.
    NMT* nmt = nullptr;

    // The order matters. The page asks for its languages while it is being built, so the service
    // must already be redirected, the reply queued and the key written to the settings file by
    // then. With an empty key no request is made and the queued reply stays unused.
    explicit Page(const QString& key = kKey, const FakeReply& languages = FakeReply::json(200, test::kLanguages)) {
        f = std::make_unique<test::MainWindowFixture>();
        net.apply();
        net.service.enqueue(languages);
        f->workdir.writeFile(QStringLiteral("settings/settings.json"), settingsWithKey(key));
        page = std::make_unique<NMT>(*f->window().workspace);
        nmt = page.get();
    }
    // The page goes before the fixture because it was built on the workspace of the fixture's
    // window.
    ~Page() {
        page.reset();
        f.reset();
    }
    // Waits for either outcome: the log line for filled boxes or the warning that they stay as
    // they are. True therefore means answered, not succeeded. Without a key neither line is
    // awaited, as nothing was asked, and the call returns true at once.
    bool listAnswered() {
        return key().isEmpty() || QTest::qWaitFor([&] {
            return f->log.containsPrefix(LogLevel::Info, "Populating combobox") ||
                   f->log.contains(LogLevel::Warning, "Language selectors not updated.");
        }, 5000);
    }
    QString key() const { return nmt->google_api_key; }
    // Each box becomes "title|text", so one list comparison checks number, order, title and
    // wording together.
    QStringList boxes() const {
        QStringList out;
        for (const auto& m : f->prompts.messages()) out << m.title + u'|' + m.text;
        return out;
    }
};

}  // namespace

class TestNmt : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void languageListFillsBothBoxes() {
        // Covers two odd entries. "xx" has no name, so its code stands in for it: "xx (xx)". "en"
        // comes twice: the later name wins but the first place is kept, which makes "Anglais (en)"
        // the first item and leaves three items from four entries.
        Page p(kKey, FakeReply::json(200, "{\"data\":{\"languages\":[{\"language\":\"en\",\"name\":\"English\"},"
                                          "{\"language\":\"xx\"},{\"language\":\"zh-TW\",\"name\":\"Chinese (Traditional)\"},"
                                          "{\"language\":\"en\",\"name\":\"Anglais\"}]}}"));
        QVERIFY(p.listAnswered());
        const QStringList expected{"Anglais (en)", "xx (xx)", "Chinese (Traditional) (zh-TW)"};
        QCOMPARE(items(p.nmt->src_language_selector), expected);
        QCOMPARE(items(p.nmt->tgt_language_selector), expected);
        QCOMPARE(p.nmt->src_language_selector->currentIndex(), 0);
        QCOMPARE(p.nmt->tgt_language_selector->currentText(), QStringLiteral("Anglais (en)"));
        const auto reqs = p.net.service.requests();
        // Both boxes are filled from a single request.
        QCOMPARE(reqs.size(), 1);
        QCOMPARE(reqs[0].method, QByteArray("GET"));
        QCOMPARE(reqs[0].path, QByteArray("/language/translate/v2/languages?target=en"));
        QCOMPARE(reqs[0].header("X-Goog-Api-Key"), kKey.toUtf8());
        QVERIFY(p.f->log.contains(LogLevel::Info, "API call response status code: 200"));
        // The log shows the list as it arrived, so the first "en" entry still carries the name
        // that the duplicate replaces in the boxes.
        QVERIFY(p.f->log.containsPrefix(LogLevel::Info, "Fetched languages: [{'language': 'en', 'name': 'English'}"));
    }

    void noKeyAsksNothing() {
        // Braces are needed here: `Page p(QString());` would declare a function instead of
        // building a page.
        Page p{QString()};
        QCOMPARE(p.net.service.requests().size(), 0);
        QCOMPARE(p.nmt->src_language_selector->count(), 0);
        QCOMPARE(p.nmt->src_language_selector->placeholderText(), QStringLiteral("Choose Source Language"));
    }

    void failedLanguageList_data() {
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<QStringList>("errors");
        // The body is a good language list, yet 201 is refused: only status 200 lets the list be
        // read.
        QTest::newRow("201") << FakeReply::json(201, test::kLanguages)
                             << QStringList({"Failed to fetch languages with status code: 201", "Error: Failed to fetch languages."});
        QTest::newRow("403") << FakeReply::json(403, "{}")
                             << QStringList({"Failed to fetch languages with status code: 403", "Error: Failed to fetch languages."});
        QTest::newRow("not JSON") << FakeReply{200, {}, "nope"}
                                  << QStringList({"Error: The translation service's reply could not be read as JSON."});
        // A readable reply without languages logs no error. The test still gets past
        // listAnswered() because the warning about the selectors is logged.
        QTest::newRow("empty list") << FakeReply::json(200, "{\"data\":{\"languages\":[]}}") << QStringList();
        QTest::newRow("no data") << FakeReply::json(200, "{}") << QStringList();
        // The service takes the request and never replies, so this row ends only through the
        // transfer timeout that the test shortens.
        FakeReply silent;
        silent.noAnswer = true;
        QTest::newRow("no answer") << silent << QStringList({"Error: The translation service could not be reached: Timed out"});
        // A 23 MB list is cut off after 1 MiB instead of being read and parsed whole.
        QByteArray huge = "{\"data\":{\"languages\":[";
        while (huge.size() < 23 * 1024 * 1024) huge += "{\"language\":\"xx\",\"name\":\"A language of some length\"},";
        // The loop leaves a trailing comma, and this last entry makes the whole valid JSON. The
        // row can then fail only because of its size, not its syntax.
        huge += "{\"language\":\"en\"}]}}";
        QTest::newRow("23 MB list") << FakeReply::json(200, huge) << QStringList({"Error: The reply is larger than 1 MiB."});
    }
    void failedLanguageList() {
        QFETCH(FakeReply, reply);
        QFETCH(QStringList, errors);
        // Set before the page exists, since its constructor sends the request. 300 ms also stays
        // well below the 5 s that listAnswered() allows, so the silent service is reported in
        // time.
        netSettings().translationTimeoutMs = 300;
        Page p(kKey, reply);
        QVERIFY(p.listAnswered());
        QCOMPARE(p.nmt->src_language_selector->count(), 0);
        QCOMPARE(p.nmt->tgt_language_selector->count(), 0);
        QCOMPARE(p.f->log.messages(LogLevel::Error), errors);
        // A failed list is only logged; the user sees no box until they try to translate.
        QCOMPARE(p.boxes(), QStringList());
        // Translate then names the languages, not a translation error.
        p.nmt->source_text->setPlainText(QStringLiteral("Hi"));
        p.nmt->translate_button->click();
        QCOMPARE(p.boxes(), QStringList({"Warning|Please ensure both source and target languages are selected, and "
                                         "verify your internet connection."}));
    }

    // Text, key, languages: only the first failing check speaks.
    void translateChecksInOrder_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("pickTarget");
        QTest::addColumn<QString>("message");
        // Text and key are both missing, and the text is complained about, which shows that it is
        // checked first.
        QTest::newRow("no text, no key") << "" << "" << true << "Please enter some text to translate.";
        // A blank and a line break count as text: only an empty box is refused, so the check moves
        // on to the key.
        QTest::newRow("no key") << "" << " \n" << true << "Please set the Google Cloud API key in the settings.";
        QTest::newRow("source not picked") << kKey << "x" << true
                                           << "Please ensure both source and target languages are selected, and verify "
                                              "your internet connection.";
    }
    void translateChecksInOrder() {
        QFETCH(QString, key);
        QFETCH(QString, text);
        QFETCH(bool, pickTarget);
        QFETCH(QString, message);
        Page p(key);
        QVERIFY(p.listAnswered());
        // A loaded list selects its first entry by itself, so the choice has to be taken back to
        // get an unselected source.
        p.nmt->src_language_selector->setCurrentIndex(-1);
        // Without a key the box has no items, hence the check of the count.
        if (pickTarget && p.nmt->tgt_language_selector->count()) p.nmt->tgt_language_selector->setCurrentIndex(1);
        // Leftover text shows that a click clears the old result even if a check then stops the
        // translation.
        p.nmt->result_text->setPlainText(QStringLiteral("previous"));
        p.nmt->source_text->setPlainText(text);
        p.nmt->translate_button->click();
        QCOMPARE(p.boxes(), QStringList({QStringLiteral("Warning|") + message}));
        QCOMPARE(p.nmt->result_text->toPlainText(), QString());
        QVERIFY(p.nmt->translate_button->isEnabled());
        QCOMPARE(p.nmt->status_label->text(), QString());
        // The one request is the language list from the page's construction; a refused click sends
        // nothing.
        QCOMPARE(p.net.service.requests().size(), key.isEmpty() ? 0 : 1);
    }

    void translation_data() {
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<QString>("result");  // "!" + box text for an error
        // The entity comes back unchanged: the page shows the reply's text literally and does not
        // decode HTML, in keeping with the format=text it sends.
        QTest::newRow("done") << FakeReply::json(200, test::translated("Hallo &amp; Welt")) << "Hallo &amp; Welt";
        // An entry without its text counts as an empty translation, whereas an empty list of
        // translations, two rows below, is an error.
        QTest::newRow("no translatedText") << FakeReply::json(200, "{\"data\":{\"translations\":[{}]}}") << "";
        QTest::newRow("403") << FakeReply::json(403, "{}")
                             << "!An error occurred during translation: The translation service answered with status 403 Forbidden.";
        QTest::newRow("empty translations") << FakeReply::json(200, "{\"data\":{\"translations\":[]}}")
                                            << "!An error occurred during translation: The translation service's reply holds no translation.";
        // The text alone is exactly 1 MiB, so the JSON around it pushes the reply over the limit.
        QTest::newRow("reply over 1 MiB") << FakeReply::json(200, test::translated(QByteArray(1024 * 1024, 'a')))
                                          << "!An error occurred during translation: The reply is larger than 1 MiB.";
    }
    void translation() {
        QFETCH(FakeReply, reply);
        QFETCH(QString, result);
        Page p;
        QVERIFY(p.listAnswered());
        // Index 0 is "en", selected by default as the source; index 1 is "de", as the request body
        // below shows.
        p.nmt->tgt_language_selector->setCurrentIndex(1);
        p.net.service.enqueue(reply);
        // Blanks at both ends and the line break must reach the service untrimmed. Form encoding
        // turns " a b&c \n" into "+a+b%26c+%0A"; an unescaped & would end the q field after "b".
        p.nmt->source_text->setPlainText(QStringLiteral(" a b&c \n"));
        p.nmt->translate_button->click();
        // The button is disabled within the click itself, before any reply can arrive. That makes
        // its return to enabled a usable sign that the translation has ended.
        QVERIFY(!p.nmt->translate_button->isEnabled());
        QCOMPARE(p.nmt->status_label->text(), QStringLiteral("Translating... Please wait."));
        QVERIFY(QTest::qWaitFor([&] { return p.nmt->translate_button->isEnabled(); }, 5000));
        const auto reqs = p.net.service.requests();
        // Request 0 is the language list, request 1 the translation.
        QCOMPARE(reqs.size(), 2);
        QCOMPARE(reqs[1].method, QByteArray("POST"));
        QCOMPARE(reqs[1].path, QByteArray("/language/translate/v2"));
        QCOMPARE(reqs[1].body, QByteArray("q=+a+b%26c+%0A&source=en&target=de&format=text"));
        QCOMPARE(reqs[1].header("X-Goog-Api-Key"), kKey.toUtf8());
        QVERIFY(p.f->log.contains(LogLevel::Info, "Selected target language code: de"));
        if (result.startsWith(u'!')) {
            QCOMPARE(p.boxes(), QStringList({QStringLiteral("Translation Error|") + result.mid(1)}));
            QCOMPARE(p.nmt->status_label->text(), QString());
        } else {
            QCOMPARE(p.boxes(), QStringList());
            QCOMPARE(p.nmt->result_text->toPlainText(), result);
            QVERIFY(p.nmt->status_label->text().startsWith(u"Translation completed in "));
            QVERIFY(p.nmt->status_label->text().endsWith(u" seconds."));
        }
    }

    // A reply that runs long without a break opportunity shows in the shown page, and Select All,
    // Copy and the export read it whole.
    void longReplyKeptWhole_data() {
        // The rows are 1,000,000, 999,013 and 950,000 bytes long, all below the 1 MiB limit of
        // 1,048,576 even with the JSON around them, so the size check does not step in.
        QTest::addColumn<QByteArray>("reply");
        QTest::newRow("1,000,000 letters without a break") << QByteArray(1000000, 'x');
        QTest::newRow("digits behind a sentence") << QByteArray("Das ist gut. ") + QByteArray(999000, '7');
        QTest::newRow("sentences, then a run") << QByteArray("Ein Satz. ").repeated(50000) + QByteArray(450000, 'y');
    }

    void longReplyKeptWhole() {
        QFETCH(QByteArray, reply);
        Page p;
        QVERIFY(p.listAnswered());
        p.page->resize(800, 600);
        p.page->show();
        // Only a page that is really on screen lays out and paints its text, and that is where an
        // unbroken run of this length is put to the test.
        QVERIFY(QTest::qWaitForWindowExposed(p.page.get()));
        p.nmt->tgt_language_selector->setCurrentIndex(1);
        p.net.service.enqueue(FakeReply::json(200, test::translated(reply)));
        p.nmt->source_text->setPlainText(QStringLiteral("long"));
        p.nmt->translate_button->click();
        QVERIFY(QTest::qWaitFor([&] { return p.nmt->translate_button->isEnabled(); }, 5000));
        // Runs the layout and paint events still pending for the new text before the box is read.
        QCoreApplication::processEvents();
        const QString whole = QString::fromLatin1(reply);
        QCOMPARE(p.nmt->result_text->wholeText(), whole);

        // Emptied first, so that text from an earlier test cannot pass for the copy.
        QApplication::clipboard()->clear();
        // The answer is queued before the signal that opens the menu. Emitting
        // customContextMenuRequested stands in for a right click.
        p.f->prompts.answerMenu(QStringLiteral("Select All"));
        emit p.nmt->result_text->customContextMenuRequested(QPoint(5, 5));
        p.f->prompts.answerMenu(QStringLiteral("Copy"));
        emit p.nmt->result_text->customContextMenuRequested(QPoint(5, 5));
        QCOMPARE(QApplication::clipboard()->text(), whole);

        p.f->prompts.answerSaveFile(p.f->workdir.filePath(QStringLiteral("long.txt")));
        p.nmt->export_button->click();
        QCOMPARE(p.f->workdir.readFile(QStringLiteral("long.txt")), reply);
    }

    // A long reply is shown in short blocks; what the user copies or saves is the reply itself.
    // `from`/`to` are places in the box (-1: Select All); `first`/`count` the part of the reply
    // they cover.
    void longReplySelectionCopiesReply_data() {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("count");
        QString digits;
        for (int i = 0; i < 5000; ++i) digits += QChar(u'0' + i % 10);
        // With 2047 letters in front, the first emoji takes up units 2047 and 2048, so a cut after
        // 2048 units would fall between its two surrogates.
        QString pairs = QString(2047, u'a');
        for (int i = 0; i < 1500; ++i) pairs += QStringLiteral("\U0001F600");
        // 5025 characters, with a tab, real line breaks and a no-break space. QTextEdit's own
        // plain text would give the no-break space back as an ordinary blank, so this row fails if
        // the copy is taken from there.
        const QString lines = QStringLiteral("line one\n\tline two\n") + digits + QStringLiteral("\nend\u00a0.");
        QString words;
        for (int i = 0; i < 1000; ++i) words += QStringLiteral("wort%1 ").arg(i % 10);
        // The first block holds 2048 digits, so the added break sits at place 2048. Places 2000 to
        // 2100 cover 48 digits before it, the break, and 51 digits after it: 99 characters of the
        // reply.
        QTest::newRow("part across an added break") << digits << 2000 << 2100 << 2000 << 99;
        // Only the added break is selected. It is not part of the reply, so nothing is to be
        // copied.
        QTest::newRow("from an added break to its right") << digits << 2048 << 2049 << 2048 << 0;
        QTest::newRow("Select All") << digits << -1 << -1 << 0 << 5000;
        // Twenty places hold one added break and 19 units: 7 letters and 6 whole emoji.
        QTest::newRow("surrogate pair at a cut") << pairs << 2040 << 2060 << 2040 << 19;
        QTest::newRow("real line breaks, Select All") << lines << -1 << -1 << 0 << int(lines.size());
        // 2095 places with one added break among them give 2094 characters. The real line breaks
        // count, as they belong to the reply.
        QTest::newRow("real and added breaks") << lines << 5 << 2100 << 5 << 2094;
        // The added break comes in addition to the blank and does not replace it: 100 places, 99
        // characters. Were the blank swallowed, the copied words would run together.
        QTest::newRow("words cut at a blank") << words << 2000 << 2100 << 2000 << 99;
        // Places and counts match the rows with plain line ends because each "\r\n" becomes a
        // single break in the box.
        QTest::newRow("Windows line ends, Select All") << QString(lines).replace(u'\n', QStringLiteral("\r\n")) << -1 << -1
                                                       << 0 << int(lines.size());
        QTest::newRow("Windows line ends and added breaks")
            << QString(lines).replace(u'\n', QStringLiteral("\r\n")) << 5 << 2100 << 5 << 2094;
    }

    void longReplySelectionCopiesReply() {
        QFETCH(QString, reply);
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(int, first);
        QFETCH(int, count);
        Page p;
        QVERIFY(p.listAnswered());
        p.page->resize(800, 600);
        p.page->show();
        QVERIFY(QTest::qWaitForWindowExposed(p.page.get()));
        p.nmt->tgt_language_selector->setCurrentIndex(1);
        // Lets Qt escape line breaks, tabs and the like for the JSON reply. The text is wrapped in
        // an array and the leading [" and trailing "] are cut off again: for a, line break, b the
        // array is ["a\nb"], 8 bytes with its last quotation mark at 6, so mid(2, 4) leaves a\nb.
        const QByteArray quoted = QJsonDocument(QJsonArray{reply}).toJson(QJsonDocument::Compact);
        p.net.service.enqueue(FakeReply::json(200, test::translated(quoted.mid(2, quoted.lastIndexOf('"') - 2))));
        p.nmt->source_text->setPlainText(QStringLiteral("long"));
        p.nmt->translate_button->click();
        QVERIFY(QTest::qWaitFor([&] { return p.nmt->translate_button->isEnabled(); }, 5000));
        WholeTextBox* box = p.nmt->result_text;
        // A Windows line end is one break in a text box, as in the reply's lines.
        const QString shown = QString(reply).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        QCOMPARE(box->wholeText(), shown);
        // No shown block is long, and none ends inside a surrogate pair.
        for (QTextBlock b = box->document()->begin(); b.isValid(); b = b.next()) {
            // length() includes the block separator, so this allows 2049 units of text.
            QVERIFY2(b.length() <= 2050, qPrintable(QString::number(b.length())));
            // 0xD83D is the first half of U+1F600. A block ending in it would show a broken
            // character on both sides of the break.
            QVERIFY(!b.text().endsWith(QChar(0xD83D)));
        }

        QApplication::clipboard()->clear();
        if (from < 0) {
            p.f->prompts.answerMenu(QStringLiteral("Select All"));
            emit box->customContextMenuRequested(QPoint(5, 5));
        } else {
            // The first setPosition moves the anchor too, the second only the cursor, which
            // selects the range between them.
            QTextCursor cursor(box->document());
            cursor.setPosition(from);
            cursor.setPosition(to, QTextCursor::KeepAnchor);
            box->setTextCursor(cursor);
        }
        const QString part = shown.mid(first, count);
        QCOMPARE(box->selectedWholeText(), part);
        p.f->prompts.answerMenu(QStringLiteral("Copy"));
        emit box->customContextMenuRequested(QPoint(5, 5));
        QCOMPARE(QApplication::clipboard()->text(), part);
        QApplication::clipboard()->clear();
        // The shortcut takes another way into the box than the menu, so it is checked separately,
        // with the clipboard emptied in between.
        QTest::keySequence(box, QKeySequence::Copy);
        QCOMPARE(QApplication::clipboard()->text(), part);

        p.f->prompts.answerSaveFile(p.f->workdir.filePath(QStringLiteral("reply.txt")));
        p.nmt->export_button->click();
        // The export ignores the selection and writes the whole reply as UTF-8, with "\n" as line
        // end even where the reply had "\r\n".
        QCOMPARE(p.f->workdir.readFile(QStringLiteral("reply.txt")), shown.toUtf8());
    }

    void statusLineCountsTicks() {
        Page p;
        QVERIFY(p.listAnswered());
        // The elapsed seconds are a count of timer ticks, not measured time. At 20 ms a tick, "1s"
        // appears almost at once, and the 400 ms delay keeps the translation running long enough
        // to see it.
        p.nmt->translation_timer_interval = 20;
        FakeReply slow = FakeReply::json(200, test::translated("x"));
        slow.delayMs = 400;
        p.net.service.enqueue(slow);
        p.nmt->source_text->setPlainText(QStringLiteral("a"));
        p.nmt->translate_button->click();
        QVERIFY(QTest::qWaitFor([&] { return p.nmt->status_label->text().contains(u"(1s elapsed)"); }, 2000));
        // Lets the reply arrive, so the page is not taken down in the middle of a translation.
        QVERIFY(QTest::qWaitFor([&] { return p.nmt->translate_button->isEnabled(); }, 5000));
    }

    // The page's end waits for its worker instead of destroying a running thread.
    void closingWhileTranslatingWaitsForTheWorker() {
        Page p;
        QVERIFY(p.listAnswered());
        FakeReply slow = FakeReply::json(200, test::translated("x"));
        slow.delayMs = 300;
        p.net.service.enqueue(slow);
        p.nmt->source_text->setPlainText(QStringLiteral("a"));
        p.nmt->translate_button->click();
        // A QPointer turns null when the thread object is deleted, so it can still be asked after
        // the page is gone.
        QPointer<NMTThread> worker = p.nmt->worker;
        QVERIFY(worker && worker->isRunning());
        p.page.reset();  // the page goes; the worker is waited for
        // By the time the page's destructor returns, the worker has either been deleted or has
        // finished running; a running QThread must not be destroyed.
        QVERIFY(!worker || worker->isFinished());
        // The wait runs the event loop, which a deferred deletion needs to be carried out.
        QVERIFY(QTest::qWaitFor([&] { return worker.isNull(); }, 2000));  // released by its own end
    }

    // The limit counts characters, not UTF-16 units: 5120 passes without a warning although its
    // text is 5121 units long.
    void lengthLimit_data() {
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("warnings");
        QTest::newRow("5120") << 5120 << 0;
        QTest::newRow("5121") << 5121 << 1;
        QTest::newRow("20000 pasted") << 20000 << 1;
    }
    void lengthLimit() {
        QFETCH(int, length);
        QFETCH(int, warnings);
        Page p{QString()};
        const QString smile = QString::fromUcs4(U"\U0001F600");
        // A pair straddles the limit: characters 5120 and 5121 are each a surrogate pair.
        const QString text = QString(5119, u'a') + smile + smile + QString(qMax(0, length - 5121), u'b');
        // `text` always holds both emoji and so has at least 5121 characters; the row at the limit
        // needs its own text with just one.
        const QString typed = length == 5120 ? QString(5119, u'a') + smile : text;
        QApplication::clipboard()->setText(typed);
        // A paste is one edit, so even 14,880 characters too many must bring up one warning, not
        // several.
        p.nmt->source_text->paste();
        QCOMPARE(p.f->prompts.messages().size(), warnings);
        const QString kept = QString(5119, u'a') + smile;
        QCOMPARE(p.nmt->source_text->toPlainText(), kept);
        if (warnings) {
            QCOMPARE(p.f->prompts.lastMessage().text,
                     QStringLiteral("The source text box has a limit of 5120 characters. The text will be truncated."));
            // position() counts UTF-16 units, as size() does: the cursor ends up at 5121, behind
            // the last kept emoji.
            QCOMPARE(p.nmt->source_text->textCursor().position(), kept.size());
        }
    }

    void contextMenus() {
        Page p{QString()};
        test::FakePrompts& prompts = p.f->prompts;
        // The fake records a menu's entries joined with "|", so this gives the entries of the menu
        // opened last, in order.
        auto lastMenu = [&] { return prompts.calls.last().text; };
        p.nmt->source_text->setPlainText(QStringLiteral("one two"));
        QTextCursor c = p.nmt->source_text->textCursor();
        c.setPosition(0);
        c.setPosition(3, QTextCursor::KeepAnchor);
        p.nmt->source_text->setTextCursor(c);
        prompts.answerMenu(QStringLiteral("Copy"));
        emit p.nmt->source_text->customContextMenuRequested(QPoint(5, 5));
        QCOMPARE(lastMenu(), QStringLiteral("Cut|Copy|Paste|Delete|Select All"));
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("one"));
        prompts.answerMenu(QStringLiteral("Delete"));
        emit p.nmt->source_text->customContextMenuRequested(QPoint(5, 5));
        // Delete empties the whole box, although only "one" was selected.
        QCOMPARE(p.nmt->source_text->toPlainText(), QString());

        p.nmt->result_text->setPlainText(QStringLiteral("result"));
        prompts.answerMenu(QStringLiteral("Select All"));
        emit p.nmt->result_text->customContextMenuRequested(QPoint(5, 5));
        // The result box is read-only, so its menu offers nothing that would change the text.
        QCOMPARE(lastMenu(), QStringLiteral("Copy|Select All"));
        prompts.answerMenu(QStringLiteral("Copy"));
        emit p.nmt->result_text->customContextMenuRequested(QPoint(5, 5));
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("result"));
        QVERIFY(p.nmt->result_text->isReadOnly());
        QCOMPARE(prompts.count(test::FakePrompts::Kind::Menu), 4);
    }

    void exportTranslation() {
        Page p{QString()};
        p.nmt->export_button->click();
        QCOMPARE(p.boxes(), QStringList({"Warning|There is no translation to export."}));
        // The check for an empty result comes before the dialog, so the user is not asked for a
        // name in vain.
        QCOMPARE(p.f->prompts.count(test::FakePrompts::Kind::SaveFile), 0);

        p.nmt->result_text->setPlainText(QStringLiteral("Zeile ä\nzwei"));
        // No answer is queued, which the fake treats as a cancelled dialog. The box count below
        // stays at 1, the earlier warning: cancelling is neither an error nor a success.
        p.nmt->export_button->click();  // cancelled: nothing
        QCOMPARE(p.f->prompts.count(test::FakePrompts::Kind::SaveFile), 1);
        QCOMPARE(p.f->prompts.calls.last().title, QStringLiteral("Save Translation"));
        QCOMPARE(p.f->prompts.calls.last().text, QStringLiteral("Text Files (*.txt);;All Files (*)"));
        QCOMPARE(p.boxes().size(), 1);

        const QString path = p.f->workdir.filePath(QStringLiteral("out.txt"));
        p.f->prompts.answerSaveFile(path);
        p.nmt->export_button->click();
        QCOMPARE(p.f->workdir.readFile(QStringLiteral("out.txt")), QStringLiteral("Zeile ä\nzwei").toUtf8());
        QCOMPARE(p.boxes().last(), QStringLiteral("Info|Translation has been successfully exported to the file."));

        // The folder does not exist, so the file cannot be opened. The reason after the colon
        // depends on the system, hence the comparison of the beginning only.
        p.f->prompts.answerSaveFile(p.f->workdir.filePath(QStringLiteral("missing/folder/out.txt")));
        p.nmt->export_button->click();
        QVERIFY(p.boxes().last().startsWith(u"Error|Failed to save the file: "));
    }

    // A name typed without an extension is written as a text file while "Text Files (*.txt)" is
    // the filter; a user who picked "All Files (*)" gets the name as typed.
    void exportAddsTxtWithTheTextFilter_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("filter");  // the filter picked; empty: the first, left as it opens
        QTest::addColumn<QString>("written");
        QTest::newRow("no extension") << "out" << "" << "out.txt";
        QTest::newRow("no extension, text filter picked") << "out" << "Text Files (*.txt)" << "out.txt";
        QTest::newRow("no extension, all files picked") << "out" << "All Files (*)" << "out";
        // A name that brings its own extension keeps it even under the text filter; ".txt" is
        // added only where there is none.
        QTest::newRow("own extension") << "out.md" << "" << "out.md";
    }

    void exportAddsTxtWithTheTextFilter() {
        QFETCH(QString, typed);
        QFETCH(QString, filter);
        QFETCH(QString, written);
        Page p{QString()};
        p.nmt->result_text->setPlainText(QStringLiteral("Zeile"));
        p.f->prompts.answerSaveFile(p.f->workdir.filePath(typed), filter);
        p.nmt->export_button->click();
        QCOMPARE(p.boxes().last(), QStringLiteral("Info|Translation has been successfully exported to the file."));
        QCOMPARE(p.f->workdir.readFile(written), QByteArray("Zeile"));
        // Where the extension was added, no second file may be left under the name as typed.
        if (written != typed) QVERIFY(!QFileInfo::exists(p.f->workdir.filePath(typed)));
    }

    void keyNeverInLogsBoxesOrUrls() {
        Page p;
        QVERIFY(p.listAnswered());
        // The service's own error text repeats the key, so passing that text on to the box or the
        // log would give it away.
        p.net.service.enqueue(FakeReply::json(403, "{\"error\":{\"message\":\"key " + kKey.toUtf8() + " refused\"}}"));
        p.nmt->source_text->setPlainText(QStringLiteral("a"));
        p.nmt->translate_button->click();
        QVERIFY(QTest::qWaitFor([&] { return p.nmt->translate_button->isEnabled(); }, 5000));
        // Makes sure there is a box to look at; with none, the loop below would pass without
        // checking anything.
        QCOMPARE(p.boxes().size(), 1);
        for (const QString& b : p.boxes()) QVERIFY(!b.contains(kKey));
        for (const QString& line : p.f->log.messages()) QVERIFY2(!line.contains(kKey), qPrintable(line));
        // Covers both the language list and the translation request: the key travels in the
        // header, not in the path or its query.
        for (const auto& r : p.net.service.requests()) {
            QVERIFY(!r.path.contains(kKey.toUtf8()));
            QCOMPARE(r.header("X-Goog-Api-Key"), kKey.toUtf8());
        }
    }
};

// With Qt Widgets in use this creates a QApplication, which the widgets and the clipboard need.
// The .moc include after it is required because a class with Q_OBJECT is declared in a .cpp file.
QTEST_MAIN(TestNmt)
#include "tst_nmt.moc"
