#include "lookup/import_termbase.h"

#include "app/core/working_store.h"
#include "app/core/logger.h"
#include "app/prompts.h"
#include "lookup/core/tbx_termbase.h"
#include "lookup/core/term_filter.h"
#include "lookup/core/termbase_store.h"
#include "lookup/core/tm_matching.h"
#include "table/grid_edit.h"
#include "mainwindow/main_window.h"
#include "table/cell_delegate.h"
#include "table/progress_bar_thread.h"
#include "termbase/termbase.h"

#include <QTableWidget>

#include <exception>
#include <stdexcept>

namespace tess {

namespace {
const QString kImportWriter = QStringLiteral("termbase import");
}  // namespace

namespace {

const QChar kMarkBegin(0x02F9);
const QChar kMarkEnd(0x02FA);

QString describe(const std::exception& e) { return QString::fromLocal8Bit(e.what()); }

// Installs `delegate` on `column` and releases the one it replaces unless the grid still uses it.
void replaceDelegate(QTableWidget* table, int column, QAbstractItemDelegate* delegate) {
    QAbstractItemDelegate* previous = table->itemDelegateForColumn(column);
    table->setItemDelegateForColumn(column, delegate);
    if (!previous || previous == table->itemDelegate()) return;
    for (int c = 0; c < table->columnCount(); ++c)
        if (table->itemDelegateForColumn(c) == previous) return;
    previous->deleteLater();
}

}  // namespace

ImportThread::ImportThread(const QString& name, QObject* parent) : WorkerThread(parent), file_name(name) {
    qRegisterMetaType<lookup::TermMap>();
}

void ImportThread::work() {
    try {
        int reported = -1;
        // One report per value: every report makes the dialog process events, and a report per
        // entry of a large termbase would nest those calls deeply.
        const auto report = [this, &reported](int percent) {
            if (percent == reported) return;
            reported = percent;
            Q_EMIT progress(percent);
        };
        Result<lookup::TermMap> read = lookup::readTermbase(file_name, report);
        if (!read) {
            Q_EMIT error(read.errorMessage());
            return;
        }
        Q_EMIT finished(*read);
    } catch (const std::exception& e) {
        Q_EMIT error(describe(e));
    } catch (...) {
        Q_EMIT error(QStringLiteral("Unexpected failure while reading the termbase"));
    }
}

ImportTermbase::ImportTermbase(MainWindow* w) : QObject(w), window(w) {}

ImportTermbase::~ImportTermbase() {
    // The reading cannot be interrupted; a thread must not be destroyed while it runs.
    if (import_thread) import_thread->wait();
}

void ImportTermbase::import_termbase() {
    if (m_running) {
        prompts::warning(window, QStringLiteral("A termbase is being imported. Please wait until it has finished."));
        return;
    }
    if (!store::termbaseWriter().isEmpty()) {
        prompts::warning(window, QStringLiteral("The termbase editor is saving the termbase. Please try again when it has finished."));
        return;
    }
    QTableWidget* table = window->table;
    table::commitOpenEditor(table);
    if (!lookup::hasSourceText(table::sourceColumn(table))) {
        prompts::warning(window, QStringLiteral("No source text found. Please create a table or open a file first."));
        return;
    }
    const QString file_name = prompts::current()
                                  .getOpenFileName({window, QStringLiteral("Open TBX File"), QString(),
                                                    QStringLiteral("TBX Files (*.tbx)")})
                                  .path;
    if (file_name.isEmpty()) return;

    try {
        auto* thread = new ImportThread(file_name, this);
        import_thread = thread;
        auto* dialog = new ProgressBarThread(thread, window);
        progress_bar_thread = dialog;
        dialog->show();
        connect(thread, &ImportThread::finished, this,
                guard([this](const lookup::TermMap& term_dict) { on_import_finished(term_dict); }));
        connect(thread, &ImportThread::error, this,
                guard([this](const QString& message) { on_import_error(message); }));
        connect(thread, &QThread::finished, thread, &QObject::deleteLater);
        m_running = true;
        // Held until the import ends, so the termbase page does not write the database meanwhile.
        store::claimTermbaseWriter(kImportWriter);
        thread->start();
        if (!thread->isRunning() && !thread->isFinished())
            throw std::runtime_error("the termbase reading thread could not be started");
    } catch (const std::exception& e) {
        m_running = false;
        store::releaseTermbaseWriter(kImportWriter);
        closeProgress();
        logger().error(QStringLiteral("Unexpected error during import: ") + describe(e));
        prompts::critical(window, QStringLiteral("An unexpected error occurred: ") + describe(e));
    }
}

void ImportTermbase::closeProgress() {
    if (!progress_bar_thread) return;
    progress_bar_thread->close();
    progress_bar_thread->deleteLater();
    progress_bar_thread = nullptr;
}

Status ImportTermbase::clean_source_text() {
    QTableWidget* table = window->table;
    return table::editGridInBulk(*window->workspace, [table] {
        for (int r = 0; r < table->rowCount(); ++r) {
            QTableWidgetItem* item = table->item(r, 0);
            if (!item) continue;
            const QString text = item->text();
            if (!text.contains(kMarkBegin) && !text.contains(kMarkEnd)) continue;
            QString unmarked = text;
            unmarked.remove(kMarkBegin).remove(kMarkEnd);
            item->setText(unmarked);
        }
    });
}

void ImportTermbase::on_import_error(const QString& error_message) {
    m_running = false;
    store::releaseTermbaseWriter(kImportWriter);
    closeProgress();
    logger().error(QStringLiteral("Import error: ") + error_message);
    prompts::critical(window, QStringLiteral("An error occurred: ") + error_message);
}

void ImportTermbase::on_import_finished(const lookup::TermMap& term_dict) {
    // A document import or a copy into the target column is storing rows from its worker and will
    // rebuild the grid from `data`: marking the grid now would have its mirror write the old rows
    // over the new ones. The import completes once that operation has let go of its dialog.
    if (const QPointer<ProgressBarThread> busy = window->progress_dialog) {
        connect(busy, &QObject::destroyed, this, guard([this, term_dict] { on_import_finished(term_dict); }),
                Qt::QueuedConnection);
        return;
    }
    struct Done {
        bool& running;
        ~Done() {
            running = false;
            store::releaseTermbaseWriter(kImportWriter);
        }
    } done{m_running};
    closeProgress();

    QString failure;
    qsizetype kept = 0;
    try {
        if (Status s = completeImport(term_dict, kept); !s) failure = s.errorMessage();
    } catch (const std::exception& e) {
        failure = describe(e);
    }
    if (!failure.isEmpty()) {
        logger().error(QStringLiteral("Unexpected error while saving: ") + failure);
        prompts::critical(window, QStringLiteral("An error occurred while saving: ") + failure);
        return;
    }
    if (kept == 0) {
        prompts::warning(window, QStringLiteral("None of the termbase's terms occurs in the source text, "
                                                "so no terms were imported."));
        return;
    }
    prompts::info(window, QStringLiteral("Termbase successfully imported into databases/tb.db."));
}

Status ImportTermbase::completeImport(const lookup::TermMap& term_dict, qsizetype& kept) {
    // The translator may have gone on editing while the file was read.
    table::commitOpenEditor(window->table);
    // The marks of the earlier import go only now that the new termbase has been read; the term
    // filter reads the working database, which holds the unmarked text once this returns.
    if (Status s = clean_source_text(); !s) return s;
    Result<lookup::TermMap> filtered = filter_terms(term_dict);
    if (!filtered) return filtered.error();
    const lookup::TermMap& kept_terms = *filtered;
    kept = kept_terms.size();
    logger().info(QStringLiteral("Filtered term dict: ") + kept_terms.describe());
    if (Status s = save_to_database(kept_terms); !s) return s;
    window->load_termbase_data();
    update_table_terms(kept_terms);
    if (Status s = window->highlight_source_column(kept_terms); !s) return s;
    if (window->termbase) window->termbase->apply_table_sizes();
    return {};
}

Result<lookup::TermMap> ImportTermbase::filter_terms(const lookup::TermMap& term_dict) {
    return lookup::filter_terms(term_dict, WORKING_DB);
}

Status ImportTermbase::save_to_database(const lookup::TermMap& term_dict) {
    return lookup::saveTermbase(term_dict, TERMBASE_DB);
}

void ImportTermbase::update_table_terms(const lookup::TermMap& term_dict) {
    termlist.clear();
    termlist.reserve(term_dict.size());
    for (const lookup::TermPair& p : term_dict.pairs()) termlist.append({p.source, p.target});
    QTableWidget* table = window->table;
    // Source cells complete over nothing, target cells over the imported pairs.
    replaceDelegate(table, 0, new CellDelegate(window->workspace));
    replaceDelegate(table, 1, new CellDelegate(window->workspace, termlist));
}

}  // namespace tess
