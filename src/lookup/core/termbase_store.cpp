/*
 * Carries term pairs between a TermMap and the termbase database through the store functions,
 * handing their failures to the caller unlogged.
 */
#include "lookup/core/termbase_store.h"

#include "app/core/logger.h"
#include "app/core/working_store.h"

namespace tess::lookup {

Status saveTermbase(const TermMap& terms, const QString& databasePath) {
    store::TermRows pairs;
    for (const TermPair& p : terms.pairs()) pairs.append({p.source, p.target});
    if (Status saved = store::replaceTermbase(databasePath, pairs); !saved) return saved;
    logger().info(QStringLiteral("Database `databases/tb.db` updated with imported termbase data"));
    return {};
}

Result<TermMap> loadTermbase(const QString& databasePath) {
    auto rows = store::readTermbase(databasePath);
    if (!rows) return rows.error();
    TermMap terms;
    // Rows (a, x), (b, y), (a, z) load as a -> z, b -> y, with a still first.
    for (const auto& [source, target] : *rows) terms.insert(source, target);
    return terms;
}

}  // namespace tess::lookup
