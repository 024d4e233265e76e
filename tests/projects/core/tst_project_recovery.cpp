// A project save killed part-way: the project must load afterwards with its previous rows.
// The kill test re-runs this binary as the saving child ("--save-child <db> <rows>").

#include "child_run.h"
#include "platform/sqlite.h"
#include "projects/core/project_database.h"
#include "support/core/interrupted_save.h"
#include "support/core/temp_workdir.h"

#include <QElapsedTimer>
#include <QFile>
#include <QtTest>
#include <csignal>
#include <sqlite3.h>
#include <cstdio>
#include <cstring>

using namespace tess;
using namespace tess::projects;

namespace {

constexpr int kRows = 20000;

bool anyContent(const QString& t) { return !t.isEmpty(); }

struct Grid {
    QString prefix;
    int rows = 0;
    GridRows view() const {
        return {[this] { return rows; }, [this](int r, int c) { return prefix + (c ? "target " : "") + QString::number(r + 1); }};
    }
};

// Writes `rows` rows through the writer the program saves with; a new database, or a full
// replacement of what the database holds.
Status save(const QString& db, const QString& prefix, int rows) {
    auto current = readProjectRows(db);
    if (!current) return current.error();
    ProjectSync sync(db, anyContent);
    sync.adopt(*current);
    sync.markAll();
    const Grid grid{prefix, rows};
    return sync.write(grid.view());
}

// Every connection of the child gets a page cache of a few pages, so the save writes changed pages
// into the database long before its commit, as a project larger than the cache does: most kills
// then leave a half-written database beside a hot journal.
int smallCache(sqlite3* db, char**, const sqlite3_api_routines*) {
    return sqlite3_exec(db, "PRAGMA cache_size = 4", nullptr, nullptr, nullptr);
}

int saveChild(const char* db, const char* rows) {
    sqlite3_auto_extension(reinterpret_cast<void (*)()>(smallCache));
    std::puts("saving");
    std::fflush(stdout);
    return save(QString::fromLocal8Bit(db), QStringLiteral("new "), std::atoi(rows)).ok() ? 0 : 1;
}

void makeOldProject(const QString& db) {
    QVERIFY(createDatabase(db).ok());
    QVERIFY(save(db, QStringLiteral("old "), kRows).ok());
}

// Every row from one save: all old or all new, never a mix.
QString whoseRows(const QString& db) {
    auto rows = readProjectRows(db);
    if (!rows) return QStringLiteral("error: ") + rows.errorMessage();
    if (rows->sources.size() != kRows) return QStringLiteral("%1 rows").arg(rows->sources.size());
    for (const QString& prefix : {QStringLiteral("old "), QStringLiteral("new ")}) {
        bool all = true;
        for (int i = 0; i < kRows && all; ++i)
            all = rows->sources[i] == prefix + QString::number(i + 1) &&
                  rows->targets[i] == prefix + QStringLiteral("target ") + QString::number(i + 1);
        if (all) return prefix.trimmed();
    }
    return QStringLiteral("mixed");
}

}  // namespace

class TestProjectRecovery : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void interruptedSaveIsRolledBack() {
        test::TempWorkdir wd;
        const QString db = wd.filePath("Alpha.db");
        makeOldProject(db);
        test::leaveInterruptedSave(db, kRows);
        QVERIFY(QFile::exists(db + "-journal"));
        QVERIFY(!readProjectRows(db).ok());  // read-only, the journal cannot be rolled back
        auto recovered = recoverInterruptedSave(db);
        QVERIFY2(recovered.ok(), qPrintable(recovered.errorMessage()));
        QVERIFY(*recovered);
        QVERIFY(!QFile::exists(db + "-journal"));
        QCOMPARE(whoseRows(db), QStringLiteral("old"));
        auto counts = countProgress(db, anyContent);
        QVERIFY(counts.ok() && counts->has_value());
        QCOMPARE((*counts)->total, kRows);
    }

    void nothingToRecover() {
        test::TempWorkdir wd;
        const QString db = wd.filePath("Alpha.db");
        QCOMPARE(*recoverInterruptedSave(db), false);  // no database: nothing created
        QVERIFY(!QFile::exists(db));
        wd.writeFile("Alpha.db-journal", "stray");
        QCOMPARE(*recoverInterruptedSave(db), false);
        QVERIFY(!QFile::exists(db));
        makeOldProject(db);
        QFile::remove(db + "-journal");
        QCOMPARE(*recoverInterruptedSave(db), false);
        QCOMPARE(whoseRows(db), QStringLiteral("old"));
    }

    // The real thing: a child process saving 20,000 rows is killed at moments spread over the
    // length of one save. Whatever the moment, the project afterwards holds one save whole.
    void killedSavesLeaveOneSaveWhole() {
        test::TempWorkdir wd;
        const QString pristine = wd.filePath("pristine.db");
        makeOldProject(pristine);
        const QString db = wd.filePath("Alpha.db");
        // The time from the child's "saving" to its end; -1 when it never got that far.
        auto runChild = [&](int killAfterMs) -> qint64 {
            QFile::remove(db);
            QFile::remove(db + "-journal");
            QFile::copy(pristine, db);
            return test::runSelfAsChild({QStringLiteral("--save-child"), db, QString::number(kRows)}, killAfterMs);
        };
        const qint64 saveMs = runChild(-1);
        QVERIFY(saveMs >= 0);
        QCOMPARE(whoseRows(db), QStringLiteral("new"));
        int runs = 0, journals = 0, unreadable = 0;
        QElapsedTimer clock;
        clock.start();
        while (runs < 40 && journals < 12 && clock.elapsed() < 60000) {
            QVERIFY(runChild(int(saveMs * ((runs * 7) % 40) / 40)) >= 0);
            ++runs;
            if (QFile::exists(db + "-journal")) {
                ++journals;
                if (!readProjectRows(db).ok()) ++unreadable;  // what the list and Load met before
            }
            auto recovered = recoverInterruptedSave(db);
            QVERIFY2(recovered.ok(), qPrintable(recovered.errorMessage()));
            const QString rows = whoseRows(db);
            QVERIFY2(rows == u"old" || rows == u"new", qPrintable(QStringLiteral("run %1: %2").arg(runs).arg(rows)));
        }
        qInfo("%d kills, %d left a journal, %d of them unreadable without recovery (one save takes about %d ms)",
              runs, journals, unreadable, int(saveMs));
        QVERIFY2(journals > 0, "no kill fell inside a save");
    }
};

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "--save-child") == 0) return saveChild(argv[2], argv[3]);
    QCoreApplication app(argc, argv);
    TestProjectRecovery test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_project_recovery.moc"
