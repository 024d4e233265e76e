/*
 * Checks the copy of the source column into the target column at two levels. The worker thread is
 * run alone on a small database, where its progress, its signals and its effect on the stored rows
 * are compared. The whole command is then run in a main window with prompts answered in advance,
 * and the grid and the store must agree afterwards. Failures are provoked with an SQL trigger that
 * refuses a chosen update. Answers have to be queued before the command is called, and cleanup()
 * fails if one is left over.
 */
#include "app/core/database_manager.h"
#include "mainwindow/main_window.h"
#include "table/similarity_bar.h"
#include "support/grid_helpers.h"
#include "support/project_helpers.h"
#include "support/main_window_fixture.h"
#include "table/copy_source_to_target.h"
#include "table/translation_page.h"
#include "table/progress_bar_thread.h"

#include <QSignalSpy>
#include <QTableWidget>
#include <QtTest>

using namespace tess;
using test::TextRow;
using Rows = QList<TextRow>;

Q_DECLARE_METATYPE(Rows)

namespace {

const QString B = QStringLiteral("\u02F9");
const QString E = QStringLiteral("\u02FA");

// What one run reported: the percentages in order, how often it signalled done, and the failure
// messages.
struct WorkerRun {
    QList<int> progress;
    int done = 0;
    QStringList failures;
};

// Runs the worker to its end and collects what it reported.
WorkerRun runWorker(CopySourceToTargetThread& worker) {
    WorkerRun run;
    // Lambdas connected without a context object run in the thread that emits the signal, so `run`
    // may be filled from the worker's thread. It must not be read before the worker has finished.
    QObject::connect(&worker, &CopySourceToTargetThread::progress, [&](int v) { run.progress << v; });
    QObject::connect(&worker, &CopySourceToTargetThread::db_operation_done, [&] { ++run.done; });
    QObject::connect(&worker, &CopySourceToTargetThread::db_operation_failed, [&](const QString& m) { run.failures << m; });
    // Connected before start(), so that a worker that ends at once is not missed.
    QSignalSpy finished(&worker, &QThread::finished);
    worker.start();
    if (!finished.wait(10000)) qWarning("the worker did not finish");
    QCoreApplication::processEvents();
    return run;
}

// Leaves exactly n rows, s1 to sn, each with the target "old"; 0 leaves an empty table. In a new
// store the rowids run from 1, which the trigger on row 3 relies on. Create a TempWorkdir first,
// or the rows go into the window's store.
void storeRows(int n) {
    auto db = DatabaseManager::open(WORKING_DB);
    QVERIFY(db->execute(QStringLiteral("CREATE TABLE IF NOT EXISTS data (source TEXT, target TEXT)")).ok());
    QVERIFY(db->execute(QStringLiteral("DELETE FROM data")).ok());
    QList<sql::Params> rows;
    for (int i = 0; i < n; ++i) rows.append({QStringLiteral("s%1").arg(i + 1), QStringLiteral("old")});
    QVERIFY(db->executemany(QStringLiteral("INSERT INTO data VALUES (?, ?)"), rows).ok());
}

QStringList targets() {
    QStringList out;
    for (const TextRow& r : test::storedRows()) out << r.second;
    return out;
}

// Makes the prepared answer to a dialog its real exec(), so its event loop runs and the copy can
// go on behind it.
std::function<int(QDialog&)> runReally() {
    return [](QDialog& d) { return d.exec(); };
}

}  // namespace

class TestCopySourceToTarget : public QObject {
    Q_OBJECT

    std::unique_ptr<test::MainWindowFixture> f;
    MainWindow& w() { return f->window(); }

private Q_SLOTS:
    void initTestCase() { f = std::make_unique<test::MainWindowFixture>(); }
    void cleanupTestCase() { f.reset(); }

    void init() {
        f->prompts.calls.clear();
        f->log.clear();
        // A test that fails returns before it drops its trigger, which would then refuse updates
        // in the tests after it.
        test::runOnStore(QStringLiteral("DROP TRIGGER IF EXISTS refuse"));
    }

    void cleanup() {
        QVERIFY2(f->prompts.allAnswersUsed(), "an answer was left unused");
        // Holds after each test, failed copies included: an empty result means that grid and store
        // have the same rows.
        QCOMPARE(test::mirrorMismatch(w()), QString());
    }

