/*
 * Drives the translation table through one main window shared by all tests and checks that the
 * stored rows keep up with the grid. A typical test seeds the grid, queues answers for the dialogs
 * and message boxes to come, calls an operation, then compares grid, store, log and messages.
 * Answers must be queued before the call, in the order in which the dialogs open. init() clears
 * what the last test recorded; cleanup() demands that no answer is left, that grid and store agree
 * and that no transaction is open.
 */
#include "app/core/database_manager.h"
#include "app/core/header_config.h"
#include "lookup/core/term_map.h"
#include "table/auto_completer.h"
#include "lookup/import_termbase.h"
#include "mainwindow/main_window.h"
#include "table/translation_page.h"
#include "table/translation_table.h"
#include "support/grid_helpers.h"
#include "support/main_window_fixture.h"
#include "table/row_header.h"
#include "table/search_dialog.h"
#include "table/similarity_bar.h"
#include "table/table_mirror.h"
#include "termbase/termbase.h"

#include <QClipboard>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QToolBar>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QStackedWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QtTest>

using namespace tess;
using test::FakePrompts;
using test::MainWindowFixture;
using test::TextRow;
using Rows = QList<TextRow>;
using Op = std::function<void(MainWindowFixture&)>;

// QTest keeps the values of a data column in QVariants, so both types have to be known to the
// meta-type system before addColumn<Op>() and addColumn<Rows>() can be used. The macro has to
// stand at global scope, outside the unnamed namespace below.
Q_DECLARE_METATYPE(Op)
Q_DECLARE_METATYPE(Rows)

namespace {

// The marks expected around a term: when "translation" is a term, "a translation" becomes "a ", B,
// "translation", E.
const QString B = QStringLiteral("\u02F9");
const QString E = QStringLiteral("\u02FA");

// exec() answers for the program's own dialogs.
std::function<int(QDialog&)> fill(const QStringList& texts) {
    // Types the texts into the dialog's line edits in the order findChildren() returns them, then
    // accepts. The shorter list ends the loop, so surplus edits keep their content and surplus
    // texts are ignored. The texts are captured by value because the answer runs later, when the
    // caller's temporary list is gone.
    return [texts](QDialog& d) {
        const auto edits = d.findChildren<QLineEdit*>();
        for (int i = 0; i < texts.size() && i < edits.size(); ++i) edits[i]->setText(texts[i]);
        return int(QDialog::Accepted);
    };
}

// Presses the first push button whose text matches exactly and returns the result that the
// button's own handlers left in the dialog, so the choice takes the same path as a user's click. A
// text that no button has gives a warning and Rejected, which looks to the program like a dialog
// closed without a choice.
std::function<int(QDialog&)> click(const QString& text) {
    return [text](QDialog& d) {
        for (QPushButton* b : d.findChildren<QPushButton*>())
            if (b->text() == text) {
                b->click();
                return d.result();
            }
        qWarning("no button %s", qPrintable(text));
        return int(QDialog::Rejected);
    };
}

std::function<int(QDialog&)> reject() {
    return [](QDialog&) { return int(QDialog::Rejected); };
}

// Both counters are running totals of the shared window's mirror. A test therefore reads them
// before an operation and compares the difference afterwards, never the bare number.
int fullRewrites(MainWindow& w) { return w.mirror->core().fullRewrites(); }
int rowWrites(MainWindow& w) { return w.mirror->core().rowWrites(); }

// The third row has no target. copyRows() relies on that gap: the target column must reach the
// clipboard with a blank line between "zwei" and "vier".
Rows fourRows() {
    return {{QStringLiteral("one"), QStringLiteral("eins")},
            {QStringLiteral("two"), QStringLiteral("zwei")},
            {QStringLiteral("three"), QString()},
            {QStringLiteral("four"), QStringLiteral("vier")}};
}

}  // namespace

class TestTranslationTable : public QObject {
    Q_OBJECT

    std::unique_ptr<MainWindowFixture> f;
    MainWindow& w() { return f->window(); }
    // A copy of the log as start-up left it. init() clears the live log before the first test as
    // well, so startupPlaceholderRow() could not find the start-up messages there.
    QStringList startupLog;

private Q_SLOTS:
    void initTestCase() {
        // Built once for the whole run, so rows, header labels and database files carry over from
        // one test to the next. A test that depends on certain rows has to seed them itself.
        f = std::make_unique<MainWindowFixture>();
        startupLog = f->log.messages();
    }
    void cleanupTestCase() { f.reset(); }

    void init() {
        f->prompts.calls.clear();
        f->log.clear();
        // The language codes are static state. clearTable(), for one, sets the source code to
        // "EN", and some of its cases leave it there, which would reach the next test without this
        // reset.
        HeaderConfig::reset();
    }

    void cleanup() {
        // A leftover answer means that a dialog the test expected never opened, so a test need not
        // count its dialogs to notice one that is missing.
        QVERIFY2(f->prompts.allAnswersUsed(), "an answer was left unused");
        // An empty string means that grid and store agree. Because this runs after each test, an
        // operation that changes the grid is also checked for its effect on the store, even where
        // the test itself looks only at the grid.
        QCOMPARE(test::mirrorMismatch(w()), QString());
        QVERIFY(!w().conn.inTransaction());
    }

    // Runs first: the state start-up leaves.
    void startupPlaceholderRow() {
        MainWindow& g = w();
        const Rows stored = test::storedRows();
        QCOMPARE(stored.size(), 1);
        QCOMPARE(stored[0].first,
                 QStringLiteral("This is a source segment. You can find sample source files in the `sample_files` directory."));
        QCOMPARE(stored[0].second,
                 QStringLiteral("This is a target segment. You can find sample target files in the `sample_files` directory."));
        QCOMPARE(g.table->verticalHeader()->sectionSize(0), 100);
        // Fixed goes with a set height of 100 here. loadTable() finds the same mode after a load,
        // but there the row header adjusts the heights to the contents itself.
        QCOMPARE(g.table->verticalHeader()->sectionResizeMode(0), QHeaderView::Fixed);
        const auto bar = similarityIndicator(g.table, 0);
        QVERIFY(bar);
        QCOMPARE(bar->value, 0);
        QCOMPARE(g.table->horizontalHeaderItem(0)->text(), QStringLiteral("Source"));
        QCOMPARE(g.table->horizontalHeaderItem(1)->text(), QStringLiteral("Target"));
        QCOMPARE(g.table->horizontalHeaderItem(2)->text(), QStringLiteral("  Similarity"));
        QCOMPARE(g.table->selectionMode(), QAbstractItemView::NoSelection);
        QCOMPARE(g.table->editTriggers(), QAbstractItemView::AllEditTriggers);
        QVERIFY(g.table->wordWrap());
        QVERIFY(startupLog.contains(QStringLiteral("Database updated")));
        QVERIFY(startupLog.contains(QStringLiteral("Initializing UI")));
        QVERIFY(!startupLog.contains(QStringLiteral("databases/tm.db deleted at startup.")));
    }

