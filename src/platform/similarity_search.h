#pragma once
// For every query text, the candidate text with the highest average of the two similarity scores
// (similarity.h), exactly as scoring every pair would find it, but without scoring most pairs:
// texts are prepared once (code points to dense ids, words to sorted id sets, small histograms),
// and a pair is scored only when sound upper bounds on both scores say it could still beat the
// query's best so far. Runs on worker threads, can be cancelled, reports progress.

#include "platform/similarity.h"

#include <QList>
#include <QString>

#include <atomic>
#include <functional>

namespace tess::sim {

struct BestMatch {
    qsizetype candidate = -1;  // index into the candidates; -1 when there is none
    PairScore score;
};

struct SearchControl {
    int threads = 0;  // worker threads; 0: one per processor
    const std::atomic<bool>* cancel = nullptr;
    // Called on the thread that runs the search, with the number of queries done so far; at
    // least once at the end when not cancelled.
    std::function<void(qsizetype done, qsizetype total)> progress;
    int progressIntervalMs = 50;
};

// How much work the bounds saved, for benchmarks and tuning.
struct SearchStats {
    qint64 pairs = 0;            // query x candidate pairs after removing duplicate texts
    qint64 boundedOut = 0;       // dropped by the length, word-signature and histogram bounds
    qint64 tokenScored = 0;      // pairs whose token-set ratio was worked out or bounded by word overlap
    qint64 tokenScanned = 0;     // ... that needed the subsequence of the words
    qint64 lcsBounded = 0;       // pairs that needed the subsequence bound of the gestalt ratio
    qint64 gestaltScored = 0;    // pairs that needed the matching-block search
    qint64 gestaltStopped = 0;   // ... which stopped early
    qint64 scanSteps = 0;        // 64-bit word steps of both subsequence scans: the bulk of the work
    int threads = 0;
};

struct SearchOutcome {
    bool cancelled = false;
    QString error;            // a worker failed (out of memory); the matches are not usable
    QList<BestMatch> best;    // one per query when neither cancelled nor failed
    SearchStats stats;
};

// Ties: the highest average wins; among equal averages the earliest candidate.
SearchOutcome findBestMatches(const QList<QString>& queries, const QList<QString>& candidates,
                              const SearchControl& control = {});

}  // namespace tess::sim
