#pragma once
// The statistics page's two pie charts: their styling, and their refresh from the figures of the
// shared statistics engine. A refresh replaces each chart's one series by a new one of seven
// slices, and only when the figures changed.

#include <QColor>
#include <QList>
#include <QObject>
#include <optional>

class QChart;
class QPieSlice;

namespace tess {

class StatsEngine;
class Workspace;
namespace stats {
struct ColumnFigures;
}

class Stats : public QObject {
    Q_OBJECT
public:
    // Styles and fills the statistics page's two charts, which must outlive it. Without a parent
    // it is a child of the workspace.
    Stats(Workspace& workspace, QChart* source_chart, QChart* target_chart, QObject* parent = nullptr);

    void setup_backgrounds();
    void set_chart_background(QChart* chart, const QColor& color, const std::optional<QColor>& border_color = {});
    void set_chart_legend_style(QChart* chart);
    void set_chart_title_style(QChart* chart, const QString& title);
    void color_slices(const QList<QPieSlice*>& slices);
    void adjust_legend(QChart* chart);
    // Asks for fresh figures; the charts follow as soon as they are in.
    void update_stats();

    Workspace& workspace;
    QChart* source_chart;
    QChart* target_chart;

private:
    void showFigures();
    void fillChart(QChart* chart, const stats::ColumnFigures& figures, const QString& title);

    StatsEngine* m_engine;
    quint64 m_shownGeneration = 0;
    bool m_refreshed = false;
};

}  // namespace tess
