#pragma once
// The statistics page's chart object. The figures themselves are a stand-in until the statistics
// counters are built; the chart styling is complete.

#include <QObject>

class QChart;

namespace tess {

class MainWindow;

class Stats : public QObject {
    Q_OBJECT
public:
    explicit Stats(MainWindow* window);
    void setup_backgrounds();
    void update_stats();

    MainWindow* window;
    QChart* source_chart;
    QChart* target_chart;
};

}  // namespace tess
