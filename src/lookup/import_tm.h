#pragma once
// Pre-translation of the open table from a TMX translation memory.
//
// The memory is read, checked and matched against the source column on a worker thread while a
// modal progress dialog keeps the window painted and offers Cancel (Escape does the same). The grid
// changes only once all of that has succeeded: exact matches receive their target and a green
// indicator at 100, every other row with source text one red indicator with its best similarity
// over the whole memory, and the working database follows in one write.

#include "app/core/guard.h"
#include "lookup/core/tm_matching.h"
#include "platform/result.h"

#include <QList>
#include <QString>

#include <atomic>
#include <optional>

class QProgressBar;

namespace tess {

class Workspace;

class TranslationMemoryThread : public WorkerThread {
    Q_OBJECT
public:
    TranslationMemoryThread(const QString& file_name, const QList<std::optional<QString>>& rowSources,
                            QObject* parent = nullptr);

    // Asks the work to end soon; whatever it found is then thrown away.
    void stop() { m_stop = true; }
    // Whether work() has returned: the results below are then complete.
    bool complete() const { return m_complete; }

    // Read once the thread has finished.
    std::optional<Error> failure;  // code lookup::TMX_REFUSED or lookup::TMX_FAILED
    lookup::MatchOutcome outcome;

Q_SIGNALS:
    void progress(int percent);  // the similarity pass, each value once

protected:
    void work() override;

private:
    QString m_file;
    QList<std::optional<QString>> m_rows;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_complete{false};
};

class ImportTM {
public:
    explicit ImportTM(Workspace& workspace);

    void import_translation_memory();

    // Value (its fraction dropped) and chunk colour: green at exactly 100, red otherwise.
    static void set_progress_bar_style(QProgressBar* progress_bar, double value);
    void show_match_info();

    Workspace& workspace;

private:
    Status apply_matches(const QList<lookup::RowMatch>& rows);
    void report_failure(const QString& description);

    bool m_running = false;
};

}  // namespace tess
