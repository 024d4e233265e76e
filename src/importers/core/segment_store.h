#pragma once
// The data step of both loaders: storing read segments as new rows of the working database's
// `data` table, all in one transaction, so that an import is stored whole or not at all.

#include "importers/core/bilingual_read_result.h"
#include "platform/result.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace tess::importers {

struct SegmentRow {
    Segment source;  // absent: stored as NULL
    Segment target;
};

// A source document's segments: each text as source, every target NULL.
QList<SegmentRow> rowsFromSourceSegments(const QStringList& segments);
// A bilingual file's pairs, position by position up to the shorter list.
QList<SegmentRow> rowsFromBilingual(const BilingualReadResult& result);

// The share of rows done, in whole percent: k * 100 / total, rounded down.
int progressPercent(qsizetype done, qsizetype total);

using ProgressCallback = std::function<void(int)>;

// Append: the rows follow what `data` already holds. Replace: `data` is emptied first, in the same
// transaction, so that the table the translator agreed to give up is only lost once the new one is
// stored.
enum class StoreMode { Append, Replace };

// Stores the rows in `data` of the database at dbPath in document order. After each row it
// reports progressPercent(rows stored so far, total); after the commit it reports 100 once more,
// so an empty list reports 100 alone. On a database error nothing of this call stays (in Replace
// mode the old rows are kept too), no final 100 is reported, the error is logged as
// "An error occurred: " with the database's message, and a Database error is returned.
Status storeSegmentRows(const QList<SegmentRow>& rows, const ProgressCallback& progress, const QString& dbPath,
                        StoreMode mode = StoreMode::Append);

}  // namespace tess::importers
