/*
 * Runs the grammar page: it watches the text box, sends the text for checking after a pause in
 * typing, and colours the edits that come back. A change passes through limit_text_length and
 * start_timer; the timer then calls check_errors, whose answer travels through requestEdits to
 * finishCheck and apply_highlighting. m_checkInFlight keeps these checks from running side by
 * side, and m_checkPending remembers that another was wanted meanwhile. Answers are used only
 * while checking is enabled and the box still holds the text that was sent. errors and errors_text
 * are set together because the spans have meaning only against that text.
 */
#include "grammar/grammar_checker.h"

#include "app/core/guard.h"
#include "app/core/logger.h"
#include "app/core/settings_record.h"
#include "app/prompts.h"
#include "grammar/core/grammar_settings.h"
#include "grammar/core/grammar_text.h"
#include "platform/http_client.h"
#include "platform/net_settings.h"
#include "platform/pytext.h"
#include "platform/service_text.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QTextEdit>
#include <QTimer>

namespace tess {

using grammar::GrammarEdit;

namespace {

const QString kTextEditStyle = QStringLiteral(
    "QTextEdit { background-color: #202229; color: #F5F5F5; font-size: 16px; font-family: \"Segoe UI\"; "
    "border-width: 1px; border-style: solid; border-color: #454853; border-radius: 5px; padding: 5px; }");

}  // namespace

GrammarChecker::GrammarChecker(QWidget* parent, QString settingsFile)
    : QWidget(parent), window(parent), settings_file(std::move(settingsFile)) {
    // Holds the page's state and timer; what the user sees is grammar_checker_widget.
    setVisible(false);
    // The selector shows the first language from the start, and every request carries it.
    current_language = grammar::grammar_check_language_map().first().first;
    setupUI();
    // Must run before the client is made, because the client keeps its own copy of the key. The
    // timeout is cut to whole seconds there and multiplied back in requestEdits, so 2500 ms
    // becomes 2000 ms.
    load_settings();
    sapling_client = std::make_unique<grammar::SaplingClient>(sapling_api_key, netSettings().grammarBaseUrl,
                                                               netSettings().grammarTimeoutMs / 1000);
}

GrammarChecker::~GrammarChecker() {
    // The page widget lives in the main window's stack once placed; before that it is ours.
    if (grammar_checker_widget && !grammar_checker_widget->parent()) delete grammar_checker_widget;
}

// Both outcomes assign the key: the file's value, which may be empty, or the fallback when the
// file could not be used.
void GrammarChecker::load_settings() {
    sapling_api_key.clear();
    auto key = grammar::readSaplingKey(settings_file);
    if (key) {
        sapling_api_key = *key;
        return;
    }
    // A file that cannot be read or parsed is left exactly as it is: it may hold the user's
    // other settings, and only the settings page may replace it.
    logger().error(QStringLiteral("Error loading settings file: ") + key.errorMessage() +
                   QStringLiteral(". Using fallback settings."));
    sapling_api_key = settings::toQString(settings::FALLBACK_SETTINGS()["sapling_api_key"]);
}

void GrammarChecker::setupUI() {
    // Created without a parent so that the page can be placed elsewhere later. The controls below
    // need no parent either: adding them to this widget's layout makes them its children, and they
    // are deleted with it.
    grammar_checker_widget = new QWidget;
    grammar_checker_layout = new QGridLayout(grammar_checker_widget);
    grammar_checker_layout->setSpacing(10);
    grammar_checker_layout->setContentsMargins(10, 10, 10, 0);

    grammar_checker_label = new QLabel(QStringLiteral("Grammar Checker"));
    grammar_checker_label->setContentsMargins(0, 0, 0, 6);
    grammar_checker_label->setStyleSheet(QStringLiteral("QLabel { color: #8BE9FD; }"));
    grammar_checker_layout->addWidget(grammar_checker_label, 0, 0, 1, 4);

    toggle_grammar_check_button = new QPushButton(QStringLiteral("Toggle Grammar Check"));
    toggle_grammar_check_button->setStatusTip(QStringLiteral("Toggle grammar check"));
    toggle_grammar_check_button->setToolTip(QStringLiteral("Toggle grammar check"));
    toggle_grammar_check_button->setCheckable(true);
    grammar_checker_layout->addWidget(toggle_grammar_check_button, 1, 0, 1, 2);

    grammar_check_language_combobox = new QComboBox;
    grammar_check_language_combobox->setStatusTip(QStringLiteral("Choose a language"));
    grammar_check_language_combobox->setToolTip(QStringLiteral("Choose a language"));
    for (const auto& entry : grammar::grammar_check_language_map()) grammar_check_language_combobox->addItem(entry.second);
    grammar_checker_layout->addWidget(grammar_check_language_combobox, 1, 2, 1, 2);

    grammar_checker_text_edit = new QTextEdit;
    grammar_checker_text_edit->setPlaceholderText(QStringLiteral("Revise your text here..."));
    // Makes a right click emit customContextMenuRequested, connected below, instead of opening the
    // built-in menu.
    grammar_checker_text_edit->setContextMenuPolicy(Qt::CustomContextMenu);
    grammar_checker_text_edit->setStyleSheet(kTextEditStyle);
    grammar_checker_layout->addWidget(grammar_checker_text_edit, 2, 0, 1, 4);

    grammar_checker_save_button = new QPushButton(QStringLiteral("Save"));
    grammar_checker_save_button->setStatusTip(QStringLiteral("Save to file"));
    grammar_checker_save_button->setToolTip(QStringLiteral("Save to file"));
    grammar_checker_layout->addWidget(grammar_checker_save_button, 3, 0, 1, 4);

    status_label = new QLabel;
    grammar_checker_layout->addWidget(status_label, 4, 0, 1, 4);

    timer = new QTimer(this);
    timer->setSingleShot(true);

    connect(toggle_grammar_check_button, &QPushButton::clicked, this, guard([this] { toggle_grammar_check(); }));
    // Connected after the items were added: the first item added to an empty combo box changes the
    // current index, which would otherwise run the language handler during setup.
    connect(grammar_check_language_combobox, &QComboBox::currentIndexChanged, this,
            guard([this] { change_grammar_check_language(); }));
    // Slots run in the order they were connected, so the length limit has to stay ahead of
    // start_timer, which then reads text already cut to size.
    connect(grammar_checker_text_edit, &QTextEdit::textChanged, this, guard([this] { limit_text_length(); }));
    connect(grammar_checker_text_edit, &QTextEdit::customContextMenuRequested, this,
            guard([this](const QPoint& pos) { showContextMenu(pos); }));
    connect(grammar_checker_text_edit, &QTextEdit::textChanged, this, guard([this] { start_timer(); }));
    connect(grammar_checker_save_button, &QPushButton::clicked, this, guard([this] { save_to_docx(); }));
    connect(timer, &QTimer::timeout, this, guard([this] { check_errors(); }));
}

void GrammarChecker::limit_text_length() {
    const QString text = grammar_checker_text_edit->toPlainText();
    const auto cut = grammar::cutToLimit(text);
    if (!cut) return;
    prompts::warning(window, QStringLiteral("The source text box has a limit of %1 characters. The text will be truncated.")
                                 .arg(grammar::kTextLimit));
    // This emits textChanged again before returning. The nested round finds nothing to cut and
    // start_timer records the shortened text; when the outer signal reaches start_timer, the text
    // equals last_text and the timer is not started twice.
    grammar_checker_text_edit->setPlainText(*cut);
    QTextCursor cursor = grammar_checker_text_edit->textCursor();
    // setPlainText leaves the cursor at the start, so it is moved to the end. Cursor positions are
    // UTF-16 units, hence the size of the cut text and not kTextLimit, which counts code points.
    cursor.setPosition(int(cut->size()));
    grammar_checker_text_edit->setTextCursor(cursor);
}

void GrammarChecker::start_timer() {
    const QString text = grammar_checker_text_edit->toPlainText();
    // textChanged also fires when only formatting changes; comparing the text keeps that from
    // causing a check.
    if (text == last_text) return;
    logger().info(QStringLiteral("Starting timer..."));
    last_text = text;
    // Starting a running timer restarts it, so the check comes one second after the last change:
    // edits at 0, 0.4 and 0.8 seconds lead to one check at 1.8.
    timer->start(1000);
}

void GrammarChecker::check_errors() {
    logger().info(QStringLiteral("Checking errors..."));
    const QString text = grammar_checker_text_edit->toPlainText();
    // Tested before the enabled flag, so clearing the box does not bring up the warning that
    // checking is disabled.
    if (py::isBlank(text)) {
        logger().info(QStringLiteral("Text is empty, skipping error check."));
        return;
    }
    logger().info(QStringLiteral("Text to check: ") + text);
    if (!grammar_check_enabled) {
        reportCheckFailure(QStringLiteral("Grammar check is disabled. Please select \"Toggle Grammar Check.\""));
        return;
    }
    if (m_checkInFlight) {
        // A flag and not a queue: several requests made during one check lead to a single
        // follow-up, which reads the text and language afresh.
        m_checkPending = true;  // checked as soon as the answer in flight is in
        return;
    }
    // Set before sending, so the flag is already in place whenever the callback clears it.
    m_checkInFlight = true;
    requestEdits(text, current_language, [this, text](const Result<QList<GrammarEdit>>& edits) {
        // Cleared before the follow-up below, since check_errors would otherwise only mark itself
        // pending again and send nothing.
        m_checkInFlight = false;
        finishCheck(text, edits);
        if (m_checkPending) {
            // Reset first; left set, it would make the next answer start yet another check.
            m_checkPending = false;
            check_errors();
        }
    });
}

void GrammarChecker::finishCheck(const QString& sentText, const Result<QList<GrammarEdit>>& edits) {
    // Comes before the error test, so a user who has switched checking off is not shown a failure
    // from the abandoned request.
    if (!grammar_check_enabled) {
        logger().info(QStringLiteral("Grammar check was switched off while checking; answer dropped."));
        return;
    }
    if (!edits) {
        reportCheckFailure(QStringLiteral("Error checking errors: ") + edits.errorMessage());
        return;
    }
    if (grammar_checker_text_edit->toPlainText() != sentText) {
        // The spans refer to text that is gone; the change has already scheduled a new check.
        logger().info(QStringLiteral("Text changed while it was checked; answer dropped."));
        return;
    }
    // Stored before the highlighter test, so the edits and their text are kept even when there is
    // nothing to colour them with.
    errors = *edits;
    errors_text = sentText;
    logger().info(QStringLiteral("Errors found: ") + shortServiceText(grammar::editsToText(errors), sapling_api_key));
    if (!highlighter) {
        logger().warning(QStringLiteral("Highlighter is not initialized, skipping"));
        return;
    }
    highlighter->set_errors(errors, sentText);
    apply_highlighting(errors, sentText);
}

void GrammarChecker::reportCheckFailure(const QString& message) {
    logger().error(message);
    prompts::warning(window, message);
}

// The selector holds display names while requests need codes, so the name is looked up in the
// table; an unknown name leaves the language as it was. With checking disabled the code is only
// remembered, because check_errors would show a warning for text that is not blank. A change made
// during a request leaves a pending check, which uses the new language.
void GrammarChecker::change_grammar_check_language() {
    const auto code = grammar::languageCodeFor(grammar_check_language_combobox->currentText());
    if (!code) return;
    current_language = *code;
    logger().info(QStringLiteral("Grammar Check Language changed to ") + current_language);
    if (grammar_check_enabled) check_errors();
}

void GrammarChecker::apply_highlighting(const QList<GrammarEdit>& edits, const QString& sentText) {
    if (!grammar_check_enabled || !highlighter) {
        logger().warning(QStringLiteral("Grammar check is disabled or highlighter is not initialized, skipping highlighting."));
        return;
    }
    logger().info(QStringLiteral("Applying highlighting..."));
    // Extra selections colour the view only: the document, its formats and its undo history
    // stay as the user left them.
    QList<QTextEdit::ExtraSelection> selections;
    QTextDocument* doc = grammar_checker_text_edit->document();
    // characterCount includes the final paragraph separator, so "abc" counts 4 and the last valid
    // cursor position is 3. QTextCursor refuses positions beyond that, which is why both ends are
    // capped.
    const int last = doc->characterCount() - 1;
    for (const auto& coloured : grammar::colouredSpans(edits, sentText, highlighter->error_format_map)) {
        QTextCursor cursor(doc);
        // The first call moves anchor and position together; the second keeps the anchor, which
        // selects the span between them.
        cursor.setPosition(qMin(coloured.span.start, last));
        cursor.setPosition(qMin(coloured.span.end, last), QTextCursor::KeepAnchor);
        selections.append({cursor, coloured.format});
        logger().error(QStringLiteral("Error highlighted: ") + coloured.editText);
    }
    // Replaces the whole previous list, so an answer without edits also removes the old colouring.
    grammar_checker_text_edit->setExtraSelections(selections);
}

void GrammarChecker::clear_highlighting() { grammar_checker_text_edit->setExtraSelections({}); }

// Hands done either the edits or an error, whichever step produced it, so check_errors has one
// place to clear its in-flight flag. The empty session id makes the client use its default, which
// ties this page's checks to one session.
void GrammarChecker::requestEdits(const QString& text, const QString& lang, EditsDone done) {
    const auto& client = *sapling_client;
    logger().info(QStringLiteral("Fetching edits..."));
    logger().info(QStringLiteral("Request data: ") + client.loggedBody(text, {}, lang));
    http::Request request;
    request.method = "POST";
    request.url = client.editsUrl();
    request.headers = {{"Content-Type", "application/json"}};
    request.body = client.editsBody(text, {}, lang);
    request.timeoutMs = client.timeout * 1000;
    // The key is copied into the callback, so the reply is masked with the key that was sent,
    // whatever happens to the client in the meantime.
    http::send(request, this, [done = std::move(done), key = client.api_key](const http::Response& response) {
        runGuarded([&] {
            auto reply = grammar::SaplingClient::readReply(
                {response.transportOk(), response.status, response.body, response.error}, key);
            if (!reply) {
                done(reply.error());
                return;
            }
            // A reply that is a valid JSON object can still fail here, on a malformed edit; that
            // error reaches finishCheck in the same way as a refused request.
            done(grammar::editsFromReply(*reply, key));
        });
    });
}

}  // namespace tess
