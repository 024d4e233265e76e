#include "importers/loader_threads.h"

#include "app/core/database_manager.h"
#include "app/core/logger.h"
#include "app/prompts.h"
#include "app/workspace.h"
#include "table/progress_bar_thread.h"

#include <QEventLoop>
#include <QPointer>
#include <memory>

namespace tess {

ImportLoaderThread::ImportLoaderThread(QObject* parent, importers::StoreMode m) : WorkerThread(parent), mode(m) {}

void ImportLoaderThread::store(const QList<importers::SegmentRow>& rows) {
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
    store(importers::rowsFromSourceSegments(lines));
}

LoadSourceTargetFileThread::LoadSourceTargetFileThread(QObject* parent, QList<importers::Segment> src,
                                                       QList<importers::Segment> tgt, importers::StoreMode m)
    : ImportLoaderThread(parent, m), src_lines(std::move(src)), tgt_lines(std::move(tgt)) {}

void LoadSourceTargetFileThread::work() {
    logger().info(QStringLiteral("Running LoadSourceTargetFileThread..."));
    importers::BilingualReadResult pairs;
    pairs.source_segments = src_lines;
    pairs.target_segments = tgt_lines;
    store(importers::rowsFromBilingual(pairs));
}

std::optional<QString> runLoader(Workspace& workspace, ImportLoaderThread* loader, std::function<void()> completed) {
    // Shared with the slots below, which may outlive this call only in theory: the loader has
    // finished before it returns.
    struct Run {
        bool ended = false;
        std::optional<QString> failure;
        QPointer<QEventLoop> waiting;
    };
    auto run = std::make_shared<Run>();

    workspace.thread_ = loader;
    auto* dialog = new ProgressBarThread(loader, workspace.window);
    workspace.progress_dialog = dialog;
    // Queued to the GUI thread in the order emitted: every progress, the failure if any,
    // db_operation_done (the grid is rebuilt inside the dialog's loop), then finished.
    QObject::connect(loader, &ImportLoaderThread::db_operation_failed, workspace.window,
                     guard([run](const QString& message) { run->failure = message; }));
    QObject::connect(loader, &ImportLoaderThread::db_operation_done, workspace.window, guard([run, completed = std::move(completed)] {
                         if (!run->failure && completed) completed();
                     }));
    QObject::connect(loader, &QThread::finished, workspace.window, guard([run] {
                         run->ended = true;
                         if (run->waiting) run->waiting->quit();
                     }));
    QObject::connect(loader, &QThread::finished, dialog, guard([dialog] { dialog->close(); }));
    QObject::connect(loader, &QThread::finished, loader, &QObject::deleteLater);

    loader->start();
    prompts::current().exec(*dialog);
    // The dialog cannot be dismissed while the loader writes; should its run end early all the
    // same, the import still ends only with the loader, so no second import can overlap it.
    if (!run->ended) {
        QEventLoop loop;
        run->waiting = &loop;
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    dialog->deleteLater();
    return run->failure;
}

}  // namespace tess
