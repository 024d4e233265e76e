#pragma once
// The status-bar counters. Stand-in counting until the statistics normaliser is built: content
// segments are non-blank cells, words are whitespace-separated tokens made of letters only.

#include <QObject>
#include <optional>

class QTimer;

namespace tess {

class MainWindow;

struct StatusCounts {
    int source_content_segments = 0;
    int target_content_segments = 0;
    int source_words = 0;
    int target_words = 0;
};

class StatusBarStats : public QObject {
    Q_OBJECT
public:
    explicit StatusBarStats(MainWindow* window);
    std::optional<StatusCounts> fetch_stats();
    void update_status_bar();

    MainWindow* window;
    QTimer* timer;
};

}  // namespace tess