    void workerReportsWholePercent_data() {
        QTest::addColumn<int>("rows");
        QTest::addColumn<QList<int>>("reports");
        QList<int> upTo100;
        for (int p = 0; p <= 100; ++p) upTo100 << p;
        // One report per row plus a closing 100, so 100 comes twice. With three rows, 1 of 3 gives
        // 33 and 2 of 3 gives 66.
        QTest::newRow("four rows") << 4 << QList<int>{25, 50, 75, 100, 100};
        QTest::newRow("three rows, rounded down") << 3 << QList<int>{33, 66, 100, 100};
        // A percentage is sent only when it changes. Rows 1 and 2 of 250 are both 0 percent and
        // row 3 is the first at 1, so 0 to 100 each come once, followed by the closing 100.
        QTest::newRow("250 rows, each percent once") << 250 << (upTo100 + QList<int>{100});
        QTest::newRow("no rows") << 0 << QList<int>{100};
    }

    void workerReportsWholePercent() {
        QFETCH(int, rows);
        QFETCH(QList<int>, reports);
        test::TempWorkdir wd;  // a store of its own, away from the window's
        storeRows(rows);
        CopySourceToTargetThread worker(nullptr);
        const WorkerRun run = runWorker(worker);
        QCOMPARE(run.progress, reports);
        QCOMPARE(run.done, 1);
        QVERIFY(run.failures.isEmpty());
        for (const TextRow& r : test::storedRows()) QCOMPARE(r.second, r.first);
    }

    void workerCopiesVerbatim() {
        test::TempWorkdir wd;
        storeRows(0);
        // Holds a tag, both marks and a double blank, all of which the worker must keep: dropping
        // them is the command's business. The text has no single quote, so it can be put into the
        // SQL below as it is.
        const QString source = QStringLiteral("<-1->a ") + B + QStringLiteral("term") + E + QStringLiteral("  b<-1->");
        QVERIFY(test::runOnStore(QStringLiteral("INSERT INTO data VALUES ('%1', NULL)").arg(source)));
        CopySourceToTargetThread worker(nullptr);
        runWorker(worker);
        QCOMPARE(targets(), QStringList{source});
    }

    void workerFailureLeavesEveryTarget_data() {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<bool>("done");
        // The two failures differ in their signals: a refused update still ends with done, while a
        // missing table reports the failure alone.
        QTest::newRow("failure at row 3") << "CREATE TRIGGER refuse BEFORE UPDATE ON data WHEN OLD.rowid = 3 "
                                             "BEGIN SELECT RAISE(ABORT, 'injected failure'); END;"
                                          << true;
        QTest::newRow("no data table") << "DROP TABLE data;" << false;
    }

    void workerFailureLeavesEveryTarget() {
        QFETCH(QString, setup);
        QFETCH(bool, done);
        test::TempWorkdir wd;
        storeRows(5);
        QVERIFY(test::runOnStore(setup));
        CopySourceToTargetThread worker(nullptr);
        const WorkerRun run = runWorker(worker);
        QCOMPARE(run.failures.size(), 1);
        QCOMPARE(run.done, done ? 1 : 0);
        // A failed run must not look complete, whatever percentages it sent before the failure.
        QVERIFY(!run.progress.contains(100));
        QVERIFY(f->log.containsPrefix(LogLevel::Error, QStringLiteral("An error occurred: ")));
        if (done) {
            QCOMPARE(run.failures.first(), QStringLiteral("injected failure"));
            // Rows 1 and 2 were updated before row 3 was refused, so "old" in all five shows that
            // they were rolled back.
            QCOMPARE(targets(), QStringList(5, QStringLiteral("old")));  // one transaction: nothing half-copied
        }
    }

    void stoppedWorkerWritesNothing() {
        test::TempWorkdir wd;
        storeRows(3);
        CopySourceToTargetThread worker(nullptr);
        // Stopped before it starts, so the request has to survive start(). Even the closing 100 is
        // left out, but done is still signalled.
        worker.stop();
        const WorkerRun run = runWorker(worker);
        QCOMPARE(run.done, 1);
        QVERIFY(run.progress.isEmpty());
        QCOMPARE(targets(), QStringList(3, QStringLiteral("old")));
    }

