/*
 * Runs one step on a worker thread and stores its status, passing on only percentages that
 * changed.
 */
#include "projects/archive_import_thread.h"

namespace tess {

ArchiveImportThread::ArchiveImportThread(Step step, QObject* parent)
    : WorkerThread(parent), result(Error{QStringLiteral("The import did not finish.")}), m_step(std::move(step)) {}

void ArchiveImportThread::work() {
    // Below any real percentage, so a first 0 is emitted.
    int shown = -1;
    result = m_step([this, &shown](int percent) {
        if (percent == shown) return;
        shown = percent;
        Q_EMIT progress(percent);
    });
}

}  // namespace tess
