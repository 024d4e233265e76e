// The row loop of machine pre-translation, its progress dialog and its summary.

#include "mt/auto_translation.h"

#include "app/core/guard.h"
#include "app/core/logger.h"
#include "app/prompts.h"
#include "app/workspace.h"
#include "mt/core/service_config.h"
#include "mt/core/text_limit.h"
#include "platform/service_text.h"
#include "table/core/clean_text.h"
#include "table/similarity_bar.h"
#include "table/table_mirror.h"

#include <QClipboard>
#include <QDialog>
#include <QEventLoop>
#include <QGuiApplication>
#include <QLabel>
#include <QProgressDialog>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace tess {

namespace {

// The pause between requests keeps the window painting and its timers running. Clicks and keys
// wait for the progress dialog's own event processing: until Qt shows that window-modal dialog,
// nothing else may edit or clear the grid under the run.
void pause(int ms) {
    // A pause of zero or less returns before the nested loop exists, so no events run here between
    // rows.
    if (ms <= 0) return;
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

}  // namespace

mt::ServiceResult<json::Json> AutoTranslation::translate_text(const QString& text) {
    // A key that cannot go into a header fails here, before a request is built, and comes back as
    // a KeyRefused error with status 0. Language codes that were not set go out as empty strings.
    if (const auto refused = mt::unsendableKey(api_key)) return *refused;
    const mt::ServiceConfig config = mt::serviceConfig();
    const mt::TranslateParams params{text, source_lang.value_or(QString()), target_lang.value_or(QString()), api_key};
    return mt::readJsonReply(http::sendBlocking(mt::translateRequest(config.baseUrl, params, config.requestTimeoutMs)),
                             api_key);
}

// Reads column 0 and writes column 1 of one row. The empty checks come before the request, so a
// skipped row costs no request and leaves the counters alone. Any service failure shows its box
// here and ends the run; rows translated earlier keep their text.
AutoTranslation::RowOutcome AutoTranslation::translateRow(int row, mt::UsageCounters& counters) {
    QTableWidget* grid = table();
    // The loop's row total was fixed at the start and events run between rows, so the row is
    // checked against the grid's present size. Without this a row that has gone would be asked for
    // its item.
    const QTableWidgetItem* sourceItem = row < grid->rowCount() ? grid->item(row, 0) : nullptr;
    if (!sourceItem) return RowOutcome::Skipped;
    const QString source = clean_text(sourceItem->text());
    if (source.isEmpty()) return RowOutcome::Skipped;

    // Folds both kinds of failure, the request's and the reply's, into one result. The strict
    // reading turns a missing translatedText into an error; the lenient one would put an empty
    // text over the target cell.
    const auto reply = translate_text(source);
    const auto translation = reply ? mt::translationFromReply(reply.value(), mt::Reading::Strict)
                                   : mt::ServiceResult<QString>(reply.error());
    if (!translation) {
        const mt::ServiceError& e = translation.error();
        if (e.kind == mt::ServiceError::Kind::Quota) {
            prompts::critical(parentWidget(), QStringLiteral("Translation API limit reached. Please try again later."),
                              QStringLiteral("API Limit Reached"));
            logger().info(QStringLiteral("API limit reached: ") + e.text);
        } else {
            logger().error(QStringLiteral("Translation error: ") + e.text);
            prompts::info(parentWidget(), QStringLiteral("An error occurred: ") + e.text,
                          QStringLiteral("Translation Error"));
        }
        return RowOutcome::Stop;
    }
    // The grid takes ownership of the new item and deletes the one it replaces, so a pointer to
    // the old target cell must not be kept across this call.
    auto* target = new QTableWidgetItem(translation.value());
    target->setTextAlignment(Qt::AlignLeft | Qt::AlignTop);
    grid->setItem(row, 1, target);
    setSimilarityIndicator(grid, row, 100, INDICATOR_FULL_COLOR);
    // The two texts go in through one arg() call, which fills %2 and %3 in a single pass. With
    // chained calls a "%3" inside the source text would be taken for a placeholder. The
    // translation is masked because the service could echo the key.
    logger().info(QStringLiteral("Row: %1, Source Text: %2, Translated Text: %3")
                      .arg(row)
                      .arg(source, withoutKey(translation.value(), api_key)));
    // Reached only after a success, so a failed request adds nothing. The count is of the cleaned
    // text that was sent, not of the raw cell.
    counters.addTranslatedRow(mt::codePointCount(source));
    return RowOutcome::Translated;
}

// Translates row by row with the mirror suspended, then closes the progress dialog, writes the
// store and shows the summary. Cancel and a failed row only leave the loop: the write and the
// summary still follow, so a partial run is kept and reported.
void AutoTranslation::process_translations() {
    QTableWidget* grid = table();
    mt::UsageCounters counters;
    counters.total_rows = grid->rowCount();
    const int pauseMs = mt::serviceConfig().pauseMs;

    // One store write at the end instead of one per translated row.
    std::optional<table::GridMirror::Suspension> quiet;
    if (window.mirror) quiet.emplace(window.mirror->suspend());

    // The maximum counts all rows but the value counts translated ones, so skipped rows leave the
    // bar short: with 10 rows of which 3 are empty it ends at 7. The close() after the loop does
    // not depend on the maximum being reached.
    QProgressDialog progress(QStringLiteral("Translating..."), QStringLiteral("Cancel"), 0, counters.total_rows,
                             parentWidget());
    progress.setWindowModality(Qt::WindowModal);
    progress.setWindowTitle(QStringLiteral("Translation Progress"));

    for (int row = 0; row < counters.total_rows; ++row) {
        // Skipped rows wait too: at 100 ms, 50 rows spend 5 seconds here even if they are all
        // empty.
        pause(pauseMs);
        const RowOutcome outcome = translateRow(row, counters);
        if (outcome == RowOutcome::Stop) break;
        if (outcome == RowOutcome::Skipped) continue;
        // setValue() of a modal progress dialog processes pending events, which lets a click on
        // Cancel through. The wasCanceled() test therefore has to come after it, and the row just
        // translated stays.
        progress.setValue(counters.translated_rows);
        progress.setLabelText(mt::progressLabel(counters));
        if (progress.wasCanceled()) break;
    }
    progress.close();

    Status written;
    // The order matters: rewrite() is called while the suspension is held, finish() gives the
    // status of the write, and reset() drops the suspension before any message box opens.
    if (quiet) {
        (void)window.mirror->rewrite();  // noted while suspended: the closing write covers it
        written = quiet->finish();
        quiet.reset();
    }
    if (written) {
        logger().info(QStringLiteral("Database updated with translated data"));
    } else {
        logger().error(QStringLiteral("Error updating database: ") + written.errorMessage());
        prompts::critical(parentWidget(), QStringLiteral("The working database could not be updated: ") +
                                              written.errorMessage());
    }
    showSummary(counters);
    logger().info(mt::completionLogLine(counters));
}

// Unlike the end of process_translations(), this takes no suspension and goes by the status of
// rewrite() itself. Without a mirror a default Status stands in for the write.
bool AutoTranslation::update_database() {
    Status s = window.mirror ? window.mirror->rewrite() : Status();
    if (!s) {
        logger().error(QStringLiteral("Error updating database: ") + s.errorMessage());
        prompts::critical(parentWidget(), QStringLiteral("The working database could not be updated: ") + s.errorMessage());
        return false;
    }
    logger().info(QStringLiteral("Database updated with translated data"));
    return true;
}

void AutoTranslation::copy_to_clipboard(int total_rows, int translated_rows, double kb_consumed,
                                        qint64 total_characters, int total_requests) {
    // The values are matched to the UsageCounters fields by position, so this list must follow
    // their declaration order. Two swapped numbers could still compile and give a wrong report.
    const mt::UsageCounters c{total_rows, translated_rows, kb_consumed, total_characters, total_requests};
    QGuiApplication::clipboard()->setText(mt::clipboardReport(c), QClipboard::Clipboard);
}

void AutoTranslation::showSummary(const mt::UsageCounters& c) {
    QDialog dialog(parentWidget());
    dialog.setWindowTitle(QStringLiteral("Translation Completed"));
    dialog.setStyleSheet(QStringLiteral("QLabel { margin-bottom: 5px; } QPushButton { margin-top: 5px; }"));
    auto* layout = new QVBoxLayout(&dialog);
    auto* label = new QLabel(mt::summaryText(c));
    label->setTextFormat(Qt::PlainText);
    label->setObjectName(QStringLiteral("summary"));
    auto* copy = new QPushButton(QStringLiteral("Copy to Clipboard"));
    auto* ok = new QPushButton(QStringLiteral("OK"));
    layout->addWidget(label);
    layout->addWidget(copy);
    layout->addWidget(ok);
    // Copying leaves the dialog open. The lambda holds its own copy of the counters, not a
    // reference to the parameter.
    QObject::connect(copy, &QPushButton::clicked, &dialog, guard([c] {
        copy_to_clipboard(c.total_rows, c.translated_rows, c.kb_consumed, c.total_characters, c.total_requests);
    }));
    QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    prompts::current().exec(dialog);
}

}  // namespace tess
