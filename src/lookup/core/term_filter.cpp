/*
 * Narrows a termbase to the pairs that the table in the working database can use. The table's
 * source texts are read first, one finder is built over them, and each pair is then kept or
 * dropped by whether its source term occurs. filter_terms chains these steps, while a caller that
 * already holds the segments can go straight to filterTermsBySegments.
 */
#include "lookup/core/term_filter.h"

#include "app/core/log_wanted.h"
#include "app/core/logger.h"
#include "app/core/working_store.h"
#include "platform/sqlite.h"
#include "table/core/term_finder.h"

namespace tess::lookup {

TermMap filterTermsBySegments(const TermMap& terms, const QStringList& segments,
                              QHash<QString, QRegularExpression>* patterns) {
    TermMap kept;
    LoggerHandle& log = logger();
    const bool logging = isLogging(log, LogLevel::Info);
    // Built once before the loop, so the cost of preparing the segments is not paid again for each
    // term.
    const TermFinder finder(segments);
    for (const TermPair& pair : terms.pairs()) {
        // Declared inside the loop so that one term's pattern cannot carry over to the next.
        std::optional<QRegularExpression> pattern;
        if (!finder.occurs(pair.source, &pattern)) continue;
        if (patterns && pattern) patterns->insert(pair.source, *pattern);
        if (logging) log.info(QStringLiteral("Term matched: ") + pair.source);
        kept.insert(pair.source, pair.target);
    }
    return kept;
}

Result<QStringList> readSourceTexts(const QString& databasePath) { return store::readSources(databasePath); }

Result<QStringList> readFilterSources(const TermMap& term_dict, const QString& databasePath) {
    LoggerHandle& log = logger();
    Result<QStringList> sources = readSourceTexts(databasePath);
    if (!sources) {
        log.error(QStringLiteral("Error filtering terms: ") + sources.errorMessage());
        return sources;
    }
    // Both texts grow with the table and the termbase: built only for a logger that takes them.
    if (isLogging(log, LogLevel::Info)) {
        log.info(QStringLiteral("Source sentences: ") + sources->join(QLatin1Char(' ')));
        log.info(QStringLiteral("Extracted term dict: ") + term_dict.describe());
    }
    return sources;
}

Result<TermMap> filter_terms(const TermMap& term_dict, const QString& databasePath) {
    const Result<QStringList> sources = readFilterSources(term_dict, databasePath);
    // readFilterSources has already logged this failure, so it is passed on without a second log
    // line.
    if (!sources) return sources.error();
    return filterTermsBySegments(term_dict, *sources);
}

}  // namespace tess::lookup
