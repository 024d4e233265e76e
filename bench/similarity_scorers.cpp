// Pairs per second of each scorer over the whole 2,000-pair mix of similarity_mix.h: every timed
// unit scores every pair once, in order, so no single pair stands for the mix.

#include "platform/similarity.h"
#include "similarity_mix.h"

#ifdef TESS_HAVE_GBENCH
#include <benchmark/benchmark.h>
#else
#include <QElapsedTimer>
#include <cstdio>
#endif

namespace {

// One pass over the whole mix; returns the number of pairs scored.
template <typename Score>
qint64 runMix(Score&& score, qint64& sink) {
    const auto& mix = bench::similarityMix();
    for (const auto& pair : mix) sink += qint64(score(pair.first, pair.second));
    return mix.size();
}

auto tokenSet = [](const QString& a, const QString& b) { return tess::sim::tokenSetRatio(a, b); };
auto gestalt = [](const QString& a, const QString& b) { return tess::sim::gestaltRatio(a, b) * 100; };
auto both = [](const QString& a, const QString& b) { return tess::sim::scorePair(a, b).average; };

}  // namespace

#ifdef TESS_HAVE_GBENCH

template <typename Score>
static void score(benchmark::State& state, Score s) {
    qint64 sink = 0;
    qint64 pairs = 0;
    for (auto _ : state) pairs += runMix(s, sink);
    benchmark::DoNotOptimize(sink);
    state.SetItemsProcessed(pairs);
}

BENCHMARK_CAPTURE(score, token_set_ratio, tokenSet);
BENCHMARK_CAPTURE(score, gestalt_ratio, gestalt);
BENCHMARK_CAPTURE(score, both_scores, both);

int main(int argc, char** argv) {
    bench::similarityMix();  // built before any timing
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

#else

int main() {
    bench::similarityMix();
    qint64 sink = 0;
    auto time = [&](const char* name, auto s) {
        QElapsedTimer t;
        t.start();
        qint64 pairs = 0;
        for (int pass = 0; pass < 10; ++pass) pairs += runMix(s, sink);
        std::printf("%-16s %10.0f pairs/s\n", name, double(pairs) / (t.nsecsElapsed() / 1e9));
    };
    time("token_set_ratio", tokenSet);
    time("gestalt_ratio", gestalt);
    time("both_scores", both);
    return sink == 42;
}

#endif