    void storeFollowsEveryKindOfChange_data() {
        // Each row pairs one way of changing the grid with the cost it may have in the store. A
        // ceiling of 0 means that the store must follow without being written anew, and 1 allows a
        // single rewrite however many cells change. singleRow is stricter and asks for exactly one
        // row write and no rewrite. Agreement of grid and store is checked for all rows, so a
        // cheap path that leaves them different still fails.
        QTest::addColumn<Op>("op");
        QTest::addColumn<int>("maxFullRewrites");  // -1: not checked
        QTest::addColumn<bool>("singleRow");        // one row written, nothing else

        QTest::newRow("text of an item") << Op([](MainWindowFixture& f) { f->table->item(1, 1)->setText(QStringLiteral("ZWEI")); }) << 0 << true;
        QTest::newRow("same text again writes nothing") << Op([](MainWindowFixture& f) { f->table->item(1, 1)->setText(QStringLiteral("zwei")); })
                                                       << 0 << false;
        QTest::newRow("new item") << Op([](MainWindowFixture& f) { f->table->setItem(0, 1, new QTableWidgetItem(QStringLiteral("new"))); })
                                  << 0 << true;
        // takeItem() hands the item over to the caller, so it has to be deleted here. The cell is
        // then left without an item, which the store has to cope with just as with an empty text.
        QTest::newRow("item taken out") << Op([](MainWindowFixture& f) { delete f->table->takeItem(2, 0); }) << -1 << false;
        QTest::newRow("alignment only") << Op([](MainWindowFixture& f) { f->table->item(0, 0)->setTextAlignment(Qt::AlignCenter); })
                                        << 0 << false;
        // Column 2 carries the similarity indicator, while a stored row consists of source and
        // target only. Neither a new item there nor a change of its flags may therefore cause a
        // rewrite.
        QTest::newRow("similarity item flags") << Op([](MainWindowFixture& f) {
            f->table->setItem(0, 2, new QTableWidgetItem);
            f->table->item(0, 2)->setFlags(Qt::NoItemFlags);
        }) << 0 << false;
        QTest::newRow("shrunk") << Op([](MainWindowFixture& f) { f->table->setRowCount(2); }) << 0 << false;
        QTest::newRow("shrunk to nothing") << Op([](MainWindowFixture& f) { f->table->setRowCount(0); }) << 0 << false;
        QTest::newRow("grown") << Op([](MainWindowFixture& f) { f->table->setRowCount(7); }) << 0 << false;
        // Removing row 1 of four moves the two rows below it up, so more than one stored row is
        // affected. One rewrite is allowed for that, while cutting rows off the end or adding them
        // there must do without.
        QTest::newRow("middle row removed") << Op([](MainWindowFixture& f) { f->table->removeRow(1); }) << 1 << false;
        QTest::newRow("row inserted") << Op([](MainWindowFixture& f) { f->table->insertRow(1); }) << 1 << false;
        QTest::newRow("sorted") << Op([](MainWindowFixture& f) { f->table->sortItems(0); }) << -1 << false;
        QTest::newRow("cleared contents") << Op([](MainWindowFixture& f) { f->table->clearContents(); }) << -1 << false;
        QTest::newRow("rebuild from the store") << Op([](MainWindowFixture& f) {
            // The row goes straight into the store, past the grid, so the two differ until
            // load_table() reads it in. Its NULL target also has to pass through the rebuild.
            QVERIFY(test::runOnStore(QStringLiteral("INSERT INTO data VALUES ('five', NULL)")));
            f->translation_table->load_table(QStringLiteral("EN"), QStringLiteral("DE"));
        }) << 1 << false;
        // Goes through the delegate calls a view makes when a user edits a cell: create the
        // editor, fill it, write it back. No view manages this editor, so it has to be deleted by
        // hand. The cast depends on the delegate of column 1 creating an AutoCompleter.
        QTest::newRow("editor commit") << Op([](MainWindowFixture& f) {
            const QModelIndex idx = f->table->model()->index(3, 1);
            QAbstractItemDelegate* d = f->table->itemDelegateForColumn(1);
            QStyleOptionViewItem option;
            QWidget* editor = d->createEditor(f->table->viewport(), option, idx);
            d->setEditorData(editor, idx);
            static_cast<AutoCompleter*>(editor)->setPlainText(QStringLiteral("typed"));
            d->setModelData(editor, f->table->model(), idx);
            delete editor;
            QCOMPARE(f->table->item(3, 1)->text(), QStringLiteral("typed"));
        }) << 0 << true;
        QTest::newRow("clear table") << Op([](MainWindowFixture& f) {
            f.prompts.answerMessage(QMessageBox::Yes);
            f->translation_table->clear_table();
            QCOMPARE(f->table->rowCount(), 0);
        }) << 1 << false;
        // Turning e into E in both columns changes five cells spread over all four rows: one,
        // eins, zwei, three and vier. All of it has to fit into one rewrite. The first answer
        // fills in the search and replacement texts, the second picks the columns.
        QTest::newRow("find and replace in many cells") << Op([](MainWindowFixture& f) {
            f.prompts.answerExec(fill({QStringLiteral("e"), QStringLiteral("E")}));
            f.prompts.answerExec(click(QStringLiteral("Both")));
            f->translation_table->replace_text();
        }) << 1 << false;
    }

    void storeFollowsEveryKindOfChange() {
        QFETCH(Op, op);
        QFETCH(int, maxFullRewrites);
        QFETCH(bool, singleRow);
        test::seedTable(w(), fourRows());
        QCOMPARE(test::mirrorMismatch(w()), QString());
        // Read after seeding, so that the writes made by seedTable() do not count against the
        // operation.
        const int full = fullRewrites(w());
        const int rows = rowWrites(w());
        op(*f);
        // A check that fails inside an operation returns from the lambda only. Without this test
        // the function would go on and report follow-up failures that hide the first one.
        if (QTest::currentTestFailed()) return;
        QCOMPARE(test::mirrorMismatch(w()), QString());
        if (maxFullRewrites >= 0) QVERIFY2(fullRewrites(w()) - full <= maxFullRewrites, qPrintable(QString::number(fullRewrites(w()) - full)));
        if (singleRow) {
            QCOMPARE(fullRewrites(w()), full);
            QCOMPARE(rowWrites(w()) - rows, 1);
        }
        // Some operations end with a box of their own, such as the success message after clearing
        // the table, so messages as such are allowed. Only a critical last message counts as a
        // failure.
        QVERIFY(f->prompts.messages().isEmpty() || f->prompts.lastMessage().icon != QMessageBox::Critical);
    }

    void rebuildWritesTheStoreOnce() {
        Rows rows;
        for (int i = 0; i < 300; ++i) rows.append({QStringLiteral("s%1").arg(i), QStringLiteral("t%1").arg(i)});
        test::seedTable(w(), rows);
        // Leaves 299 rows with a gap in their rowids, so the store has to be put in order when it
        // is loaded. The grid fills two cells for each row; if each of them were written by
        // itself, that would make 598 writes. The checks below allow one full rewrite, no
        // single-row write and one log line.
        QVERIFY(test::runOnStore(QStringLiteral("DELETE FROM data WHERE rowid = 7")));
        const int full = fullRewrites(w());
        const int single = rowWrites(w());
        f->log.clear();
        w().translation_table->load_table();
        QCOMPARE(fullRewrites(w()) - full, 1);
        QCOMPARE(rowWrites(w()), single);
        QCOMPARE(f->log.messages(LogLevel::Info).count(QStringLiteral("Database updated")), 1);
    }

