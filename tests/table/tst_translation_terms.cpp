/*
 * Checks how glossary terms get marked in the source column of a translation grid, and that the
 * stored copy of the grid keeps up with it. One main window serves all the tests: each seeds its
 * table, marks it through the window's table object or through the free functions that work on a
 * copy of the column, then compares the grid's text and asks the mirror for mismatches. Write
 * counters show how the result was saved, and a database trigger that refuses inserts drives the
 * failure path.
 */
#include "lookup/core/term_map.h"
#include "lookup/import_termbase.h"
#include "mainwindow/main_window.h"
#include "table/translation_page.h"
#include "table/translation_table.h"
#include "support/grid_helpers.h"
#include "support/main_window_fixture.h"
#include "table/table_mirror.h"
#include "table/core/term_marking.h"
#include "table/grid_edit.h"
#include "table/source_marks.h"

#include <QTableWidget>
#include <QtTest>

using namespace tess;
using test::TextRow;
using Rows = QList<TextRow>;
using Column = QList<std::optional<QString>>;

Q_DECLARE_METATYPE(Column)

namespace {

// Placed directly before and after a marked term, so the marks become part of the cell's text.
const QString B = QStringLiteral("\u02F9");
const QString E = QStringLiteral("\u02FA");

// The upper-case targets are filler: the tests pass on only sources().
lookup::TermMap terms(const QStringList& sources) {
    lookup::TermMap map;
    for (const QString& s : sources) map.insert(s, s.toUpper());
    return map;
}

}  // namespace

class TestTranslationTerms : public QObject {
    Q_OBJECT

    std::unique_ptr<test::MainWindowFixture> f;
    // Valid only between initTestCase and cleanupTestCase, since f is null outside them.
    MainWindow& w() { return f->window(); }

private Q_SLOTS:
    void initTestCase() { f = std::make_unique<test::MainWindowFixture>(); }
    void cleanupTestCase() { f.reset(); }
    // The window and its store outlive each test, so recorded prompts and a trigger left by a test
    // that stopped early must be removed here. IF EXISTS covers the usual case where there is
    // none.
    void init() {
        f->prompts.calls.clear();
        test::runOnStore(QStringLiteral("DROP TRIGGER IF EXISTS refuse"));
    }

    void theSourceColumnIsMarkedInOneWrite() {
        test::seedTable(w(), Rows{{QStringLiteral("Machine translation is a translation task."), QStringLiteral("translation")},
                                  {QStringLiteral("nothing to mark"), QString()},
                                  {QStringLiteral("gone"), QString()},
                                  {QStringLiteral("<-1->Translation<-1-> memory"), QString()}});
        // takeItem hands ownership to the caller, hence the delete. Row 2 now has no item at all,
        // which differs from an item with empty text.
        delete w().table->takeItem(2, 0);
        // The counters run on across writes, so the checks below compare differences from these
        // starting values.
        const int full = w().mirror->core().fullRewrites();
        const int rows = w().mirror->core().rowWrites();

        // The two terms overlap: in "Machine translation" the longer one wins and gets a single
        // pair of marks, while the later "translation" is marked alone. Matching ignores case but
        // keeps the cell's own spelling.
        QVERIFY(w().translation_table->highlight_source_column(terms({QStringLiteral("translation"), QStringLiteral("machine translation")}).sources()).ok());

        QCOMPARE(test::gridRows(w()),
                 (Rows{{B + QStringLiteral("Machine translation") + E + QStringLiteral(" is a ") + B + QStringLiteral("translation") + E +
                            QStringLiteral(" task."),
                        QStringLiteral("translation")},
                       {QStringLiteral("nothing to mark"), QString()},
                       {QString(), QString()},
                       {QStringLiteral("<-1->") + B + QStringLiteral("Translation") + E + QStringLiteral("<-1-> memory"), QString()}}));
        // Marking must not create an item for a cell that had none.
        QVERIFY(!w().table->item(2, 0));
        QCOMPARE(w().table->item(0, 0)->data(Qt::EditRole).toString(), w().table->item(0, 0)->text());
        QCOMPARE(test::mirrorMismatch(w()), QString());
        QCOMPARE(w().mirror->core().fullRewrites() - full, 1);
        QCOMPARE(w().mirror->core().rowWrites() - rows, 0);

        // Nothing left to mark: nothing to write.
        QVERIFY(w().translation_table->highlight_source_column(terms({QStringLiteral("absent")}).sources()).ok());
        QCOMPARE(w().mirror->core().fullRewrites() - full, 1);
        // The single-string form returns the marked text.
        QCOMPARE(w().translation_table->highlight_terms(QStringLiteral("a Translation"), terms({QStringLiteral("translation")}).sources()),
                 QStringLiteral("a ") + B + QStringLiteral("Translation") + E);
    }

