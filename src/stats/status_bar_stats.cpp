#include "stats/status_bar_stats.h"

#include "app/core/database_manager.h"
#include "app/core/guard.h"
#include "app/core/logger.h"
#include "app/workspace.h"
#include "platform/pytext.h"

#include <QLabel>
#include <QRegularExpression>
#include <QTimer>

namespace tess {

namespace {

QString roughlyNormalised(const QString& text) {
    static const QRegularExpression tags(QStringLiteral("<-[0-9]+->"));
    QString t = text;
    t.remove(tags);
    t.remove(QChar(0x02F9));
    t.remove(QChar(0x02FA));
    return py::strip(t);
}

bool isLetterWord(const QString& token) {
    for (const char32_t c : token.toUcs4())
        if (!QChar::isLetter(c)) return false;
    return true;
}

}  // namespace

StatusBarStats::StatusBarStats(Workspace& w) : QObject(&w), workspace(w), timer(new QTimer(this)) {
    connect(timer, &QTimer::timeout, this, guard([this] { update_status_bar(); }));
    timer->start(100);
}

std::optional<StatusCounts> StatusBarStats::fetch_stats() {
    auto conn = sql::Connection::open(WORKING_DB);
    if (!conn) {
        logger().error(QStringLiteral("An error occurred: ") + conn.errorMessage());
        return std::nullopt;
    }
    auto rows = conn->query(QStringLiteral("SELECT source, target FROM data"));
    if (!rows) {
        logger().error(QStringLiteral("An error occurred: ") + rows.errorMessage());
        return std::nullopt;
    }
    StatusCounts c;
    for (const auto& row : *rows) {
        for (int col = 0; col < 2; ++col) {
            if (sql::isNull(row.at(col))) continue;
            const QString text = roughlyNormalised(sql::toText(row.at(col)));
            int words = 0;
            for (const QString& token : py::split(text)) words += isLetterWord(token);
            if (col == 0) {
                c.source_content_segments += !text.isEmpty();
                c.source_words += words;
            } else {
                c.target_content_segments += !text.isEmpty();
                c.target_words += words;
            }
        }
    }
    return c;
}

std::optional<qint64> StatusBarStats::data_version() {
    if (!m_watch.isOpen()) {
        auto opened = sql::Connection::open(WORKING_DB);
        if (!opened) return std::nullopt;
        m_watch = std::move(opened).value();
    }
    auto rows = m_watch.query(QStringLiteral("PRAGMA data_version"));
    if (!rows || rows->isEmpty() || rows->first().isEmpty()) return std::nullopt;
    const auto* version = std::get_if<qint64>(&rows->first().first());
    if (!version) return std::nullopt;
    return *version;
}

void StatusBarStats::stop() {
    timer->stop();
    m_watch.close();
    m_counted_version.reset();
}

void StatusBarStats::update_status_bar() {
    // Without a version to compare, count every time.
    const std::optional<qint64> version = data_version();
    if (version && version == m_counted_version) return;
    const auto counts = fetch_stats();
    if (!counts) return;
    m_counted_version = version;
    workspace.source_content_segments_label->setText(QStringLiteral("Source Content Segments: ") +
                                                   QString::number(counts->source_content_segments));
    workspace.target_content_segments_label->setText(QStringLiteral("Target Content Segments: ") +
                                                   QString::number(counts->target_content_segments));
    workspace.source_words_label->setText(QStringLiteral("Source Words: ") + QString::number(counts->source_words));
    workspace.target_words_label->setText(QStringLiteral("Target Words: ") + QString::number(counts->target_words));
}

}  // namespace tess
