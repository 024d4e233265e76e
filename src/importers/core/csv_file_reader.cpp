#include "importers/core/csv_file_reader.h"

#include "app/core/logger.h"
#include "importers/core/import_error.h"
#include "platform/csv_reader.h"

namespace tess::importers {

CsvReadOutcome segmentsFromCsvRecords(const QList<QStringList>& records, bool use_header) {
    CsvReadOutcome out;
    qsizetype first = 0;
    if (use_header && !records.isEmpty()) {
        const QStringList& header = records.first();
        if (header.size() >= 2) {
            out.result.source_lang = header[0];
            out.result.target_lang = header[1];
        }
        first = 1;
    }
    for (qsizetype i = first; i < records.size(); ++i) {
        const QStringList& record = records[i];
        if (record.isEmpty()) {
            out.formatting_issues = true;
            continue;
        }
        out.result.append(record[0], record.size() > 1 ? record[1] : QString());
    }
    return out;
}

Result<CsvReadOutcome> readCsvFile(const QString& file_path, bool use_header) {
    logger().info(QStringLiteral("Reading CSV file..."));
    auto text = readUtf8File(file_path);
    if (!text) {
        if (importErrorKind(text.error()) != ImportErrorKind::Content)
            logger().error(QStringLiteral("Failed to read CSV file: ") + text.errorMessage());
        return text.error();
    }
    auto records = csv::readAll(*text);
    if (!records) return importError(ImportErrorKind::Parse, records.errorMessage());
    CsvReadOutcome out = segmentsFromCsvRecords(*records, use_header);
    logger().info(QStringLiteral("Total segments read: %1").arg(out.result.size()));
    return out;
}

}  // namespace tess::importers
