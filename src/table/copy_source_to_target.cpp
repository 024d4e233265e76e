/*
 * The GUI side commits the open editor, checks for a source, asks its questions and starts the
 * worker, which rewrites the targets over a connection of its own. The store gets the sources
 * verbatim; cleaning is applied as update_table_data reads them back for the grid. The two sides
 * meet through signals and the committed flag, which has to be set before db_operation_done goes
 * out. Errors gather in m_error and are shown once the progress dialog has closed.
 */
#include "table/copy_source_to_target.h"

#include "app/core/working_store.h"
#include "app/core/logger.h"
#include "app/prompts.h"
#include "app/workspace.h"
#include "platform/pytext.h"
#include "table/core/table_text.h"
#include "table/grid_edit.h"
#include "table/grid_items.h"
#include "table/progress_bar_thread.h"
#include "table/similarity_bar.h"
#include "table/table_mirror.h"

#include <QPointer>
#include <QProgressBar>
#include <QTableWidget>

namespace tess {

CopySourceToTargetThread::CopySourceToTargetThread(QObject* parent) : WorkerThread(parent) {}

// The early failures emit db_operation_failed and return without db_operation_done;
// QThread::finished still follows, and that is what closes the dialog.
void CopySourceToTargetThread::work() {
    auto opened = sql::Connection::open(WORKING_DB);
    if (!opened) {
        logger().error(QStringLiteral("An error occurred: ") + opened.errorMessage());
        emit db_operation_failed(opened.errorMessage());
        return;
    }
    sql::Connection conn = std::move(opened).value();
    // The whole copy is one transaction: a failure or a stop leaves every target as it was.
    if (auto s = conn.beginImmediate(); !s) {
        logger().error(QStringLiteral("An error occurred: ") + s.errorMessage());
        emit db_operation_failed(s.errorMessage());
        return;
    }
    auto rows = store::readNumberedSources(conn);
    if (!rows) {
        conn.rollback();
        logger().error(QStringLiteral("An error occurred: ") + rows.errorMessage());
        emit db_operation_failed(rows.errorMessage());
        return;
    }
    const qint64 total = rows->size();
    Status status;
    bool stopped = false;
    auto writer = store::RowWriter::prepare(conn);
    // A failed prepare lands in status, which keeps the loop from running and takes the error down
    // the shared rollback and report path below.
    if (!writer) status = writer.error();
    // Starting at -1 lets even 0 percent go out; after that a value is emitted when it changes, so
    // 10,000 rows cause about a hundred signals, not 10,000.
    int reported = -1;
    for (qint64 i = 0; status && i < total; ++i) {
        if (!_is_running) {
            stopped = true;
            break;
        }
        {
            QMutexLocker hold(&lock);
            const sql::Row& row = rows->at(i);
            status = writer->updateTarget(std::get<qint64>(row.at(0)), row.at(1));
        }
        if (!status) break;
        const int percent = table::progressPercent(i + 1, total);
        if (percent != reported) {
            emit progress(percent);
            reported = percent;
        }
    }
    // A commit that fails replaces status, so it too is rolled back and reported. A stop asked for
    // after the last row's check comes too late, and the copy is committed.
    if (status && !stopped) status = conn.commit();
    if (!status || stopped) conn.rollback();
    else committed = true;
    if (!status) {
        logger().error(QStringLiteral("An error occurred: ") + status.errorMessage());
        emit db_operation_failed(status.errorMessage());
    } else if (!stopped) {
        emit progress(100);
    }
    // Closed before the signal, so the worker's connection is out of the way when the grid is read
    // again through workspace.conn.
    conn.close();
    emit db_operation_done();
}

CopySourceToTarget::CopySourceToTarget(Workspace& w) : workspace(w) {}

void CopySourceToTarget::copy_source_to_target() {
    QTableWidget* table = workspace.table;
    // What is being typed is part of the table: it is a source to copy or a target to ask about,
    // and an editor left open would later write its stale text over the copy.
    table::commitOpenEditor(table);
    bool hasSource = false;
    for (int r = 0; r < table->rowCount() && !hasSource; ++r)
        if (const QTableWidgetItem* item = table->item(r, 0); item && !py::isBlank(item->text())) hasSource = true;
    if (!hasSource) {
        prompts::warning(workspace.window, QStringLiteral("No source text found. Please create a table or open a file first."));
        return;
    }

    auto counted = store::filledTargetCount(workspace.conn);
    if (!counted) {
        logger().error(QStringLiteral("An error occurred: ") + counted.errorMessage());
        prompts::critical(workspace.window, QStringLiteral("An error occurred: ") + counted.errorMessage());
        return;
    }
    const qint64 filled = *counted;
    if (filled > 0 && !prompts::question(workspace.window, QStringLiteral("Are you sure you want to replace the data in the target column?")))
        return;

    auto sources = store::readSources(workspace.conn);
    if (!sources) {
        logger().error(QStringLiteral("An error occurred: ") + sources.errorMessage());
        prompts::critical(workspace.window, QStringLiteral("An error occurred: ") + sources.errorMessage());
        return;
    }
    bool tagged = false;
    for (const QString& source : *sources)
        if (table::containsFormattingTag(source)) {
            tagged = true;
            break;
        }
    // Without a tagged source the question is skipped and keep_tags turns false, replacing the
    // answer given for an earlier copy.
    keep_tags = tagged && prompts::question(workspace.window, QStringLiteral("Do you want to keep the tags <- ->? You can add them later manually."));

    m_error.clear();
    auto* worker = new CopySourceToTargetThread(workspace.window);
    workspace.thread_ = worker;
    auto* dialog = new ProgressBarThread(worker, workspace.window);
    workspace.progress_dialog = dialog;
    // The window as context brings the worker's signals to the GUI thread, so m_error is touched
    // there alone and needs no lock.
    QObject::connect(worker, &CopySourceToTargetThread::db_operation_failed, workspace.window,
                     guard([this](const QString& message) { m_error = message; }));
    // A copy that failed or was stopped was rolled back whole: the grid still shows what the store
    // holds, and a rebuild would only strip the tags and marks of the translations already there.
    QObject::connect(worker, &CopySourceToTargetThread::db_operation_done, workspace.window,
                     guard([this, copy = QPointer<CopySourceToTargetThread>(worker)] {
                         if (copy && copy->committed) update_table_data();
                     }));
    // finished is posted after the failed and done signals, so m_error is set and the grid rebuilt
    // before this closes the dialog.
    QObject::connect(worker, &QThread::finished, dialog, guard([dialog] { dialog->close(); }));
    QObject::connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    worker->start();
    prompts::current().execProgress(*dialog);
    dialog->deleteLater();
    if (!m_error.isEmpty()) prompts::critical(workspace.window, QStringLiteral("An error occurred: ") + m_error);
}

// Reads everything before touching the grid: a failed read leaves the cells as they were and hands
// its message through m_error to the copy's closing error box.
void CopySourceToTarget::update_table_data() {
    StoredSegments rows;
    const auto cleaned = [this](const QString& target) { return table::cleanCopiedTarget(target, keep_tags); };
    if (Status read = rows.read(workspace.conn, nullptr, cleaned); !read) {
        logger().error(QStringLiteral("An error occurred: ") + read.errorMessage());
        m_error = read.errorMessage();
        return;
    }
    QTableWidget* table = workspace.table;
    {
        // The suspension lives to the end of this block, so the row count and each placed cell
        // change under it; without a mirror, pause stays empty.
        auto pause = workspace.mirror ? std::optional(workspace.mirror->suspend()) : std::nullopt;
        table->setRowCount(rows.rows());
        for (int i = 0; i < rows.rows(); ++i) {
            rows.place(table, i, i);
            SimilarityBar::resetInRow(table, i);
        }
    }
    table->viewport()->update();
}

}  // namespace tess
