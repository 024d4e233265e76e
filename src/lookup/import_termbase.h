#pragma once
// Termbase import: a TBX-Min file is read on a worker thread under the shared progress dialog,
// which leaves the window usable. Once the reading has succeeded, the earlier term marks are
// removed from the source column, the pairs whose source term occurs in the source text are kept
// (on a second worker, over copies of the texts read when the reading ended), stored in the
// termbase database (replacing the earlier termbase in one transaction), listed on
// the termbase page, offered by the target column's cell editors and marked in the source column.
// One import runs at a time.

#include "app/core/guard.h"
#include "table/core/completion.h"
#include "lookup/core/term_map.h"
#include "platform/result.h"

#include <QMetaType>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace tess {

class Workspace;
class ProgressBarThread;

class ImportThread : public WorkerThread {
    Q_OBJECT
public:
    explicit ImportThread(const QString& file_name, QObject* parent = nullptr);

    QString file_name;

Q_SIGNALS:
    void progress(int percent);  // after each entry, each value once
    // Exactly one of these two ends every reading. (QThread::finished still follows the run.)
    void finished(const tess::lookup::TermMap& term_dict);
    void error(const QString& message);

protected:
    void work() override;
};

// The term filter and the marks of the source column, worked out on a copy of the texts read on
// the GUI thread (the table's source text and the grid's source column), away from the GUI thread.
// Its results are read once it has finished.
class TermFilterThread : public WorkerThread {
    Q_OBJECT
public:
    TermFilterThread(lookup::TermMap term_dict, QStringList sources, QList<std::optional<QString>> column,
                     QObject* parent = nullptr);

    lookup::TermMap kept;                   // the pairs whose source term occurs
    QList<std::optional<QString>> marked;   // the column with the kept terms marked
    QString failure;                        // empty unless the work failed

    const lookup::TermMap& terms() const { return m_terms; }  // the termbase as read
    const QList<std::optional<QString>>& column() const { return m_column; }  // the source column it worked on

protected:
    void work() override;

private:
    lookup::TermMap m_terms;
    QStringList m_sources;
    QList<std::optional<QString>> m_column;
};

class ImportTermbase : public QObject {
    Q_OBJECT
public:
    explicit ImportTermbase(Workspace& workspace);
    ~ImportTermbase() override;

    void import_termbase();
    bool importRunning() const { return m_running; }

    // The steps of an import, in the order in which it runs them.
    Status clean_source_text();
    void on_import_finished(const lookup::TermMap& term_dict);
    void on_import_error(const QString& error_message);
    Result<lookup::TermMap> filter_terms(const lookup::TermMap& term_dict);
    Status save_to_database(const lookup::TermMap& term_dict);
    void update_table_terms(const lookup::TermMap& term_dict);
    // Reads the termbase database back and hands the pairs to the termbase page
    // (Workspace::termbase_loaded).
    void load_termbase_data();

    Workspace& workspace;
    lookup::TermPairs& termlist;  // the completion pairs of the latest completed import (the workspace's)
    QPointer<ImportThread> import_thread;
    QPointer<ProgressBarThread> progress_bar_thread;
    QPointer<TermFilterThread> filter_thread;  // of the latest import, while it runs

private:
    void closeProgress();
    // True when a bulk operation of another tool holds the grid: `retry` runs once it has let go.
    bool waitForBulkOperation(const std::function<void()>& retry);
    // The steps after the reading up to the filter's start; a failure is returned.
    Status startFiltering(const lookup::TermMap& term_dict);
    void on_filter_finished(TermFilterThread* thread);
    // The steps after the filter; a failure is returned.
    Status completeImport(TermFilterThread& filtered);
    // Ends the import with its closing box.
    void finishImport(const QString& failure, qsizetype kept);

    bool m_running = false;
};

}  // namespace tess

Q_DECLARE_METATYPE(tess::lookup::TermMap)
