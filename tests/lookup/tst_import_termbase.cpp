/*
 * Drives the termbase import through a real main window and compares what it leaves behind: marks
 * in the source column, rows in the termbase database, the termbase page, the importer's termlist
 * and the messages shown. Dialogs are answered from a script, so a test seeds the table, queues
 * its answers and only then calls import_termbase(). That call returns while the import is still
 * running; the tests then let the event loop turn until importRunning() is false. The window is
 * shared by the test functions, with the recorded prompts and log cleared before each.
 */
#include "app/core/database_manager.h"
#include "importers/open_source_file.h"
#include "table/auto_completer.h"
#include "lookup/import_termbase.h"
#include "mainwindow/main_window.h"
#include "support/grid_helpers.h"
#include "support/main_window_fixture.h"
#include "table/copy_source_to_target.h"
#include "table/translation_page.h"
#include "table/progress_bar_thread.h"
#include "table/table_mirror.h"
#include "termbase/termbase.h"
#include "table/core/table_text.h"
#include "table/core/term_marking.h"

#include <QDir>
#include <QTableWidget>
#include <QDeadlineTimer>
#include <QtTest>

using namespace tess;
using test::TextRow;
using Rows = QList<TextRow>;
using Pairs = QList<QPair<QString, QString>>;

Q_DECLARE_METATYPE(Rows)

namespace {

// The characters placed before and after a marked term. They become part of the cell text, so
// expected source texts have to contain them.
const QString B = QStringLiteral("\u02F9");
const QString E = QStringLiteral("\u02FA");
const QString kSuccess = QStringLiteral("Termbase successfully imported into databases/tb.db.");
const QString kNothingKept =
    QStringLiteral("None of the termbase's terms occurs in the source text, so no terms were imported.");

QString marked(const QString& term) { return B + term + E; }

// A TBX-Min termbase: one conceptEntry per pair, source section first.
QByteArray termbaseFile(const Pairs& pairs) {
    QString entries;
    // Ids start at 1. The two texts are filled in by one arg() call, so a percent sign with a
    // digit in the first could not be taken for the place of the second. Escaping lets terms with
    // angle brackets or ampersands reach the importer as written; blanks are not trimmed here.
    for (int i = 0; i < pairs.size(); ++i)
        entries += QStringLiteral("<conceptEntry id=\"c%1\"><langSec xml:lang=\"en\"><termSec><term>%2</term></termSec></langSec>"
                                  "<langSec xml:lang=\"de\"><termSec><term>%3</term></termSec></langSec></conceptEntry>\n")
                       .arg(i + 1)
                       .arg(pairs[i].first.toHtmlEscaped(), pairs[i].second.toHtmlEscaped());
    return (QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                           "<tbx type=\"TBX-Min\" style=\"dca\" xml:lang=\"en\" xmlns=\"urn:iso:std:iso:30042:ed-2\">\n"
                           "<tbxHeader><fileDesc><sourceDesc><p>test</p></sourceDesc></fileDesc></tbxHeader>\n<text><body>\n") +
            entries + QStringLiteral("</body></text></tbx>\n"))
        .toUtf8();
}

// Reads the stored pairs in id order. Trouble is returned as a pair with a name in angle brackets,
// so a comparison in the calling test fails and shows the cause.
Pairs storedTermbase() {
    Pairs out;
    auto db = DatabaseManager::open(TERMBASE_DB);
    // A database that does not open is turned into a failed query result, which lets the one check
    // below handle both cases.
    auto rows = db ? db->fetchall(QStringLiteral("SELECT id, source, target FROM termbase ORDER BY id"))
                   : Result<QList<sql::Row>>(db.error());
    if (!rows) return {{QStringLiteral("<error>"), rows.errorMessage()}};
    for (int i = 0; i < rows->size(); ++i) {
        const sql::Row& r = rows->at(i);
        // Ids must run 1, 2, 3 without gaps. After a second import this also shows that the
        // earlier rows were replaced and the numbering began again, rather than new rows being
        // appended.
        if (sql::toText(r[0]) != QString::number(i + 1)) return {{QStringLiteral("<id>"), sql::toText(r[0])}};
        out.append({sql::toText(r[1]), sql::toText(r[2])});
    }
    return out;
}

}  // namespace

// The fixture pointer is set in initTestCase() and released in cleanupTestCase(). The helpers
// dereference it unchecked, so they can be used only between the two.
class TestImportTermbase : public QObject {
    Q_OBJECT

    std::unique_ptr<test::MainWindowFixture> f;
    MainWindow& w() { return f->window(); }
    QTableWidget* table() { return w().table; }
    ImportTermbase& importer() { return *w().import_termbase; }

