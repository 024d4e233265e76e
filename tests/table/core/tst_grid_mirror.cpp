/*
 * Checks that GridMirror keeps the `data` table equal to a grid, row by row, and that it does so
 * with the least writing. A Bench joins a fake grid, a real database and the mirror. Each case
 * changes the grid, tells the mirror what kind of change it was, and then compares the store with
 * the grid and the mirror's write counters with the expected ones. Further tests cover failed
 * writes, a locked database and a closed connection.
 */
#include "app/core/database_manager.h"
#include "support/core/temp_workdir.h"
#include "table/core/grid_mirror.h"

#include <QtTest>
#include <functional>
#include <optional>

using namespace tess;
using table::GridMirror;

namespace {

using Cell = std::optional<QString>;  // nullopt: no item in the cell

// Stands in for the table widget. The mirror reads it through two callbacks, so it sees the rows
// as they are at the moment it writes.
struct FakeGrid {
    QList<std::pair<Cell, Cell>> rows;
    table::GridSource source() {
        // Both callbacks capture `this`, so the grid must stay at its address as long as the
        // mirror uses them.
        return {[this] { return int(rows.size()); },
                [this](int r, int c) { const Cell& x = c == 0 ? rows[r].first : rows[r].second; return x.value_or(QString()); }};
    }
};

// The mirror keeps a pointer to `conn` and callbacks into `grid`. It is declared after both and is
// therefore destroyed before them.
struct Bench {
    test::TempWorkdir wd;
    sql::Connection conn;
    FakeGrid grid;
    std::unique_ptr<GridMirror> mirror;
    QStringList failures;

    explicit Bench(int rows = 0, const QString& createSql = QStringLiteral("CREATE TABLE data (source TEXT, target TEXT)")) {
        conn = std::move(sql::Connection::open(WORKING_DB)).value();
        if (!conn.exec(createSql)) qFatal("create");
        mirror = std::make_unique<GridMirror>(&conn, grid.source());
        mirror->onFailure = [this](const Error& e) { failures << e.message; };
        for (int i = 0; i < rows; ++i) grid.rows.append({QStringLiteral("s%1").arg(i), QStringLiteral("t%1").arg(i)});
        // This first rewrite brings store and grid together and already counts as one, which the
        // tests subtract.
        if (!mirror->rewrite()) qFatal("first rewrite");
    }

