#pragma once
// The event-loop probe of the GUI benchmarks: a timer on the GUI thread that keeps the longest
// gap between two of its firings, on the clock and in processor time of the thread (on a busy
// machine the clock also counts the time other processes held the processor; on a quiet one the
// two agree). With GAPS set in the environment, every gap over 10 ms is printed as it ends.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <ctime>

namespace tess::bench {

// The processor time the calling thread has used.
inline qint64 threadCpuNs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// Runs the event loop for `ms`.
inline void runFor(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

class LoopWatch : public QObject {
public:
    // `intervalMs` 0: the timer fires on every pass of the event loop, nested ones too.
    explicit LoopWatch(int intervalMs = 0) {
        m_beat.setInterval(intervalMs);
        if (intervalMs > 0) m_beat.setTimerType(Qt::PreciseTimer);
        connect(&m_beat, &QTimer::timeout, this, [this] { beat(); });
    }
    void start() {
        m_longest = m_longestCpu = 0;
        m_clock.start();
        m_last = 0;
        m_lastCpu = threadCpuNs();
        m_beat.start();
    }
    // Counts the gap up to now and stops watching.
    void stop() {
        beat();
        m_beat.stop();
    }
    // Runs the event loop for `ms` more, then stops watching.
    void settle(int ms) {
        runFor(ms);
        stop();
    }
    double longestMs() const { return double(m_longest) / 1e6; }
    double longestCpuMs() const { return double(m_longestCpu) / 1e6; }
    double elapsedMs() const { return double(m_clock.nsecsElapsed()) / 1e6; }  // since start()

private:
    void beat() {
        const qint64 now = m_clock.nsecsElapsed();
        const qint64 cpu = threadCpuNs();
        m_longest = std::max(m_longest, now - m_last);
        m_longestCpu = std::max(m_longestCpu, cpu - m_lastCpu);
        if (qEnvironmentVariableIsSet("GAPS") && now - m_last > 10000000)
            std::printf("gap %.1f ms (%.1f ms of processor time) ending at %.1f ms\n", double(now - m_last) / 1e6,
                        double(cpu - m_lastCpu) / 1e6, double(now) / 1e6);
        m_last = now;
        m_lastCpu = cpu;
    }

    QTimer m_beat;
    QElapsedTimer m_clock;
    qint64 m_last = 0, m_lastCpu = 0, m_longest = 0, m_longestCpu = 0;
};

}  // namespace tess::bench
