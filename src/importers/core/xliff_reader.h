#pragma once
// XLIFF 2.0 files as bilingual files: each segment with both a source and a target gives one
// pair, in document order, across every file and unit (units inside groups included).

#include "importers/core/bilingual_read_result.h"
#include "platform/result.h"

#include <QByteArray>
#include <QString>

namespace tess::importers {

inline const QString kXliff2Namespace = QStringLiteral("urn:oasis:names:tc:xliff:document:2.0");

// The root's version must be exactly "2.0" (its name and namespace are not tested); its srcLang
// and trgLang are the codes ("Source" and "Target" when missing, kept as they are when empty).
// Elements are only recognised in the XLIFF 2.0 namespace. A source or target text is the whole
// text of the element (text inside pc/mrk kept, native code of ph and the like dropped), never
// absent.
//
// Refusal (Refused): "Support is provided for the latest version 2.0 only [ISO 21720:2024].";
// a document that is not well-formed XML is a Parse error. Every failure is logged as
// "Failed to read XLIFF file: " with its text.
Result<BilingualReadResult> readXliffFile(const QString& file_path);
Result<BilingualReadResult> readXliffData(const QByteArray& data);

}  // namespace tess::importers
