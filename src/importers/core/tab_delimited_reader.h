#pragma once
// Bilingual tab-delimited text: one pair a line, source and target separated by a tab.

#include "importers/core/bilingual_read_result.h"
#include "platform/result.h"

#include <QString>

namespace tess::importers {

// The rule over decoded text. Lines end at LF, CR LF or CR. Each line loses only its line end,
// is split at every tab, and each field is then trimmed of white space; the first field is the
// source, the second (or the empty text) the target, further fields are dropped. With use_header
// the first line names the two languages when it has at least two fields, and is no segment
// either way.
BilingualReadResult parseTabDelimited(QStringView text, bool use_header);

// Reads the file as strict UTF-8 (a leading byte order mark dropped). Not UTF-8: Content error;
// missing or unreadable: FileMissing or FileUnreadable, also logged as
// "Failed to read Tab-Delimited Text file: " with the reason; more than kLineCap lines, the header
// line included: TooManyLines, before a line is built.
Result<BilingualReadResult> readTabDelimitedFile(const QString& file_path, bool use_header);

}  // namespace tess::importers
