// The token-set ratio per pair against rapidfuzz-cpp's fuzz::token_set_ratio, side by side over
// the 2,000-pair mix of similarity_mix.h, pair by pair. The anchor is given the texts after the
// same normalisation, and its time includes that normalisation, so both sides do the same work.
// Blocks alternate (ours, anchor, ours, ...) so that load on a shared machine hits both alike;
// the figures are medians over the blocks.
//
//   bench_similarity_token_set [blocks [passes per block]]   (default 30 blocks of 5 passes)
//
// The anchor is the single header in ../shared/anchors/rapidfuzz-cpp/, used only here; without it
// the benchmark says so and times our scorer alone.

#include "platform/similarity.h"
#include "platform/similarity_token_set.h"
#include "similarity_mix.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#ifdef TESS_HAVE_RAPIDFUZZ_ANCHOR
#include <rapidfuzz_amalgamated.hpp>
#endif

namespace {

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n == 0 ? 0 : n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Pairs per second of `score` over the whole mix, `passes` times.
template <typename Score>
double block(Score&& score, int passes, double& sink) {
    const auto& mix = bench::similarityMix();
    QElapsedTimer t;
    t.start();
    for (int p = 0; p < passes; ++p)
        for (const auto& pair : mix) sink += score(pair.first, pair.second);
    return double(passes) * double(mix.size()) / (double(t.nsecsElapsed()) / 1e9);
}

double ours(const QString& a, const QString& b) { return tess::sim::tokenSetRatio(a, b); }

#ifdef TESS_HAVE_RAPIDFUZZ_ANCHOR
// The normalisation our scorer runs, into buffers that are reused as ours are.
double anchor(const QString& a, const QString& b) {
    thread_local std::u32string bufferA, bufferB;
    return rapidfuzz::fuzz::token_set_ratio(tess::sim::detail::normalizeTokensInto(a, bufferA),
                                            tess::sim::detail::normalizeTokensInto(b, bufferB));
}

// Pairs on which the two disagree once the anchor's fraction is rounded half to even (a
// floating-point tie may land either side; anything else is a fault).
int disagreements() {
    int differ = 0;
    for (const auto& pair : bench::similarityMix()) {
        const double x = anchor(pair.first, pair.second);
        const int mine = tess::sim::tokenSetRatio(pair.first, pair.second);
        if (std::abs(x - mine) > 0.5 + 1e-9) ++differ;
    }
    return differ;
}
#endif

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    const int blocks = args.size() > 0 ? std::max(1, args[0].toInt()) : 30;
    const int passes = args.size() > 1 ? std::max(1, args[1].toInt()) : 5;
    bench::similarityMix();
    double sink = 0;
#ifdef TESS_HAVE_RAPIDFUZZ_ANCHOR
    std::printf("token-set ratio, %lld pairs, %d alternating blocks of %d passes\n",
                (long long)bench::similarityMix().size(), blocks, passes);
    std::printf("  pairs where the scores differ: %d\n", disagreements());
    std::vector<double> mine, theirs, ratios;
    for (int b = 0; b < blocks; ++b) {
        mine.push_back(block(ours, passes, sink));
        theirs.push_back(block(anchor, passes, sink));
        ratios.push_back(mine.back() / theirs.back());
    }
    std::printf("  ours:            %10.0f pairs/s (median; range %.0f-%.0f)\n", median(mine),
                *std::min_element(mine.begin(), mine.end()), *std::max_element(mine.begin(), mine.end()));
    std::printf("  rapidfuzz-cpp:   %10.0f pairs/s (median; range %.0f-%.0f)\n", median(theirs),
                *std::min_element(theirs.begin(), theirs.end()), *std::max_element(theirs.begin(), theirs.end()));
    std::printf("  ours / anchor:   %10.2f x (median of the block pairs; range %.2f-%.2f)\n", median(ratios),
                *std::min_element(ratios.begin(), ratios.end()), *std::max_element(ratios.begin(), ratios.end()));
#else
    std::printf("rapidfuzz-cpp not found in ../shared/anchors/rapidfuzz-cpp/: the comparison is skipped\n");
    std::vector<double> mine;
    for (int b = 0; b < blocks; ++b) mine.push_back(block(ours, passes, sink));
    std::printf("  ours: %10.0f pairs/s (median of %d blocks)\n", median(mine), blocks);
#endif
    return sink == -1;
}