    void command_data() {
        QTest::addColumn<Rows>("rows");
        QTest::addColumn<QList<QMessageBox::StandardButton>>("answers");
        QTest::addColumn<QStringList>("questions");  // texts of the boxes, in order
        QTest::addColumn<QStringList>("gridTargets");  // empty: the copy did not run
        const QString noSource = QStringLiteral("No source text found. Please create a table or open a file first.");
        const QString replace = QStringLiteral("Are you sure you want to replace the data in the target column?");
        const QString tags = QStringLiteral("Do you want to keep the tags <- ->? You can add them later manually.");
        using Answers = QList<QMessageBox::StandardButton>;

        // A blank and the wide blank U+3000 do not count as source text, and the existing target
        // "x" does not matter, as the missing source is noticed first.
        QTest::newRow("no source text") << Rows{{" ", ""}, {"\u3000", "x"}} << Answers{QMessageBox::Ok} << QStringList{noSource}
                                        << QStringList();
        QTest::newRow("no rows") << Rows{} << Answers{QMessageBox::Ok} << QStringList{noSource} << QStringList();
        QTest::newRow("targets exist, answer no") << Rows{{"a", "b"}} << Answers{QMessageBox::No} << QStringList{replace}
                                                  << QStringList();
        QTest::newRow("a blank target counts") << Rows{{"a", " "}} << Answers{QMessageBox::No} << QStringList{replace}
                                               << QStringList();
        // One filled source anywhere is enough. Without tags there is no tag question, and runs of
        // blanks and line feeds become one blank: "a  b\nc" arrives as "a b c".
        QTest::newRow("first source empty, later one filled") << Rows{{"", ""}, {"a  b\nc", ""}} << Answers{} << QStringList{}
                                                              << QStringList{"", "a b c"};
        QTest::newRow("tags dropped") << Rows{{"<-1->x  " + B + "t" + E + "<-1->", "old"}} << Answers{QMessageBox::Yes, QMessageBox::No}
                                      << QStringList{replace, tags} << QStringList{"x t"};
        // Keeping the tags also keeps the double blank, while the term marks go in either case. In
        // the row above, dropping the tags shrinks the blanks as well and leaves "x t".
        QTest::newRow("tags kept") << Rows{{"<-1->x  " + B + "t" + E + "<-1->", ""}} << Answers{QMessageBox::Yes} << QStringList{tags}
                                   << QStringList{"<-1->x  t<-1->"};
        QTest::newRow("typed tag counts as a tag") << Rows{{"a <-12-> b", ""}} << Answers{QMessageBox::No} << QStringList{tags}
                                                   << QStringList{"a b"};
    }

    void command() {
        QFETCH(Rows, rows);
        QFETCH(QList<QMessageBox::StandardButton>, answers);
        QFETCH(QStringList, questions);
        QFETCH(QStringList, gridTargets);
        test::seedTable(w(), rows);
        for (auto a : answers) f->prompts.answerMessage(a);
        // The progress dialog opens only when the copy runs. An answer queued for the other rows
        // would be left over and fail cleanup().
        if (!gridTargets.isEmpty()) f->prompts.answerExec(runReally());
        w().translation_page->copy_source_to_target->copy_source_to_target();
        QStringList asked;
        for (const auto& m : f->prompts.messages()) asked << m.text;
        QCOMPARE(asked, questions);
        for (const auto& m : f->prompts.messages())
            if (m.icon == QMessageBox::Question) QCOMPARE(m.defaultButton, QMessageBox::No);
        if (gridTargets.isEmpty()) {
            QCOMPARE(test::gridRows(w()), rows);
            return;
        }
        QTRY_VERIFY(!w().thread_);  // the worker is gone once it has finished
        QStringList shown;
        for (int r = 0; r < w().table->rowCount(); ++r) {
            shown << w().table->item(r, 1)->text();
            QCOMPARE(w().table->item(r, 0)->text(), rows[r].first);  // sources keep tags and marks
            // A replaced target makes the old similarity value meaningless, so each row's value
            // must read 0 after the copy.
            QCOMPARE(similarityIndicator(w().table, r)->value, 0);
        }
        QCOMPARE(shown, gridTargets);
        QCOMPARE(targets(), gridTargets);
        QStringList dialogs;
        for (const auto& c : f->prompts.calls)
            if (c.kind == test::FakePrompts::Kind::Exec) dialogs << c.title;
        QCOMPARE(dialogs, QStringList{QStringLiteral("Progress")});
    }

