#pragma once
// The shared progress dialog: one bar (0 to 100) that follows a worker thread's progress(int)
// signal. Callers start the worker, show or exec the dialog, and close it when the worker ends.
// While the worker still runs, the translator cannot dismiss it (Escape, the window system's
// close): a worker that writes the working database must not race edits of the grid.

#include <QDialog>
#include <QPointer>
#include <QThread>

class QProgressBar;

namespace tess {

class ProgressBarThread : public QDialog {
    Q_OBJECT
public:
    // `thread` must have a progress(int) signal; it is followed, not owned.
    explicit ProgressBarThread(QThread* thread, QWidget* parent = nullptr);

    void update_progress(int value);
    void reject() override;

    QPointer<QThread> thread;
    QProgressBar* progress_bar;

    bool workerRunning() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private Q_SLOTS:
    void onProgress(int value);

private:
    bool m_workerDone = false;
};

}  // namespace tess
