#include "importers/loader_threads.h"

#include "app/core/database_manager.h"
#include "app/core/logger.h"
#include "app/prompts.h"
#include "app/workspace.h"
#include "table/progress_bar_thread.h"

#include <QEventLoop>
#include <QPointer>
#include <QProgressBar>
#include <exception>
#include <memory>
#include <utility>

namespace tess {

ImportLoaderThread::ImportLoaderThread(QObject* parent, importers::StoreMode m) : WorkerThread(parent), mode(m) {}

void ImportLoaderThread::store(QList<importers::SegmentRow>&& rows) {
    // Each value is reported once (and 100 once more at the end): the progress dialog handles
    // pending events while it shows a value, so a report per row of a long document would nest
    // one handler inside the next until the GUI thread's stack runs out.
    int reported = -1;
    qsizetype calls = 0;
    const auto report = [&](int percent) {
        const bool closing = ++calls > rows.size();  // the data step's report after the commit
        if (percent == reported && !closing) return;
        reported = percent;
        emit progress(percent);
    };
    // The data step logs its own failure as "An error occurred: ".
    const Status stored = importers::storeSegmentRows(rows, report, WORKING_DB, mode);
    // The rows are let go before the grid is rebuilt from the store (on db_operation_done): a
    // large file's texts would otherwise be held twice over while the grid is built.
    rows = {};
    if (!stored) emit db_operation_failed(stored.errorMessage());
    emit db_operation_done();
    auto db = DatabaseManager::open(WORKING_DB);
    auto count = db ? db->get_row_count() : Result<qint64>(db.error());
    if (count)
        logger().info(QStringLiteral("Number of rows in the database after loading: ") + QString::number(*count));
    else
        logger().error(QStringLiteral("An error occurred: ") + count.errorMessage());
}

LoadSourceFileThread::LoadSourceFileThread(QObject* parent, QStringList l, importers::StoreMode m)
    : ImportLoaderThread(parent, m), lines(std::move(l)) {}

void LoadSourceFileThread::work() {
    logger().info(QStringLiteral("Running LoadSourceFileThread..."));
    store(importers::rowsFromSourceSegments(std::exchange(lines, {})));
}

LoadSourceTargetFileThread::LoadSourceTargetFileThread(QObject* parent, QList<importers::Segment> src,
                                                       QList<importers::Segment> tgt, importers::StoreMode m)
    : ImportLoaderThread(parent, m), src_lines(std::move(src)), tgt_lines(std::move(tgt)) {}

void LoadSourceTargetFileThread::work() {
    logger().info(QStringLiteral("Running LoadSourceTargetFileThread..."));
    QList<importers::SegmentRow> rows;
    {
        importers::BilingualReadResult pairs;
        pairs.source_segments = std::exchange(src_lines, {});
        pairs.target_segments = std::exchange(tgt_lines, {});
        rows = importers::rowsFromBilingual(pairs);
    }
    store(std::move(rows));
}

namespace {

// A file read for an opener, off the GUI thread.
class ReadThread : public WorkerThread {
public:
    ReadThread(QObject* parent, std::function<void()> read) : WorkerThread(parent), m_read(std::move(read)) {}

protected:
    void work() override { m_read(); }

private:
    std::function<void()> m_read;
};

// Starts the worker under the dialog, run modally, and returns once the worker has finished. The
// dialog cannot be dismissed while the worker runs; should its run end early all the same, the
// wait goes on, so no second import can overlap this one.
void runModally(Workspace& workspace, QThread* worker, ProgressBarThread* dialog) {
    struct Waiting {
        bool ended = false;
        QPointer<QEventLoop> loop;
    };
    auto waiting = std::make_shared<Waiting>();
    workspace.thread_ = worker;
    workspace.progress_dialog = dialog;
    QObject::connect(worker, &QThread::finished, workspace.window, guard([waiting] {
                         waiting->ended = true;
                         if (waiting->loop) waiting->loop->quit();
                     }));
    QObject::connect(worker, &QThread::finished, dialog, guard([dialog] { dialog->close(); }));
    QObject::connect(worker, &QThread::finished, worker, &QObject::deleteLater);

    worker->start();
    prompts::current().execProgress(*dialog);
    if (!waiting->ended) {
        QEventLoop loop;
        waiting->loop = &loop;
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    dialog->deleteLater();
}

}  // namespace

std::optional<QString> runLoader(Workspace& workspace, ImportLoaderThread* loader, std::function<void()> completed) {
    // Shared with the slots below, which may outlive this call only in theory: the loader has
    // finished before it returns.
    auto failure = std::make_shared<std::optional<QString>>();
    auto* dialog = new ProgressBarThread(loader, workspace.window);
    // Queued to the GUI thread in the order emitted: every progress, the failure if any,
    // db_operation_done (the grid is rebuilt inside the dialog's loop), then finished.
    QObject::connect(loader, &ImportLoaderThread::db_operation_failed, workspace.window,
                     guard([failure](const QString& message) { *failure = message; }));
    QObject::connect(loader, &ImportLoaderThread::db_operation_done, workspace.window,
                     guard([failure, completed = std::move(completed)] {
                         if (!*failure && completed) completed();
                     }));
    runModally(workspace, loader, dialog);
    return *failure;
}

std::optional<QString> readOffThread(Workspace& workspace, std::function<void()> read) {
    // A reader may throw (std::bad_alloc on a huge file, say): the failure is handed to the
    // opener, which tells the translator, instead of ending the worker unseen.
    auto thrown = std::make_shared<std::optional<QString>>();
    auto* reader = new ReadThread(workspace.window, [read = std::move(read), thrown] {
        try {
            read();
        } catch (const std::exception& e) {
            *thrown = QString::fromUtf8(e.what());
        } catch (...) {
            *thrown = QStringLiteral("unknown error");
        }
    });
    auto* dialog = new ProgressBarThread(reader, workspace.window);
    dialog->progress_bar->setRange(0, 0);  // how far a parse has got is not known: a busy bar
    runModally(workspace, reader, dialog);
    return *thrown;
}

}  // namespace tess
