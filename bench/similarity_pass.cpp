// The whole similarity pass of a translation-memory import: for every row the unit with the best
// average score, by the pruned search, against the plain double loop that scores every pair (run
// on a sample of rows, on the same threads, and extrapolated). The sample's results must be
// identical.
//
//   bench_similarity_pass [--uniform] [rows units [sample [threads]]]
// Without numbers: 2,000 x 20,000 and 10,000 x 100,000. Sentences are 5 to 40 words long, skewed
// towards 10 to 20 like real segments; --uniform spreads the lengths evenly instead.

#include "platform/similarity_search.h"
#include "synthetic_text.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <sys/resource.h>

#include <atomic>
#include <cstdio>
#include <thread>

using namespace tess;

namespace {

struct Run {
    int rows, units, sample, threads;
    bool uniform;
};

double cpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_utime.tv_sec + u.ru_utime.tv_usec / 1e6 + u.ru_stime.tv_sec + u.ru_stime.tv_usec / 1e6;
}

int runOne(const Run& run) {
    bench::SyntheticText gen(20240611u + quint64(run.rows) * 31 + quint64(run.units), 20000,
                             run.uniform ? bench::SyntheticText::Lengths::Uniform : bench::SyntheticText::Lengths::Natural);
    const QList<QString> units = gen.units(run.units);
    const QList<QString> rows = gen.rows(run.rows, units);

    sim::SearchControl control;
    control.threads = run.threads;
    QElapsedTimer timer;
    timer.start();
    const double cpuBefore = cpuSeconds();
    const sim::SearchOutcome fast = sim::findBestMatches(rows, units, control);
    const double fastSeconds = timer.nsecsElapsed() / 1e9;
    const double fastCpu = cpuSeconds() - cpuBefore;
    if (!fast.error.isEmpty() || fast.cancelled) {
        std::printf("search failed: %s\n", qPrintable(fast.error));
        return 1;
    }

    // The double loop on an evenly spread sample of rows, on the same number of threads.
    QList<int> sample;
    for (int k = 0; k < run.sample; ++k) sample.append(int(qint64(k) * run.rows / run.sample));
    QList<sim::BestMatch> slow(sample.size());
    std::atomic<int> next{0};
    timer.restart();
    const double loopCpuBefore = cpuSeconds();
    std::vector<std::thread> pool;
    for (int t = 0; t < fast.stats.threads; ++t) {
        pool.emplace_back([&] {
            for (int k = next.fetch_add(1); k < sample.size(); k = next.fetch_add(1)) {
                sim::BestMatch best;
                const QString& row = rows[sample[k]];
                for (qsizetype u = 0; u < units.size(); ++u) {
                    const sim::PairScore s = sim::scorePair(row, units[u]);
                    if (best.candidate < 0 || s.average > best.score.average) {
                        best.candidate = u;
                        best.score = s;
                    }
                }
                slow[k] = best;
            }
        });
    }
    for (std::thread& t : pool) t.join();
    const double sampleSeconds = timer.nsecsElapsed() / 1e9;
    const double sampleCpu = cpuSeconds() - loopCpuBefore;
    const double loopSeconds = sampleSeconds * run.rows / run.sample;

    int differences = 0;
    for (int k = 0; k < sample.size(); ++k) {
        const sim::BestMatch& f = fast.best[sample[k]];
        if (f.candidate != slow[k].candidate || f.score.average != slow[k].score.average ||
            f.score.fuzz != slow[k].score.fuzz)
            ++differences;
    }

    // How good the best matches are, to show what the data asks of the bounds.
    int bands[5] = {};
    for (const sim::BestMatch& m : fast.best) {
        const double a = m.score.average;
        ++bands[a >= 90 ? 0 : a >= 75 ? 1 : a >= 60 ? 2 : a >= 45 ? 3 : 4];
    }

    const double pairs = double(run.rows) * run.units;
    std::printf("%d rows x %d units (%.0f pairs), %d threads, %s sentence lengths\n", run.rows, run.units, pairs,
                fast.stats.threads, run.uniform ? "uniform" : "natural");
    std::printf("  best average: >=90 %d, 75-90 %d, 60-75 %d, 45-60 %d, <45 %d rows\n", bands[0], bands[1],
                bands[2], bands[3], bands[4]);
    const double loopCpu = sampleCpu * run.rows / run.sample;
    std::printf("  pruned search:   %8.2f s wall, %8.1f s CPU  (%.3g pairs/s)\n", fastSeconds, fastCpu,
                pairs / fastSeconds);
    std::printf("  double loop:     %8.2f s wall, %8.1f s CPU  extrapolated from %d rows (%.2f s)\n", loopSeconds,
                loopCpu, run.sample, sampleSeconds);
    std::printf("  speed-up:        %8.1f x wall, %6.1f x CPU\n", loopSeconds / fastSeconds, loopCpu / fastCpu);
    std::printf("  sample identical: %s (%d of %d rows differ)\n", differences == 0 ? "yes" : "NO", differences,
                run.sample);
    const sim::SearchStats& s = fast.stats;
    std::printf("  pairs %lld: bounded out %.2f%%, word merge %.2f%%, word scan %.2f%%, subsequence bound %.2f%%, "
                "block search %.3f%% (%.3f%% stopped early); %.3g word steps\n",
                (long long)s.pairs, 100.0 * s.boundedOut / s.pairs, 100.0 * s.tokenScored / s.pairs,
                100.0 * s.tokenScanned / s.pairs,
                100.0 * s.lcsBounded / s.pairs, 100.0 * s.gestaltScored / s.pairs, 100.0 * s.gestaltStopped / s.pairs,
                double(s.scanSteps));
    std::fflush(stdout);
    return differences == 0 ? 0 : 2;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    const bool uniform = args.removeAll(QStringLiteral("--uniform")) > 0;
    QList<Run> runs;
    if (args.size() >= 2) {
        const int rows = args[0].toInt(), units = args[1].toInt();
        runs.append({rows, units, args.size() > 2 ? args[2].toInt() : std::min(rows, 40),
                     args.size() > 3 ? args[3].toInt() : 0, uniform});
    } else {
        runs.append({2000, 20000, 200, 0, uniform});
        runs.append({10000, 100000, 40, 0, uniform});
    }
    int status = 0;
    for (const Run& r : runs) status = std::max(status, runOne(r));
    return status;
}