    QString writeTermbase(const QByteArray& bytes) {
        // The counter lives as long as the program, so a later import never reuses the file name
        // of an earlier one: terms1.tbx, terms2.tbx and so on.
        static int n = 0;
        const QString name = QStringLiteral("terms%1.tbx").arg(++n);
        f->workdir.writeFile(name, bytes);
        return f->workdir.filePath(name);
    }

    // Starts an import of `path` and lets it run to its end.
    void runImport(const QString& path) {
        // The answer must be queued first, because the file dialog is asked for inside
        // import_termbase().
        f->prompts.answerOpenFile(path);
        importer().import_termbase();
        // The waiting macro keeps handling events, which the import needs in order to finish. On a
        // timeout it records the failure and leaves this helper only, not the test that called it.
        QTRY_VERIFY_WITH_TIMEOUT(!importer().importRunning(), 10000);
    }

    // The source column as the grid holds it, with term marks and tags included.
    QStringList sources() {
        QStringList out;
        for (const TextRow& r : test::gridRows(w())) out << r.first;
        return out;
    }

    // Reads the grid of the termbase page itself, in row order, so it shows what the user sees and
    // not what was stored.
    Pairs pagePairs() {
        Pairs out;
        QTableWidget* page = w().termbasePage()->termbase_table;
        for (int r = 0; r < page->rowCount(); ++r) out.append({page->item(r, 0)->text(), page->item(r, 1)->text()});
        return out;
    }

    QStringList messageTexts() {
        QStringList out;
        for (const auto& c : f->prompts.messages()) out << c.text;
        return out;
    }

    // Collects the progress values in the order they were logged. The prefix is 21 characters
    // long; cutting it and the last three characters must leave the bare number, such as "33".
    QStringList progressSeen() {
        QStringList out;
        for (const QString& m : f->log.messages(LogLevel::Info))
            if (m.startsWith(QStringLiteral("Updating progress to "))) out << m.mid(21).chopped(3);
        return out;
    }

    // The completion pairs of an editor opened in a cell of `column`.
    lookup::TermPairs editorTerms(int column) {
        const QModelIndex index = table()->model()->index(0, column);
        table()->setCurrentIndex(index);
        table()->edit(index);
        auto* editor = qobject_cast<AutoCompleter*>(table()->indexWidget(index));
        if (!editor || !editor->completer()) return {{QStringLiteral("<no editor>"), QString()}};
        // Taken as a copy, since the pairs are returned after the editor has been closed.
        const lookup::TermPairs terms = editor->completer()->terms;
        // Closed with Escape: nothing is written back.
        QTest::keyClick(editor, Qt::Key_Escape);
        return terms;
    }

    // A first import that leaves marks, a stored termbase and completion pairs behind.
    void importFirst() {
        // Only the first row contains the imported term. The second gives a later import something
        // to mark that this one left alone.
        test::seedTable(w(), Rows{{QStringLiteral("The database is open."), QString()},
                                  {QStringLiteral("Machine translation helps."), QString()}});
        runImport(writeTermbase(termbaseFile({{QStringLiteral("database"), QStringLiteral("Datenbank")}})));
        QCOMPARE(sources(), (QStringList{QStringLiteral("The ") + marked(QStringLiteral("database")) + QStringLiteral(" is open."),
                                         QStringLiteral("Machine translation helps.")}));
        // What the first import asked and logged is forgotten, so the calling test can count
        // prompts and messages from zero.
        f->prompts.calls.clear();
        f->log.clear();
    }

private Q_SLOTS:
    void initTestCase() {
        // Built once for the whole run. Table, termbase and marks therefore carry over from one
        // test to the next, and a test has to seed the rows it relies on.
        f = std::make_unique<test::MainWindowFixture>();
        w().show();
    }
    void cleanupTestCase() { f.reset(); }

    void init() {
        f->prompts.calls.clear();
        f->log.clear();
    }

    void cleanup() {
        // An unused answer means that the code ended before reaching a dialog the test had
        // expected.
        QVERIFY2(f->prompts.allAnswersUsed(), "an answer was left unused");
        QVERIFY(!importer().importRunning());
        // rmdir() removes only an empty directory, so in the other tests, where the path is the
        // database file, this call changes nothing.
        QDir().rmdir(TERMBASE_DB);  // left by the store failure case
    }

