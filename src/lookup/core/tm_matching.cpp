/*
 * Finds a translation for each grid row in a translation memory, and separately writes finished
 * rows back to the working table. Matching cleans both sides, settles exact hits through a hash,
 * and hands what is left to one similarity search. That search sees compact lists without the
 * settled or unusable entries, so its results are mapped back to row and unit numbers at the end.
 * An exact hit fills in a target; a similarity hit records scores and the unit but no target.
 */
#include "lookup/core/tm_matching.h"

#include "app/core/logger.h"
#include "app/core/working_store.h"
#include "table/core/clean_text.h"
#include "platform/pytext.h"
#include "platform/similarity_search.h"
#include "platform/sqlite.h"

#include <QHash>

namespace tess::lookup {

namespace {

// Tests for null rather than empty, so a language that is present but empty is logged as it
// stands.
QString orNone(const QString& lang) { return lang.isNull() ? QStringLiteral("None") : lang; }

}  // namespace

bool hasSourceText(const QList<std::optional<QString>>& rowSources) {
    for (const auto& s : rowSources)
        if (s && !py::isBlank(*s)) return true;
    return false;
}

MatchOutcome matchTranslationMemory(const QList<std::optional<QString>>& rowSources,
                                    const QList<MemoryUnit>& units, const MatchControl& control) {
    MatchOutcome outcome;
    LoggerHandle& log = logger();

    // Both lists run parallel to `units`: index u means the same unit in all three, so a unit that
    // cannot be used still keeps its place.
    QList<QString> unitSources, unitTargets;
    unitSources.reserve(units.size());
    unitTargets.reserve(units.size());
    for (const MemoryUnit& u : units) {
        unitSources.append(clean_text(u.source));
        unitTargets.append(clean_text(u.target));
    }
    auto usable = [&](qsizetype u) { return !unitSources[u].isEmpty() && !unitTargets[u].isEmpty(); };

    // Exact pass: one lookup per row; inserting in memory order leaves the last equal unit.
    QHash<QString, qsizetype> exact;
    exact.reserve(units.size());
    for (qsizetype u = 0; u < units.size(); ++u) {
        log.info(QStringLiteral("Source Text: ") + units[u].source + QStringLiteral(", Target Text: ") + unitTargets[u]);
        if (usable(u)) exact.insert(unitSources[u], u);
    }
    // Each row gets a default entry up front, so rows[r] answers rowSources[r] even when nothing
    // matches.
    outcome.rows.resize(rowSources.size());
    QList<QString> cleanedRows(rowSources.size());
    for (qsizetype r = 0; r < rowSources.size(); ++r) {
        if (!rowSources[r]) continue;
        cleanedRows[r] = clean_text(*rowSources[r]);
        // A row that is empty after cleaning finds nothing here, because units with an empty
        // source were never put in the hash.
        const auto it = exact.constFind(cleanedRows[r]);
        if (it == exact.constEnd()) continue;
        outcome.rows[r].target = unitTargets[*it];
        outcome.rows[r].unit = *it;
        log.info(QStringLiteral("Matched Row: %1, Source Text from Table: ").arg(r) + cleanedRows[r] +
                 QStringLiteral(", Target Text Assigned: ") + unitTargets[*it]);
    }

    // Similarity pass over the rows left with text, against every usable unit.
    QList<qsizetype> queryRows, candidateUnits;
    QList<QString> queries, candidates;
    for (qsizetype r = 0; r < rowSources.size(); ++r) {
        if (rowSources[r] && !outcome.rows[r].target && !cleanedRows[r].isEmpty()) {
            queryRows.append(r);
            queries.append(cleanedRows[r]);
        }
    }
    for (qsizetype u = 0; u < units.size(); ++u) {
        log.info(QStringLiteral("Source Language: ") + orNone(units[u].sourceLang) +
                 QStringLiteral(", Target Language: ") + orNone(units[u].targetLang));
        if (usable(u)) {
            candidateUnits.append(u);
            candidates.append(unitSources[u]);
        }
    }
    // With nothing to compare, the exact matches stand as the full result, and progress still
    // reaches 100 for a caller waiting on it.
    if (queries.isEmpty() || candidates.isEmpty()) {
        if (control.progress) control.progress(100);
        return outcome;
    }

    sim::SearchControl search;
    search.threads = control.threads;
    search.cancel = control.cancel;
    if (control.progress) {
        search.progress = [&](qsizetype done, qsizetype total) {
            // Multiplied before dividing, as integer division would otherwise give 0 until the
            // end: 1 of 3 reports 33.
            control.progress(total == 0 ? 100 : int(done * 100 / total));
        };
    }
    const sim::SearchOutcome found = sim::findBestMatches(queries, candidates, search);
    // A search that stopped early also discards the exact matches, so the caller never receives a
    // partly matched table.
    if (found.cancelled || !found.error.isEmpty()) {
        outcome.cancelled = found.cancelled;
        outcome.error = found.error;
        outcome.rows.clear();
        return outcome;
    }
    for (qsizetype k = 0; k < queryRows.size(); ++k) {
        const sim::BestMatch& best = found.best[k];
        RowMatch& row = outcome.rows[queryRows[k]];
        row.similarity = best.score;
        // The search numbers candidates by their place in the compact list, so the index is turned
        // back into one for `units`.
        row.unit = candidateUnits[best.candidate];
        log.info(QStringLiteral("Row: %1, Source Text from Table: ").arg(queryRows[k]) + queries[k] +
                 QStringLiteral(", Fuzz Similarity: %1%, Sequence Similarity: ").arg(best.score.fuzz) +
                 sim::formatTwoDecimals(best.score.sequence) + QStringLiteral("%, Average Similarity: ") +
                 sim::formatTwoDecimals(best.score.average) + QStringLiteral("%"));
    }
    return outcome;
}

Status rewriteWorkingTable(const QList<QPair<QString, QString>>& rows, const QString& databasePath) {
    auto opened = sql::Connection::open(databasePath);
    if (!opened) return opened.error();
    sql::Connection& conn = *opened;
    QList<QPair<sql::Value, sql::Value>> values;
    values.reserve(rows.size());
    for (const auto& [source, target] : rows) values.append({source, target});
    // The status is held until the connection is closed, so success and failure both close it
    // before returning.
    const Status written = store::replaceRows(conn, values);
    conn.close();
    if (!written) return written;
    logger().info(QStringLiteral("Database updated with imported TMX data"));
    return {};
}

}  // namespace tess::lookup
