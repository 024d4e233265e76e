#pragma once
// TMX 1.4 translation memories as bilingual files: each translation unit with a variant in both
// detected languages gives one pair, in document order.

#include "importers/core/bilingual_read_result.h"
#include "platform/result.h"

#include <QByteArray>
#include <QString>

namespace tess::importers {

// The codes are the first two xml:lang values of the variants that differ other than in letter
// case, in document order, and variants match them without regard to case (the
// header's srclang plays no part). A variant without xml:lang falls back to its plain lang when
// pairs are collected. A pair's text is the whole text of the variant's first seg (text inside
// inline elements such as sub kept, native code of bpt/ept/ph/it dropped); a seg that gives no
// text at all is an absent entry.
//
// Refusals (Refused): "Support is provided for version 1.4 only.", "Could not determine source
// or target language.", "No segments found in TMX file."; a document that is not well-formed XML
// is a Parse error with the parser's description. Every failure is logged as
// "Failed to read TMX file: " with its text.
Result<BilingualReadResult> readTmxFile(const QString& file_path);
Result<BilingualReadResult> readTmxData(const QByteArray& data);

}  // namespace tess::importers
