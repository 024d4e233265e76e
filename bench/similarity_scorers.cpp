// Pairs per second of each scorer on synthetic translation-memory sentences: half near copies
// (1 to 4 word edits), half unrelated sentences.

#include "platform/similarity.h"
#include "synthetic_text.h"

#include <QList>
#include <QPair>

#ifdef TESS_HAVE_GBENCH
#include <benchmark/benchmark.h>
#else
#include <QElapsedTimer>
#include <cstdio>
#endif

namespace {

const QList<QPair<QString, QString>>& pairs() {
    static const QList<QPair<QString, QString>> pool = [] {
        bench::SyntheticText gen(7);
        QList<QPair<QString, QString>> out;
        for (int i = 0; i < 2000; ++i) {
            const QString a = gen.sentence();
            out.append({a, i % 2 ? gen.variant(a, 1 + i % 4) : gen.sentence()});
        }
        return out;
    }();
    return pool;
}

template <typename Score>
void run(Score&& score, qint64 iterations, qint64& sink) {
    const auto& p = pairs();
    for (qint64 i = 0; i < iterations; ++i) {
        const auto& pair = p[i % p.size()];
        sink += qint64(score(pair.first, pair.second));
    }
}

auto tokenSet = [](const QString& a, const QString& b) { return tess::sim::tokenSetRatio(a, b); };
auto gestalt = [](const QString& a, const QString& b) { return tess::sim::gestaltRatio(a, b) * 100; };
auto both = [](const QString& a, const QString& b) { return tess::sim::scorePair(a, b).average; };

}  // namespace

#ifdef TESS_HAVE_GBENCH

template <typename Score>
static void score(benchmark::State& state, Score s) {
    qint64 sink = 0;
    for (auto _ : state) run(s, 1, sink);
    benchmark::DoNotOptimize(sink);
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK_CAPTURE(score, token_set_ratio, tokenSet);
BENCHMARK_CAPTURE(score, gestalt_ratio, gestalt);
BENCHMARK_CAPTURE(score, both_scores, both);

int main(int argc, char** argv) {
    pairs();  // built before any timing
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

#else

int main() {
    pairs();
    qint64 sink = 0;
    auto time = [&](const char* name, auto s) {
        QElapsedTimer t;
        t.start();
        run(s, 20000, sink);
        std::printf("%-16s %10.0f pairs/s\n", name, 20000 / (t.nsecsElapsed() / 1e9));
    };
    time("token_set_ratio", tokenSet);
    time("gestalt_ratio", gestalt);
    time("both_scores", both);
    return sink == 42;
}

#endif
