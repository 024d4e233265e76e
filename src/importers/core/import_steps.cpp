/*
 * Passes each table question straight to the working store, whose result or error comes back
 * unchanged.
 */
#include "importers/core/import_steps.h"

#include "app/core/working_store.h"
#include "platform/pytext.h"

namespace tess::importers {

bool isValidLanguageCode(QStringView code) {
    // Counted in code points, so a surrogate pair is one; an empty code gives 0 and fails.
    const qsizetype n = py::length(code);
    return n >= 1 && n <= 6;
}

Result<bool> tableHasSource(const QString& dbPath) { return store::holdsSource(dbPath); }

Result<bool> tableHasSourceOrTarget(const QString& dbPath) { return store::holdsSourceOrTarget(dbPath); }

Status clearTable(const QString& dbPath) { return store::deleteRows(dbPath); }

}  // namespace tess::importers
