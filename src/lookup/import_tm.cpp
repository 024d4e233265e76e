/*
 * Fills the target column of the open table from a memory file by running one worker thread under
 * a dialog and applying its results on the GUI thread. The source column is copied into the
 * worker, which reads the file, matches the copy and leaves either a failure or an outcome in its
 * public fields. Those fields are read only after the thread has been waited for, and cancellation
 * is tested before any failure. The live column is then compared with the copy, because results
 * are tied to rows by index. Only after that does the bulk edit touch the grid.
 */
#include "lookup/import_tm.h"

#include "app/core/logger.h"
#include "app/prompts.h"
#include "lookup/core/tmx_memory.h"
#include "table/grid_edit.h"
#include "app/workspace.h"
#include "platform/similarity.h"
#include "table/core/clean_text.h"
#include "table/progress_bar_thread.h"
#include "table/similarity_bar.h"

#include <QKeyEvent>
#include <QLayout>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>

#include <exception>
#include <functional>

namespace tess {

namespace {

const QString kGreenChunk = QStringLiteral(
    "QProgressBar::chunk {\n    background-color: #00947B;\n    border-radius: 5px;\n}");
const QString kRedChunk = QStringLiteral(
    "QProgressBar::chunk {\n    background-color: #DE5246;\n    border-radius: 5px;\n}");

// Escape on the progress dialog asks the work to stop; the dialog closes when the worker has.
class CancelOnEscape : public QObject {
public:
    CancelOnEscape(std::function<void()> cancel, QObject* parent) : QObject(parent), m_cancel(std::move(cancel)) {}

protected:
    // Returning true consumes the key press, so the dialog's own handling of Escape does not close
    // it while the worker still runs. Other events take the normal path.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->matches(QKeySequence::Cancel)) {
            runGuarded(m_cancel);
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_cancel;
};

// Whether the source column still reads as it did when it was matched: the results are applied
// by row. Term marks may have come or gone meanwhile (a termbase import ending), which matching
// does not see.
bool sourceColumnChanged(const QTableWidget* table, const QList<std::optional<QString>>& matched) {
    // Tested first, since the loop below indexes the copy by the live row number.
    if (table->rowCount() != matched.size()) return true;
    for (int r = 0; r < table->rowCount(); ++r) {
        const QTableWidgetItem* item = table->item(r, 0);
        // A row without an item and a row with an empty item count as different.
        if (bool(item) != matched[r].has_value()) return true;
        // The plain comparison comes first, so texts are cleaned only for rows that differ. A row
        // differing only in what clean_text removes still counts as unchanged.
        if (item && item->text() != *matched[r] && clean_text(item->text()) != clean_text(*matched[r])) return true;
    }
    return false;
}

}  // namespace

TranslationMemoryThread::TranslationMemoryThread(const QString& file_name,
                                                 const QList<std::optional<QString>>& rowSources, QObject* parent)
    : WorkerThread(parent), m_file(file_name), m_rows(rowSources) {}

void TranslationMemoryThread::work() {
    // Declared outside the try block so that its destructor runs after every return and every
    // catch. The flag therefore turns true only when failure and outcome have their final values.
    struct Complete {
        std::atomic<bool>& flag;
        ~Complete() { flag = true; }
    } complete{m_complete};
    try {
        Result<lookup::TranslationMemory> memory = lookup::readTranslationMemory(m_file);
        if (!memory) {
            failure = memory.error();
            return;
        }
        // The reading takes no stop flag, so a request made during it takes effect here, with
        // failure and outcome left as they were constructed.
        if (m_stop) return;
        lookup::MatchControl control;
        // The matching gets the address of the flag, so a stop() from the GUI thread can reach it
        // while it runs.
        control.cancel = &m_stop;
        // Starts below any percentage so that a first 0 is reported too: 0, 0, 1, 1, 2 emits 0, 1,
        // 2.
        int reported = -1;
        control.progress = [this, &reported](int percent) {
            if (percent == reported) return;
            reported = percent;
            Q_EMIT progress(percent);
        };
        outcome = lookup::matchTranslationMemory(m_rows, memory->units, control);
    } catch (const std::exception& e) {
        failure = Error{QString::fromLocal8Bit(e.what()), lookup::TMX_FAILED};
    } catch (...) {
        failure = Error{QStringLiteral("Unexpected failure while reading the translation memory"), lookup::TMX_FAILED};
    }
}

ImportTM::ImportTM(Workspace& w) : workspace(w) {}

void ImportTM::set_progress_bar_style(QProgressBar* progress_bar, double value) {
    progress_bar->setValue(sim::indicatorValue(value));
    // The colour follows the value with its fraction, so 99.6 is red although it is close to a
    // full bar.
    progress_bar->setStyleSheet(value == 100 ? kGreenChunk : kRedChunk);
}

void ImportTM::show_match_info() {
    prompts::info(workspace.window, QStringLiteral("100%: Exact match found, translation is provided.\n\n"
                                         "Less than 100%: Partial match found, translation is not provided."));
}

void ImportTM::report_failure(const QString& description) {
    logger().error(QStringLiteral("Error in importing TMX file: ") + description);
    prompts::critical(workspace.window, QStringLiteral("Failed to import TMX file: ") + description);
}

void ImportTM::import_translation_memory() {
    if (m_running) return;  // the progress dialog is modal; this guards a shortcut that slips through
    m_running = true;
    struct Done {
        bool& running;
        ~Done() { running = false; }
    } done{m_running};

    QTableWidget* table = workspace.table;
    // Text still being typed in a cell must reach the grid first, or the check below and the copy
    // for the worker would miss it.
    table::commitOpenEditor(table);
    if (!lookup::hasSourceText(table::sourceColumn(table))) {
        prompts::warning(workspace.window, QStringLiteral("No source text found. Please create a table or open a file first."));
        return;
    }
    const QString path = prompts::current()
                             .getOpenFileName({workspace.window, QStringLiteral("Open TMX File"), QString(),
                                               QStringLiteral("TMX Files (*.tmx)")})
                             .path;
    if (path.isEmpty()) return;
    logger().info(QStringLiteral("Source file opened."));

    try {
        // Taken after the file dialog, whose event loop may have let other work change the grid.
        const QList<std::optional<QString>> rows = table::sourceColumn(table);
        TranslationMemoryThread worker(path, rows);
        // However this scope is left, the worker has ended before it is destroyed.
        struct Join {
            TranslationMemoryThread& worker;
            ~Join() {
                worker.stop();
                worker.wait();
            }
        } join{worker};

        ProgressBarThread dialog(&worker, workspace.window);
        auto* cancel = new QPushButton(QStringLiteral("Cancel"), &dialog);
        dialog.layout()->addWidget(cancel);
        bool cancelled = false;
        const auto stop = [&worker, &cancelled, cancel] {
            cancelled = true;
            worker.stop();
            cancel->setEnabled(false);
        };
        QObject::connect(cancel, &QPushButton::clicked, &dialog, guard(stop));
        dialog.installEventFilter(new CancelOnEscape(stop, &dialog));
        // The signal comes from the worker's thread, so the close is queued for the GUI thread. A
        // worker that ends before exec has begun still closes the dialog once its event loop runs.
        QObject::connect(&worker, &QThread::finished, &dialog, guard([&dialog] { dialog.close(); }));

        worker.start();
        prompts::current().exec(dialog);
        // The dialog closes when the worker has ended; should it go away sooner, nothing is applied.
        if (!worker.complete()) {
            cancelled = true;
            worker.stop();
        }
        // After this no other thread writes failure or outcome, so they can be read without a
        // lock.
        worker.wait();

        // Comes before the failure checks, so a cancelled import ends without an error box. A
        // cancel that arrives after the matching has finished discards its results as well.
        if (cancelled || worker.outcome.cancelled) {
            logger().info(QStringLiteral("Translation memory import cancelled."));
            return;
        }
        if (worker.failure) {
            if (worker.failure->code == lookup::TMX_REFUSED) {
                prompts::critical(workspace.window, lookup::TMX_REFUSAL_TEXT);
                return;
            }
            report_failure(worker.failure->message);
            return;
        }
        // An error the matching returned in its outcome, as opposed to one that ended work() early
        // and was stored in failure.
        if (!worker.outcome.error.isEmpty()) {
            report_failure(worker.outcome.error);
            return;
        }
        if (sourceColumnChanged(table, rows)) {
            report_failure(QStringLiteral("The table changed while the translation memory was being matched."));
            return;
        }
        if (Status s = apply_matches(worker.outcome.rows); !s) {
            report_failure(s.errorMessage());
            return;
        }
    } catch (const std::exception& e) {
        report_failure(QString::fromLocal8Bit(e.what()));
        return;
    }
    logger().info(QStringLiteral("Database updated with imported TMX data"));
    show_match_info();
}

// Row r of the list belongs to grid row r. An exact match replaces whatever the target cell held;
// a row with neither target nor similarity keeps its cells and any earlier indicator.
Status ImportTM::apply_matches(const QList<lookup::RowMatch>& rows) {
    QTableWidget* table = workspace.table;
    const auto indicate = [table](int row, double value) {
        // The table takes ownership of the bar and of the item set below, and deletes those they
        // replace.
        auto* bar = new SimilarityBar;
        set_progress_bar_style(bar, value);
        table->setCellWidget(row, 2, bar);
    };
    return table::editGridInBulk(workspace, [&] {
        for (int r = 0; r < rows.size(); ++r) {
            const lookup::RowMatch& match = rows[r];
            if (match.target) {
                auto* item = new QTableWidgetItem(*match.target);
                item->setTextAlignment(Qt::AlignLeft | Qt::AlignTop);
                table->setItem(r, 1, item);
                indicate(r, 100);
            } else if (match.similarity) {
                // Only the indicator changes here: an average of 73.8 gives a red bar at 73 and
                // leaves the target text alone.
                indicate(r, match.similarity->average);
            }
        }
        // The write that closes the edit rewrites the whole table, also when no text changed.
        workspace.update_database();
    });
}

}  // namespace tess