    // Marks worked out on a copy of the column (as the termbase import does on its worker) reach
    // the grid as marking the grid itself would give: a cell that changed after the copy was
    // read is marked from what it holds now.
    void marksWorkedOutOnACopy_data() {
        // Names the edit made between reading the copy and applying its marks; an empty value
        // means no edit.
        QTest::addColumn<QString>("change");
        QTest::addColumn<QStringList>("expected");
        const QString db = B + QStringLiteral("database") + E;
        QTest::newRow("nothing changed")
            << QString() << QStringList{QStringLiteral("The ") + db + QStringLiteral(" is open."), QStringLiteral("No term."), QStringLiteral("A ") + db};
        QTest::newRow("a cell edited meanwhile")
            << QStringLiteral("edit") << QStringList{QStringLiteral("The ") + db + QStringLiteral(" is open."), QStringLiteral("Now a ") + db + QStringLiteral("."), QStringLiteral("A ") + db};
        // The new row lies past the end of the three-entry copy, yet must still be marked.
        QTest::newRow("a row added meanwhile")
            << QStringLiteral("add") << QStringList{QStringLiteral("The ") + db + QStringLiteral(" is open."), QStringLiteral("No term."), QStringLiteral("A ") + db, QStringLiteral("Added ") + db};
        // Removing row 1 moves "A database" from row 2 to row 1, where the copy holds "No term.",
        // so marks applied purely by row number would be wrong.
        QTest::newRow("a row removed meanwhile")
            << QStringLiteral("remove") << QStringList{QStringLiteral("The ") + db + QStringLiteral(" is open."), QStringLiteral("A ") + db};
    }

    void marksWorkedOutOnACopy() {
        QFETCH(QString, change);
        QFETCH(QStringList, expected);
        test::seedTable(w(), Rows{{QStringLiteral("The database is open."), QString()}, {QStringLiteral("No term."), QString()},
                                  {QStringLiteral("A database"), QString()}});
        const QStringList kept{QStringLiteral("database")};
        // Must be read before the change below, or the copy would not be out of date.
        const Column column = table::sourceColumn(w().table);
        const Column marked = markColumn(kept, column);
        if (change == u"edit") w().table->item(1, 0)->setText(QStringLiteral("Now a database."));
        if (change == u"add") {
            w().table->insertRow(3);
            w().table->setItem(3, 0, new QTableWidgetItem(QStringLiteral("Added database")));
        }
        if (change == u"remove") w().table->removeRow(1);

        QVERIFY(table::applySourceMarks(*w().workspace, kept, column, marked).ok());
        QStringList sources;
        for (const TextRow& r : test::gridRows(w())) sources << r.first;
        QCOMPARE(sources, expected);
        QCOMPARE(test::mirrorMismatch(w()), QString());
    }

    // The caller reports a failed write in its own words: the window shows no box of its own.
    void aFailedWriteIsReturned() {
        // Seeded before the trigger exists, because afterwards every insert into data aborts.
        test::seedTable(w(), Rows{{QStringLiteral("a term"), QString()}});
        QVERIFY(test::runOnStore(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON data "
                                                "BEGIN SELECT RAISE(ABORT, 'injected failure'); END;")));
        const Status s = w().translation_table->highlight_source_column(terms({QStringLiteral("term")}).sources());
        QVERIFY(!s.ok());
        // The text given to RAISE comes back unchanged as the status message.
        QCOMPARE(s.errorMessage(), QStringLiteral("injected failure"));
        // Gives a box queued on the event loop the chance to appear, so that the zero below means
        // something.
        QCoreApplication::processEvents();
        QCOMPARE(f->prompts.messages().size(), 0);
        // Frees the name: creating a second trigger called refuse would fail while the first
        // exists.
        QVERIFY(test::runOnStore(QStringLiteral("DROP TRIGGER refuse")));
        // The window's own reporting is back for the next change.
        QVERIFY(test::runOnStore(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON data "
                                                "BEGIN SELECT RAISE(ABORT, 'again'); END;")));
        // A direct cell edit has no caller to receive a status, so here the window itself must
        // report the failure.
        w().table->item(0, 0)->setText(QStringLiteral("changed"));
        // Waits, as the message may arrive only once events are processed. The count was 0 above,
        // so this one comes from the edit.
        QTRY_COMPARE(f->prompts.messages().size(), 1);
        QVERIFY(test::runOnStore(QStringLiteral("DROP TRIGGER refuse")));
    }
};

// Supplies main() with a QApplication, which widgets need. The moc include after it is required
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestTranslationTerms)
#include "tst_translation_terms.moc"
