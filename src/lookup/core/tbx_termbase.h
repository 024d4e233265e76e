#pragma once
// Reading the term pairs of a TBX-Min termbase (the termbase import's worker step).
//
// The root element must declare "urn:iso:std:iso:30042:ed-2" as its default namespace (a prefixed
// declaration does not count). Every conceptEntry of that namespace below the root is one entry,
// in document order: its first and second langSec give the source and the target term, each the
// first term that is a child of a termSec inside that section. Terms are trimmed; an entry with a
// missing or blank term yields no pair. A later entry with the same source term replaces the
// target. After each entry, progress receives int((i + 1) / total * 100).

#include "platform/tbx_namespace.h"
#include "lookup/core/term_map.h"
#include "platform/result.h"

#include <QByteArray>
#include <QString>

#include <functional>

namespace tess::lookup {

inline const QString TBX_UNSUPPORTED_TEXT =
    QStringLiteral("Support is provided for TBX-Min version 3.0 [ISO 30042:2019] only.");
inline const QString TBX_NO_TERMS_TEXT = QStringLiteral("No valid terms found in the TBX file.");

using ProgressCallback = std::function<void(int percent)>;

// The progress after entry `index` (from 0) of `total`: division, then times 100, then truncation.
int entryProgress(qsizetype index, qsizetype total);

// Fails with the file's or the parser's own description, TBX_UNSUPPORTED_TEXT or
// TBX_NO_TERMS_TEXT. Logs "Extracted term: <source> -> <target>" for every pair taken.
// Larger files are refused with a message that names the cap; only regular files are read.
inline constexpr qint64 TBX_FILE_SIZE_LIMIT = 512LL * 1024 * 1024;

Result<TermMap> readTermbase(const QString& path, const ProgressCallback& progress = {});
Result<TermMap> parseTermbase(const QByteArray& document, const ProgressCallback& progress = {});

}  // namespace tess::lookup
