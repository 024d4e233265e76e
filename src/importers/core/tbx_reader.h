#pragma once
// TBX-Min termbases (TBX 3.0, DCT style) as bilingual files: each concept entry with a term in
// both languages gives one pair, in document order.

#include "platform/tbx_namespace.h"
#include "importers/core/bilingual_read_result.h"
#include "platform/result.h"

#include <QByteArray>
#include <QString>

namespace tess::importers {


// The root must declare the TBX namespace as its default namespace (a prefixed declaration does
// not count). The source code is the xml:lang of the first language section of the file ("Source"
// when it has none); the target code is that of the first later section in a different language
// ("Target" when it has none), so a first entry in one language only does not hide the second
// language. Of each language section the first term of its term sections is read; its text is the
// whole text of the term. A pair needs both terms present and not empty.
//
// Refusals (Refused): "Support is provided for the latest standard TBX-Min, version 3.0 only
// [ISO 30042:2019]." (no or another default namespace, fewer than two language sections) and
// "No terms found in TBX file."; a document that is not well-formed XML is a Parse error. These
// are logged as "Failed to read TBX file: " with their text; a missing or unreadable file as
// "Unexpected error: " with the reason.
Result<BilingualReadResult> readTbxFile(const QString& file_path);
Result<BilingualReadResult> readTbxData(const QByteArray& data);

}  // namespace tess::importers
