/*
 * Styles two pie charts and fills them from the figures of the statistics engine found at the
 * workspace. Both update_stats() and the engine's figuresChanged signal lead to showFigures(),
 * which decides whether there is anything new to draw. fillChart() then builds a fresh series for
 * each chart, one slice for each figure, and styles slices and legend again, since that styling
 * does not outlast the old series.
 */
#include "stats/stats.h"

#include "app/core/guard.h"
#include "app/workspace.h"
#include "stats/core/figure_texts.h"
#include "stats/stats_engine.h"

#include <QChart>
#include <QFont>
#include <QLegend>
#include <QLegendMarker>
#include <QPen>
#include <QPieSeries>
#include <QPieSlice>

namespace tess {

namespace {

const QColor kDark(0x20, 0x22, 0x29);   // #202229
const QColor kLight(0xF5, 0xF5, 0xF5);  // #F5F5F5

QFont chartFont() { return QFont(QStringLiteral("Segoe UI"), 11); }

}  // namespace

Stats::Stats(Workspace& w, QChart* source, QChart* target, QObject* parent)
    : QObject(parent ? parent : &w), workspace(w), source_chart(source), target_chart(target), m_engine(StatsEngine::of(&w)) {
    connect(m_engine, &StatsEngine::figuresChanged, this, guard([this] { showFigures(); }));
}

void Stats::setup_backgrounds() {
    set_chart_background(source_chart, kDark, kDark);
    set_chart_background(target_chart, kDark, kDark);
    set_chart_legend_style(source_chart);
    set_chart_legend_style(target_chart);
    set_chart_title_style(source_chart, QStringLiteral("Source Statistics"));
    set_chart_title_style(target_chart, QStringLiteral("Target Statistics"));
}

// Without a border colour the chart keeps the border pen it has.
void Stats::set_chart_background(QChart* chart, const QColor& color, const std::optional<QColor>& border_color) {
    chart->setBackgroundBrush(color);
    if (border_color) chart->setBackgroundPen(QPen(*border_color));
    chart->setPlotAreaBackgroundBrush(color);
    chart->setPlotAreaBackgroundVisible(true);
}

void Stats::set_chart_legend_style(QChart* chart) {
    chart->legend()->setBrush(kDark);
    chart->legend()->setPen(QPen(kLight, 2));
}

void Stats::set_chart_title_style(QChart* chart, const QString& title) {
    chart->setTitle(title);
    chart->setTitleBrush(kLight);
    chart->setTitleFont(chartFont());
}

// The colour depends only on a slice's position, so the same figure has the same colour in both
// charts. Labels are hidden on the pie; the legend names the slices.
void Stats::color_slices(const QList<QPieSlice*>& slices) {
    for (qsizetype i = 0; i < slices.size(); ++i) {
        slices[i]->setBrush(stats::sliceColour(i));
        slices[i]->setBorderColor(kDark);
        slices[i]->setBorderWidth(0);
        slices[i]->setLabelVisible(false);
    }
}

void Stats::adjust_legend(QChart* chart) {
    for (QLegendMarker* marker : chart->legend()->markers()) {
        marker->setLabelBrush(kLight);
        marker->setFont(chartFont());
    }
}

void Stats::update_stats() {
    // Set before refresh(), because a small table is counted within that call and the signal
    // reaches showFigures() before it returns.
    m_refreshed = true;
    m_engine->refresh();
    // Needed when the engine already holds current figures: refresh() then sends no signal. If the
    // signal did come, the generation check makes this call do nothing.
    showFigures();
}

void Stats::showFigures() {
    // The charts stay empty until their first refresh, even when the counters already counted.
    const auto& figures = m_engine->figures();
    // A generation already shown is not drawn again, so repeated refreshes of an unchanged table
    // leave the charts alone.
    if (!m_refreshed || !figures || m_shownGeneration == m_engine->generation()) return;
    m_shownGeneration = m_engine->generation();
    fillChart(source_chart, figures->source, QStringLiteral("Source Statistics"));
    fillChart(target_chart, figures->target, QStringLiteral("Target Statistics"));
}

void Stats::fillChart(QChart* chart, const stats::ColumnFigures& figures, const QString& title) {
    // Created without a parent; it belongs to the chart from addSeries() on, and the series in
    // turn owns the slices appended to it.
    auto* series = new QPieSeries;
    QList<QPieSlice*> slices;
    for (const stats::SliceFigure& f : stats::sliceFigures(figures)) {
        auto* slice = new QPieSlice(f.label, qreal(f.value));
        series->append(slice);
        slices.append(slice);
    }
    color_slices(slices);
    // The chart owns its series: removing them deletes them, so it never holds more than one.
    chart->removeAllSeries();
    chart->addSeries(series);
    chart->setTitle(title);
    chart->legend()->setAlignment(Qt::AlignLeft);
    // The legend has an entry for each slice only once the series is in the chart.
    adjust_legend(chart);
}

}  // namespace tess