    void importMarksStoresListsAndCompletes() {
        // The rows cover a plain match, a match in other case and across a tab, a term enclosed by
        // tags, and a row that must stay unmarked.
        test::seedTable(w(), Rows{{QStringLiteral("The database is open."), QStringLiteral("t1")},
                                  {QStringLiteral("Machine\ttranslation needs a DATABASE."), QString()},
                                  {QStringLiteral("<-1->padded<-1-> cell"), QString()},
                                  {QStringLiteral("Nothing here."), QString()}});
        // Read after seeding, so that the differences taken below count the writes of the import
        // alone.
        const int fullBefore = w().mirror->core().fullRewrites();
        const int rowBefore = w().mirror->core().rowWrites();

        // Three of the six pairs survive. "absent" occurs in no row, one pair has a blank source
        // and one a blank target; "Nothing" therefore stays unmarked although the text contains
        // it. "padded" is trimmed on both sides before it is used.
        runImport(writeTermbase(termbaseFile({{QStringLiteral("database"), QStringLiteral("Datenbank")},
                                              {QStringLiteral("absent"), QStringLiteral("fehlt")},
                                              {QStringLiteral("machine translation"), QStringLiteral("maschinelle Übersetzung")},
                                              {QStringLiteral("  padded "), QStringLiteral(" gepolstert  ")},
                                              {QStringLiteral("   "), QStringLiteral("leer")},
                                              {QStringLiteral("Nothing"), QStringLiteral("   ")}})));

        // Kept pairs follow the order of the file and keep its spelling: "database" is stored in
        // lower case even though one cell has it in capitals.
        const Pairs kept{{QStringLiteral("database"), QStringLiteral("Datenbank")},
                         {QStringLiteral("machine translation"), QStringLiteral("maschinelle Übersetzung")},
                         {QStringLiteral("padded"), QStringLiteral("gepolstert")}};
        // Marks go around the text as it stands in the cell, so the tab and the capitals are
        // preserved. Next to a tag, the mark is placed inside it, directly at the word.
        QCOMPARE(sources(),
                 (QStringList{QStringLiteral("The ") + marked(QStringLiteral("database")) + QStringLiteral(" is open."),
                              marked(QStringLiteral("Machine\ttranslation")) + QStringLiteral(" needs a ") +
                                  marked(QStringLiteral("DATABASE")) + QStringLiteral("."),
                              QStringLiteral("<-1->") + marked(QStringLiteral("padded")) + QStringLiteral("<-1-> cell"),
                              QStringLiteral("Nothing here.")}));
        QCOMPARE(test::gridRows(w())[0].second, QStringLiteral("t1"));
        QCOMPARE(storedTermbase(), kept);
        QCOMPARE(pagePairs(), kept);
        QCOMPARE(importer().termlist, kept);
        QCOMPARE(test::mirrorMismatch(w()), QString());
        // No earlier marks to remove: marking is the one write of the import.
        QCOMPARE(w().mirror->core().fullRewrites() - fullBefore, 1);
        QCOMPARE(w().mirror->core().rowWrites() - rowBefore, 0);
        QCOMPARE(messageTexts(), QStringList{kSuccess});
        QCOMPARE(f->prompts.lastMessage().title, QStringLiteral("Info"));
        QVERIFY(f->log.containsPrefix(LogLevel::Info, QStringLiteral("Filtered term dict: ")));
        QVERIFY(f->log.contains(LogLevel::Info, QStringLiteral("Database `databases/tb.db` updated with imported termbase data")));
        // The progress dialog is gone once the import has ended, and the importer no longer points
        // to one.
        QVERIFY(!importer().progress_bar_thread);
    }

    void theFileDialogAndTheWarning() {
        // A source cell holding a blank does not count as text, and a filled target does not make
        // up for it. The check comes before the file dialog, so no answer is queued here.
        test::seedTable(w(), Rows{{QStringLiteral(" "), QStringLiteral("target only")}});
        importer().import_termbase();
        QCOMPARE(messageTexts(), QStringList{QStringLiteral("No source text found. Please create a table or open a file first.")});
        QCOMPARE(f->prompts.lastMessage().title, QStringLiteral("Warning"));
        QCOMPARE(f->prompts.count(test::FakePrompts::Kind::OpenFile), 0);

        importFirst();
        const QStringList before = sources();
        // An empty path stands for a cancelled dialog. Since importFirst() cleared the records,
        // the file dialog is the only call expected below: no message follows a cancelled choice.
        f->prompts.answerOpenFile(QString());
        importer().import_termbase();
        QCOMPARE(f->prompts.calls.size(), 1);
        QCOMPARE(f->prompts.calls.first().title, QStringLiteral("Open TBX File"));
        QCOMPARE(f->prompts.calls.first().text, QStringLiteral("TBX Files (*.tbx)"));
        QVERIFY(!importer().importRunning());
        QCOMPARE(sources(), before);  // cancelled: the marks stay
    }