    // A rebuild stores what a full rewrite of the grid would store, and writes back no row that
    // the store already holds as the grid does (a long text read is not written again); an edit
    // right after it reaches the store as a single row.
    void rebuildKeepsOrMendsTheStore_data() {
        // A case costs no rewrite when the stored text already equals what the grid shows and the
        // rowids run from 1 without a gap; a NULL shown as an empty cell counts as equal. It costs
        // one when the rowids have a gap or start at 5, when a cell holds a blob, or when its
        // bytes cannot be shown unchanged.
        QTest::addColumn<QString>("store");
        QTest::addColumn<Rows>("rows");
        QTest::addColumn<int>("rewrites");
        // The SQL below builds the same text inside the store: hex() writes each of the 524288
        // zero bytes as two digits, which gives 1048576 characters, and replace() turns them all
        // into x. That equals 1024 * 1024 here.
        const QString longLine = QString(1024 * 1024, u'x');
        QTest::newRow("document rows: one long line without a break, NULLs")
            << "INSERT INTO data VALUES (replace(hex(zeroblob(524288)), '0', 'x'), NULL), ('b', 'B'), (NULL, NULL)"
            << Rows{{longLine, QString()}, {QStringLiteral("b"), QStringLiteral("B")}, {QString(), QString()}} << 0;
        QTest::newRow("every cell filled") << "INSERT INTO data VALUES ('a', 'A'), ('b', '')"
                                           << Rows{{QStringLiteral("a"), QStringLiteral("A")}, {QStringLiteral("b"), QString()}} << 0;
        QTest::newRow("nothing") << QString() << Rows{} << 0;
        QTest::newRow("rowids with a gap") << "INSERT INTO data (rowid, source, target) VALUES (1, 'a', NULL), (3, 'b', 'B')"
                                           << Rows{{QStringLiteral("a"), QString()}, {QStringLiteral("b"), QStringLiteral("B")}} << 1;
        QTest::newRow("rowids from 5") << "INSERT INTO data (rowid, source, target) VALUES (5, 'a', 'A')"
                                       << Rows{{QStringLiteral("a"), QStringLiteral("A")}} << 1;
        QTest::newRow("numbers and a blob")
            << "INSERT INTO data VALUES (5, 0.1), ('a', x'6869')"
            << Rows{{QStringLiteral("5"), QStringLiteral("0.1")}, {QStringLiteral("a"), QStringLiteral("hi")}} << 1;
        // The byte ff cannot occur in UTF-8, so the grid shows U+FFFD in its place, followed by b.
        // The text in the grid then no longer equals the stored bytes, and one rewrite brings them
        // together.
        QTest::newRow("bytes that are not UTF-8") << "INSERT INTO data VALUES ('a', CAST(x'ff62' AS TEXT))"
                                                  << Rows{{QStringLiteral("a"), QStringLiteral("\uFFFDb")}} << 1;
    }

    void rebuildKeepsOrMendsTheStore() {
        QFETCH(QString, store);
        QFETCH(Rows, rows);
        QFETCH(int, rewrites);
        // The table is empty after the DELETE, so SQLite numbers the inserted rows from 1 again
        // unless the case names its own rowids. The grid keeps showing the rows of the previous
        // case until load_table() runs.
        QVERIFY(test::runOnStore(QStringLiteral("DELETE FROM data;") + store));
        const int full = fullRewrites(w());
        w().translation_table->load_table();
        QCOMPARE(test::gridRows(w()), rows);
        QCOMPARE(test::mirrorMismatch(w()), QString());
        QCOMPARE(test::storedRows(), rows);
        QCOMPARE(fullRewrites(w()) - full, rewrites);
        // An empty grid has no item in row 0, so the edit below would dereference a null pointer.
        if (rows.isEmpty()) return;
        const int single = rowWrites(w());
        // Shows that a grid row finds its stored row again after the load, also in the cases that
        // began with a gap or at rowid 5. The edit must cost exactly one row write and add nothing
        // to the rewrites counted above.
        w().table->item(0, 1)->setText(QStringLiteral("edited"));
        rows[0].second = QStringLiteral("edited");
        QCOMPARE(test::storedRows(), rows);
        QCOMPARE(rowWrites(w()) - single, 1);
        QCOMPARE(fullRewrites(w()) - full, rewrites);
    }

    void loadTable() {
        // std::nullopt stands for a NULL target, as opposed to an empty text. The grid must still
        // get an item for it, because the alignment and text of that cell are read below.
        test::seedTable(w(), QList<QPair<QString, std::optional<QString>>>{{QStringLiteral("a"), std::nullopt}, {QStringLiteral("b"), QStringLiteral("B")}});
        // Indicators that an import coloured and filled are back to a plain 0 after a rebuild.
        setSimilarityIndicator(w().table, 0, 100, INDICATOR_PARTIAL_COLOR);
        setSimilarityIndicator(w().table, 1, 70);
        f->log.clear();
        w().translation_table->load_table(QStringLiteral("EN"), QStringLiteral(""), true);
        for (int r = 0; r < 2; ++r) {
            const auto bar = similarityIndicator(w().table, r);
            QVERIFY(bar);
            QCOMPARE(bar->value, 0);
            QVERIFY(!bar->color.isValid());
        }
        QCOMPARE(w().table->rowCount(), 2);
        QCOMPARE(w().table->columnCount(), 3);
        QCOMPARE(w().table->item(0, 1)->text(), QString());
        QCOMPARE(w().table->item(0, 0)->textAlignment(), int(Qt::AlignLeft | Qt::AlignTop));
        QCOMPARE(w().table->horizontalHeaderItem(0)->text(), QStringLiteral("EN"));
        QCOMPARE(w().table->horizontalHeaderItem(1)->text(), QString());
        // A second load over labels that are already indented. adjust_header_alignment() adds its
        // blanks on every call, as headerIndent() shows, so the load has to start from a fresh
        // label to end with two.
        w().translation_table->load_table();
        QCOMPARE(w().table->horizontalHeaderItem(2)->text(), QStringLiteral("  Similarity"));  // not four blanks
        QCOMPARE(w().table->horizontalHeaderItem(2)->textAlignment(), int(Qt::AlignVCenter));
        QCOMPARE(w().table->horizontalHeader()->sectionResizeMode(0), QHeaderView::Stretch);
        QCOMPARE(w().table->horizontalHeader()->sectionResizeMode(2), QHeaderView::Fixed);
        QCOMPARE(w().table->horizontalHeader()->sectionSize(2), 100);
        // Rows follow their contents, measured by the grid's own row header rather than by Qt's
        // ResizeToContents, which would measure every row after every change.
        auto* rows = qobject_cast<RowHeader*>(w().table->verticalHeader());
        QVERIFY(rows && rows->followsContents());
        QCOMPARE(w().table->verticalHeader()->sectionResizeMode(0), QHeaderView::Fixed);
        QCOMPARE(similarityIndicator(w().table, 1)->value, 0);
        QCOMPARE(test::storedRows()[0].second, QString());  // NULL became ''
        const QStringList info = f->log.messages(LogLevel::Info);
        QVERIFY(info.contains(QStringLiteral("Loading table with clear_table=True")));
        QVERIFY(info.contains(QStringLiteral("Number of rows in the database before loading: 2")));
    }