    // The invariant: rowids 1..R in grid order, the grid's texts, '' for a missing item, no NULL.
    QString mismatch() {
        // typeof tells NULL from an empty text, a difference that is lost once the value is turned
        // into a string.
        auto rows = conn.query(QStringLiteral("SELECT rowid, typeof(source), typeof(target), source, target FROM data ORDER BY rowid"));
        if (!rows) return rows.errorMessage();
        if (rows->size() != grid.rows.size())
            return QStringLiteral("store has %1 rows, grid %2").arg(rows->size()).arg(grid.rows.size());
        for (int i = 0; i < rows->size(); ++i) {
            const auto& r = rows->at(i);
            if (sql::toText(r[0]) != QString::number(i + 1)) return QStringLiteral("row %1 has rowid %2").arg(i).arg(sql::toText(r[0]));
            if (sql::toText(r[1]) != u"text" || sql::toText(r[2]) != u"text") return QStringLiteral("row %1 holds NULL").arg(i);
            if (sql::toText(r[3]) != grid.rows[i].first.value_or(QString()) || sql::toText(r[4]) != grid.rows[i].second.value_or(QString()))
                return QStringLiteral("row %1 differs: %2 / %3").arg(i).arg(sql::toText(r[3]), sql::toText(r[4]));
        }
        return QString();
    }
};

using Op = std::function<void(Bench&)>;

// The grid is changed before the mirror is told, because the mirror fetches the new text from the
// grid. The two helpers below keep the same order.
void setCell(Bench& b, int r, int c, Cell v) {
    (c == 0 ? b.grid.rows[r].first : b.grid.rows[r].second) = std::move(v);
    QVERIFY(b.mirror->rowsChanged(r, r).ok());
}

void insertRows(Bench& b, int at, int n) {
    for (int i = 0; i < n; ++i) b.grid.rows.insert(at, {std::nullopt, std::nullopt});
    // The last row is included: two rows inserted at 3 are reported as 3 to 4. The new cells have
    // no items, so the store must receive '' for them.
    QVERIFY(b.mirror->rowsInserted(at, at + n - 1).ok());
}

void removeRows(Bench& b, int at, int n) {
    b.grid.rows.remove(at, n);
    // The range names the positions the rows had before the removal. Taking two rows at 3 from
    // five reports 3 to 4, although the grid now ends at 2.
    QVERIFY(b.mirror->rowsRemoved(at, at + n - 1).ok());
}

// The grid rebuilt from the store as the table does it: what the store holds is read into the
// grid under a suspension, `afterRead` runs, and the mirror is asked to adopt the store.
void rebuildFromStore(Bench& b, const QString& storeSql, const std::function<void(Bench&)>& afterRead) {
    QVERIFY(sql::Connection::open(WORKING_DB)->exec(storeSql).ok());  // another connection
    // The snapshot is taken before the rows are read, so that adopt can notice a write that came
    // between the reading and the adoption.
    const GridMirror::Snapshot before = b.mirror->snapshot();
    // The suspension lasts to the end of this function, so adopt is still called inside it.
    auto pause = b.mirror->suspend();
    const auto stored = b.conn.query(QStringLiteral("SELECT source, target FROM data ORDER BY rowid"));
    QVERIFY(stored.ok());
    bool nulls = false;
    const auto cell = [&](const sql::Value& v) -> Cell {
        // Notes whether any NULL was read. The grid shows such a cell as one without an item, and
        // adopt has to know that the store still needs '' there.
        nulls = nulls || sql::isNull(v);
        return sql::isNull(v) ? Cell() : Cell(sql::toText(v));
    };
    b.grid.rows.clear();
    for (const sql::Row& r : *stored) b.grid.rows.append({cell(r[0]), cell(r[1])});
    // Taken alone, this report leads to a full rewrite, as the "rows moved" case shows. A
    // successful adoption has to make that rewrite unnecessary.
    QVERIFY(b.mirror->structureChanged().ok());
    if (afterRead) afterRead(b);
    QVERIFY(b.mirror->adopt(before, nulls).ok());
}

}  // namespace

Q_DECLARE_METATYPE(Op)

