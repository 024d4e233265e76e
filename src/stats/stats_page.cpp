/*
 * Builds a page whose two chart views take turns in one grid cell. The constructor lays out the
 * widgets and creates Stats over both charts; after that a one-second timer and the workspace's
 * stats_requested signal both lead to update_stats(). The charts must exist before Stats, which
 * receives them at construction. Switching views changes only the layout, so Stats keeps the same
 * two chart objects whichever is shown.
 */
#include "stats/stats_page.h"

#include "app/core/guard.h"
#include "app/workspace.h"
#include "stats/stats.h"

#include <QChart>
#include <QChartView>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

namespace tess {

StatsPage::StatsPage(Workspace& ws, QWidget* parent) : QWidget(parent), workspace(ws) {
    buildStatsPage();
    // Connected after buildStatsPage(), so stats is set before a request can reach the slot.
    connect(&workspace, &Workspace::stats_requested, this, guard([this] { stats->update_stats(); }));
}

void StatsPage::buildStatsPage() {
    stats_page_layout = new QGridLayout(this);

    stats_label = new QLabel(QStringLiteral("Stats"));
    stats_label->setContentsMargins(0, 0, 0, 0);
    stats_label->setStyleSheet(QStringLiteral("QLabel {\n    color: #8BE9FD;\n}"));

    const QString button_style = QStringLiteral(
        "QPushButton {\n    background-color: #454853;\n    color: #F5F5F5;\n    font-size: 13px;\n"
        "    font-family: \"Segoe UI\";\n    border-radius: 5px;\n    padding: 7px 15px;\n}\n"
        "QPushButton:hover {\n    background-color: #A3AFB2;\n    color: #202229;\n}");
    source_button = new QPushButton(QStringLiteral("Source Stats"));
    connect(source_button, &QPushButton::clicked, this, guard([this] { toggle_chart(QStringLiteral("source")); }));
    source_button->setStyleSheet(button_style);
    target_button = new QPushButton(QStringLiteral("Target Stats"));
    connect(target_button, &QPushButton::clicked, this, guard([this] { toggle_chart(QStringLiteral("target")); }));
    target_button->setStyleSheet(button_style);

    source_chart = new QChart;
    target_chart = new QChart;
    const QString view_style = QStringLiteral(
        "QChartView {\n    background-color: #202229;\n    border: 1px solid #202229;\n    border-radius: 5px;\n}");
    // The view takes ownership of its chart, so the chart is deleted with it.
    source_chart_view = new QChartView(source_chart);
    source_chart_view->setStyleSheet(view_style);
    // The view not shown is the page's all the same, hidden, so that it goes with the page.
    target_chart_view = new QChartView(target_chart, this);
    target_chart_view->setStyleSheet(view_style);
    target_chart_view->hide();
    current_chart_view = source_chart_view;

    stats = new Stats(workspace, source_chart, target_chart, this);
    stats->setup_backgrounds();

    timer = new QTimer(this);
    connect(timer, &QTimer::timeout, this, guard([this] { stats->update_stats(); }));
    timer->start(1000);

    chart_layout = new QGridLayout;
    chart_layout->setSpacing(10);
    chart_layout->setContentsMargins(10, 10, 10, 0);
    auto* container = new QWidget;
    container->setLayout(chart_layout);
    stats_page_layout->addWidget(container);

    // The window is only its first parent: adding it to chart_layout below makes it a child of the
    // container.
    status_label = new QLabel(QString(), workspace.window);

    chart_layout->addWidget(stats_label, 0, 0, 1, 1);
    // The grid has four columns: the source button covers 0 and 1, the target button 2 and 3, and
    // the chart all four.
    chart_layout->addWidget(source_button, 1, 0, 1, 2);
    chart_layout->addWidget(target_button, 1, 2, 1, 2);
    chart_layout->addWidget(current_chart_view, 2, 0, 1, 4);
    chart_layout->addWidget(status_label, 3, 0, 1, 4);
}

// A chart_type other than these two keeps the current view, and the same grid is rebuilt.
void StatsPage::toggle_chart(const QString& chart_type) {
    if (chart_type == QStringLiteral("source")) current_chart_view = source_chart_view;
    else if (chart_type == QStringLiteral("target")) current_chart_view = target_chart_view;
    // Runs from the last index down because removeWidget() closes the gap: counting up, removing
    // item 0 would move item 1 into its place and the loop would skip it.
    for (int i = chart_layout->count() - 1; i >= 0; --i) {
        QLayoutItem* item = chart_layout->itemAt(i);
        if (QWidget* w = item ? item->widget() : nullptr) {
            chart_layout->removeWidget(w);
            w->hide();  // out of the layout, but still the page's to delete
        }
    }
    chart_layout->addWidget(stats_label, 0, 0, 1, 1);
    chart_layout->addWidget(source_button, 1, 0, 1, 2);
    chart_layout->addWidget(target_button, 1, 2, 1, 2);
    chart_layout->addWidget(current_chart_view, 2, 0, 1, 4);
    const QList<QWidget*> laidOut{stats_label, source_button, target_button, current_chart_view};
    // A widget hidden explicitly stays hidden when a layout takes it back, so each one needs
    // show().
    for (QWidget* w : laidOut) w->show();
}

}  // namespace tess
