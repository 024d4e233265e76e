#pragma once
// Pre-translation of the grid's rows from a translation memory, as pure data.
//
// Rows and units are compared after clean_text (tags removed, term marks unwrapped, trimmed).
// Exact pass: a row whose cleaned source equals a unit's cleaned source, case-sensitively,
// receives that unit's cleaned target; of several equal units the last in the memory wins.
// Similarity pass: every other row with cleaned source text receives the best average of the
// token-set and gestalt scores over all units (not the score of the last unit). A unit whose
// cleaned source or cleaned target is empty takes part in neither pass: it can match nothing and
// offers no translation.
//
// The log lines name what each pass found: one per unit and one per matched or scored row.

#include "lookup/core/tmx_memory.h"
#include "platform/result.h"
#include "platform/similarity.h"

#include <QList>
#include <QPair>
#include <QString>

#include <atomic>
#include <functional>
#include <optional>

namespace tess::lookup {

struct RowMatch {
    std::optional<QString> target;            // exact pass: the cleaned target to write
    std::optional<sim::PairScore> similarity; // similarity pass: the best scores
    qsizetype unit = -1;                      // the unit behind either, -1 for neither
};

struct MatchControl {
    int threads = 0;  // 0: one per processor
    const std::atomic<bool>* cancel = nullptr;
    // 0..100 over the similarity pass, called on the thread that runs the match.
    std::function<void(int percent)> progress;
};

struct MatchOutcome {
    bool cancelled = false;
    QString error;         // the search could not run (out of memory); nothing is usable
    QList<RowMatch> rows;  // one per row when neither cancelled nor failed
};

// `rowSources`: the grid's column-0 texts, nullopt for a row without an item.
MatchOutcome matchTranslationMemory(const QList<std::optional<QString>>& rowSources,
                                    const QList<MemoryUnit>& units, const MatchControl& control = {});

// True when at least one row has a column-0 item whose text is not blank.
bool hasSourceText(const QList<std::optional<QString>>& rowSources);

// Replaces the content of table `data` with the given (source, target) rows in one transaction,
// then logs "Database updated with imported TMX data". On failure nothing changes.
Status rewriteWorkingTable(const QList<QPair<QString, QString>>& rows, const QString& databasePath);

}  // namespace tess::lookup