class TestGridMirror : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The two counters tell which way the mirror took. Rows whose rowids stay valid can be written
    // on their own, whereas a shift of rowids calls for a full rewrite.
    void storeFollowsTheGrid_data() {
        QTest::addColumn<int>("rows");
        QTest::addColumn<Op>("op");
        QTest::addColumn<int>("fullRewrites");  // beyond the first one; -1: not checked
        QTest::addColumn<int>("rowWrites");

        QTest::newRow("one cell edited") << 5 << Op([](Bench& b) { setCell(b, 2, 1, QStringLiteral("new")); }) << 0 << 1;
        QTest::newRow("item taken away stores ''") << 3 << Op([](Bench& b) { setCell(b, 0, 0, std::nullopt); }) << 0 << 1;
        QTest::newRow("no-break space and separators kept")
            << 2 << Op([](Bench& b) { setCell(b, 1, 0, QStringLiteral("a\u00A0b\u2028c\u2029d")); }) << 0 << 1;
        // Two rows are added but one write is counted: the counter follows the reported changes,
        // not the rows in them.
        QTest::newRow("rows appended") << 3 << Op([](Bench& b) { insertRows(b, 3, 2); }) << 0 << 1;
        QTest::newRow("appended then filled") << 3 << Op([](Bench& b) {
            insertRows(b, 3, 1);
            setCell(b, 3, 0, QStringLiteral("late"));
        }) << 0 << 2;
        // The old rows at 1 to 3 would need rowids 3 to 5 in place of 2 to 4, so the table is
        // written anew.
        QTest::newRow("row inserted in the middle") << 4 << Op([](Bench& b) { insertRows(b, 1, 1); }) << 1 << 0;
        // Deleting rowids 4 and 5 leaves 1 to 3 in order, so no other row is touched.
        QTest::newRow("tail removed") << 5 << Op([](Bench& b) { removeRows(b, 3, 2); }) << 0 << 1;
        QTest::newRow("middle row removed") << 5 << Op([](Bench& b) { removeRows(b, 1, 1); }) << 1 << 0;
        // A removal that reaches the last row counts as one at the tail, even when it starts at
        // row 0.
        QTest::newRow("shrunk to nothing") << 5 << Op([](Bench& b) { removeRows(b, 0, 5); }) << 0 << 1;
        // In an empty grid, position 0 is also the end, so this is handled as an append.
        QTest::newRow("grown from nothing") << 0 << Op([](Bench& b) { insertRows(b, 0, 3); }) << 0 << 1;
        QTest::newRow("rows moved") << 3 << Op([](Bench& b) {
            b.grid.rows.move(0, 2);
            QVERIFY(b.mirror->structureChanged().ok());
        }) << 1 << 0;
        QTest::newRow("a few rows changed at once") << 40 << Op([](Bench& b) {
            for (int r = 3; r < 6; ++r) b.grid.rows[r].second = QStringLiteral("x");
            QVERIFY(b.mirror->rowsChanged(3, 5).ok());
        }) << 0 << 1;
        // The kind of change is the same as in the case before, but with 40 of 40 rows changed a
        // full rewrite is expected in place of single rows.
        QTest::newRow("most rows changed at once") << 40 << Op([](Bench& b) {
            for (auto& r : b.grid.rows) r.second = QStringLiteral("x");
            QVERIFY(b.mirror->rowsChanged(0, 39).ok());
        }) << 1 << 0;
        QTest::newRow("alignment only writes nothing") << 3 << Op([](Bench& b) { QVERIFY(b.mirror->nonTextChanged().ok()); }) << 0 << 0;
        // Fifty edits, a removal and an insertion fold into one rewrite. It happens when `pause`
        // goes out of scope at the end of the operation, before the counters are compared.
        QTest::newRow("bulk change under suspension writes once") << 50 << Op([](Bench& b) {
            auto pause = b.mirror->suspend();
            for (int r = 0; r < 50; ++r) setCell(b, r, 0, QStringLiteral("bulk %1").arg(r));
            removeRows(b, 10, 5);
            insertRows(b, 0, 2);
            QVERIFY(b.mirror->suspended());
        }) << 1 << 0;
        QTest::newRow("nested suspensions write once, at the outer end") << 4 << Op([](Bench& b) {
            auto outer = b.mirror->suspend();
            {
                auto inner = b.mirror->suspend();
                setCell(b, 0, 0, QStringLiteral("inner"));
            }
            // Still 1, the count from setting up the bench: the end of the inner suspension must
            // write nothing.
            QCOMPARE(b.mirror->fullRewrites(), 1);
            setCell(b, 1, 0, QStringLiteral("outer"));
        }) << 1 << 0;
        QTest::newRow("suspension without change writes nothing") << 4 << Op([](Bench& b) { auto pause = b.mirror->suspend(); }) << 0 << 0;
        // Writing only the edited row would leave three stored rows for a grid of four, so the
        // mirror has to notice the foreign write first.
        QTest::newRow("another connection wrote: the next edit rewrites all") << 4 << Op([](Bench& b) {
            auto other = DatabaseManager::open(WORKING_DB);
            QVERIFY(other->execute(QStringLiteral("DELETE FROM data WHERE rowid = 2")).ok());
            setCell(b, 0, 0, QStringLiteral("after foreign delete"));
        }) << 1 << 0;
        // The stray row gets rowid 5 beside a grid of four rows. Watching for other connections
        // alone would miss it.
        QTest::newRow("same connection wrote: the next edit rewrites all") << 4 << Op([](Bench& b) {
            QVERIFY(b.conn.execute(QStringLiteral("INSERT INTO data (source, target) VALUES ('stray', 'row')")).ok());
            setCell(b, 3, 1, QStringLiteral("after stray insert"));
        }) << 1 << 0;
        // The table has no AUTOINCREMENT, so after the DELETE the new rows are numbered 1 to 3
        // again, as an adoption requires.
        const QString documentRows = QStringLiteral(
            "DELETE FROM data; INSERT INTO data VALUES ('one', NULL), (NULL, 'zwei'), ('three', '')");
        // Filling the NULLs counts neither as a rewrite nor as a row write, yet the comparison
        // afterwards accepts no NULL.
        QTest::newRow("rebuild of an untouched store: adopted, NULLs filled")
            << 3 << Op([=](Bench& b) { rebuildFromStore(b, documentRows, nullptr); }) << 0 << 0;
        // The grid holds the texts read before the UPDATE, and they must win over 'changed' in the
        // store.
        QTest::newRow("rebuild, then another connection wrote: rewritten") << 3 << Op([=](Bench& b) {
            rebuildFromStore(b, documentRows, [](Bench&) {
                QVERIFY(DatabaseManager::open(WORKING_DB)->execute(QStringLiteral("UPDATE data SET source = 'changed'")).ok());
            });
        }) << 1 << 0;
        QTest::newRow("rebuild, then the same connection wrote: rewritten") << 3 << Op([=](Bench& b) {
            rebuildFromStore(b, documentRows, [](Bench& b) {
                QVERIFY(b.conn.execute(QStringLiteral("UPDATE data SET target = 'stray' WHERE rowid = 1")).ok());
            });
        }) << 1 << 0;
        // The texts agree with the grid, but rowids 2 and 5 belong to rows 0 and 1, so a later
        // write to a single row would miss its target.
        QTest::newRow("rebuild of rowids that are not 1..R: rewritten") << 3 << Op([](Bench& b) {
            rebuildFromStore(b, QStringLiteral("DELETE FROM data; INSERT INTO data (rowid, source, target) VALUES (2, 'a', 'b'), (5, 'c', NULL)"),
                             nullptr);
        }) << 1 << 0;
        // A change of alignment writes nothing by itself, but the mirror still has to look for
        // foreign writes when it is told of one.
        QTest::newRow("foreign write before an alignment change") << 3 << Op([](Bench& b) {
            auto other = DatabaseManager::open(WORKING_DB);
            QVERIFY(other->execute(QStringLiteral("UPDATE data SET target = 'changed behind our back'")).ok());
            QVERIFY(b.mirror->nonTextChanged().ok());
        }) << 1 << 0;
    }

    void storeFollowsTheGrid() {
        QFETCH(int, rows);
        QFETCH(Op, op);
        QFETCH(int, fullRewrites);
        QFETCH(int, rowWrites);
        Bench b(rows);
        // Store and grid must agree beforehand, so that a later difference can only come from the
        // operation.
        QCOMPARE(b.mismatch(), QString());
        op(b);
        // A failed check inside the operation or its helpers returns only from that function, so
        // the test has to stop itself here.
        if (QTest::currentTestFailed()) return;
        QCOMPARE(b.mismatch(), QString());
        QVERIFY(b.failures.isEmpty());
        QVERIFY(!b.conn.inTransaction());
        QCOMPARE(b.mirror->fullRewrites() - 1, fullRewrites);
        QCOMPARE(b.mirror->rowWrites(), rowWrites);
    }

    void rowidsRestartEvenAfterAutoincrement() {
        // A table made with AUTOINCREMENT keeps counting after DELETE; the mirror must not.
        Bench b(0, QStringLiteral("CREATE TABLE data (id INTEGER PRIMARY KEY AUTOINCREMENT, source TEXT, target TEXT)"));
        // These rows take the ids 1 to 3. With the counter kept, the two rows written next would
        // get 4 and 5 in place of 1 and 2.
        QVERIFY(b.conn.exec(QStringLiteral("INSERT INTO data (source, target) VALUES ('a','b'),('c','d'),('e','f')")).ok());
        b.grid.rows = {{QStringLiteral("x"), QStringLiteral("y")}, {QStringLiteral("z"), std::nullopt}};
        QVERIFY(b.mirror->rewrite().ok());
        QCOMPARE(b.mismatch(), QString());
    }

    // Each operation makes the mirror attempt one write that contains 'boom'. The results are
    // dropped where the test reads the failure from the bench's list.
    void failedWriteIsRolledBackAndReported_data() {
        QTest::addColumn<Op>("op");
        QTest::newRow("row write") << Op([](Bench& b) { (void)b.mirror->rowsChanged(1, 1); });
        QTest::newRow("full rewrite") << Op([](Bench& b) { (void)b.mirror->structureChanged(); });
        QTest::newRow("append") << Op([](Bench& b) {
            b.grid.rows.append({QStringLiteral("boom"), std::nullopt});
            (void)b.mirror->rowsInserted(3, 3);
        });
        // The change is only noted while suspended, so the failure shows up at finish. The list
        // must then hold it once, which means that the destructor of `pause` reports nothing more.
        QTest::newRow("end of a suspension") << Op([](Bench& b) {
            auto pause = b.mirror->suspend();
            (void)b.mirror->rowsChanged(1, 1);
            QVERIFY(!pause.finish().ok());
        });
    }

    void failedWriteIsRolledBackAndReported() {
        QFETCH(Op, op);
        Bench b(3);
        // Both INSERT and UPDATE are refused, whichever the mirror uses. ABORT undoes only the
        // failing statement and leaves the transaction open, so the rollback checked below is up
        // to the mirror.
        QVERIFY(b.conn.exec(QStringLiteral(
            "CREATE TRIGGER no_boom_i BEFORE INSERT ON data WHEN NEW.source = 'boom' BEGIN SELECT RAISE(ABORT, 'injected failure'); END;"
            "CREATE TRIGGER no_boom_u BEFORE UPDATE ON data WHEN NEW.source = 'boom' BEGIN SELECT RAISE(ABORT, 'injected failure'); END;")).ok());
        const auto before = b.conn.query(QStringLiteral("SELECT rowid, source, target FROM data"));
        // The grid is changed without telling the mirror; the operation does that in its own way.
        b.grid.rows[1].first = QStringLiteral("boom");
        op(b);
        if (QTest::currentTestFailed()) return;
        QCOMPARE(b.failures, QStringList{QStringLiteral("injected failure")});
        QVERIFY(!b.conn.inTransaction());
        // Rowids and texts are as before, so nothing that was written ahead of the failing row has
        // stayed.
        QCOMPARE(b.conn.query(QStringLiteral("SELECT rowid, source, target FROM data")).value(), before.value());

        // Once the cause is gone the next change repairs the whole store.
        QVERIFY(b.conn.exec(QStringLiteral("DROP TRIGGER no_boom_i; DROP TRIGGER no_boom_u;")).ok());
        // Only row 0 is reported, but 'boom' in row 1 has not reached the store either. The
        // comparison succeeds only if the mirror remembers the failure and writes everything.
        b.grid.rows[0].second = QStringLiteral("fixed");
        QVERIFY(b.mirror->rowsChanged(0, 0).ok());
        QCOMPARE(b.mismatch(), QString());
    }

    void lockedStoreFailsWithoutHanging() {
        Bench b(2);
        // This second connection takes the write lock and holds it until its rollback, so the
        // mirror can start no write of its own in between.
        auto other = std::move(sql::Connection::open(WORKING_DB, 0)).value();
        QVERIFY(other.beginImmediate().ok());
        // The GUI connection waits for the busy time-out; keep it short here.
        b.conn = std::move(sql::Connection::open(WORKING_DB, 50)).value();
        // The mirror points to the bench's connection object, so it works with the newly assigned
        // connection and its short time-out.
        b.grid.rows[0].first = QStringLiteral("blocked");
        QVERIFY(!b.mirror->rowsChanged(0, 0).ok());
        QCOMPARE(b.failures.size(), 1);
        QVERIFY(!b.conn.inTransaction());
        other.rollback();
        // The same report succeeds once the lock is gone, so a failure does not put the mirror out
        // of action.
        QVERIFY(b.mirror->rowsChanged(0, 0).ok());
        QCOMPARE(b.mismatch(), QString());
    }

    void closedConnectionIsLeftAlone() {
        Bench b(2);
        // Once the connection is closed, a change counts as handled: the mirror reports success,
        // and no failure reaches the callback.
        b.conn.close();
        b.grid.rows[0].first = QStringLiteral("after exit");
        QVERIFY(b.mirror->rowsChanged(0, 0).ok());
        QVERIFY(b.failures.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestGridMirror)
#include "tst_grid_mirror.moc"
