/*
 * Runs the checks that come before an automatic translation of the grid and hands over to
 * process_translations once they have passed. auto_translate looks for source text, loads the key,
 * tests the network and then has the two language codes confirmed, stopping at the first step that
 * fails. The codes come from the headers of columns 0 and 1, and a code typed in by the user is
 * written back there. The steps share state through members: api_key must be set before a code is
 * validated, and source_lang and target_lang are set last.
 */
#include "mt/auto_translation.h"

#include "app/core/logger.h"
#include "app/prompts.h"
#include "app/core/settings_record.h"
#include "app/workspace.h"
#include "mt/core/credentials.h"
#include "mt/core/language_codes.h"
#include "mt/core/service_config.h"
#include "mt/network_check.h"
#include "platform/pytext.h"

#include <QScopeGuard>
#include <QTableWidget>

namespace tess {

namespace {

const QString kKeyMissing = QStringLiteral("Please set the Google Cloud API key in the settings.");

void box(QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& text) {
    prompts::show({parent, icon, title, text, QMessageBox::Ok, QMessageBox::Ok});
}

// A column without a header item yields its 1-based number, so column 0 reads as "1". The caller
// therefore gets a label for every column.
QString headerText(QTableWidget* table, int column) {
    const QTableWidgetItem* item = table->horizontalHeaderItem(column);
    return item ? item->text() : QString::number(column + 1);
}

void setHeaderText(QTableWidget* table, int column, const QString& text) {
    if (QTableWidgetItem* item = table->horizontalHeaderItem(column)) {
        item->setText(text);
    } else {
        // The table takes ownership of the new item, so it is not deleted here.
        table->setHorizontalHeaderItem(column, new QTableWidgetItem(text));
    }
}

}  // namespace

AutoTranslation::AutoTranslation(Workspace& w) : window(w) {}

QTableWidget* AutoTranslation::table() const { return window.table; }
QWidget* AutoTranslation::parentWidget() const { return window.window; }

bool AutoTranslation::hasSourceText() const {
    for (int row = 0; row < table()->rowCount(); ++row) {
        const QTableWidgetItem* item = table()->item(row, 0);
        // A cell that was never filled has no item and counts as blank. One non-blank cell in
        // column 0 is enough.
        if (item && !py::isBlank(item->text())) return true;
    }
    return false;
}

void AutoTranslation::auto_translate() {
    // The pause between rows runs an event loop: a second start must not begin inside the first.
    if (m_running) return;
    m_running = true;
    // Clears the flag on every return below; without it, one early exit would block all later
    // starts.
    const auto done = qScopeGuard([this] { m_running = false; });

    if (!hasSourceText()) {
        box(parentWidget(), QMessageBox::Warning, QStringLiteral("Warning"), QStringLiteral("No source text found."));
        return;
    }
    const std::optional<QString> key = mt::load_credentials(settings::SETTINGS_FILE);
    // A missing key and an empty one end the run with the same message.
    if (!key || key->isEmpty()) {
        prompts::warning(parentWidget(), kKeyMissing);
        return;
    }
    api_key = *key;
    // Reachability first: without a network the language check would only fail later and worse.
    if (!mt::check_network_connection(parentWidget())) return;
    if (!confirm_lang_codes()) return;
    process_translations();
}

// An error result means the list could not be obtained or read, while false means it was read and
// lacks the code. Callers must test for the error before using the value. Each call fetches the
// list again and blocks until the reply is in.
mt::ServiceResult<bool> AutoTranslation::validate_language_code(const QString& lang_code, const QString& key) {
    const auto reply = [&]() -> mt::ServiceResult<json::Json> {
        // A key refused here ends the check before a request is built.
        if (const auto refused = mt::unsendableKey(key)) return *refused;
        const mt::ServiceConfig config = mt::serviceConfig();
        const http::Request request = mt::languagesRequest(config.baseUrl, key, false, config.requestTimeoutMs);
        return mt::readJsonReply(http::sendBlocking(request), key);
    }();
    if (!reply) {
        const mt::ServiceError& e = reply.error();
        logger().error(QStringLiteral("Error validating language code: ") +
                       (e.status ? QString::number(e.status) : e.text));
        return e;
    }
    const auto entries = mt::languagesFromReply(reply.value());
    if (!entries) {
        logger().error(QStringLiteral("Error validating language code: ") + entries.error().text);
        return entries.error();
    }
    return mt::listsCode(entries.value(), lang_code);
}

void AutoTranslation::reportListFailure(const mt::ServiceError& error) {
    if (error.kind == mt::ServiceError::Kind::KeyRefused) {
        prompts::critical(parentWidget(), error.text + QStringLiteral(" Please check the Google Cloud API key in the settings."));
        return;
    }
    prompts::critical(parentWidget(), QStringLiteral("The language codes could not be checked: ") + error.text);
}

bool AutoTranslation::confirm_lang_codes() {
    QTableWidget* grid = table();
    QStringList labels;
    for (int c = 0; c < grid->columnCount(); ++c) labels.append(headerText(grid, c));
    logger().info(QStringLiteral("Header labels: ") + mt::quotedList(labels));
    if (labels.size() < 2) {
        prompts::info(parentWidget(),
                      QStringLiteral("Source and target language codes must be specified in the table header."),
                      QStringLiteral("Language Code Error"));
        return false;
    }
    QString source = labels[0];
    QString target = labels[1];
    const auto sourceValid = validate_language_code(source, api_key);
    // The comma operator shows the message first and then yields false as the return value.
    if (!sourceValid) return reportListFailure(sourceValid.error()), false;
    bool valid = sourceValid.value();
    // The target is looked up only if the source passed, which saves a request. With a bad source,
    // the user is asked for both codes anyway.
    if (valid) {
        const auto targetValid = validate_language_code(target, api_key);
        if (!targetValid) return reportListFailure(targetValid.error()), false;
        valid = targetValid.value();
    }
    if (!valid) {
        prompts::warning(parentWidget(), QStringLiteral("Invalid language codes detected:\n\nSource: %1\n\nTarget: %2")
                                             .arg(labels[0], labels[1]));
        const std::optional<QString> newSource = askForCode(true);
        if (!newSource) return false;
        source = *newSource;
        const std::optional<QString> newTarget = askForCode(false);
        if (!newTarget) return false;
        target = *newTarget;
    }
    logger().info(QStringLiteral("Extracted source_lang: %1, target_lang: %2").arg(source, target));
    // Stored only once both codes are accepted, so a cancelled prompt leaves the earlier pair in
    // place.
    source_lang = source;
    target_lang = target;
    return true;
}

// Repeats until a code is accepted. Cancelling or a failed list request returns nullopt, and the
// user has already been told why, so the caller just stops.
std::optional<QString> AutoTranslation::askForCode(bool source) {
    const QString which = source ? QStringLiteral("source") : QStringLiteral("target");
    for (;;) {
        const std::optional<QString> code = prompts::current().getText(
            {parentWidget(), QStringLiteral("Change Language Code"),
             source ? QStringLiteral("Source Language Code:") : QStringLiteral("Target Language Code:"), QString(),
             QLineEdit::Normal});
        if (!code) {
            prompts::info(parentWidget(), QStringLiteral("Translation process canceled."),
                          QStringLiteral("Translation Canceled"));
            return std::nullopt;
        }
        const auto valid = validate_language_code(*code, api_key);
        if (!valid) {
            reportListFailure(valid.error());
            return std::nullopt;
        }
        if (valid.value()) {
            // Puts the accepted code in the header, where the next run will read it.
            setHeaderText(table(), source ? 0 : 1, *code);
            return code;
        }
        prompts::show({parentWidget(), source ? QMessageBox::Information : QMessageBox::Critical,
                       QStringLiteral("Invalid Input"),
                       QStringLiteral("Please enter a valid language code for the %1 language.").arg(which)});
    }
}

}  // namespace tess