    void termMarkingThroughTheWindow_data() {
        QTest::addColumn<QStringList>("terms");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("marked");
        QTest::newRow("longest first, inner one flattened") << QStringList{"translation", "machine translation"}
                                                            << "Machine translation is a translation task."
                                                            << B + "Machine translation" + E + " is a " + B + "translation" + E + " task.";
        QTest::newRow("inner term at the start of a span") << QStringList{"translation memory", "translation"} << "The translation memory"
                                                           << "The " + B + "translation memory" + E;
        // The underscore counts as part of a word, so "the_translation" is left alone just like
        // the plural.
        QTest::newRow("case kept, whole words only") << QStringList{"translation"} << "TRANSLATION translations the_translation"
                                                     << B + "TRANSLATION" + E + " translations the_translation";
        // The single blank in the term also matches the tab in the text, and the marked text keeps
        // that tab instead of taking over the blank.
        QTest::newRow("any white space between words") << QStringList{"machine translation"}
                                                       << QStringLiteral("machine translation, machine	translation")
                                                       << B + QStringLiteral("machine translation") + E + ", " + B + "machine	translation" + E;
        // The é has to count as a letter. Under ASCII word rules there would be no word boundary
        // after "café" at the end of a word, and the s in "cafés" would be taken for the start of
        // a new one.
        QTest::newRow("Unicode word boundaries") << QStringList{QStringLiteral("café")} << QStringLiteral("café cafés xcafé Café")
                                                 << B + QStringLiteral("café") + E + QStringLiteral(" cafés xcafé ") + B + QStringLiteral("Café") + E;
        // Three terms lie inside each other here. Marks remain around "a b c" and "b c", while the
        // innermost "b" gets none. With only two levels, as in the first case, just the outer pair
        // is left.
        QTest::newRow("one level of nesting flattened") << QStringList{"a b c", "b c", "b"} << "a b c" << B + "a " + B + "b c" + E + E;
        // The 1 is a term, yet the digits inside <-1-> must stay as they are, since marks there
        // would break the tag. Only the 1 standing alone in the text is marked.
        QTest::newRow("tag numbers untouched") << QStringList{"1", "term"} << "<-1->term 1<-1->"
                                               << "<-1->" + B + "term" + E + " " + B + "1" + E + "<-1->";
        QTest::newRow("no terms") << QStringList{} << "text" << "text";
    }

    void termMarkingThroughTheWindow() {
        QFETCH(QStringList, terms);
        QFETCH(QString, text);
        QFETCH(QString, marked);
        lookup::TermMap map;
        // Marking uses only the sources of the map; the upper-case targets merely fill the other
        // half of each entry.
        for (const QString& t : terms) map.insert(t, t.toUpper());
        // The same expectation is checked twice, first on the bare string and then through a whole
        // column of the grid. The second way also shows that the target column is left alone.
        QCOMPARE(w().translation_table->highlight_terms(text, map.sources()), marked);
        test::seedTable(w(), Rows{{text, QStringLiteral("target")}});
        QVERIFY(w().translation_table->highlight_source_column(map.sources()).ok());
        QCOMPARE(w().table->item(0, 0)->text(), marked);
        QCOMPARE(w().table->item(0, 1)->text(), QStringLiteral("target"));
    }

    void tableSettingsDisablesSimilarityItems() {
        test::seedTable(w(), fourRows());
        auto* item = new QTableWidgetItem;
        // Starts with two flags so that the exact comparison below can tell taking away
        // ItemIsEnabled from replacing all flags: ItemIsSelectable has to survive.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        w().table->setItem(0, 2, item);
        w().translation_table->table_settings();
        QCOMPARE(w().table->item(0, 2)->flags(), Qt::ItemIsSelectable);
        QCOMPARE(w().table->item(3, 2)->flags() & Qt::ItemIsEnabled, Qt::ItemFlags());
    }

    void selectSegment() {
        test::seedTable(w(), fourRows());
        // The source choice starts empty and the target choice at 1, so the checks can tell a
        // value set by the call from one that was left alone. Passing a source item sets the
        // source row to 2 and keeps the target at 1; an item of the indicator column must not move
        // the source choice to row 0.
        w().translation_table->selected_source_segment.reset();
        w().translation_table->selected_target_segment = 1;
        w().translation_table->select_segment(w().table->item(2, 0));
        QCOMPARE(w().translation_table->selected_source_segment, std::optional<int>(2));
        QCOMPARE(w().translation_table->selected_target_segment, std::optional<int>(1));
        w().table->setItem(0, 2, new QTableWidgetItem);
        w().translation_table->select_segment(w().table->item(0, 2));
        QCOMPARE(w().translation_table->selected_source_segment, std::optional<int>(2));
    }

    void headerIndent() {
        QTableWidget t(0, 3);
        t.setHorizontalHeaderLabels({QStringLiteral("a"), QString(), QStringLiteral("Similarity")});
        // The last two arguments are the section and the number of blanks put in front of its
        // label. The calls add up: "Similarity" has two blanks after the first call and four after
        // the second. An empty label, as in section 1, stays empty.
        TranslationTable::adjust_header_alignment(t.horizontalHeader(), 2, 2);
        QCOMPARE(t.horizontalHeaderItem(2)->text(), QStringLiteral("  Similarity"));
        TranslationTable::adjust_header_alignment(t.horizontalHeader(), 2, 2);
        QCOMPARE(t.horizontalHeaderItem(2)->text(), QStringLiteral("    Similarity"));
        TranslationTable::adjust_header_alignment(t.horizontalHeader(), 1, 2);
        QCOMPARE(t.horizontalHeaderItem(1)->text(), QString());
    }

    void clearTable_data() {
        QTest::addColumn<QMessageBox::StandardButton>("answer");
        QTest::addColumn<bool>("brokenTermbase");
        QTest::newRow("no") << QMessageBox::No << false;
        QTest::newRow("yes") << QMessageBox::Yes << false;
        QTest::newRow("yes, termbase file is no database") << QMessageBox::Yes << true;
    }

