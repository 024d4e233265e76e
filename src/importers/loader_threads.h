#pragma once
// The worker runs both openers share: the file is read on a worker thread, and a loader thread
// stores the read segments in the working database through a connection of its own, in one
// transaction; each time the GUI thread waits in the shared progress dialog.

#include "app/core/guard.h"
#include "importers/core/bilingual_read_result.h"
#include "importers/core/segment_store.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace tess {

class Workspace;

// What both loaders have in common: their signals and the storing itself.
class ImportLoaderThread : public WorkerThread {
    Q_OBJECT
public:
    ImportLoaderThread(QObject* parent, importers::StoreMode mode);

    importers::StoreMode mode;

Q_SIGNALS:
    // Whole percent of the rows stored, each value once as it is reached, then 100 once more.
    void progress(int percent);
    // Storing has ended, whether the rows were stored or not. A failure is announced first with
    // db_operation_failed; `data` is then as it was before the loader started.
    void db_operation_done();
    void db_operation_failed(const QString& message);

protected:
    // Stores the rows and lets them go before db_operation_done.
    void store(QList<importers::SegmentRow>&& rows);
};

// A source document's segments become new rows with a NULL target. The loader lets its list go
// once the rows are built from it, so that the texts are not held twice while the grid is rebuilt.
class LoadSourceFileThread : public ImportLoaderThread {
    Q_OBJECT
public:
    LoadSourceFileThread(QObject* parent, QStringList lines,
                         importers::StoreMode mode = importers::StoreMode::Append);

    QStringList lines;

protected:
    void work() override;
};

// A bilingual file's pairs become new rows; an absent entry is stored as NULL. The lists are let go
// as the source loader's are.
class LoadSourceTargetFileThread : public ImportLoaderThread {
    Q_OBJECT
public:
    LoadSourceTargetFileThread(QObject* parent, QList<importers::Segment> src_lines,
                               QList<importers::Segment> tgt_lines,
                               importers::StoreMode mode = importers::StoreMode::Append);

    QList<importers::Segment> src_lines;
    QList<importers::Segment> tgt_lines;

protected:
    void work() override;
};

// Starts the loader (which becomes the workspace's `thread_`) under a new progress dialog (the
// workspace's `progress_dialog`), run modally, and returns once the loader has finished.
// `completed` runs on the GUI thread when the rows are stored, before the dialog closes; it does
// not run after a failure. Returns the loader's failure message, nullopt when the rows are stored.
std::optional<QString> runLoader(Workspace& workspace, ImportLoaderThread* loader, std::function<void()> completed);

// Runs `read` on a worker thread under a new progress dialog (a busy bar, the workspace's
// `progress_dialog`), run modally, and returns once it has ended, so the window keeps painting
// while a large file is parsed. `read` touches no widget and no state of the workspace; it hands
// its result over through what it captures. Returns the text of an exception `read` threw (its
// what(), or "unknown error"), nullopt when it returned.
std::optional<QString> readOffThread(Workspace& workspace, std::function<void()> read);

}  // namespace tess
