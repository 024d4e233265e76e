#pragma once
// The one computation of the statistics, shared by the status-bar counters and the charts.
// A tick asks the working database whether another connection committed since the last count
// (PRAGMA data_version, well under a millisecond); only then are the rows counted again. Small
// tables are counted at once on the calling (GUI) thread; large ones on a worker thread of
// the engine's own, which remembers the texts it measured, and the figures come back to the
// GUI thread through figuresChanged(). A locked database is never waited on: the tick is
// skipped. A lasting error is logged once, not at every tick.

#include "stats/core/table_figures.h"
#include "stats/core/working_table_reader.h"

#include <QObject>
#include <QThread>
#include <optional>

namespace tess {

class FiguresWorker;

class StatsEngine : public QObject {
    Q_OBJECT
public:
    explicit StatsEngine(const QString& databasePath, QObject* parent = nullptr);
    ~StatsEngine() override;

    // The engine of a window (or any owner), created on first use as its child.
    static StatsEngine* of(QObject* owner);

    // One tick. Cheap when nothing changed; figuresChanged() follows once new figures are in.
    void refresh();
    // Stops counting for good and lets go of the database, which is about to be deleted.
    void stop();

    const std::optional<stats::TableFigures>& figures() const { return m_figures; }
    // Moves with every new set of figures, so a consumer can tell whether it has shown them.
    quint64 generation() const { return m_generation; }
    bool isCounting() const { return m_counting; }
    // Tables up to this many rows are counted at once on the caller's thread.
    void setInlineRowLimit(qint64 rows) { m_inlineRowLimit = rows; }
    // ... and when the database's files hold at most this many bytes: a few rows of megabytes
    // would hold the window for as long as their count takes.
    void setInlineByteLimit(qint64 bytes) { m_inlineByteLimit = bytes; }

Q_SIGNALS:
    void figuresChanged();

private:
    friend class FiguresWorker;
    void startWorker();
    void countOnWorker(qint64 version);
    void workerCounted(qint64 version, const stats::TableFigures& figures);
    void workerFailed(const Error& error);
    void publish(qint64 version, const stats::TableFigures& figures);
    void report(const Error& error);

    QString m_path;
    stats::WorkingTableReader m_reader;  // the GUI thread's reading connection
    stats::FiguresCounter m_inlineCounter;
    QThread m_thread;
    FiguresWorker* m_worker = nullptr;
    std::optional<qint64> m_countedVersion;
    std::optional<stats::TableFigures> m_figures;
    std::optional<QString> m_loggedError;
    quint64 m_generation = 0;
    qint64 m_inlineRowLimit = 500;
    qint64 m_inlineByteLimit = 1024 * 1024;
    bool m_counting = false;
    bool m_again = false;
    bool m_stopped = false;
};

}  // namespace tess
