/*
 * Polls the engine on a timer and copies its figures into the workspace's labels. Ticks and
 * figuresChanged() both end in showCounts(), which compares generations, so figures that arrive by
 * both routes are written once.
 */
#include "stats/status_bar_stats.h"

#include "app/core/guard.h"
#include "app/workspace.h"
#include "stats/core/figure_texts.h"
#include "stats/stats_engine.h"

#include <QLabel>
#include <QTimer>

namespace tess {

StatusBarStats::StatusBarStats(Workspace& w)
    : QObject(&w), workspace(w), timer(new QTimer(this)), m_engine(StatsEngine::of(&w)) {
    connect(m_engine, &StatsEngine::figuresChanged, this, guard([this] { showCounts(); }));
    connect(timer, &QTimer::timeout, this, guard([this] { update_status_bar(); }));
    timer->start(100);
}

// The result can be the previous figures while a large table is still being counted on the worker.
std::optional<StatusCounts> StatusBarStats::fetch_stats() {
    m_engine->refresh();
    const auto& figures = m_engine->figures();
    if (!figures) return std::nullopt;
    return StatusCounts{figures->source.content_segments, figures->target.content_segments, figures->source.words,
                        figures->target.words};
}

void StatusBarStats::update_status_bar() {
    m_engine->refresh();
    showCounts();
}

void StatusBarStats::showCounts() {
    const auto& figures = m_engine->figures();
    // Once generation 1 is shown, calls return here until the engine reaches 2.
    if (!figures || m_shownGeneration == m_engine->generation()) return;
    m_shownGeneration = m_engine->generation();
    const auto texts = stats::statusCounterTexts(*figures);
    workspace.source_content_segments_label->setText(texts[0]);
    workspace.target_content_segments_label->setText(texts[1]);
    workspace.source_words_label->setText(texts[2]);
    workspace.target_words_label->setText(texts[3]);
}

// The timer stops first so that no later tick calls refresh(); the engine's stop is final for
// whoever else shares it.
void StatusBarStats::stop() {
    timer->stop();
    m_engine->stop();
}

}  // namespace tess