    void clearTable() {
        QFETCH(QMessageBox::StandardButton, answer);
        QFETCH(bool, brokenTermbase);
        test::seedTable(w(), fourRows());
        // Gives the backup table one row, so the checks can tell a cleared table from one that was
        // restored.
        QVERIFY(test::runOnStore(QStringLiteral("CREATE TABLE IF NOT EXISTS backup (x TEXT); INSERT INTO backup VALUES ('b');")));
        QFile::remove(TERMBASE_DB);
        // 4096 bytes of x have no SQLite header, so using the file as a database fails. The
        // termbase lives in a file of its own, and a failure there must also undo the clearing of
        // the working database.
        if (brokenTermbase) f->workdir.writeFile(TERMBASE_DB, QByteArray(4096, 'x'));
        HeaderConfig::source_lang = QStringLiteral("EN");
        f->log.clear();
        f->prompts.answerMessage(answer);
        w().translation_table->clear_table();

        const auto question = f->prompts.messages().first();
        QCOMPARE(question.title, QStringLiteral("Warning"));
        QCOMPARE(question.text, QStringLiteral("Are you sure you want to clear the tables?"));
        QCOMPARE(question.defaultButton, QMessageBox::No);
        const QStringList lines = f->log.messages(LogLevel::Info);
        // Refusing and failing must look alike from the outside: four rows in the grid, four in
        // the store and the language code still "EN". Only the messages and the log tell them
        // apart, and those are checked next.
        if (answer != QMessageBox::Yes || brokenTermbase) {
            QCOMPARE(w().table->rowCount(), 4);
            QCOMPARE(test::storedRows().size(), 4);
            QCOMPARE(HeaderConfig::source_lang, QStringLiteral("EN"));
        }
        if (answer != QMessageBox::Yes) {
            QCOMPARE(lines, QStringList{QStringLiteral("Table clear operation canceled by the user")});
            QCOMPARE(f->prompts.messages().size(), 1);
        } else if (brokenTermbase) {
            QCOMPARE(f->prompts.lastMessage().icon, QMessageBox::Critical);
            QVERIFY(f->prompts.lastMessage().text.startsWith(QStringLiteral("An error occurred: ")));
            QVERIFY(f->log.containsPrefix(LogLevel::Error, QStringLiteral("An error occurred: ")));
            auto backup = DatabaseManager::open(WORKING_DB)->fetchall(QStringLiteral("SELECT * FROM backup"));
            QCOMPARE(backup->size(), 1);  // nothing of the failed clearing was kept
        } else {
            QCOMPARE(w().table->rowCount(), 0);
            QCOMPARE(w().table->columnCount(), 3);
            QCOMPARE(w().table->horizontalHeaderItem(2)->text(), QStringLiteral("  Similarity"));
            QCOMPARE(HeaderConfig::source_lang, QStringLiteral("Source"));
            QVERIFY(test::storedRows().isEmpty());
            QCOMPARE(DatabaseManager::open(WORKING_DB)->fetchall(QStringLiteral("SELECT * FROM backup"))->size(), 0);
            QVERIFY(QFile::exists(TERMBASE_DB));
            const QStringList expected{QStringLiteral("Table cleared and headers set to default values"),
                                       QStringLiteral("Language codes reset to default values"),
                                       QStringLiteral("Tables 'data' and 'backup' in 'tm.db' cleared"),
                                       QStringLiteral("Table 'termbase' in 'tb.db' cleared")};
            // Keeps only the expected lines, in the order in which they were logged. Other log
            // lines may stand between them, but a missing, repeated or misplaced one makes the
            // lists differ.
            QStringList seen;
            for (const QString& l : lines)
                if (expected.contains(l)) seen << l;
            QCOMPARE(seen, expected);
            QCOMPARE(f->prompts.lastMessage().text, QStringLiteral("Tables cleared successfully."));
        }
        // clearTableEmptiesTheTermbase() creates its termbase table without IF NOT EXISTS, so a
        // file left behind here would make that statement fail.
        QFile::remove(TERMBASE_DB);
        QVERIFY(test::runOnStore(QStringLiteral("DROP TABLE backup")));
    }

    void clearTableEmptiesTheTermbase() {
        {
            // The inner block lets go of this connection before clear_table() works on the same
            // file.
            auto tb = DatabaseManager::open(TERMBASE_DB);
            QVERIFY(tb->execute(QStringLiteral("CREATE TABLE termbase (id INTEGER PRIMARY KEY, source TEXT, target TEXT)")).ok());
            QVERIFY(tb->execute(QStringLiteral("INSERT INTO termbase (source, target) VALUES ('a', 'b')")).ok());
        }
        f->prompts.answerMessage(QMessageBox::Yes);
        w().translation_table->clear_table();
        QCOMPARE(DatabaseManager::open(TERMBASE_DB)->fetchall(QStringLiteral("SELECT * FROM termbase"))->size(), 0);
        f->prompts.answerMessage(QMessageBox::Yes);
        w().translation_table->clear_table();  // twice in a row is fine
        QCOMPARE(f->prompts.lastMessage().text, QStringLiteral("Tables cleared successfully."));
        QFile::remove(TERMBASE_DB);
    }

    void editHeader_data() {
        QTest::addColumn<Rows>("rows");
        // An empty list stands for a closed dialog, while two empty strings stand for a dialog
        // accepted with blank fields. The first leaves the labels as they were without a message;
        // the second sets the defaults and reports them.
        QTest::addColumn<QStringList>("typed");  // empty: cancel
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<QString>("message");
        QTest::newRow("blank grid") << Rows{{QStringLiteral(" "), QString()}} << QStringList() << QStringList{"Source", "Target"}
                                    << "No files loaded.";
        QTest::newRow("no rows") << Rows{} << QStringList() << QStringList{"Source", "Target"} << "No files loaded.";
        // The no-break space in front and the tab at the end are trimmed like ordinary blanks,
        // while the letter case and the hyphen stay as typed.
        QTest::newRow("trimmed") << fourRows() << QStringList{" en ", "\u00A0pt-BR\t"} << QStringList{"en", "pt-BR"}
                                 << "Source: en, Target: pt-BR";
        QTest::newRow("empty fields give the defaults") << fourRows() << QStringList{"", ""} << QStringList{"Source", "Target"}
                                                        << "Source: Source, Target: Target";
        QTest::newRow("any length") << fourRows() << QStringList{"x", "a-very-long-code"} << QStringList{"x", "a-very-long-code"}
                                    << "Source: x, Target: a-very-long-code";
        QTest::newRow("cancel") << fourRows() << QStringList() << QStringList{"Source", "Target"} << "";
    }

    void editHeader() {
        QFETCH(Rows, rows);
        QFETCH(QStringList, typed);
        QFETCH(QStringList, labels);
        QFETCH(QString, message);
        test::seedTable(w(), rows);
        // A grid without text ends at the "No files loaded." box before any dialog opens. Queuing
        // an answer for it would leave that answer unused and make cleanup() fail.
        if (!rows.isEmpty() && message != u"No files loaded.") f->prompts.answerExec(typed.isEmpty() ? reject() : fill(typed));
        w().translation_table->edit_header();
        QCOMPARE(w().table->horizontalHeaderItem(0)->text(), labels[0]);
        QCOMPARE(w().table->horizontalHeaderItem(1)->text(), labels[1]);
        QCOMPARE(w().table->horizontalHeaderItem(2)->text(), QStringLiteral("  Similarity"));
        // The typed codes go into the grid's labels only. The static code still has the default
        // that init() restored, even after "en" was accepted.
        QCOMPARE(HeaderConfig::source_lang, QStringLiteral("Source"));
        if (message.isEmpty()) QVERIFY(f->prompts.messages().isEmpty());
        else QCOMPARE(f->prompts.lastMessage().text, message);
    }

