#pragma once
// The four status-bar counters: content segments and words of the source and target columns.
// A 100 ms tick asks the shared statistics engine for fresh figures; the engine counts again
// only when the working database changed, and the labels are re-texted only when the figures
// did.

#include <QObject>
#include <optional>

class QTimer;

namespace tess {

class StatsEngine;
class Workspace;

struct StatusCounts {
    qint64 source_content_segments = 0;
    qint64 target_content_segments = 0;
    qint64 source_words = 0;
    qint64 target_words = 0;
};

class StatusBarStats : public QObject {
    Q_OBJECT
public:
    // Fills the workspace's four counter labels; a child of the workspace.
    explicit StatusBarStats(Workspace& workspace);
    // The counts of the latest figures; none before the first count succeeded.
    std::optional<StatusCounts> fetch_stats();
    void update_status_bar();
    // Ends the counting and lets go of the working database, which is about to be deleted.
    void stop();

    Workspace& workspace;
    QTimer* timer;

private:
    void showCounts();

    StatsEngine* m_engine;
    quint64 m_shownGeneration = 0;
};

}  // namespace tess