    void openEditorIsCommitted_data() {
        QTest::addColumn<TextRow>("seeded");
        QTest::addColumn<int>("column");  // the cell typed into, its editor still open
        QTest::addColumn<QList<QMessageBox::StandardButton>>("answers");
        QTest::addColumn<TextRow>("result");  // the row in the grid and the store afterwards
        using Answers = QList<QMessageBox::StandardButton>;
        // A source typed into the only row is the source the copy finds and copies.
        QTest::newRow("typed source") << TextRow{"", ""} << 0 << Answers{} << TextRow{"typed", "typed"};
        // A typed target is a target to ask about before it is replaced; kept on No.
        QTest::newRow("typed target kept") << TextRow{"a", ""} << 1 << Answers{QMessageBox::No}
                                           << TextRow{"a", "typed"};
    }

    void openEditorIsCommitted() {
        QFETCH(TextRow, seeded);
        QFETCH(int, column);
        QFETCH(QList<QMessageBox::StandardButton>, answers);
        QFETCH(TextRow, result);
        test::seedTable(w(), Rows{seeded});
        QVERIFY(test::typeIntoOpenEditor(w(), 0, column, QStringLiteral("typed")));
        for (auto a : answers) f->prompts.answerMessage(a);
        // No answers means that the copy runs and shows its dialog; in the other row the No ends
        // it before that.
        if (answers.isEmpty()) f->prompts.answerExec(runReally());
        w().translation_page->copy_source_to_target->copy_source_to_target();
        QTRY_VERIFY(!w().thread_);
        w().hide();
        // The editor must be closed, not just read; left open, it could write its text over the
        // result later.
        QVERIFY(!w().table->indexWidget(w().table->model()->index(0, column)));
        QCOMPARE(test::gridRows(w()), Rows{result});
        QCOMPARE(test::storedRows(), Rows{result});
    }

    void databaseErrorIsShown() {
        // Translations already there, with tags, marks and runs of blanks: a failed copy must leave
        // them exactly as they were, in the grid and in the store.
        const Rows rows{{"<-1->a<-1->", "x  " + B + "y" + E}, {"b", "<-2->z"}, {"c", " w "}};
        test::seedTable(w(), rows);
        // The trigger refuses only the value "b" in row 2, which is what the copy writes there.
        // Writing the old "<-2->z" back is let through, so putting the rows back does not fail as
        // well.
        QVERIFY(test::runOnStore(QStringLiteral(
            "CREATE TRIGGER refuse BEFORE UPDATE OF target ON data WHEN OLD.rowid = 2 AND NEW.target = 'b' "
            "BEGIN SELECT RAISE(ABORT, 'injected failure'); END;")));
        // Queued in the order in which the questions come: the targets first, then the tags.
        f->prompts.answerMessage(QMessageBox::Yes);  // replace the targets
        f->prompts.answerMessage(QMessageBox::No);   // do not keep the tags
        f->prompts.answerExec(runReally());
        w().translation_page->copy_source_to_target->copy_source_to_target();
        QCOMPARE(f->prompts.lastMessage().icon, QMessageBox::Critical);
        QCOMPARE(f->prompts.lastMessage().title, QStringLiteral("Error"));
        QCOMPARE(f->prompts.lastMessage().text, QStringLiteral("An error occurred: injected failure"));
        QTRY_VERIFY(!w().thread_);
        // Row 1 would show a partial copy, since its update comes before the refused one. Its
        // tags, marks and double blank must also return unshortened, so the old text has to be
        // kept as it was.
        QCOMPARE(test::gridRows(w()), rows);
        QCOMPARE(test::storedRows(), rows);
        QVERIFY(test::runOnStore(QStringLiteral("DROP TRIGGER refuse")));
    }
};

QTEST_MAIN(TestCopySourceToTarget)
#include "tst_copy_source_to_target.moc"
