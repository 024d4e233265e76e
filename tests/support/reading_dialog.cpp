/*
 * Supplies the answer for a progress dialog: it records the dialog's state before exec, because
 * afterwards the worker may be gone and the bar changed.
 */
#include "support/reading_dialog.h"

#include "importers/loader_threads.h"
#include "table/progress_bar_thread.h"

#include <QProgressBar>

namespace tess::test {

// Both arguments are captured by reference and must outlive the returned function.
std::function<int(QDialog&)> watchReadingDialog(ReadingDialog& seen, const FakePrompts& prompts) {
    return [&seen, &prompts](QDialog& d) {
        auto& dialog = static_cast<ProgressBarThread&>(d);
        seen.reading = dialog.thread && !qobject_cast<ImportLoaderThread*>(dialog.thread.data()) &&
                       dialog.progress_bar->maximum() == 0;
        seen.boxesBefore = prompts.messages().size();
        return d.exec();
    };
}

}  // namespace tess::test
