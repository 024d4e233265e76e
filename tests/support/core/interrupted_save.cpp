/*
 * Leaves a database as a process killed in the middle of a save would: changed pages in the file,
 * and beside it the journal that undoes them. Both files are copied while the transaction is open,
 * and the copies replace the originals once the connection is closed. The next reader of dbPath
 * has to roll the journal back to see the old rows.
 */
#include "support/core/interrupted_save.h"

#include "platform/sqlite.h"

#include <QFile>
#include <QtGlobal>

namespace tess::test {

void leaveInterruptedSave(const QString& dbPath, int rows) {
    const QString journal = dbPath + QStringLiteral("-journal");
    const QString dbCopy = dbPath + QStringLiteral(".killed"), journalCopy = journal + QStringLiteral(".killed");
    {
        auto c = sql::Connection::open(dbPath);
        if (!c) qFatal("leaveInterruptedSave: %s", qPrintable(c.errorMessage()));
        // A tiny page cache makes SQLite write changed pages into the file before the commit.
        if (!c->exec(QStringLiteral("PRAGMA cache_size = 2")) || !c->begin() ||
            !c->execute(QStringLiteral("DELETE FROM data")))
            qFatal("leaveInterruptedSave: cannot start");
        for (int i = 1; i <= rows; ++i)
            if (!c->execute(QStringLiteral("INSERT INTO data (id, source, target) VALUES (?, ?, ?)"),
                            {qint64(i), QStringLiteral("new %1").arg(i), QStringLiteral("new target %1").arg(i)}))
                qFatal("leaveInterruptedSave: insert");
        // QFile::copy does not overwrite, so leftovers of an earlier call must go first.
        QFile::remove(dbCopy);
        QFile::remove(journalCopy);
        if (!QFile::copy(dbPath, dbCopy) || !QFile::copy(journal, journalCopy))
            qFatal("leaveInterruptedSave: no journal to copy");
        (void)c->exec(QStringLiteral("ROLLBACK"));
    }
    // The block above has closed the connection, so the originals can be replaced without SQLite
    // still using them.
    QFile::remove(dbPath);
    QFile::remove(journal);
    if (!QFile::rename(dbCopy, dbPath) || !QFile::rename(journalCopy, journal)) qFatal("leaveInterruptedSave: rename");
}

}  // namespace tess::test
