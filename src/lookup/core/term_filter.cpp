#include "lookup/core/term_filter.h"

#include "app/core/logger.h"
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

Result<QStringList> readSourceTexts(const QString& databasePath) {
    auto opened = sql::Connection::open(databasePath);
    if (!opened) return opened.error();
    auto rows = opened->query(QStringLiteral("SELECT source FROM data"));
    opened->close();
    if (!rows) return rows.error();
    QStringList out;
    out.reserve(rows->size());
    for (const sql::Row& r : *rows) out.append(sql::toText(r.value(0)));
    return out;
}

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
