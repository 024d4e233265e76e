/*
 * Turns bilingual CSV records into paired source and target segments, from records already parsed
 * or from a file read here. Both ways feed one SegmentCollector a record at a time, so the header
 * and blank-record rules are the same for both.
 */
#include "importers/core/csv_file_reader.h"

#include "app/core/logger.h"
#include "importers/core/import_error.h"
#include "platform/csv_reader.h"

namespace tess::importers {

namespace {

// Takes the records one by one, so that a file's records never all wait in memory beside the
// segments made of them.
class SegmentCollector {
public:
    explicit SegmentCollector(bool use_header) : m_headerDue(use_header) {}

    void add(QStringList&& record) {
        // Tested before the empty-record rule, so an empty first record taken as the header does
        // not raise formatting_issues.
        if (m_headerDue) {
            m_headerDue = false;
            if (record.size() >= 2) {
                out.result.source_lang = std::move(record[0]);
                out.result.target_lang = std::move(record[1]);
            }
            return;
        }
        if (record.isEmpty()) {
            out.formatting_issues = true;
            return;
        }
        // A lone field "a" gives the pair "a" and an empty text, not an absent target.
        out.result.append(std::move(record[0]), record.size() > 1 ? std::move(record[1]) : QString());
    }

    CsvReadOutcome out;

private:
    bool m_headerDue;
};

}  // namespace

CsvReadOutcome segmentsFromCsvRecords(const QList<QStringList>& records, bool use_header) {
    SegmentCollector collector(use_header);
    // Each record is copied, because add moves the fields out of it.
    for (QStringList record : records) collector.add(std::move(record));
    return std::move(collector.out);
}

Result<CsvReadOutcome> readCsvFile(const QString& file_path, bool use_header) {
    logger().info(QStringLiteral("Reading CSV file..."));
    auto text = readUtf8File(file_path);
    if (!text) {
        // A Content error is returned without a log record.
        if (importErrorKind(text.error()) != ImportErrorKind::Content)
            logger().error(QStringLiteral("Failed to read CSV file: ") + text.errorMessage());
        return text.error();
    }
    csv::ReadOptions options;
    options.recordLimit = kLineCap;
    options.keptFields = 2;  // the source and the target; the header's two codes
    SegmentCollector collector(use_header);
    const Status read = csv::readEach(*text, options, [&](QStringList&& record) -> Status {
        collector.add(std::move(record));
        return {};
    });
    if (!read) {
        // Only the record limit becomes the too-many-lines error; other refusals are Parse errors.
        if (read.error().code == csv::kTooManyRecords) return tooManyLinesError(file_path);
        return importError(ImportErrorKind::Parse, read.errorMessage());
    }
    logger().info(QStringLiteral("Total segments read: %1").arg(collector.out.result.size()));
    return std::move(collector.out);
}

}  // namespace tess::importers