    void searchOrderAndWrapAround() {
        // Hits in source rows 3 and 7 and target row 5.
        Rows rows;
        for (int i = 0; i < 8; ++i) rows.append({QStringLiteral("s%1").arg(i), QStringLiteral("t%1").arg(i)});
        // The word "tree" sits inside "STREET", so this hit needs a search that ignores both
        // letter case and word limits.
        rows[3].first = QStringLiteral("a STREET here");
        rows[7].first = QStringLiteral("Tree");
        rows[5].second = QStringLiteral("tree");
        test::seedTable(w(), rows);

        QStringList labels;
        QList<QPair<int, int>> selected;
        // Reads label and selection together, since each step has to move both. A failed check
        // leaves this lambda early without adding a cell, and the comparison of the whole list
        // after the search then shows the gap.
        const auto record = [&](SearchDialog& d) {
            labels << d.info_label->text();
            const auto sel = w().table->selectedItems();
            QCOMPARE(sel.size(), 1);
            selected.append({sel[0]->row(), sel[0]->column()});
        };
        // A search opens up to three dialogs: one for the text, one for the column and one for the
        // results. The cast in the third answer depends on this order.
        f->prompts.answerExec(fill({QStringLiteral("tree")}));
        f->prompts.answerExec(click(QStringLiteral("Both")));
        QString title;
        bool parentless = false;
        f->prompts.answerExec([&](QDialog& dialog) -> int {
            auto& d = static_cast<SearchDialog&>(dialog);
            title = dialog.windowTitle();
            parentless = !dialog.parentWidget();
            record(d);
            d.next_button->click();
            record(d);
            d.next_button->click();
            record(d);
            d.next_button->click();  // wraps to the first
            record(d);
            d.prev_button->click();  // wraps to the last
            record(d);
            QTest::keyClick(&dialog, Qt::Key_Escape);
            return dialog.result();
        });
        w().translation_table->search_text();
        QCOMPARE(title, QStringLiteral("Search Results"));
        QVERIFY(parentless);
        QCOMPARE(labels, (QStringList{"Match 1 of 3", "Match 2 of 3", "Match 3 of 3", "Match 1 of 3", "Match 3 of 3"}));
        // The hits run column by column, not row by row: source rows 3 and 7 come before target
        // row 5. After the third hit the next step leads back to (3, 0), and from there one step
        // back leads to (5, 1).
        QCOMPARE(selected, (QList<QPair<int, int>>{{3, 0}, {7, 0}, {5, 1}, {3, 0}, {5, 1}}));
        QVERIFY(w().table->selectedItems().isEmpty());  // Escape cleared the selection
        // Closing only hides the dialog. The table keeps the object until a later search replaces
        // it, which onlyOneSearchDialogLives() checks.
        QVERIFY(w().translation_table->search_dialog);
        QVERIFY(!w().translation_table->search_dialog->isVisible());
    }

