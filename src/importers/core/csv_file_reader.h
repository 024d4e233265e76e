#pragma once
// Bilingual CSV: one pair a record, the source in the first field and the target in the second.

#include "importers/core/bilingual_read_result.h"
#include "platform/result.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace tess::importers {

struct CsvReadOutcome {
    BilingualReadResult result;
    // Empty records were dropped: the opener warns "There were some formatting issues detected in
    // the CSV file. Blank lines or improperly formatted rows were removed." once.
    bool formatting_issues = false;
};

// The rule over parsed records. With use_header the first record names the two languages when
// it has at least two fields (taken exactly as parsed), and is no segment either way.
CsvReadOutcome segmentsFromCsvRecords(const QList<QStringList>& records, bool use_header);

// Reads the file as strict UTF-8 (a leading byte order mark dropped) and parses it with the
// comma/double-quote dialect. Not UTF-8: Content error; a record the parser refuses: Parse error;
// missing or unreadable: FileMissing or FileUnreadable, also logged as "Failed to read CSV file: "
// with the reason; more than kLineCap records, empty ones and the header included: TooManyLines,
// before a record is built.
Result<CsvReadOutcome> readCsvFile(const QString& file_path, bool use_header);

}  // namespace tess::importers