    // The value is the share of entries read, cut down to a whole percent. With 7 entries the
    // second gives 28.57 and shows as 28, the last gives 100.
    void progressAsTheDialogSeesIt_data() {
        QTest::addColumn<int>("entries");
        QTest::addColumn<QStringList>("seen");
        QStringList all;
        for (int p = 0; p <= 100; ++p) all << QString::number(p);
        QTest::newRow("3 entries") << 3 << QStringList{"33", "66", "100"};
        QTest::newRow("7 entries") << 7 << QStringList{"14", "28", "42", "57", "71", "85", "100"};
        // With 100 entries the first one already gives 1, so 0 does not occur. A value computed
        // twice in a row appears once, which is why the two rounding cases remove a number instead
        // of doubling one.
        QStringList hundred = all.mid(1);
        hundred.removeOne(QStringLiteral("29"));  // the 29th entry gives 28 (0.29 * 100 < 29)
        hundred.removeOne(QStringLiteral("58"));  // the 57th gives 56, the 58th 57
        QTest::newRow("100 entries") << 100 << hundred;
        // The first of 1000 entries gives 0.1, cut to 0, so here the list does start at 0. About
        // ten entries share a value, but only a change is reported.
        QTest::newRow("1000 entries: each value once") << 1000 << all;
    }

    void progressAsTheDialogSeesIt() {
        QFETCH(int, entries);
        QFETCH(QStringList, seen);
        // Only "term1" occurs in the text. However many entries the file has, the list kept at the
        // end is that one pair, and the progress must come from reading the file, not from the
        // number of matches.
        test::seedTable(w(), Rows{{QStringLiteral("term1 here"), QString()}});
        Pairs pairs;
        for (int i = 0; i < entries; ++i) pairs.append({QStringLiteral("term%1").arg(i + 1), QStringLiteral("T%1").arg(i + 1)});
        runImport(writeTermbase(termbaseFile(pairs)));
        QCOMPARE(progressSeen(), seen);
        QCOMPARE(importer().termlist, (Pairs{{QStringLiteral("term1"), QStringLiteral("T1")}}));
    }

