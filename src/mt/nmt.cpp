/*
 * Builds the translation page and drives it from the language request to the finished translation.
 * The constructor lays out the widgets, then reads the key and asks for the languages; the reply
 * passes through get_google_languages into both selectors. translate_text checks the input, hands
 * it to a new NMTThread and starts the seconds timer. The thread's signal ends in
 * on_translation_done or on_translation_error, and both stop the timer and enable the button
 * again. The button stays disabled in between, so clicks cannot start a second worker beside the
 * first.
 */
#include "mt/nmt.h"

#include "app/core/guard.h"
#include "app/core/logger.h"
#include "app/core/settings_record.h"
#include "app/prompts.h"
#include "app/workspace.h"
#include "mt/core/credentials.h"
#include "mt/core/service_config.h"
#include "mt/core/text_limit.h"
#include "mt/nmt_thread.h"
#include "mt/whole_text_box.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QTextCursor>
#include <QTextEdit>
#include <QTimer>

namespace tess {

namespace {
const QString kBoxStyle = QStringLiteral(
    "QTextEdit { font-family: 'Segoe UI'; font-size: 16px; border: 1px solid #454853; border-radius: 5px; "
    "padding: 5px; }");
}  // namespace

NMT::NMT(Workspace& w, QWidget* parent) : QWidget(parent), window(w) {
    // Has to come before load_settings, which may clear and fill the selectors created here.
    setupUI();
    load_settings();
    translation_timer = new QTimer(this);
    connect(translation_timer, &QTimer::timeout, this, guard([this] { update_status_label(); }));
    // The program may end without destroying the page first.
    connect(qApp, &QCoreApplication::aboutToQuit, this, guard([this] { waitForWorker(); }));
}

NMT::~NMT() {
    waitForWorker();
}

// Blocks the caller without a time limit until work() has returned. It may run twice, at
// aboutToQuit and in the destructor: a deleted worker leaves the QPointer null, and wait() on a
// finished thread returns at once.
void NMT::waitForWorker() {
    if (!worker) return;
    // Removes just the connections that have the page as receiver, so a signal emitted from now on
    // no longer reaches it. The finished -> deleteLater connection has the thread itself as
    // receiver and stays.
    worker->disconnect(this);
    worker->wait();
}

void NMT::styleBox(QTextEdit* box) {
    box->setStyleSheet(kBoxStyle);
    // Makes Qt emit customContextMenuRequested instead of opening its standard menu; setupUI
    // connects that signal for each box.
    box->setContextMenuPolicy(Qt::CustomContextMenu);
}

void NMT::setupUI() {
    nmt_layout = new QGridLayout;
    nmt_layout->setSpacing(10);
    nmt_layout->setContentsMargins(10, 10, 10, 0);

    nmt_label = new QLabel(QStringLiteral("Neural Machine Translation"));
    nmt_label->setStyleSheet(QStringLiteral("QLabel { color: #8BE9FD; }"));
    nmt_label->setContentsMargins(0, 0, 0, 6);

    source_text = new QTextEdit;
    styleBox(source_text);
    source_text->setPlaceholderText(QStringLiteral("Enter the source text here..."));
    // Formatting is dropped on paste, so the box shows the same plain text that translate_text
    // sends.
    source_text->setAcceptRichText(false);
    // Fires on every change, also on those made by code, such as the setPlainText in
    // limit_text_length.
    connect(source_text, &QTextEdit::textChanged, this, guard([this] { limit_text_length(); }));
    connect(source_text, &QWidget::customContextMenuRequested, this,
            guard([this](const QPoint& pos) { showSourceContextMenu(pos); }));

    // The placeholder shows while no item is current, which is the state until a language list has
    // arrived.
    const auto makeSelector = [](const QString& placeholder, const QString& tip) {
        auto* combo = new QComboBox;
        combo->setPlaceholderText(placeholder);
        combo->setToolTip(tip);
        combo->setStatusTip(tip);
        return combo;
    };
    src_language_selector = makeSelector(QStringLiteral("Choose Source Language"), QStringLiteral("Choose source language"));
    tgt_language_selector = makeSelector(QStringLiteral("Choose Target Language"), QStringLiteral("Choose target language"));

    translate_button = new QPushButton(QStringLiteral("Translate"));
    translate_button->setToolTip(QStringLiteral("Translate"));
    translate_button->setStatusTip(QStringLiteral("Translate"));
    connect(translate_button, &QPushButton::clicked, this, guard([this] { translate_text(); }));

    // A reply can hold a paragraph of a megabyte: the box shows it in short blocks, lazily, and
    // keeps the whole reply for Copy, drag and the export.
    result_text = new WholeTextBox;
    styleBox(result_text);
    result_text->setPlaceholderText(
        QStringLiteral("Translation appears here... Export below or right-click to select all and copy."));
    result_text->setReadOnly(true);
    connect(result_text, &QWidget::customContextMenuRequested, this,
            guard([this](const QPoint& pos) { showResultContextMenu(pos); }));

    export_button = new QPushButton(QStringLiteral("Export Translation"));
    export_button->setToolTip(QStringLiteral("Export Translation"));
    export_button->setStatusTip(QStringLiteral("Export Translation"));
    connect(export_button, &QPushButton::clicked, this, guard([this] { export_translation(); }));

    status_label = new QLabel;
    translation_status_counter = 0;

    nmt_layout->addWidget(nmt_label, 0, 0, 1, 2);
    nmt_layout->addWidget(source_text, 1, 0, 1, 2);
    nmt_layout->addWidget(src_language_selector, 2, 0, 1, 1);
    nmt_layout->addWidget(tgt_language_selector, 2, 1, 1, 1);
    nmt_layout->addWidget(translate_button, 3, 0, 1, 2);
    nmt_layout->addWidget(result_text, 4, 0, 1, 2);
    nmt_layout->addWidget(export_button, 5, 0, 1, 2);
    nmt_layout->addWidget(status_label, 6, 0, 1, 2);
    // The widgets above were created without a parent; setting the layout makes them children of
    // the page, which then deletes them.
    setLayout(nmt_layout);
}

void NMT::load_settings() {
    google_api_key = mt::pageApiKey(settings::SETTINGS_FILE);
    // Without a key no request is sent, and translate_text refuses with its own message about the
    // key.
    if (!google_api_key.isEmpty()) update_language_selectors();
}

void NMT::update_language_selectors() {
    src_language_selector->clear();
    tgt_language_selector->clear();
    // A refused key never reaches the network. It ends like a failed reply: an empty map, empty
    // selectors and a warning in the log.
    if (const auto refused = mt::unsendableKey(google_api_key)) {
        logger().error(QStringLiteral("Error: ") + refused->text);
        fill_language_selectors({});
        return;
    }
    const mt::ServiceConfig config = mt::serviceConfig();
    http::send(mt::languagesRequest(config.baseUrl, google_api_key, true, config.requestTimeoutMs), this,
               guard([this, key = google_api_key](const http::Response& reply) {
                   fill_language_selectors(get_google_languages(reply, key));
               }));
}

// The reply passes four gates in turn: transport, status, JSON, then the shape of the list. The
// first that fails logs its reason and gives an empty map, so the caller needs to test only for
// emptiness.
mt::LanguageMap NMT::get_google_languages(const http::Response& reply, const QString& apiKey) {
    const auto fail = [](const QString& text) {
        logger().error(QStringLiteral("Error: ") + text);
        return mt::LanguageMap();
    };
    if (!reply.transportOk()) return fail(mt::replyError(reply, apiKey).text);
    logger().info(QStringLiteral("API call response status code: ") + QString::number(reply.status));
    if (reply.status != 200) {
        logger().error(QStringLiteral("Failed to fetch languages with status code: ") + QString::number(reply.status));
        return fail(QStringLiteral("Failed to fetch languages."));
    }
    const auto json = mt::readJsonReply(reply, apiKey);
    if (!json) return fail(json.error().text);
    const auto entries = mt::languagesFromReply(json.value());
    if (!entries) return fail(entries.error().text);
    logger().info(QStringLiteral("Fetched languages: ") + mt::entriesText(entries.value(), apiKey));
    return mt::languageMap(entries.value());
}

void NMT::fill_language_selectors(const mt::LanguageMap& languages) {
    // Cleared here as well as before the request: if two requests overlap, the second reply
    // replaces the first list instead of being appended to it.
    src_language_selector->clear();
    tgt_language_selector->clear();
    if (languages.isEmpty()) {
        logger().warning(QStringLiteral("Language selectors not updated."));
        return;
    }
    logger().info(QStringLiteral("Populating combobox with languages: ") + languages.text(google_api_key));
    // The item text is the only place the page keeps a language code; translate_text gets it back
    // with codeFromItem, so the two functions must agree on the format.
    const QStringList items = mt::comboItems(languages);
    src_language_selector->addItems(items);
    tgt_language_selector->addItems(items);
    // A combo box with a placeholder stays at no item; each list shows its first language.
    src_language_selector->setCurrentIndex(0);
    tgt_language_selector->setCurrentIndex(0);
}

void NMT::limit_text_length() {
    const QString text = source_text->toPlainText();
    // Counts code points, not QString's UTF-16 units: an emoji such as U+1F600 counts as one here,
    // though size() counts two.
    if (mt::codePointCount(text) <= mt::SOURCE_TEXT_LIMIT) return;
    prompts::warning(this, QStringLiteral("The source text box has a limit of %1 characters. The text will be truncated.")
                               .arg(mt::SOURCE_TEXT_LIMIT));
    // Read again instead of reusing `text`, so the cut applies to what the box holds after the
    // warning.
    const QString kept = mt::firstCodePoints(source_text->toPlainText(), mt::SOURCE_TEXT_LIMIT);
    // This emits textChanged and enters limit_text_length again; the kept text is within the
    // limit, so the inner call returns at once. It also puts the cursor at the start, hence the
    // move to the end below.
    source_text->setPlainText(kept);
    QTextCursor cursor = source_text->textCursor();
    cursor.movePosition(QTextCursor::End);
    source_text->setTextCursor(cursor);
}

void NMT::show_error_message(const QString& message) { prompts::warning(this, message); }

// Undoes what translate_text changes before its checks. The timer needs no stop, because a refusal
// comes before it is started.
void NMT::reset_ui() {
    translate_button->setEnabled(true);
    status_label->clear();
}

// Checks the text, then the key, then the languages; the first failure picks the message. The
// button is disabled before the checks, so every way out must enable it again: refuse does so
// through reset_ui, a started worker through its signal.
void NMT::translate_text() {
    result_text->clear();
    translate_button->setEnabled(false);
    status_label->setText(QStringLiteral("Translating... Please wait."));
    const QString text = source_text->toPlainText();
    const auto refuse = [this](const QString& message) {
        show_error_message(message);
        reset_ui();
    };
    if (text.isEmpty()) return refuse(QStringLiteral("Please enter some text to translate."));
    if (google_api_key.isEmpty()) return refuse(QStringLiteral("Please set the Google Cloud API key in the settings."));
    const QString sourceItem = src_language_selector->currentText();
    const QString targetItem = tgt_language_selector->currentText();
    if (sourceItem.isEmpty() || targetItem.isEmpty())
        return refuse(QStringLiteral("Please ensure both source and target languages are selected, and verify your "
                                     "internet connection."));
    const QString src_lang = mt::codeFromItem(sourceItem);
    const QString tgt_lang = mt::codeFromItem(targetItem);
    logger().info(QStringLiteral("Selected source language code: ") + src_lang);
    logger().info(QStringLiteral("Selected target language code: ") + tgt_lang);

    // The worker gets its own copies, so later edits in the box or selectors do not touch a
    // running translation. It has no parent, so Qt does not delete it along with the page's
    // children.
    auto* next = new NMTThread(text, src_lang, tgt_lang, google_api_key);
    // The thread's own end releases it; the page only holds a weak reference.
    connect(next, &QThread::finished, next, &QObject::deleteLater);
    // The signals are emitted on the worker's thread and the page lives on the GUI thread, so Qt
    // queues them and the handlers may touch widgets. Both connections must exist before start().
    connect(next, &NMTThread::translation_done, this, guard([this](const QString& r) { on_translation_done(r); }));
    connect(next, &NMTThread::translation_error, this, guard([this](const QString& e) { on_translation_error(e); }));
    worker = next;
    next->start();
    translation_status_counter = 0;
    start_time = QDateTime::currentDateTime();
    // Even an instant reply cannot overtake this line: its queued signal is handled only after
    // control is back in the event loop. The stop() in the handlers therefore comes after this
    // start.
    translation_timer->start(translation_timer_interval);
}

void NMT::update_status_label() {
    // Counts timer ticks, not clock time, so the "s" in the label holds only with an interval of
    // 1000 ms. The final figure is measured from start_time instead.
    translation_status_counter += 1;
    status_label->setText(
        QStringLiteral("Translating... Please wait. (%1s elapsed)").arg(translation_status_counter));
}

void NMT::on_translation_done(const QString& result) {
    translate_button->setEnabled(true);
    result_text->setWholeText(result);
    // Without this the next tick would overwrite the completion text set below.
    translation_timer->stop();
    // Milliseconds to seconds: 2500 becomes 2.5 and is shown as "2.50". With no start time it is
    // 0.
    const double seconds = start_time ? double(start_time->msecsTo(QDateTime::currentDateTime())) / 1000 : 0.0;
    status_label->setText(QStringLiteral("Translation completed in %1 seconds.").arg(seconds, 0, 'f', 2));
}

void NMT::on_translation_error(const QString& error) {
    prompts::critical(this, QStringLiteral("An error occurred during translation: ") + error,
                      QStringLiteral("Translation Error"));
    translate_button->setEnabled(true);
    // The result box is already empty, since translate_text cleared it at the start; clearing the
    // status also removes the count of seconds.
    status_label->clear();
    translation_timer->stop();
}

}  // namespace tess
