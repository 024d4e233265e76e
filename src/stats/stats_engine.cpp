#include "stats/stats_engine.h"

#include "app/core/working_store.h"
#include "app/core/guard.h"
#include "app/core/logger.h"

#include <QFileInfo>

namespace tess {

namespace {

// What the database's files hold, its write-ahead log included: about the text a count reads.
qint64 storedBytes(const QString& path) {
    return QFileInfo(path).size() + QFileInfo(path + QStringLiteral("-wal")).size();
}

}  // namespace

// Lives on the engine's thread with a reading connection and a counter of its own.
class FiguresWorker : public QObject {
public:
    FiguresWorker(const QString& path, StatsEngine* engine) : m_reader(path), m_engine(engine) {}

    void count(qint64 version) {
        runGuarded([&] {
            auto figures = m_reader.count(m_counter);
            if (figures) {
                QMetaObject::invokeMethod(
                    m_engine, [e = m_engine, version, f = *figures] { e->workerCounted(version, f); },
                    Qt::QueuedConnection);
            } else {
                QMetaObject::invokeMethod(
                    m_engine, [e = m_engine, err = figures.error()] { e->workerFailed(err); }, Qt::QueuedConnection);
            }
        });
    }
    void cancel() { m_reader.cancel(); }

private:
    stats::WorkingTableReader m_reader;
    stats::FiguresCounter m_counter;
    StatsEngine* m_engine;
};

StatsEngine::StatsEngine(const QString& databasePath, QObject* parent)
    : QObject(parent), m_path(databasePath), m_reader(databasePath) {}

StatsEngine::~StatsEngine() { stop(); }

StatsEngine* StatsEngine::of(QObject* owner) {
    if (auto* engine = owner->findChild<StatsEngine*>(QString(), Qt::FindDirectChildrenOnly)) return engine;
    return new StatsEngine(WORKING_DB, owner);
}

void StatsEngine::refresh() {
    if (m_stopped) return;
    if (m_counting) {
        m_again = true;  // asked again once the running count is in
        return;
    }
    auto version = m_reader.dataVersion();
    if (!version) return report(version.error());
    if (m_figures && m_countedVersion == *version) return;
    auto size = m_reader.sizeHint();
    if (!size) return report(size.error());
    if (*size > m_inlineRowLimit || storedBytes(m_path) > m_inlineByteLimit) return countOnWorker(*version);
    auto figures = m_reader.count(m_inlineCounter);
    if (!figures) return report(figures.error());
    publish(*version, *figures);
}

void StatsEngine::startWorker() {
    if (m_worker) return;
    m_worker = new FiguresWorker(m_path, this);
    m_worker->moveToThread(&m_thread);
    m_thread.setObjectName(QStringLiteral("statistics"));
    m_thread.start();
}

void StatsEngine::countOnWorker(qint64 version) {
    startWorker();
    m_counting = true;
    QMetaObject::invokeMethod(m_worker, [w = m_worker, version] { w->count(version); }, Qt::QueuedConnection);
}

void StatsEngine::workerCounted(qint64 version, const stats::TableFigures& figures) {
    m_counting = false;
    if (m_stopped) return;
    publish(version, figures);
    if (std::exchange(m_again, false)) refresh();
}

void StatsEngine::workerFailed(const Error& error) {
    m_counting = false;
    if (m_stopped) return;
    report(error);
    if (std::exchange(m_again, false)) refresh();
}

void StatsEngine::publish(qint64 version, const stats::TableFigures& figures) {
    m_countedVersion = version;
    m_loggedError.reset();
    if (m_figures == figures) return;
    m_figures = figures;
    ++m_generation;
    Q_EMIT figuresChanged();
}

void StatsEngine::report(const Error& error) {
    // Changed under the count or cancelled: the next tick simply counts again.
    if (stats::WorkingTableReader::isAbandoned(error)) return;
    // A writer holding the database (an import, a copy) is no fault: skip the tick, log nothing.
    if (stats::WorkingTableReader::isBusy(error)) return;
    if (m_loggedError != error.message) {
        m_loggedError = error.message;
        logger().error(QStringLiteral("An error occurred: ") + error.message);
    }
    // A connection that failed may hold on to a file that was replaced: open afresh next time.
    // Versions of the new connection say nothing about the old one's count.
    m_reader.close();
    m_countedVersion.reset();
}

void StatsEngine::stop() {
    if (m_stopped) return;
    m_stopped = true;
    if (m_worker) {
        m_worker->cancel();
        m_thread.quit();
        m_thread.wait();
        delete m_worker;
        m_worker = nullptr;
    }
    m_reader.close();
}

}  // namespace tess
