/*
 * Turns read segments into rows and writes them to the database, reporting progress on the way.
 * The two converters give source-only and bilingual input the same row shape, so one store step
 * serves both. That step opens its own connection, and its first error ends the writing.
 */
#include "importers/core/segment_store.h"

#include "app/core/logger.h"
#include "app/core/working_store.h"
#include "importers/core/import_error.h"
#include "platform/sqlite.h"

namespace tess::importers {

QList<SegmentRow> rowsFromSourceSegments(const QStringList& segments) {
    QList<SegmentRow> rows;
    rows.reserve(segments.size());
    for (const QString& s : segments) rows.append(SegmentRow{s, std::nullopt});
    return rows;
}

QList<SegmentRow> rowsFromBilingual(const BilingualReadResult& result) {
    const qsizetype n = std::min(result.source_segments.size(), result.target_segments.size());
    QList<SegmentRow> rows;
    rows.reserve(n);
    for (qsizetype i = 0; i < n; ++i) rows.append(SegmentRow{result.source_segments[i], result.target_segments[i]});
    return rows;
}

int progressPercent(qsizetype done, qsizetype total) {
    // An empty import counts as finished, which also keeps the division below from a zero total.
    // Otherwise 2 rows of 3 give 200 / 3 = 66.
    if (total <= 0) return 100;
    return int(qint64(done) * 100 / qint64(total));
}

namespace {

sql::Value bound(const Segment& s) {
    // Absent and empty differ here: a present but empty text is bound as text, not as NULL.
    if (!s) return nullptr;
    return *s;
}

}  // namespace

Status storeSegmentRows(const QList<SegmentRow>& rows, const ProgressCallback& progress, const QString& dbPath,
                        StoreMode mode) {
    const auto report = [&](int value) {
        if (progress) progress(value);
    };
    const auto failed = [](const Error& e) {
        logger().error(QStringLiteral("An error occurred: ") + e.message);
        return importError(ImportErrorKind::Database, e.message);
    };
    auto conn = sql::Connection::open(dbPath);
    if (!conn) return failed(conn.error());
    const Status stored = sql::inTransaction(*conn, [&]() -> Status {
        if (mode == StoreMode::Replace)
            if (auto s = store::deleteRows(*conn); !s) return s;
        auto writer = store::RowWriter::prepare(*conn);
        if (!writer) return writer.error();
        const qsizetype total = rows.size();
        for (qsizetype i = 0; i < total; ++i) {
            if (auto s = writer->append(bound(rows[i].source), bound(rows[i].target)); !s) return s;
            // The last row already reports 100 here, while the transaction is still open; the 100
            // after it is the one that follows the commit.
            report(progressPercent(i + 1, total));
        }
        return {};
    });
    if (!stored) return failed(stored.error());
    report(100);
    return {};
}

}  // namespace tess::importers
