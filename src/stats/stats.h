#pragma once
// The statistics page's chart object. The figures themselves are a stand-in until the statistics
// counters are built; the chart styling is complete.

#include <QObject>

class QChart;

namespace tess {

class Workspace;

class Stats : public QObject {
    Q_OBJECT
public:
    Stats(Workspace& workspace, QChart* source_chart, QChart* target_chart, QObject* parent = nullptr);
    void setup_backgrounds();
    void update_stats();

    Workspace& workspace;
    QChart* source_chart;
    QChart* target_chart;
};

}  // namespace tess
