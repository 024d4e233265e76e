#pragma once
// The status-bar counters. Stand-in counting until the statistics normaliser is built: content
// segments are non-blank cells, words are whitespace-separated tokens made of letters only.

#include "platform/sqlite.h"

#include <QObject>
#include <optional>

class QTimer;

namespace tess {

class Workspace;

struct StatusCounts {
    int source_content_segments = 0;
    int target_content_segments = 0;
    int source_words = 0;
    int target_words = 0;
};

class StatusBarStats : public QObject {
    Q_OBJECT
public:
    explicit StatusBarStats(Workspace& workspace);
    std::optional<StatusCounts> fetch_stats();
    // Recounts only when the working database changed since the last count: counting reads every
    // row, and the timer fires ten times a second for the whole run.
    void update_status_bar();
    // Ends the counting and lets go of the working database, which is about to be deleted.
    void stop();

    Workspace& workspace;
    QTimer* timer;

private:
    std::optional<qint64> data_version();

    sql::Connection m_watch;  // never writes, so its data version moves with every other writer
    std::optional<qint64> m_counted_version;
};

}  // namespace tess
