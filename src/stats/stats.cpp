#include "stats/stats.h"

#include "app/workspace.h"

#include <QChart>
#include <QFont>
#include <QLegend>
#include <QPen>

namespace tess {

Stats::Stats(Workspace& w, QChart* source, QChart* target, QObject* parent)
    : QObject(parent), workspace(w), source_chart(source), target_chart(target) {}

void Stats::setup_backgrounds() {
    const QColor dark(QStringLiteral("#202229"));
    const QColor light(QStringLiteral("#F5F5F5"));
    const QPair<QChart*, QString> charts[] = {{source_chart, QStringLiteral("Source Statistics")},
                                              {target_chart, QStringLiteral("Target Statistics")}};
    for (const auto& [chart, title] : charts) {
        chart->setBackgroundBrush(dark);
        chart->setPlotAreaBackgroundBrush(dark);
        chart->setPlotAreaBackgroundVisible(true);
        chart->setBackgroundPen(QPen(dark));
        chart->legend()->setBrush(dark);
        chart->legend()->setPen(QPen(light, 2));
        chart->setTitle(title);
        chart->setTitleBrush(light);
        chart->setTitleFont(QFont(QStringLiteral("Segoe UI"), 11));
    }
}

void Stats::update_stats() {}

}  // namespace tess
