#pragma once
// The working store: every statement on the working database (databases/tm.db, table `data`) and
// the termbase database (databases/tb.db, table `termbase`) is here, with the one definition of
// each table. Callers hand in a connection (the GUI thread's, or a worker's own) or a path, run
// their own transaction where several steps must hold together, and get errors back as values.
//
//   data      (source TEXT, target TEXT)       one row a segment, rowid 1..R in grid order;
//                                              NULL: never filled, '' : emptied
//   termbase  (id INTEGER PRIMARY KEY, source TEXT, target TEXT)
//                                              one row a term pair, in import order
//
// A new query on these tables is added here as a function, never written at the call site.

#include "platform/result.h"
#include "platform/sqlite.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <functional>

namespace tess {

inline const QString WORKING_DB = QStringLiteral("databases/tm.db");
inline const QString TERMBASE_DB = QStringLiteral("databases/tb.db");
inline const QString DATABASES_DIR = QStringLiteral("databases");

}  // namespace tess

namespace tess::store {

using TermRows = QList<QPair<QString, QString>>;  // (source term, target term)

// --- table `data` of the working database -------------------------------------------------

// Creates `data` when it is missing.
Status createWorkingTable(sql::Connection& conn);

// Every row in rowid order: [source, target], NULL as stored.
Result<QList<sql::Row>> readRows(sql::Connection& conn);
Result<QList<sql::Row>> readRows(const QString& dbPath);
// Every row's source text in rowid order (NULL as empty text).
Result<QStringList> readSources(sql::Connection& conn);
Result<QStringList> readSources(const QString& dbPath);
// Every row as [rowid, source].
Result<QList<sql::Row>> readNumberedSources(sql::Connection& conn);

// Counts.
Result<qint64> rowCount(sql::Connection& conn);
Result<qint64> sourceCount(sql::Connection& conn);         // sources that are not NULL
Result<qint64> targetCount(sql::Connection& conn);         // targets that are not NULL
Result<qint64> filledTargetCount(sql::Connection& conn);   // targets neither NULL nor ''
Result<bool> holdsSource(const QString& dbPath);           // sourceCount > 0
Result<bool> holdsSourceOrTarget(const QString& dbPath);   // sourceCount > 0 or targetCount > 0

// Writes. None of these opens a transaction: callers that write several steps wrap them in
// sql::inTransaction.
Status deleteRows(sql::Connection& conn);
Status deleteRows(const QString& dbPath);                       // in its own transaction
Status deleteRowsAfter(sql::Connection& conn, qint64 rows);     // keeps rowids 1..rows

// Prepared writes for loops over many rows; valid while the connection is open.
class RowWriter {
public:
    static Result<RowWriter> prepare(sql::Connection& conn);
    // A row with the given rowid.
    Status insert(qint64 rowid, const sql::Value& source, const sql::Value& target);
    // A row after the last one (SQLite picks the rowid).
    Status append(const sql::Value& source, const sql::Value& target);
    // Sets both texts of an existing row; false when no row has this rowid.
    Result<bool> update(qint64 rowid, const sql::Value& source, const sql::Value& target);
    Status updateTarget(qint64 rowid, const sql::Value& target);

private:
    sql::Connection* m_conn = nullptr;
    sql::Statement m_insert;
    sql::Statement m_append;
    sql::Statement m_update;
    sql::Statement m_updateTarget;
};

// Replaces every row with `rows` (appended in order), in one transaction.
Status replaceRows(sql::Connection& conn, const QList<QPair<sql::Value, sql::Value>>& rows);
// Replaces every row with `count` empty rows numbered 1..count, in one transaction.
Status replaceWithEmptyRows(sql::Connection& conn, int count);

// Change detection: a number that moves whenever another connection committed a change to the
// database `conn` is open on (SQLite's data_version). Keep one connection open to compare.
Result<qint64> dataVersion(sql::Connection& conn);

// The highest rowid of `data`, 0 when it is empty: about the row count, found without reading.
Result<qint64> lastRowid(sql::Connection& conn);
// Whether the rowids of `data` are exactly 1..rows (the grid's numbering), found without
// reading the texts.
Result<bool> rowidsNumberGrid(sql::Connection& conn, qint64 rows);
// Writes the empty text over every NULL source and target; rows without a NULL are not touched.
Status fillNulls(sql::Connection& conn);

// Reads `data` in rowid order in chunks of `chunkRows` rows, each chunk a short read of its own
// so that a writer never waits longer than one chunk. Calls row(source, target) for every row
// (NULL as nullptr); before each chunk asks goOn(), and stops with `stopped` when it says no.
// Rows committed between two chunks may or may not be seen: compare dataVersion() before and
// after when one state of the table matters. `onlyText`, when given, is cleared when a value was
// neither text nor NULL (a number or blob, handed over as its text).
using ChunkRowFn = std::function<void(const QString* source, const QString* target)>;
Status readRowsInChunks(sql::Connection& conn, int chunkRows, const ChunkRowFn& row,
                        const std::function<bool()>& goOn, const Error& stopped, bool* onlyText = nullptr);

// --- both databases ---------------------------------------------------------------------------

// Empties `data` and `backup` of the working database and `termbase` of the termbase database
// in one transaction over both files (tables that do not exist are skipped): all or nothing.
Status emptyStores(const QString& workingPath, const QString& termbasePath);

// --- table `termbase` of the termbase database ------------------------------------------------

// Drops and recreates `termbase` and inserts the pairs, in one transaction: a failure leaves the
// previous termbase as it was.
Status replaceTermbase(const QString& dbPath, const TermRows& pairs);
// Every pair in id order.
Result<TermRows> readTermbase(const QString& dbPath);
// Deletes every row of `termbase` in one transaction; the table itself stays. False when the
// database holds no `termbase` table (the file is created when missing).
Result<bool> clearTermbase(const QString& dbPath);

// One writer of the termbase database at a time: the termbase page and a termbase import each
// claim it for as long as they may write, and refuse when the other holds it. GUI thread only.
// Claiming fails while anyone holds it; `holder` names the current writer for messages.
bool claimTermbaseWriter(const QString& holder);
void releaseTermbaseWriter(const QString& holder);
QString termbaseWriter();  // empty when free

}  // namespace tess::store