    void searchCases_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("column");
        QTest::addColumn<int>("hits");  // 0: the no-match box
        QTest::newRow("source only") << "tree" << "Source" << 2;
        QTest::newRow("target only") << "tree" << "Target" << 1;
        // Only "a street" has a blank in the source column. If the typed text were trimmed,
        // nothing would be left to search for.
        QTest::newRow("blank is searched as typed") << " " << "Source" << 1;
        // The tag stands twice in that cell, yet the count is 1, because a hit is a cell and not a
        // single occurrence.
        QTest::newRow("tag found") << "<-" << "Target" << 1;
        // The cell reads "big ", a mark, "house", so the mark separates the two words and the
        // typed text is not found.
        QTest::newRow("text across a mark not found") << "big house" << "Both" << 0;
        QTest::newRow("nothing in that column") << "street" << "Target" << 0;
    }

    void searchCases() {
        QFETCH(QString, text);
        QFETCH(QString, column);
        QFETCH(int, hits);
        test::seedTable(w(), Rows{{QStringLiteral("a street"), QStringLiteral("big ") + B + QStringLiteral("house") + E},
                                  {QStringLiteral("Tree"), QStringLiteral("<-1->tree<-1->")}});
        int seen = -1;
        f->prompts.answerExec(fill({text}));
        f->prompts.answerExec(click(column));
        // Without a hit the program shows its message box instead of the results dialog, so a
        // third answer would stay unused.
        if (hits) f->prompts.answerExec([&](QDialog& d) {
            seen = int(static_cast<SearchDialog&>(d).matched_items().size());
            d.close();
            return d.result();
        });
        w().translation_table->search_text();
        if (hits) {
            QCOMPARE(seen, hits);
            QVERIFY(f->prompts.messages().isEmpty());
        } else {
            QCOMPARE(f->prompts.lastMessage().title, QStringLiteral("Info"));
            QCOMPARE(f->prompts.lastMessage().text, QStringLiteral("No matches found for the search text in the selected column(s)."));
        }
        QVERIFY(w().table->selectedItems().isEmpty());
    }

    void searchDialogCancelledOrEmpty() {
        test::seedTable(w(), fourRows());
        f->prompts.answerExec(fill({QString()}));  // OK with nothing typed
        w().translation_table->search_text();
        f->prompts.answerExec(fill({QStringLiteral("one")}));
        f->prompts.answerExec(reject());  // column dialog closed without a choice
        w().translation_table->search_text();
        QVERIFY(f->prompts.messages().isEmpty());
        // The empty text ends the first search before a column is asked for, which makes one
        // dialog. The second search opens two, so the total is 3.
        QCOMPARE(f->prompts.count(FakePrompts::Kind::Exec), 3);
    }

    void onlyOneSearchDialogLives() {
        test::seedTable(w(), fourRows());
        const auto search = [&] {
            f->prompts.answerExec(fill({QStringLiteral("o")}));
            f->prompts.answerExec(click(QStringLiteral("Both")));
            f->prompts.answerExec([](QDialog& d) {
                d.close();
                return d.result();
            });
            w().translation_table->search_text();
        };
        search();
        // A QPointer turns null when its object is destroyed, so it can show that the second
        // search deleted the first dialog rather than merely hiding it.
        QPointer<SearchDialog> first = w().translation_table->search_dialog;
        QVERIFY(first);
        search();
        QVERIFY(!first);  // the earlier one is gone, not left behind
        QVERIFY(w().translation_table->search_dialog);
        // The window closes the dialog it holds on a press on a tool bar, also after it closed.
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(1, 1), QPointF(1, 1), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        // The closed dialog left nothing selected, so a cell is selected by hand. Otherwise the
        // check after the press would pass without the event filter having done anything.
        w().table->item(0, 0)->setSelected(true);
        w().eventFilter(w().vertical_toolbar, &press);
        QVERIFY(w().table->selectedItems().isEmpty());
    }

    void searchResultsAreNotStalePointers() {
        test::seedTable(w(), fourRows());
        // The letter o occurs in one, two and four and in none of the targets, which makes three
        // hits.
        SearchDialog d(w().table->findItems(QStringLiteral("o"), Qt::MatchContains), w().table);
        QCOMPARE(d.info_label->text(), QStringLiteral("Match 1 of 3"));
        // Shrinking the grid deletes the items of the removed rows, so two of the dialog's hits no
        // longer exist. The next step has to drop them from its count instead of following dead
        // pointers, and only "one" remains.
        w().table->setRowCount(1);  // two of the hits go away
        d.next_term();
        QCOMPARE(d.info_label->text(), QStringLiteral("Match 1 of 1"));
        // With no hits at all, stepping in either direction must do nothing; dividing or wrapping
        // by a count of zero would crash.
        SearchDialog empty({}, w().table);
        empty.next_term();
        empty.prev_term();
        QCOMPARE(empty.info_label->text(), QString());
    }

    void replace_data() {
        QTest::addColumn<Rows>("rows");
        QTest::addColumn<QStringList>("typed");
        QTest::addColumn<QString>("column");
        QTest::addColumn<Rows>("expected");
        QTest::addColumn<QString>("message");  // empty: none
        // The two messages separate two outcomes. This one is for a text found nowhere in the
        // chosen columns. The other is for a text that a search ignoring letter case does find, as
        // "cat" in "Cat", but that cannot be replaced because its case differs or because it
        // stands inside a tag.
        const QString noMatch = QStringLiteral("No matches found for the text to replace in the selected column(s).");
        const QString nothing = QStringLiteral("Nothing was replaced: the text to replace occurs in the selected column(s) "
                                               "only in another letter case or inside formatting tags.");
        QTest::newRow("case-sensitive") << Rows{{"x", "Cat cat CAT"}} << QStringList{"cat", "dog"} << "Target"
                                        << Rows{{"x", "Cat dog CAT"}} << "";
        // The first two letters are taken as one match, and the search goes on behind them. The
        // single a that is left is too short, so "aaa" becomes "ba".
        QTest::newRow("no overlaps") << Rows{{"aaa", "y"}} << QStringList{"aa", "b"} << "Source" << Rows{{"ba", "y"}} << "";
        // Searching the inserted text again would find an a each time and never come to an end.
        QTest::newRow("new text not searched again") << Rows{{"a", "y"}} << QStringList{"a", "aa"} << "Source" << Rows{{"aa", "y"}} << "";
        QTest::newRow("both columns") << Rows{{"cat", "cat"}} << QStringList{"cat", "dog"} << "Both" << Rows{{"dog", "dog"}} << "";
        QTest::newRow("other column untouched") << Rows{{"cat", "cat"}} << QStringList{"cat", "dog"} << "Source"
                                                << Rows{{"dog", "cat"}} << "";
        // Only the free-standing 1 changes. The digits in <-1-> and <-12-> belong to the tags, and
        // the target cell consists of nothing else, so it stays the same even though both columns
        // are chosen.
        QTest::newRow("tags stay intact") << Rows{{"<-1->1 x<-1->", "<-12->"}} << QStringList{"1", "2"} << "Both"
                                          << Rows{{"<-1->2 x<-1->", "<-12->"}} << "";
        QTest::newRow("only other case") << Rows{{"Cat", "CAT"}} << QStringList{"cat", "dog"} << "Both" << Rows{{"Cat", "CAT"}} << nothing;
        QTest::newRow("only inside tags") << Rows{{"<-1->a<-1->", "y"}} << QStringList{"1", "2"} << "Source"
                                          << Rows{{"<-1->a<-1->", "y"}} << nothing;
        QTest::newRow("not found") << Rows{{"a", "b"}} << QStringList{"zzz", "y"} << "Both" << Rows{{"a", "b"}} << noMatch;
        QTest::newRow("empty new text does nothing") << Rows{{"a", "b"}} << QStringList{"a", ""} << "" << Rows{{"a", "b"}} << "";
        QTest::newRow("column dialog closed") << Rows{{"a", "b"}} << QStringList{"a", "c"} << "-" << Rows{{"a", "b"}} << "";
    }

    void replace() {
        QFETCH(Rows, rows);
        QFETCH(QStringList, typed);
        QFETCH(QString, column);
        QFETCH(Rows, expected);
        QFETCH(QString, message);
        test::seedTable(w(), rows);
        // Adds both kinds of writes, so a case that must change nothing is caught whether a single
        // row or the whole table was written.
        const int writes = fullRewrites(w()) + rowWrites(w());
        f->prompts.answerExec(fill(typed));
        // A dash closes the column dialog without a choice, and a name presses the button of that
        // name. An empty column queues nothing, because an empty replacement text ends the
        // operation before the column is asked for.
        if (column == u"-") f->prompts.answerExec(reject());
        else if (!column.isEmpty()) f->prompts.answerExec(click(column));
        w().translation_table->replace_text();
        QCOMPARE(test::gridRows(w()), expected);
        if (message.isEmpty()) QVERIFY(f->prompts.messages().isEmpty());
        else QCOMPARE(f->prompts.lastMessage().text, message);
        if (expected == rows) QCOMPARE(fullRewrites(w()) + rowWrites(w()), writes);  // nothing changed, nothing written
    }

    void copyRows_data() {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("clipboard");
        QTest::newRow("source") << "Source Column" << "one\ntwo\nthree\nfour";
        // The empty third target becomes a blank line, so line n of the clipboard still belongs to
        // row n of the grid.
        QTest::newRow("target, empty row kept") << "Target Column" << "eins\nzwei\n\nvier";
        QTest::newRow("closed without a choice") << "" << "untouched";
    }

    void copyRows() {
        QFETCH(QString, column);
        QFETCH(QString, clipboard);
        test::seedTable(w(), fourRows());
        // Puts a known text on the clipboard, so that the closed dialog can be seen to have left
        // it alone.
        QGuiApplication::clipboard()->setText(QStringLiteral("untouched"));
        f->prompts.answerExec(column.isEmpty() ? reject() : click(column));
        w().translation_table->copy_rows();
        QCOMPARE(QGuiApplication::clipboard()->text(), clipboard);
        if (column.isEmpty()) {
            QVERIFY(f->prompts.messages().isEmpty());
        } else {
            QCOMPARE(f->prompts.lastMessage().text, QStringLiteral("All segments copied to clipboard."));
            // The log names the column by its index: 0 for "Source Column" and 1 for "Target
            // Column".
            const QString code = column.startsWith(u'S') ? QStringLiteral("0") : QStringLiteral("1");
            QVERIFY(f->log.contains(LogLevel::Info, QStringLiteral("All rows from column ") + code +
                                                        QStringLiteral(" copied to clipboard, including empty segments.")));
        }
    }

    void termbaseReadBack() {
        {
            auto tb = DatabaseManager::open(TERMBASE_DB);
            QVERIFY(tb->execute(QStringLiteral("CREATE TABLE termbase (id INTEGER PRIMARY KEY, source TEXT, target TEXT)")).ok());
            QVERIFY(tb->executemany(QStringLiteral("INSERT INTO termbase (source, target) VALUES (?, ?)"),
                                    {{QStringLiteral("a"), QStringLiteral("1")},
                                     {QStringLiteral("b"), QStringLiteral("2")},
                                     {QStringLiteral("a"), QStringLiteral("3")}})
                        .ok());
        }
        w().import_termbase->load_termbase_data();
        QTableWidget* terms = w().termbasePage()->termbase_table;
        // Three stored rows give two terms, because "a" occurs twice and is listed once.
        QCOMPARE(terms->rowCount(), 2);
        QCOMPARE(terms->item(0, 0)->text(), QStringLiteral("a"));
        QCOMPARE(terms->item(0, 1)->text(), QStringLiteral("3"));  // the later target, the earlier place
        QCOMPARE(terms->item(1, 1)->text(), QStringLiteral("2"));
        QVERIFY(f->log.contains(LogLevel::Info, QStringLiteral("Termbase type before loading terms: Termbase")));

        QFile::remove(TERMBASE_DB);  // no termbase table
        // With the file gone the load fails, and the terms shown before must stay: the table still
        // has its two rows next to the error box.
        w().import_termbase->load_termbase_data();
        QCOMPARE(terms->rowCount(), 2);
        QCOMPARE(f->prompts.lastMessage().text, QStringLiteral("Failed to load termbase data."));
        QCOMPARE(f->prompts.lastMessage().icon, QMessageBox::Critical);
        QVERIFY(f->log.containsPrefix(LogLevel::Error, QStringLiteral("Error loading termbase data: ")));
        QFile::remove(TERMBASE_DB);
    }

    void storeFailureIsRolledBackLoggedAndShown() {
        test::seedTable(w(), fourRows());
        // The triggers refuse updates and inserts but let deletes pass. A rewrite that empties the
        // table before filling it again would therefore stop halfway, and the four rows can only
        // be there afterwards if the transaction was rolled back.
        QVERIFY(test::runOnStore(QStringLiteral(
            "CREATE TRIGGER refuse BEFORE UPDATE ON data BEGIN SELECT RAISE(ABORT, 'disk says no'); END;"
            "CREATE TRIGGER refuse_i BEFORE INSERT ON data BEGIN SELECT RAISE(ABORT, 'disk says no'); END;")));
        w().table->item(0, 0)->setText(QStringLiteral("first"));
        w().table->item(1, 0)->setText(QStringLiteral("second"));
        QVERIFY(!w().conn.inTransaction());
        QVERIFY(f->log.contains(LogLevel::Error, QStringLiteral("An error occurred while updating the database: disk says no")));
        // The log entry is there at once, but the box may need the event loop, so this check waits
        // for it. Two edits failed, and they share one box.
        QTRY_COMPARE(f->prompts.messages().size(), 1);  // a burst of failures, one box
        QCOMPARE(f->prompts.lastMessage().icon, QMessageBox::Critical);
        QCOMPARE(f->prompts.lastMessage().text, QStringLiteral("An error occurred while updating the database: disk says no"));
        // The grid already shows "first" and "second" here, while the store still holds the seeded
        // texts.
        QCOMPARE(test::storedRows(), fourRows());  // nothing half-written
        QVERIFY(test::runOnStore(QStringLiteral("DROP TRIGGER refuse; DROP TRIGGER refuse_i;")));
        // The grid is ahead of the store by two rows when this edit is made. Writing row 2 alone
        // would leave the store behind, and the comparison in cleanup() would report it.
        w().table->item(2, 0)->setText(QStringLiteral("third"));  // the next change repairs the store
    }

    void translationPage() {
        QCOMPARE(w().stacked_widget->indexOf(w().translation_page), 2);
        QCOMPARE(w().translation_page->translation_page_label->text(), QStringLiteral("Translation Table"));
        QCOMPARE(w().status_label == nullptr, false);
        const QList<QToolButton*> buttons = w().translation_page->table_bar_widget->findChildren<QToolButton*>();
        const QStringList tips{"Create table", "Reset table contents", "Open source file", "Open source and target files",
                               "Export table data to a file", "Copy all source to target segments", "Edit header",
                               "Copy segments to clipboard", "Search text", "Find and replace", "Import Termbase",
                               "Import Translation Memory", "Auto-translate"};
        const QStringList keys{"Ctrl+Shift+A", "Ctrl+Shift+N", "Ctrl+Shift+S", "Ctrl+Shift+D", "Ctrl+Shift+J",
                               "Ctrl+Shift+Z", "Ctrl+Shift+L", "Ctrl+Shift+X", "Ctrl+Shift+V", "Ctrl+Shift+B",
                               "Ctrl+Shift+F", "Ctrl+Shift+G", "Ctrl+Shift+H"};
        QCOMPARE(buttons.size(), 13);
        // Walks through the layout rather than the list from findChildren(), because the tips and
        // keys are listed in the order of the buttons on the bar. The list is used only to show
        // that there are no more than 13 buttons.
        for (int i = 0; i < 13; ++i) {
            QToolButton* b = qobject_cast<QToolButton*>(w().translation_page->table_bar_layout->itemAt(i)->widget());
            QVERIFY(b);
            QCOMPARE(b->toolTip(), tips[i]);
            QCOMPARE(b->size(), QSize(32, 32));
            // The buttons have neither icon nor text of their own; their pictures come from the
            // style sheets, two of which are checked further down.
            QVERIFY(b->icon().isNull());
            QVERIFY(b->text().isEmpty());
            const auto shortcuts = b->findChildren<QShortcut*>();
            QCOMPARE(shortcuts.size(), 1);
            QCOMPARE(shortcuts[0]->key(), QKeySequence(keys[i]));
        }
        QCOMPARE(w().translation_page->edit_header_button->statusTip(), QStringLiteral("Edit language codes"));
        QCOMPARE(w().translation_page->import_termbase_button->statusTip(),
                 QStringLiteral("Import Termbase, highlight source terms, and enable autocomplete"));
        QCOMPARE(w().translation_page->import_translation_memory_button->statusTip(),
                 QStringLiteral("Import Translation Memory and pre-translate all segments"));
        QVERIFY(w().translation_page->open_source_target_file_button->styleSheet().contains(QStringLiteral(":assets/images/open_source_target_files_.png")));
        QVERIFY(w().translation_page->auto_translate_button->styleSheet().contains(QStringLiteral(":assets/images/automatic_translation.png")));
        QCOMPARE(w().translation_page->table_bar_widget->height(), 56);
    }

    void shortcutsActOnlyOnTheTranslationPage() {
        test::seedTable(w(), fourRows());
        w().show();
        w().activateWindow();
        // Qt triggers a window's shortcuts only while that window is active, so the key presses
        // have to wait for it.
        QVERIFY(QTest::qWaitForWindowActive(&w()));
        // The shortcuts are children of buttons on page 2. On page 3 these buttons are hidden, so
        // the key press must not raise any prompt.
        w().stacked_widget->setCurrentIndex(3);
        QTest::keyClick(&w(), Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(f->prompts.calls.size(), 0);
        w().stacked_widget->setCurrentIndex(2);
        // Cancel ends the operation at its first question, so the seeded rows survive for the
        // button click that follows, which then meets the same question.
        f->prompts.answerMessage(QMessageBox::Cancel);  // the table holds text: the first question
        QTest::keyClick(&w(), Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(f->prompts.calls.size(), 1);
        QCOMPARE(f->prompts.lastMessage().title, QStringLiteral("Clear Table?"));
        // A click on the button starts the same operation.
        f->prompts.answerMessage(QMessageBox::Cancel);
        w().translation_page->create_table_button->click();
        QCOMPARE(f->prompts.calls.size(), 2);
        w().hide();
    }
};

QTEST_MAIN(TestTranslationTable)
#include "tst_translation_table.moc"
