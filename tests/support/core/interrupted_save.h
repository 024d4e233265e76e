#pragma once
// The files a project save leaves when it is killed part-way, made without killing anything: a
// transaction that replaces every row spills pages into the database file, the database and its
// journal are copied as they lie at that moment, and the copies replace the originals once the
// transaction is rolled back. The database then holds a mix of old and new pages and a hot
// journal that restores the old rows.

#include <QString>

namespace tess::test {

// `dbPath` holds a project table; `rows` new rows ("new 1", ...) are written but never committed.
// Fails the test (qFatal) when no journal results.
void leaveInterruptedSave(const QString& dbPath, int rows);

}  // namespace tess::test
