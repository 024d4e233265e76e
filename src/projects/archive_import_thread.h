#pragma once
// One step of an archive import run off the GUI thread (unpacking the archive, dropping the
// staging folder with the project it replaced): whatever touches the disk in bulk. The step
// touches no widget; the GUI thread waits for it under a progress dialog.

#include "app/core/guard.h"
#include "platform/result.h"

#include <functional>

namespace tess {

class ArchiveImportThread : public WorkerThread {
    Q_OBJECT
public:
    // The step reports whole percent through the function it is given (nothing: a busy bar).
    using Step = std::function<Status(const std::function<void(int)>& progress)>;

    explicit ArchiveImportThread(Step step, QObject* parent = nullptr);

    // Read once the thread has finished; a failure until the step has ended.
    Status result;

Q_SIGNALS:
    void progress(int percent);

protected:
    void work() override;

private:
    Step m_step;
};

}  // namespace tess
