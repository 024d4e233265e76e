#pragma once
// The statistics page: its title, the two buttons that choose the source or target chart, and the
// chart shown. The figures come from Stats, which counts again every second and whenever a tool
// asks through the workspace.

#include <QWidget>

class QChart;
class QChartView;
class QGridLayout;
class QLabel;
class QPushButton;
class QTimer;

namespace tess {

class Stats;
class Workspace;

class StatsPage : public QWidget {
    Q_OBJECT
public:
    explicit StatsPage(Workspace& workspace, QWidget* parent = nullptr);

    void toggle_chart(const QString& chart_type);

    Workspace& workspace;
    QGridLayout* stats_page_layout = nullptr;
    QLabel* stats_label = nullptr;
    QPushButton* source_button = nullptr;
    QPushButton* target_button = nullptr;
    QChart* source_chart = nullptr;
    QChart* target_chart = nullptr;
    QChartView* source_chart_view = nullptr;
    QChartView* target_chart_view = nullptr;
    QChartView* current_chart_view = nullptr;
    Stats* stats = nullptr;
    QTimer* timer = nullptr;
    QGridLayout* chart_layout = nullptr;
    QLabel* status_label = nullptr;

private:
    void buildStatsPage();
};

}  // namespace tess