    void aFailedReadingKeepsTheEarlierImport_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("message");
        // A complete entry whose source term is in the table. In the rows that use it, the
        // namespace is the only reason for the import to fail.
        const QByteArray entry = "<text><body><conceptEntry><langSec><termSec><term>database</term></termSec></langSec>"
                                 "<langSec><termSec><term>Datenbank</term></termSec></langSec></conceptEntry></body></text>";
        const QString unsupported = QStringLiteral("Support is provided for TBX-Min version 3.0 [ISO 30042:2019] only.");
        QTest::newRow("another namespace") << QByteArray("<tbx xmlns=\"urn:iso:std:iso:30042:ed-1\">" + entry + "</tbx>") << unsupported;
        // Refused although the prefix is bound to the supported namespace: it has to be the
        // default one. The first replacement turns "</" into "<t:/", and the second puts those end
        // tags right again.
        QTest::newRow("only a prefixed namespace")
            << QByteArray("<t:tbx xmlns:t=\"urn:iso:std:iso:30042:ed-2\">" + QByteArray(entry).replace("<", "<t:").replace("<t:/", "</t:") +
                          "</t:tbx>")
            << unsupported;
        QTest::newRow("no namespace") << QByteArray("<tbx>" + entry + "</tbx>") << unsupported;
        // The only entry has a blank target, so the file is well-formed and of the right kind but
        // yields no pair.
        QTest::newRow("no usable entry") << termbaseFile({{QStringLiteral("database"), QStringLiteral(" ")}})
                                         << QStringLiteral("No valid terms found in the TBX file.");
        // The parser's wording is left open here. The empty text matches whatever follows the
        // prefix, and a separate check below demands that something does follow.
        QTest::newRow("not well-formed") << QByteArray("<tbx xmlns=\"urn:iso:std:iso:30042:ed-2\"><text>") << QString();
    }

    void aFailedReadingKeepsTheEarlierImport() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);
        // State from an earlier import must exist first; with an empty termbase and no marks, a
        // reading that wiped them would go unnoticed.
        importFirst();
        const QStringList before = sources();
        const Pairs stored = storedTermbase();
        const lookup::TermPairs terms = importer().termlist;

        runImport(writeTermbase(bytes));

        QCOMPARE(f->prompts.messages().size(), 1);
        const QString shown = f->prompts.lastMessage().text;
        QVERIFY2(shown.startsWith(QStringLiteral("An error occurred: ") + message), qPrintable(shown));
        QVERIFY(shown.size() > QStringLiteral("An error occurred: ").size());
        QCOMPARE(f->prompts.lastMessage().title, QStringLiteral("Error"));
        // The prefix "An error occurred: " has 19 characters. What follows it in the message must
        // appear unchanged in the log behind the log's own prefix.
        QVERIFY(f->log.contains(LogLevel::Error, QStringLiteral("Import error: ") + shown.mid(19)));
        // An import that fails while reading touches nothing: marks, stored rows and termlist are
        // those of the import before it.
        QCOMPARE(sources(), before);
        QCOMPARE(storedTermbase(), stored);
        QCOMPARE(importer().termlist, terms);
        QVERIFY(!importer().progress_bar_thread);
    }

    // "database" is not in the second file, so its mark has to disappear while "open" in the same
    // cell gets one.
    void aSecondImportReplacesTheFirst() {
        importFirst();
        runImport(writeTermbase(termbaseFile({{QStringLiteral("machine translation"), QStringLiteral("MÜ")},
                                              {QStringLiteral("open"), QStringLiteral("offen")}})));
        QCOMPARE(sources(), (QStringList{QStringLiteral("The database is ") + marked(QStringLiteral("open")) + QStringLiteral("."),
                                         marked(QStringLiteral("Machine translation")) + QStringLiteral(" helps.")}));
        // The order is that of the file, not of the table: "machine translation" comes first
        // although it occurs only in the second row.
        const Pairs kept{{QStringLiteral("machine translation"), QStringLiteral("MÜ")}, {QStringLiteral("open"), QStringLiteral("offen")}};
        QCOMPARE(storedTermbase(), kept);
        QCOMPARE(pagePairs(), kept);
        QCOMPARE(test::mirrorMismatch(w()), QString());
    }

    // Unlike a file that cannot be read, a valid file without a matching term does replace the
    // earlier import: the old marks go, and the database, the page and the termlist end up empty.
    // The user gets a warning instead of the success message.
    void noPairKeptSaysSo() {
        importFirst();
        runImport(writeTermbase(termbaseFile({{QStringLiteral("absent"), QStringLiteral("fehlt")}})));
        QCOMPARE(messageTexts(), QStringList{kNothingKept});
        QCOMPARE(f->prompts.lastMessage().icon, QMessageBox::Warning);
        QCOMPARE(sources(), (QStringList{QStringLiteral("The database is open."), QStringLiteral("Machine translation helps.")}));
        QCOMPARE(storedTermbase(), Pairs{});
        QCOMPARE(pagePairs(), Pairs{});
        QCOMPARE(importer().termlist, Pairs{});
        QCOMPARE(test::mirrorMismatch(w()), QString());
    }

    // Both cases show the user a message with the same beginning; the log entry is what tells the
    // failing step apart.
    void aFailureAfterTheReadingIsReported_data() {
        QTest::addColumn<QString>("breakage");
        QTest::addColumn<QString>("logged");
        QTest::newRow("the term filter cannot read the source text") << "filter" << "Error filtering terms: ";
        QTest::newRow("the termbase database cannot be written") << "termbase" << "Unexpected error while saving: ";
    }

    void aFailureAfterTheReadingIsReported() {
        QFETCH(QString, breakage);
        QFETCH(QString, logged);
        importFirst();
        const Pairs stored = storedTermbase();
        const lookup::TermPairs terms = importer().termlist;
        if (breakage == u"filter") {
            // No marks left to remove, so the filter is the first to reach the working database.
            QVERIFY(importer().clean_source_text().ok());
            // With the table renamed, reading the source text fails. It gets its name back
            // straight after the import, before the checks look at the data again.
            QVERIFY(test::runOnStore(QStringLiteral("ALTER TABLE data RENAME TO data_away")));
        } else {
            // A directory takes the place of the database file, so SQLite cannot open the path.
            // cleanup() removes it afterwards.
            QVERIFY(QFile::remove(TERMBASE_DB));
            QVERIFY(QDir().mkdir(TERMBASE_DB));
        }
        runImport(writeTermbase(termbaseFile({{QStringLiteral("open"), QStringLiteral("offen")}})));
        if (breakage == u"filter") QVERIFY(test::runOnStore(QStringLiteral("ALTER TABLE data_away RENAME TO data")));

        QCOMPARE(f->prompts.messages().size(), 1);
        QVERIFY2(f->prompts.lastMessage().text.startsWith(QStringLiteral("An error occurred while saving: ")),
                 qPrintable(f->prompts.lastMessage().text));
        QVERIFY(f->log.containsPrefix(LogLevel::Error, logged));
        // The termlist is replaced only by an import that gets through; here it still holds the
        // pairs of the first one, and the new term must not be marked in the table.
        QCOMPARE(importer().termlist, terms);
        QVERIFY(!sources().join(QString()).contains(marked(QStringLiteral("open"))));
        // Compared for the filter case only, because the other case deleted the database file
        // itself.
        if (breakage == u"filter") QCOMPARE(storedTermbase(), stored);
    }

    void aSecondImportIsRefusedWhileOneRuns() {
        test::seedTable(w(), Rows{{QStringLiteral("The database is open."), QString()}});
        f->prompts.answerOpenFile(writeTermbase(termbaseFile({{QStringLiteral("database"), QStringLiteral("Datenbank")}})));
        importer().import_termbase();
        // No events have been handled since the call, so the import cannot have finished yet.
        QVERIFY(importer().importRunning());
        // The dialog is not modal, which leaves the user free to start an import again while it is
        // showing. The QPointer turns null when the dialog is deleted, and the last check waits
        // for that.
        QPointer<ProgressBarThread> dialog = importer().progress_bar_thread;
        QVERIFY(dialog && dialog->isVisible() && !dialog->isModal());

        importer().import_termbase();
        // The count stays at the one dialog of the first import: the second call is turned away
        // before asking for a file, and the running import goes on to succeed.
        QCOMPARE(f->prompts.count(test::FakePrompts::Kind::OpenFile), 1);
        QCOMPARE(messageTexts(), QStringList{QStringLiteral("A termbase is being imported. Please wait until it has finished.")});

        QTRY_VERIFY_WITH_TIMEOUT(!importer().importRunning(), 10000);
        QCOMPARE(messageTexts().last(), kSuccess);
        QCOMPARE(sources(), QStringList{QStringLiteral("The ") + marked(QStringLiteral("database")) + QStringLiteral(" is open.")});
        QTRY_VERIFY(!dialog);
    }

    // Operations that store rows from a worker and then rebuild the grid from `data`.
    void aReadingThatEndsDuringABulkStoreWaitsForIt_data() {
        QTest::addColumn<QString>("operation");
        // The grid as the bulk operation leaves it, plus the marks. The imported document has no
        // targets, so that column is empty. The copied target carries no marks, as the copy took
        // place before the marking and marks are set in the source column only.
        QTest::addColumn<Rows>("expected");
        QTest::newRow("document import")
            << QStringLiteral("import")
            << Rows{{QStringLiteral("The ") + marked(QStringLiteral("database")) + QStringLiteral(" is open."), QString()}};
        QTest::newRow("copy into the target column")
            << QStringLiteral("copy")
            << Rows{{QStringLiteral("Old ") + marked(QStringLiteral("database")) + QStringLiteral(" notes."),
                     QStringLiteral("Old database notes.")}};
    }

    void aReadingThatEndsDuringABulkStoreWaitsForIt() {
        QFETCH(QString, operation);
        QFETCH(Rows, expected);
        test::seedTable(w(), Rows{{QStringLiteral("Old database notes."), QStringLiteral("alte Notizen")}});
        f->prompts.answerOpenFile(writeTermbase(termbaseFile({{QStringLiteral("database"), QStringLiteral("Datenbank")}})));
        importer().import_termbase();
        // The reading ends while nothing handles events: its result waits in the queue.
        QVERIFY(importer().import_thread);
        // wait() blocks without handling events, so the thread is done but the importer has not
        // yet heard of it. The bulk operation started next will find that result in the queue.
        importer().import_thread->wait();

        // The worker has stored its rows before the progress dialog handles the queue.
        const auto storedFirst = [this](QDialog& d) {
            if (w().thread_) w().thread_->wait();
            return d.exec();
        };
        if (operation == u"import") {
            f->workdir.writeFile(QStringLiteral("new.txt"), QByteArrayLiteral("The database is open.\n"));
            // Answers are queued in the order in which the operation asks: message, file, message,
            // then the progress dialog.
            f->prompts.answerMessage(QMessageBox::Yes);  // clear the table
            f->prompts.answerOpenFile(f->workdir.filePath(QStringLiteral("new.txt")));
            f->prompts.answerMessage(QMessageBox::No);  // keep the language codes
            f->prompts.answerExec(storedFirst);
            w().open_source_file->open_source_file();
        } else {
            f->prompts.answerMessage(QMessageBox::Yes);  // replace the targets
            f->prompts.answerExec(storedFirst);
            w().translation_page->copy_source_to_target->copy_source_to_target();
        }

        // The importer counts as running while its result is held back, so this also covers the
        // wait for the bulk store.
        QTRY_VERIFY_WITH_TIMEOUT(!importer().importRunning(), 10000);
        QCOMPARE(test::gridRows(w()), expected);
        QCOMPARE(test::mirrorMismatch(w()), QString());
        QCOMPARE(storedTermbase(), (Pairs{{QStringLiteral("database"), QStringLiteral("Datenbank")}}));
        QCOMPARE(messageTexts().last(), kSuccess);
    }

    // Hundreds of rows and terms full of what trips a word index (case partners beyond ASCII,
    // tags, marks of an earlier import, characters special in patterns, white space the term's
    // blank does or does not stand for, terms that are prefixes of others or overlap): the import
    // keeps, stores and marks exactly what one pattern per term over every row gives.
    void aHostileTableKeepsAndMarksWhatOnePatternPerTermGives() {
        // Several entries differ only in case: the Kelvin sign and k, the long s and S, sharp s in
        // both forms, and a pair beyond U+FFFF that takes two UTF-16 units per letter. Others
        // contain characters with a meaning in regular expressions, such as the dot, the
        // parentheses and the plus signs.
        const QStringList words{
            QStringLiteral("data"), QStringLiteral("Data"), QStringLiteral("base"), QStringLiteral("database"), QStringLiteral("dat"),
            QStringLiteral("\u212Aelvin"), QStringLiteral("kelvin"), QStringLiteral("\u017Fu"), QStringLiteral("SU"),
            QStringLiteral("stra\u1E9Ee"), QStringLiteral("STRA\u00DFE"), QStringLiteral("\u03C3\u03BF\u03C6\u03AF\u03C2"),
            QStringLiteral("\u03A3\u039F\u03A6\u038A\u0391"), QStringLiteral("\u0345\u03BF"), QStringLiteral("\u03B9\u03BF"),
            QStringLiteral("\U00010428x"), QStringLiteral("\U00010400X"), QStringLiteral("Inc."), QStringLiteral("a.b"),
            QStringLiteral("axb"), QStringLiteral("(x)"), QStringLiteral("c++"), QStringLiteral("<-1->tag<-1->"), QStringLiteral("<-12->"),
            QStringLiteral("\u02F9old\u02FA"), QStringLiteral("the_x"), QStringLiteral("\u0663\u0664"), QStringLiteral("caf\u00E9"),
            QStringLiteral("new"), QStringLiteral("york"), QStringLiteral("city"), QStringLiteral("-")};
        // The plain blank is listed twice and so turns up more often. The terms below draw on the
        // first three entries only, which are blanks, while the rows use the whole list.
        const QStringList gaps{QStringLiteral(" "), QStringLiteral(" "), QStringLiteral("  "), QStringLiteral("\t"), QStringLiteral("\n"),
                               QStringLiteral("\u00A0"), QStringLiteral("\u2003"), QStringLiteral("\u200B"), QStringLiteral(", "),
                               QStringLiteral("<-2->")};
        Rows rows;
        QStringList texts;
        // Row texts of 2 to 8 words, chosen by arithmetic instead of at random, so a failure can
        // be repeated. Row 0 joins word 0 and word 11 with gap 5, giving "data", a no-break space
        // and a Greek word. The i / 31 term shifts the choice as the rows go on.
        for (int i = 0; i < 300; ++i) {
            QString text;
            for (int w = 0; w < 2 + i % 7; ++w)
                text += (w ? gaps[(i * 3 + w * 5) % gaps.size()] : QString()) + words[(i * 7 + w * 11 + i / 31) % words.size()];
            rows.append({text, QString()});
            // The expected result is worked out on text without marks, because the import removes
            // earlier ones before it sets its own. The table itself is seeded with the marks still
            // in place.
            texts.append(table::removeTermMarks(text));
        }
        Pairs terms;
        QSet<QString> seen;
        // Terms of one to three words. Some are put in capitals and some lose their last
        // character, which gives prefixes of other words: term 0 starts as "data" and ends as
        // "DAT".
        for (int i = 0; i < 900; ++i) {
            QString term = words[(i * 13) % words.size()];
            for (int w = 1; w < 1 + i % 3; ++w) term += gaps[(i + w) % 3] + words[(i * 5 + w * 17 + i / 29) % words.size()];
            if (i % 11 == 0) term = term.toUpper();
            if (i % 17 == 0) term.chop(1);
            // Terms the importer would trim or drop, and repeated ones, are left out so that the
            // stored list can be compared pair by pair. The comparison is exact, so "data" and
            // "Data" count as two terms.
            if (term.trimmed() != term || term.isEmpty() || seen.contains(term)) continue;
            seen.insert(term);
            terms.append({term, QStringLiteral("T%1").arg(i)});
        }
        // The plain reference method: each term's own pattern is tried on the rows until one
        // matches. The break keeps a pair from being added twice, and the pairs stay in file
        // order.
        Pairs kept;
        for (const auto& pair : terms) {
            const QRegularExpression pattern = termPattern(pair.first);
            for (const QString& text : texts)
                if (containsTerm(pattern, text)) {
                    kept.append(pair);
                    break;
                }
        }
        // Guards the test data: if nearly nothing or everything matched, the comparisons below
        // would prove little.
        QVERIFY(kept.size() > 20 && kept.size() < terms.size());
        QStringList keptSources;
        for (const auto& pair : kept) keptSources << pair.first;
        QStringList expected;
        // The kept terms go in together, not one after the other, so overlapping terms are settled
        // within a single call per row.
        for (const QString& text : texts) expected << highlight_terms(text, keptSources);

        test::seedTable(w(), rows);
        runImport(writeTermbase(termbaseFile(terms)));

        QCOMPARE(sources(), expected);
        QCOMPARE(storedTermbase(), kept);
        QCOMPARE(importer().termlist, kept);
        QCOMPARE(test::mirrorMismatch(w()), QString());
        QCOMPARE(messageTexts(), QStringList{kSuccess});
    }

    void aNewEditorCompletesOverTheImportedPairsInTargetCellsOnly() {
        test::seedTable(w(), Rows{{QStringLiteral("The database is open."), QString()}});
        runImport(writeTermbase(termbaseFile({{QStringLiteral("database"), QStringLiteral("Datenbank")}})));
        // The target cell is looked at first, which shows that the pairs have arrived. The source
        // cell must then give an empty list, which still requires an editor with a completer,
        // since a missing one would return a pair.
        QCOMPARE(editorTerms(1), (lookup::TermPairs{{QStringLiteral("database"), QStringLiteral("Datenbank")}}));
        QCOMPARE(editorTerms(0), lookup::TermPairs{});
    }

    void anOpenEditorIsCommittedBeforeTheMarking() {
        test::seedTable(w(), Rows{{QStringLiteral("The file is open."), QString()}});
        f->prompts.answerOpenFile(writeTermbase(termbaseFile({{QStringLiteral("database"), QStringLiteral("Datenbank")}})));
        importer().import_termbase();
        // The translator edits the source cell while the file is read.
        const QModelIndex index = table()->model()->index(0, 0);
        table()->setCurrentIndex(index);
        table()->edit(index);
        auto* editor = qobject_cast<AutoCompleter*>(table()->indexWidget(index));
        QVERIFY(editor);
        // The text is typed but not committed. The grid still says "file", so the term can only be
        // found if the import closes the editor and takes over its text.
        editor->setPlainText(QStringLiteral("The database is open."));
        QTRY_VERIFY_WITH_TIMEOUT(!importer().importRunning(), 10000);
        QCOMPARE(sources(), QStringList{QStringLiteral("The ") + marked(QStringLiteral("database")) + QStringLiteral(" is open.")});
        // The editor must be gone as well; left open, it could later write its unmarked text over
        // the marked cell.
        QVERIFY(!table()->indexWidget(index));
        QCOMPARE(test::mirrorMismatch(w()), QString());
    }

    // The source text changed while the terms were being filtered: the kept terms and the marks
    // are those of the text as it is when the filter ends, not of the copy it started from.
    void aSourceChangedDuringTheFilterIsFilteredAgain() {
        // This text contains none of the terms. A result taken from the first copy would keep
        // nothing and end with the warning, so success shows that the filter ran on the new text.
        test::seedTable(w(), Rows{{QStringLiteral("The file is open."), QString()}});
        // Many terms keep the filter busy long enough to change the text under it.
        Pairs terms{{QStringLiteral("database"), QStringLiteral("Datenbank")}};
        for (int i = 0; i < 50000; ++i) terms.append({QStringLiteral("filler%1 word").arg(i), QStringLiteral("x")});
        f->prompts.answerOpenFile(writeTermbase(termbaseFile(terms)));
        importer().import_termbase();
        QDeadlineTimer deadline(30000);
        // Turns the event loop until the filter thread exists. The loop also ends if the import
        // finishes early or 30 seconds pass, and the check below then fails instead of the test
        // hanging.
        while (!importer().filter_thread && importer().importRunning() && !deadline.hasExpired())
            QCoreApplication::processEvents();
        QVERIFY(importer().filter_thread);
        const QModelIndex index = table()->model()->index(0, 0);
        table()->setCurrentIndex(index);
        table()->edit(index);
        auto* editor = qobject_cast<AutoCompleter*>(table()->indexWidget(index));
        QVERIFY(editor);
        editor->setPlainText(QStringLiteral("The database is open."));
        // The editor is still open at this point, so its text must be committed and the terms
        // filtered once more before marks are set. The longer limit allows for 50001 terms being
        // filtered twice.
        QTRY_VERIFY_WITH_TIMEOUT(!importer().importRunning(), 30000);
        QCOMPARE(sources(), QStringList{QStringLiteral("The ") + marked(QStringLiteral("database")) + QStringLiteral(" is open.")});
        QCOMPARE(storedTermbase(), (Pairs{{QStringLiteral("database"), QStringLiteral("Datenbank")}}));
        QCOMPARE(test::mirrorMismatch(w()), QString());
        QCOMPARE(messageTexts(), QStringList{kSuccess});
    }
};

// Needs a full widget application, as the tests open the main window and edit its cells.
QTEST_MAIN(TestImportTermbase)
#include "tst_import_termbase.moc"
