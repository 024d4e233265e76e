// The grammar page's switch, suggestion menu and Save.

#include "grammar/grammar_checker.h"

#include "app/core/guard.h"
#include "app/core/logger.h"
#include "app/prompts.h"
#include "grammar/core/grammar_docx.h"
#include "platform/http_client.h"
#include "platform/net_settings.h"
#include "platform/service_text.h"
#include "settings_page/core/key_verifier.h"
#include "settings_page/key_check_report.h"

#include <QMenu>
#include <QPushButton>
#include <QTextEdit>
#include <QTimer>

namespace tess {

using grammar::GrammarEdit;

namespace {

const QString kMenuStyle = QStringLiteral(
    "QMenu { background-color: #202229; color: #F5F5F5; font-size: 16px; font-family: \"Segoe UI\"; "
    "border-width: 1px; border-style: solid; border-color: #8BE9FD; }"
    "QMenu::item { background-color: transparent; padding: 5px 10px; }"
    "QMenu::item:selected { background-color: #8BE9FD; color: #202229; }");

}  // namespace

// ---- switching -------------------------------------------------------------------------------

void GrammarChecker::toggle_grammar_check() {
    if (m_toggleBusy) return;
    // The button's checked state is taken as what the user wants, not as what is already in force.
    if (toggle_grammar_check_button->isChecked())
        switchOn();
    else
        switchOff();
}

void GrammarChecker::switchOff() {
    // Switching off needs no network: it only undoes what switching on set up.
    grammar_check_enabled = false;
    // Deleting and nulling go together, because switchOn makes a new highlighter only while this
    // pointer is null.
    delete highlighter;
    highlighter = nullptr;
    clear_highlighting();
    // The stored handle cuts just the connection switchOn made, so other listeners to the text box
    // are left alone. Clearing signal_connected lets the next switchOn connect again.
    if (signal_connected) QObject::disconnect(m_switchConnection);
    signal_connected = false;
    prompts::info(window, QStringLiteral("Grammar check has been disabled."));
}

// Runs as a chain in which each reply starts the next step: the site is reachable, the key is
// accepted, then a first check of the present text. Each way out goes through finishSwitching,
// which gives back the button and the cursor taken here.
void GrammarChecker::switchOn() {
    m_toggleBusy = true;
    toggle_grammar_check_button->setEnabled(false);  // no second click while the answers are out
    // The page shows the wait; its boxes, windows of their own, keep their usual cursor, and the
    // text box keeps its own, since typing goes on meanwhile.
    grammar_checker_widget->setCursor(Qt::BusyCursor);
    check_internet_connection([this](bool reachable) {
        if (!reachable) {
            prompts::warning(window, QStringLiteral("No internet connection is available. Please check your internet "
                                                    "connection and try again."));
            finishSwitching(false);
            return;
        }
        verifyKey([this](bool accepted) {
            if (!accepted) {
                finishSwitching(false);
                return;
            }
            // State changes only after both answers are good, so a refused key or a missing
            // connection leaves no highlighter or connection behind.
            grammar_check_enabled = true;
            if (!highlighter)
                highlighter = new grammar::GrammarHighlighter(grammar_checker_text_edit->document(),
                                                              grammar::get_error_format_map());
            // A second connection would call start_timer twice for each change, and
            // m_switchConnection would keep only the later handle, leaving switchOff unable to cut
            // the first.
            if (!signal_connected) {
                m_switchConnection = connect(grammar_checker_text_edit, &QTextEdit::textChanged, this,
                                             guard([this] { start_timer(); }));
                signal_connected = true;
            }
            // The text already on the page is checked now, since textChanged fires only on the
            // next change. The button stays locked until this reply is in.
            immediate_grammar_check([this] {
                prompts::info(window, QStringLiteral("Grammar check has been enabled."));
                finishSwitching(true);
            });
        });
    });
}

void GrammarChecker::finishSwitching(bool on) {
    grammar_checker_widget->unsetCursor();
    // With false this also unchecks the button that the user's click had just checked, so it shows
    // the state really reached.
    toggle_grammar_check_button->setChecked(on);
    toggle_grammar_check_button->setEnabled(true);
    // Cleared last: should setChecked lead back into toggle_grammar_check, that call still finds
    // the flag set and returns.
    m_toggleBusy = false;
}

// Tells `done` whether the grammar site gave any answer at all. An error reply such as status 503
// counts as reachable, because this step tests the connection and not the service.
void GrammarChecker::check_internet_connection(std::function<void(bool)> done) {
    http::Request request;
    request.url = QUrl(netSettings().grammarSiteUrl);
    request.timeoutMs = netSettings().grammarSiteTimeoutMs;
    http::send(request, this, [this, done = std::move(done)](const http::Response& response) {
        runGuarded([&] {
            if (response.transportOk() || response.status != 0) {
                done(true);  // any status, any size, any body: the site answered
                return;
            }
            // A plain failure to connect is left to the caller's own warning. Any other failure
            // without a status is first explained here with its error text, and the caller's
            // warning comes after it.
            if (!response.connectionFailed) handle_blocking_issue(response.error);
            done(false);
        });
    });
}

void GrammarChecker::handle_blocking_issue(const QString& error) {
    prompts::warning(this, QStringLiteral("An issue was detected: ") + error +
                               QStringLiteral(". Please check your firewall or network settings and try again."));
}

// Checks the whole text without waiting for the timer and calls `then` once the reply has been
// dealt with, whether it succeeded or failed. It shares m_checkInFlight and m_checkPending with
// the ordinary check cycle.
void GrammarChecker::immediate_grammar_check(std::function<void()> then) {
    const QString text = grammar_checker_text_edit->toPlainText();
    m_checkInFlight = true;
    requestEdits(text, current_language, [this, text, then = std::move(then)](const Result<QList<GrammarEdit>>& edits) {
        m_checkInFlight = false;
        if (!edits) {
            const QString message = QStringLiteral("Error performing immediate grammar check: ") + edits.errorMessage();
            logger().error(message);
            prompts::critical(this, message);
        } else if (grammar_checker_text_edit->toPlainText() == text) {
            // Reached only if the text is still the one sent; the edits' offsets would otherwise
            // colour the wrong characters.
            apply_highlighting(*edits, text);
        }
        then();
        // A check asked for while this one was out is made up for here. The flag is cleared before
        // the call, so a request that comes later can set it afresh.
        if (m_checkPending) {
            m_checkPending = false;
            check_errors();
        }
    });
}

// The settings page's key check, sent asynchronously so the window stays usable; a refused or
// unverifiable key explains itself in the check's own box.
void GrammarChecker::verifyKey(std::function<void(bool)> done) {
    // The reply is judged against this copy, so a change of sapling_api_key during the wait cannot
    // mix one key's answer with another key.
    const QString key = sapling_api_key;
    http::send(KeyVerifier::saplingRequest(key), this, [this, key, done = std::move(done)](const http::Response& r) {
        runGuarded([&] { done(reportKeyCheck(this, KeyVerifier::judgeSapling(r, key))); });
    });
}

// ---- suggestion menu -------------------------------------------------------------------------

void GrammarChecker::showContextMenu(const QPoint& pos) {
    logger().info(QStringLiteral("Showing context menu..."));
    // This cursor is separate from the text box's own, so selecting the word leaves the user's
    // selection as it was.
    QTextCursor word = grammar_checker_text_edit->cursorForPosition(pos);
    word.select(QTextCursor::WordUnderCursor);
    const QString text = grammar_checker_text_edit->toPlainText();
    const quint64 generation = ++m_menuGeneration;  // a later right-click replaces this one
    // With no word under the pointer, or with checking switched off, there is nothing to ask the
    // service, and the menu opens at once with the editing commands alone.
    if (word.selectedText().isEmpty() || !grammar_check_enabled) {
        // An earlier right-click may have left this set. Its reply is now outdated and returns
        // before clearing the flag, so it has to be cleared here.
        m_menuInFlight = false;
        openContextMenu(pos, word, text, std::nullopt, {});
        return;
    }
    m_menuInFlight = true;
    requestEdits(text, current_language, [=, this](const Result<QList<GrammarEdit>>& edits) {
        // If two right-clicks get generations 1 and 2, the reply to 1 stops here. It must not
        // touch m_menuInFlight either, which by now belongs to request 2.
        if (generation != m_menuGeneration) return;
        m_menuInFlight = false;
        if (!edits) {
            const QString message = QStringLiteral("Error showing context menu: ") + edits.errorMessage();
            logger().error(message);
            prompts::critical(this, message);
            // A failed request still gives the user a menu, only without a suggestion line.
            openContextMenu(pos, word, text, std::nullopt, {});
            return;
        }
        // Stays empty when the text has changed during the wait, so the menu makes no statement
        // about the word.
        std::optional<grammar::SuggestionChoice> choice;
        if (grammar_checker_text_edit->toPlainText() == text)
            choice = grammar::chooseSuggestion(*edits, text, word.selectionStart(), word.selectionEnd());
        openContextMenu(pos, word, text, choice, *edits);
    });
}

// Builds one of three menus: a choice with a replacement puts that on top, a choice with an empty
// one shows a disabled "No suggestions" line, and no choice gives just the editing commands.
void GrammarChecker::openContextMenu(const QPoint& pos, QTextCursor word, const QString& sentText,
                                     const std::optional<grammar::SuggestionChoice>& choice,
                                     const QList<GrammarEdit>& edits) {
    auto* menu = new QMenu(this);
    menu->setStyleSheet(kMenuStyle);
    if (choice && !choice->replacement.isEmpty()) {
        const GrammarEdit edit = edits[choice->editIndex];
        const QString suggestion = choice->replacement;
        QAction* entry = menu->addAction(suggestion);
        // The handler runs after this function has returned, so it captures copies of the cursor,
        // the edit and the sent text instead of the references passed in.
        connect(entry, &QAction::triggered, this, guard([=, this] { apply_suggestion(word, suggestion, edit, sentText); }));
        menu->addSeparator();
    } else if (choice) {
        menu->addAction(QStringLiteral("No suggestions for '") + word.selectedText() + QLatin1Char('\''))->setEnabled(false);
    }
    // The commands below act on the text box's own selection, not on the word under the pointer.
    // The text box is also their context object, so the connections end with it.
    QTextEdit* edit = grammar_checker_text_edit;
    connect(menu->addAction(QStringLiteral("Cut")), &QAction::triggered, edit, guard([edit] { edit->cut(); }));
    connect(menu->addAction(QStringLiteral("Copy")), &QAction::triggered, edit, guard([edit] { edit->copy(); }));
    connect(menu->addAction(QStringLiteral("Paste")), &QAction::triggered, edit, guard([edit] { edit->paste(); }));
    connect(menu->addAction(QStringLiteral("Delete")), &QAction::triggered, edit,
            guard([edit] { edit->textCursor().removeSelectedText(); }));
    connect(menu->addAction(QStringLiteral("Select All")), &QAction::triggered, edit, guard([edit] { edit->selectAll(); }));

    // The menu is a child of this object and could be deleted during the delay or while it is
    // open. The QPointer then turns null, and both tests below see it.
    QPointer<QMenu> guarded(menu);
    QTimer::singleShot(100, this, guard([this, guarded, pos] {
        if (!guarded) return;
        prompts::current().execMenu(*guarded, grammar_checker_text_edit->mapToGlobal(pos));
        // Without this each right-click would leave a menu alive until its parent goes.
        // deleteLater waits for the event loop, so a handler still running is not cut off.
        if (guarded) guarded->deleteLater();
    }));
}

// Replaces the edit's span in the sent text, which need not match the word that was clicked; the
// cursor passed in is moved to that span first.
void GrammarChecker::apply_suggestion(QTextCursor cursor, const QString& suggestion, const GrammarEdit& error,
                                      const QString& sentText) {
    logger().info(QStringLiteral("Applying suggestion: ") + withoutKey(suggestion, sapling_api_key));
    auto fail = [this](const QString& why) {
        const QString message = QStringLiteral("Error applying suggestion: ") + why;
        logger().error(message);
        prompts::critical(this, message);
    };
    // The service's offsets are valid only for the text it was sent, and count code points.
    if (grammar_checker_text_edit->toPlainText() != sentText)
        return fail(QStringLiteral("the text has changed since it was checked."));
    // A character outside the basic plane is one code point but two editor positions. After a
    // single leading emoji, the service's offset 1 is therefore position 2 in the text box.
    const auto span = grammar::editorSpan(error, grammar::CodePointIndex(sentText));
    if (!span)
        return fail(QStringLiteral("the suggestion of edit %1 lies outside the text.").arg(error.number));
    cursor.setPosition(span->start);
    cursor.setPosition(span->end, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    cursor.insertText(suggestion);
    // The remaining colours refer to the old offsets. Replacing 3 characters by 5, for example,
    // shifts everything after them by 2.
    clear_highlighting();
}

// ---- saving ----------------------------------------------------------------------------------

void GrammarChecker::save_to_docx() {
    // After a successful save the path is remembered, and the next save writes to the same file
    // without asking.
    QString path = saved_file_path;
    if (path.isEmpty()) {
        path = prompts::current()
                   .getSaveFileName({nullptr, QStringLiteral("Save document"), QString(),
                                     QStringLiteral("Microsoft Word documents (*.docx);;All Files (*)"),
                                     QStringLiteral("docx")})
                   .path;
        // An empty path means that no file was chosen, so nothing is written and no message
        // appears.
        if (path.isEmpty()) return;
    }
    const Status saved = grammar::saveDocumentAsDocx(*grammar_checker_text_edit->document(), path);
    if (!saved) {
        logger().error(QStringLiteral("Error saving document: ") + saved.errorMessage());
        prompts::critical(window, QStringLiteral("Failed to save document: ") + saved.errorMessage());
        return;
    }
    // Set only after the write has succeeded, so a failed first save asks for a path again.
    saved_file_path = path;
    logger().info(QStringLiteral("Document saved as ") + path);
    prompts::info(window, QStringLiteral("Document saved successfully."));
}

}  // namespace tess
