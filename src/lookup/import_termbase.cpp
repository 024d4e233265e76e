#include "lookup/import_termbase.h"

#include "app/core/working_store.h"
#include "app/core/log_wanted.h"
#include "app/core/logger.h"
#include "app/prompts.h"
#include "lookup/core/tbx_termbase.h"
#include "lookup/core/term_filter.h"
#include "lookup/core/termbase_store.h"
#include "lookup/core/tm_matching.h"
#include "table/core/table_text.h"
#include "table/grid_edit.h"
#include "app/workspace.h"
#include "table/cell_delegate.h"
#include "table/core/term_marking.h"
#include "table/source_marks.h"
#include "table/progress_bar_thread.h"

#include <QMetaMethod>
#include <QTableWidget>

#include <exception>
#include <stdexcept>

namespace tess {

namespace {

const QString kImportWriter = QStringLiteral("termbase import");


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

TermFilterThread::TermFilterThread(lookup::TermMap term_dict, QStringList sources, QList<std::optional<QString>> column,
                                   QObject* parent)
    : WorkerThread(parent), m_terms(std::move(term_dict)), m_sources(std::move(sources)), m_column(std::move(column)) {}

void TermFilterThread::work() {
    try {
        // The kept terms' patterns, built and compiled by the filter, serve the marking too.
        QHash<QString, QRegularExpression> patterns;
        kept = lookup::filterTermsBySegments(m_terms, m_sources, &patterns);
        marked = markColumn(kept.sources(), m_column, patterns);
    } catch (const std::exception& e) {
        failure = describe(e);
    } catch (...) {
        failure = QStringLiteral("Unexpected failure while filtering the terms");
    }
}

ImportTermbase::ImportTermbase(Workspace& w) : QObject(&w), workspace(w), termlist(w.termlist) {}

ImportTermbase::~ImportTermbase() {
    // The reading cannot be interrupted; a thread must not be destroyed while it runs.
    if (import_thread) import_thread->wait();
    if (filter_thread) filter_thread->wait();
}

void ImportTermbase::import_termbase() {
    if (m_running) {
        prompts::warning(workspace.window, QStringLiteral("A termbase is being imported. Please wait until it has finished."));
        return;
    }
    if (!store::termbaseWriter().isEmpty()) {
        prompts::warning(workspace.window, QStringLiteral("The termbase editor is saving the termbase. Please try again when it has finished."));
        return;
    }
    QTableWidget* table = workspace.table;
    table::commitOpenEditor(table);
    if (!lookup::hasSourceText(table::sourceColumn(table))) {
        prompts::warning(workspace.window, QStringLiteral("No source text found. Please create a table or open a file first."));
        return;
    }
    const QString file_name = prompts::current()
                                  .getOpenFileName({workspace.window, QStringLiteral("Open TBX File"), QString(),
                                                    QStringLiteral("TBX Files (*.tbx)")})
                                  .path;
    if (file_name.isEmpty()) return;

    try {
        auto* thread = new ImportThread(file_name, this);
        import_thread = thread;
        auto* dialog = new ProgressBarThread(thread, workspace.window);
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
        prompts::critical(workspace.window, QStringLiteral("An unexpected error occurred: ") + describe(e));
    }
}

void ImportTermbase::closeProgress() {
    if (!progress_bar_thread) return;
    progress_bar_thread->close();
    progress_bar_thread->deleteLater();
    progress_bar_thread = nullptr;
}

Status ImportTermbase::clean_source_text() {
    QTableWidget* table = workspace.table;
    return table::editGridInBulk(workspace, [table] {
        for (int r = 0; r < table->rowCount(); ++r) {
            QTableWidgetItem* item = table->item(r, 0);
            if (!item) continue;
            const QString text = item->text();
            const QString unmarked = table::removeTermMarks(text);
            if (unmarked != text) item->setText(unmarked);
        }
    });
}

void ImportTermbase::on_import_error(const QString& error_message) {
    m_running = false;
    store::releaseTermbaseWriter(kImportWriter);
    closeProgress();
    logger().error(QStringLiteral("Import error: ") + error_message);
    prompts::critical(workspace.window, QStringLiteral("An error occurred: ") + error_message);
}

bool ImportTermbase::waitForBulkOperation(const std::function<void()>& retry) {
    // A document import or a copy into the target column is storing rows from its worker and will
    // rebuild the grid from `data`: marking the grid now would have its mirror write the old rows
    // over the new ones. The import goes on once that operation has let go of its dialog.
    const QPointer<ProgressBarThread> busy = workspace.progress_dialog;
    if (!busy) return false;
    connect(busy, &QObject::destroyed, this, guard([retry] { retry(); }), Qt::QueuedConnection);
    return true;
}

void ImportTermbase::on_import_finished(const lookup::TermMap& term_dict) {
    if (waitForBulkOperation([this, term_dict] { on_import_finished(term_dict); })) return;
    closeProgress();
    QString failure;
    try {
        if (Status s = startFiltering(term_dict); !s) failure = s.errorMessage();
    } catch (const std::exception& e) {
        failure = describe(e);
    }
    if (!failure.isEmpty()) finishImport(failure, 0);
}

Status ImportTermbase::startFiltering(const lookup::TermMap& term_dict) {
    // The translator may have gone on editing while the file was read.
    table::commitOpenEditor(workspace.table);
    // The marks of the earlier import go only now that the new termbase has been read; the term
    // filter reads the working database, which holds the unmarked text once this returns.
    if (Status s = clean_source_text(); !s) return s;
    Result<QStringList> sources = lookup::readFilterSources(term_dict, WORKING_DB);
    if (!sources) return sources.error();
    // Only the matching leaves the GUI thread, on these copies; the grid is marked when it is back.
    auto* thread = new TermFilterThread(term_dict, *sources, table::sourceColumn(workspace.table), this);
    filter_thread = thread;
    connect(thread, &QThread::finished, this, guard([this, thread] { on_filter_finished(thread); }));
    thread->start();
    if (!thread->isRunning() && !thread->isFinished()) {
        delete thread;
        return Error{QStringLiteral("the term filter thread could not be started")};
    }
    return {};
}

void ImportTermbase::on_filter_finished(TermFilterThread* thread) {
    if (waitForBulkOperation([this, thread] { on_filter_finished(thread); })) return;
    QString failure = thread->failure;
    qsizetype kept = 0;
    if (failure.isEmpty()) {
        try {
            // An open editor's text reaches the grid first, so the marks are not written under it.
            if (workspace.table) table::commitOpenEditor(workspace.table);
            // The translator may have changed the source text while the filter ran (an edit, a
            // document opened, a copy): its kept terms and marks would be those of the old text.
            // The filter runs again on the text as it is now.
            if (workspace.table && table::sourceColumn(workspace.table) != thread->column()) {
                const lookup::TermMap terms = thread->terms();
                thread->deleteLater();
                if (Status s = startFiltering(terms); !s) finishImport(s.errorMessage(), 0);
                return;
            }
            if (Status s = completeImport(*thread); !s) failure = s.errorMessage();
            else kept = thread->kept.size();
        } catch (const std::exception& e) {
            failure = describe(e);
        }
    }
    thread->deleteLater();
    finishImport(failure, kept);
}

Status ImportTermbase::completeImport(TermFilterThread& filtered) {
    const lookup::TermMap& kept_terms = filtered.kept;
    if (isLogging(logger(), LogLevel::Info)) logger().info(QStringLiteral("Filtered term dict: ") + kept_terms.describe());
    if (Status s = save_to_database(kept_terms); !s) return s;
    load_termbase_data();
    update_table_terms(kept_terms);
    if (!workspace.table) return {};
    // An open editor's text reaches the grid first, so the marks are not written under it.
    table::commitOpenEditor(workspace.table);
    return table::applySourceMarks(workspace, kept_terms.sources(), filtered.column(), filtered.marked);
}

void ImportTermbase::finishImport(const QString& failure, qsizetype kept) {
    struct Done {
        bool& running;
        ~Done() {
            running = false;
            store::releaseTermbaseWriter(kImportWriter);
        }
    } done{m_running};
    if (!failure.isEmpty()) {
        logger().error(QStringLiteral("Unexpected error while saving: ") + failure);
        prompts::critical(workspace.window, QStringLiteral("An error occurred while saving: ") + failure);
        return;
    }
    if (kept == 0) {
        prompts::warning(workspace.window, QStringLiteral("None of the termbase's terms occurs in the source text, "
                                                "so no terms were imported."));
        return;
    }
    prompts::info(workspace.window, QStringLiteral("Termbase successfully imported into databases/tb.db."));
}

void ImportTermbase::load_termbase_data() {
    // One entry per source term, where it first occurs; a later row's target wins.
    const Result<lookup::TermMap> loaded = lookup::loadTermbase(TERMBASE_DB);
    if (!loaded) {
        logger().error(QStringLiteral("Error loading termbase data: ") + loaded.errorMessage());
        prompts::critical(workspace.window, QStringLiteral("Failed to load termbase data."));
        return;
    }
    QList<QPair<QString, QString>> terms;
    for (const lookup::TermPair& pair : loaded->pairs()) terms.append({pair.source, pair.target});
    // The termbase page lists the terms once it is built and listening.
    const bool listed = workspace.termbaseListened();
    logger().info(QStringLiteral("Termbase type before loading terms: ") +
                  (listed ? QStringLiteral("Termbase") : QStringLiteral("list")));
    if (!listed) {
        logger().error(QStringLiteral("AttributeError: the termbase page is not built yet, so there is no load_terms"));
        return;
    }
    Q_EMIT workspace.termbase_loaded(terms);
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
    QTableWidget* table = workspace.table;
    // Source cells complete over nothing, target cells over the imported pairs.
    replaceDelegate(table, 0, new CellDelegate(&workspace));
    replaceDelegate(table, 1, new CellDelegate(&workspace, termlist));
}

}  // namespace tess
