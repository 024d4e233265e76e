#pragma once
// Validates an exchange file against the official schema of its format with xmllint, the way a
// strict consumer would: the TMX 1.4 DTD, the XLIFF 2.0 core XSD, the TBX v3 core RELAX NG.
// The schemas are the standards bodies' own files, kept beside the repository in shared/schemas
// (or where TESS_SCHEMAS_DIR says).

#include "support/core/prerequisites.h"

#include <QString>

namespace tess::test {

enum class Schema { Tmx14, Xliff20, TbxCore };

// Empty when schema checks can run here; otherwise why not (for TESS_SKIP), and the program then
// reports the skip to ctest (support/core/prerequisites.h: end it with TESS_GUILESS_TEST_MAIN).
QString schemaCheckUnavailable();
// Empty when `file` validates; otherwise what xmllint said.
QString schemaErrors(const QString& file, Schema schema);

}  // namespace tess::test
