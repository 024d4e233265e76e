#pragma once
// The termbase database (databases/tb.db): table `termbase` (id INTEGER PRIMARY KEY, source TEXT,
// target TEXT), one row per pair, numbered 1, 2, 3 ... in the pairs' order.

#include "lookup/core/term_map.h"
#include "platform/result.h"

#include <QString>

namespace tess::lookup {

// Drops and recreates the table and inserts the pairs, all in one transaction, so a failure
// leaves the previous termbase as it was. Logs
// "Database `databases/tb.db` updated with imported termbase data" on success.
Status saveTermbase(const TermMap& terms, const QString& databasePath);

// "SELECT source, target FROM termbase": a later row with the same source replaces the target.
Result<TermMap> loadTermbase(const QString& databasePath);

}  // namespace tess::lookup
