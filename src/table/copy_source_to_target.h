#pragma once
// Source-to-target copy: every target of the working database becomes its source, on a worker
// thread and in one transaction, while the GUI thread waits in the progress dialog; the grid is
// then rebuilt from the store, the new targets cleaned of term marks (and, unless the translator
// keeps them, of formatting tags and surplus white space).

#include "app/core/guard.h"

#include <QMutex>
#include <QString>
#include <atomic>

namespace tess {

class Workspace;

// The copy's shortcut. While the grid's cell editor has focus the editor leaves it to the copy
// rather than taking it as Redo; every other text field keeps it as Redo.
inline constexpr char COPY_SOURCE_TO_TARGET_KEY[] = "Ctrl+Shift+Z";

class CopySourceToTargetThread : public WorkerThread {
    Q_OBJECT
public:
    explicit CopySourceToTargetThread(QObject* parent);

    // Asks the copy to end before its next row; what it had written is rolled back.
    void stop() { _is_running = false; }

    std::atomic<bool> _is_running{true};
    QMutex lock;
    // Set once the copied targets are committed; a failed or stopped copy leaves it false.
    std::atomic<bool> committed{false};

Q_SIGNALS:
    void progress(int percent);   // whole percent of the rows done; 100 once more at the end
    void db_operation_done();     // the copy has ended, committed or rolled back
    void db_operation_failed(const QString& message);

protected:
    void work() override;
};

class CopySourceToTarget {
public:
    explicit CopySourceToTarget(Workspace& workspace);

    void copy_source_to_target();
    void update_table_data();

    Workspace& workspace;
    bool keep_tags = false;

private:
    QString m_error;  // the worker's failure during the current copy, shown once it has ended
};

}  // namespace tess
