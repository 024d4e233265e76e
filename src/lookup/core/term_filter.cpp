#include "lookup/core/term_filter.h"

#include "app/core/logger.h"
#include "app/core/working_store.h"
#include "platform/sqlite.h"
#include "table/core/term_marking.h"

namespace tess::lookup {

TermMap filterTermsBySegments(const TermMap& terms, const QStringList& segments) {
    TermMap kept;
    LoggerHandle& log = logger();
    for (const TermPair& pair : terms.pairs()) {
        const QRegularExpression pattern = termPattern(pair.source);
        for (const QString& segment : segments) {
            if (containsTerm(pattern, segment)) {
                log.info(QStringLiteral("Term matched: ") + pair.source);
                kept.insert(pair.source, pair.target);
                break;
            }
        }
    }
    return kept;
}

Result<QStringList> readSourceTexts(const QString& databasePath) { return store::readSources(databasePath); }

Result<TermMap> filter_terms(const TermMap& term_dict, const QString& databasePath) {
    LoggerHandle& log = logger();
    const Result<QStringList> sources = readSourceTexts(databasePath);
    if (!sources) {
        log.error(QStringLiteral("Error filtering terms: ") + sources.errorMessage());
        return sources.error();
    }
    log.info(QStringLiteral("Source sentences: ") + sources->join(QLatin1Char(' ')));
    log.info(QStringLiteral("Extracted term dict: ") + term_dict.describe());
    return filterTermsBySegments(term_dict, *sources);
}

}  // namespace tess::lookup
