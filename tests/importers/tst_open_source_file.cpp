/*
 * Drives the main window's command for opening a source file, with scripted answers in place of a
 * user, and checks the grid, the stored table, the header codes, the styles and the log. An import
 * asks before clearing a table that holds sources, lets a file be chosen, reads it under a
 * progress dialog, asks about the language codes, then stores the rows under a second run of that
 * dialog and rebuilds the grid. If reading or storing fails, the old state must remain. One window
 * serves all tests, so init restores the starting state and cleanup checks that the script was
 * used up.
 */
#include "app/core/header_config.h"
#include "importers/open_source_file.h"
#include "mainwindow/main_window.h"
#include "table/similarity_bar.h"
#include "support/grid_helpers.h"
#include "support/main_window_fixture.h"
#include "support/reading_dialog.h"

#include <QHeaderView>
#include <QTableWidget>
#include <QtTest>

using namespace tess;
using test::FakePrompts;
using test::TextRow;
using Rows = QList<TextRow>;
using Buttons = QList<QMessageBox::StandardButton>;

Q_DECLARE_METATYPE(Rows)

namespace {

// Starting content for each test. The first row has both texts; the second has style marks and an
// empty target.
const Rows kOldRows{{"old source", "old target"}, {"<-1->second<-1->", ""}};
const QString kCancel = QStringLiteral("<cancel>");  // a text question cancelled
const QString kCodesQuestion = QStringLiteral("Do you want to replace the existing language codes?");
// Ends the error text for txt and docx files; the pdf rows use another opening and do not expect
// it.
const QString kProcessingTail = QStringLiteral(". The file might be corrupted or in an unsupported format.");

// An answer for the progress dialog that runs its real event loop, so it stays up until something
// closes it.
std::function<int(QDialog&)> runReally() {
    return [](QDialog& d) { return d.exec(); };
}

// What the grid holds right after an import: the segments with empty targets.
Rows sourceRows(const QStringList& segments) {
    Rows rows;
    for (const QString& s : segments) rows.append({s, QString()});
    return rows;
}

QStringList headerLabels(QTableWidget* table) {
    QStringList labels;
    // A column without a header item gives an empty string, so positions in the list match the
    // columns.
    for (int c = 0; c < table->columnCount(); ++c)
        labels << (table->horizontalHeaderItem(c) ? table->horizontalHeaderItem(c)->text() : QString());
    return labels;
}

// Recovers the values from the log: "Updating progress to 33..." gives 33, and lines of any other
// form are passed over.
QList<int> progressSeen(const test::LogCapture& log) {
    QList<int> values;
    static const QRegularExpression re(QStringLiteral("^Updating progress to (\\d+)\\.\\.\\.$"));
    for (const QString& m : log.messages(LogLevel::Info))
        if (const auto match = re.match(m); match.hasMatch()) values << match.captured(1).toInt();
    return values;
}

}  // namespace

class TestOpenSourceFile : public QObject {
    Q_OBJECT

    std::unique_ptr<test::MainWindowFixture> f;
    MainWindow& w() { return f->window(); }
    FakePrompts& prompts() { return f->prompts; }

    // A file in the working directory: copied from tests/data when `fixture` is given, else
    // written from `bytes`. Returns its absolute path.
    QString makeFile(const QString& name, const QString& fixture, const QByteArray& bytes) {
        // The directory is shared by all tests and QFile::copy does not overwrite, so an earlier
        // file of that name has to go first.
        const QString path = f->workdir.filePath(name);
        QFile::remove(path);
        if (!fixture.isEmpty()) QFile::copy(test::dataPath(fixture), path);
        else f->workdir.writeFile(name, bytes);
        return path;
    }

    // Lists message boxes only; file dialogs and text questions do not appear in it.
    QStringList boxTitles() const {
        QStringList titles;
        for (const auto& m : f->prompts.messages()) titles << m.title;
        return titles;
    }

    // Everything an import that did not happen must leave as it was.
    void verifyUntouched(const QStringList& headers) {
        // The values are the ones init sets, so this holds only for an import started from that
        // state. The caller reads headers before the import. Grid and database are compared
        // separately, since either could change without the other.
        QCOMPARE(test::gridRows(w()), kOldRows);
        QCOMPARE(test::storedRows(), kOldRows);
        QCOMPARE(headerLabels(w().table), headers);
        QCOMPARE(HeaderConfig::source_lang, QStringLiteral("de"));
        QCOMPARE(HeaderConfig::target_lang, QStringLiteral("fr"));
        QCOMPARE(w().source_file, QStringLiteral("previous.docx"));
        QCOMPARE(w().styles, (StyleMap{{1, "old"}, {12, "kept"}}));
    }

private Q_SLOTS:
    void initTestCase() { f = std::make_unique<test::MainWindowFixture>(); }
    void cleanupTestCase() { f.reset(); }

    void init() {
        // A trigger left behind by a test that stopped early would go on refusing rows.
        test::runOnStore(QStringLiteral("DROP TRIGGER IF EXISTS refuse"));
        test::seedTable(w(), kOldRows);
        HeaderConfig::source_lang = QStringLiteral("de");
        HeaderConfig::target_lang = QStringLiteral("fr");
        w().source_file = QStringLiteral("previous.docx");
        w().styles = {{1, "old"}, {12, "kept"}};
        // Cleared last, so that calls and log lines caused by the set-up do not count in the test.
        prompts().calls.clear();
        f->log.clear();
    }

    void cleanup() {
        // An unused answer means that an expected question never came up, which the test body may
        // not notice.
        QVERIFY2(prompts().allAnswersUsed(), "an answer was left unused");
        QCOMPARE(test::mirrorMismatch(w()), QString());
        // QTRY_VERIFY keeps handling events while it waits, so the loader can go away before the
        // next test resets the window.
        QTRY_VERIFY(!w().thread_);  // the loader is deleted once it has finished
        test::runOnStore(QStringLiteral("DROP TRIGGER IF EXISTS refuse"));
    }

    void opensEachFormat_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("segments");
        // Size of the styles map afterwards: 2 is the pair of entries set by init, left alone by
        // txt and pdf.
        QTest::addColumn<int>("styleEntries");

        // CR LF counts as one line end, the blank line becomes an empty row, and the final line
        // end adds no fourth row.
        QTest::newRow("txt, CR LF lines") << "notes.txt" << QString() << QByteArray("one\r\n\r\ntwo\r\n")
                                          << QStringList{"one", "", "two"} << 2;
        QTest::newRow("txt, upper-case extension") << "NOTES.TXT" << QString() << QByteArray("only line")
                                                   << QStringList{"only line"} << 2;
        // An empty file is a successful import that leaves an empty table.
        QTest::newRow("txt, empty file") << "empty.txt" << QString() << QByteArray() << QStringList{} << 2;
        // Each stretch of formatting is wrapped in a pair of marks with its number, and the
        // numbers run on through the document, 1 to 11. An empty paragraph still takes a pair of
        // marks. Tabs and line breaks stay in the text.
        const QStringList docx{"<-1->Hello <-1-><-2->world<-2->",
                               "<-3-><-3->",
                               "<-4->Plain\tafter tab\nsecond line<-4->",
                               "<-5->Bold<-5-><-6->Italic<-6-><-7-> tail<-7->",
                               "<-8->Link only<-8->",
                               QStringLiteral("<-9->Grüße & café <-9-><-10->Straße<-10-><-11-> <ok><-11->")};
        // Entries 1 to 11 are written, 12 is left from before.
        QTest::newRow("docx written by LibreOffice") << "letter.docx" << "importers/word_sample.docx" << QByteArray() << docx << 12;
        QTest::newRow("docx, mixed-case extension") << "Letter.Docx" << "importers/word_sample.docx" << QByteArray() << docx << 12;
        // Blank rows separate the blocks of text. The sentence that crosses the page break comes
        // as two rows, one for each page.
        QTest::newRow("pdf written by LibreOffice")
            << "report.pdf" << "importers/pdf_sample.pdf" << QByteArray()
            << QStringList{"Introduction the workbench splits every document into segments and keeps each one in a "
                           "table row until it is exported again.",
                           "",
                           "Is it ready?",
                           "",
                           "yes, after the check.",
                           "",
                           "This sentence goes on across the page break and its end stands",
                           "",
                           "on the second page without a capital letter.",
                           ""}
            << 2;
    }

    void opensEachFormat() {
        QFETCH(QString, name);
        QFETCH(QString, fixture);
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, segments);
        QFETCH(int, styleEntries);
        const QString path = makeFile(name, fixture, bytes);
        // Answers of one kind are queued in the order of their questions. The dialog answer comes
        // last here although the reading dialog runs before the codes question.
        prompts().answerMessage(QMessageBox::Yes);  // clear the table
        prompts().answerOpenFile(path);
        prompts().answerMessage(QMessageBox::Yes);  // replace the codes
        prompts().answerText(QStringLiteral("en"));
        prompts().answerText(QStringLiteral("pt-BR"));
        prompts().answerExec(runReally());

        w().open_source_file->open_source_file();

        QCOMPARE(boxTitles(), (QStringList{"Clear Table?", "Question"}));
        QCOMPARE(test::gridRows(w()), sourceRows(segments));
        // The codes replace the first two titles only.
        QCOMPARE(headerLabels(w().table), (QStringList{"en", "pt-BR", "  Similarity"}));
        QCOMPARE(HeaderConfig::source_lang, QStringLiteral("en"));
        QCOMPARE(HeaderConfig::target_lang, QStringLiteral("pt-BR"));
        // Each new row needs its own indicator starting at 0; QVERIFY comes first because bar is
        // dereferenced next.
        for (int r = 0; r < w().table->rowCount(); ++r) {
            const auto bar = similarityIndicator(w().table, r);
            QVERIFY(bar);
            QCOMPARE(bar->value, 0);
        }
        QCOMPARE(w().source_file, path);
        QCOMPARE(w().styles.size(), styleEntries);
        // Entry 12 is beyond the eleven that the document writes, so it has to survive with every
        // format.
        QCOMPARE(w().styles.value(12), QStringLiteral("kept"));
        // Entry 1 held "old" before; a docx import overwrites it with run properties from the
        // document.
        if (styleEntries == 12) QVERIFY(w().styles.value(1).startsWith(QStringLiteral("<w:rPr")));
        QCOMPARE(w().style_counter, 0);
        QVERIFY(f->log.contains(LogLevel::Info, QStringLiteral("Opening source file...")));
        QVERIFY(f->log.contains(LogLevel::Info, QStringLiteral("Running LoadSourceFileThread...")));
        QVERIFY(f->log.contains(LogLevel::Info, QStringLiteral("Number of rows in the database after loading: ") +
                                                    QString::number(w().table->rowCount())));
        QVERIFY(f->log.messages(LogLevel::Error).isEmpty());
        QCOMPARE(prompts().count(FakePrompts::Kind::OpenFile), 1);
        // Call 0 is the clear question, call 1 the file dialog.
        const auto& dialog = prompts().calls.at(1);
        QCOMPARE(dialog.title, QStringLiteral("Open Source File"));
        QCOMPARE(dialog.text, QStringLiteral("Supported files (*.txt *.docx *.pdf);;Text files (*.txt);;Microsoft Word "
                                             "documents (*.docx);;PDF files (*.pdf)"));
    }

    void readsUnderItsOwnDialog_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("rows");
        // The final line end adds no row, so three lines give 3; the document has six paragraphs.
        QTest::newRow("txt") << "lines.txt" << QString() << QByteArray("a\nb\nc\n") << 3;
        QTest::newRow("docx") << "letter.docx" << "importers/word_sample.docx" << QByteArray() << 6;
    }

    // The file is parsed on a worker while the progress dialog shows, before any question about
    // the codes; the rows are stored under a second run of the dialog.
    void readsUnderItsOwnDialog() {
        QFETCH(QString, name);
        QFETCH(QString, fixture);
        QFETCH(QByteArray, bytes);
        QFETCH(int, rows);
        test::ReadingDialog seen;
        prompts().answerMessage(QMessageBox::Yes);
        prompts().answerOpenFile(makeFile(name, fixture, bytes));
        // The first run of the dialog is the reading one, so the watcher has to be queued before
        // runReally, which serves the storing run.
        prompts().answerExec(test::watchReadingDialog(seen, prompts()));
        // No keeps the codes, so no text answers are needed.
        prompts().answerMessage(QMessageBox::No);
        prompts().answerExec(runReally());

        w().open_source_file->open_source_file();

        QVERIFY(seen.reading);
        QCOMPARE(seen.boxesBefore, 1);  // "Clear Table?" only
        QCOMPARE(boxTitles(), (QStringList{"Clear Table?", "Question"}));
        QCOMPARE(prompts().count(FakePrompts::Kind::Exec), 2);
        QCOMPARE(w().table->rowCount(), rows);
    }

    void clearQuestion() {
        // Cancel stops the command here, so no file answer is queued.
        prompts().answerMessage(QMessageBox::Cancel);
        w().open_source_file->open_source_file();
        const auto box = prompts().lastMessage();
        QCOMPARE(box.icon, QMessageBox::Warning);
        QCOMPARE(box.title, QStringLiteral("Clear Table?"));
        QCOMPARE(box.text, QStringLiteral("The table will be cleared. Are you sure you want to proceed?"));
        QCOMPARE(box.buttons, QMessageBox::Yes | QMessageBox::Cancel);
        QCOMPARE(box.defaultButton, QMessageBox::NoButton);
        QCOMPARE(box.parent, &w());
        QCOMPARE(prompts().count(FakePrompts::Kind::OpenFile), 0);
    }

    void nothingChangesUntilTheReadSucceeds_data() {
        QTest::addColumn<QMessageBox::StandardButton>("clear");
        QTest::addColumn<QString>("name");  // empty: the file dialog is cancelled
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("boxStart");  // empty: no error box
        QTest::addColumn<QString>("boxEnd");

        // Errors for pdf files open with converting, those for txt and docx with processing. Where
        // boxStart equals boxEnd the message is known in full; otherwise the reader's own words
        // may stand between the two.
        const QString processing = QStringLiteral("Error processing the file: ");
        const QString converting = QStringLiteral("An error occurred while converting the file: ");
        QTest::newRow("clear question cancelled") << QMessageBox::Cancel << "" << "" << QByteArray() << "" << "";
        QTest::newRow("file dialog cancelled after Yes") << QMessageBox::Yes << "" << "" << QByteArray() << "" << "";
        QTest::newRow("unsupported extension") << QMessageBox::Yes << "notes.doc" << "" << QByteArray("x")
                                               << "Unsupported file extension: .doc" << "Unsupported file extension: .doc";
        // The leading dot does not start an extension here, so the message ends after the colon
        // and a blank.
        QTest::newRow("name that is all extension") << QMessageBox::Yes << ".txt" << "" << QByteArray("x")
                                                    << "Unsupported file extension: " << "Unsupported file extension: ";
        // A lone \xe9 is é in Latin-1 but not valid UTF-8.
        QTest::newRow("txt not UTF-8") << QMessageBox::Yes << "latin1.txt" << "" << QByteArray("caf\xe9\n") << processing
                                       << kProcessingTail;
        // The length is given because the text contains zero bytes, at which a plain literal would
        // end: two for the byte order mark, then h and i with a zero each, 6 in all.
        QTest::newRow("txt in UTF-16") << QMessageBox::Yes << "wide.txt" << "" << QByteArray("\xff\xfeh\0i\0", 6)
                                       << processing << kProcessingTail;
        // The mark in the fixture column makes the test remove the path instead of creating a
        // file.
        QTest::newRow("txt missing") << QMessageBox::Yes << "missing.txt" << "<none>" << QByteArray() << processing
                                     << kProcessingTail;
        QTest::newRow("docx that is plain text")
            << QMessageBox::Yes << "fake.docx" << "" << QByteArray("just text")
            << processing + "The selected file is not a valid .docx file." + kProcessingTail
            << processing + "The selected file is not a valid .docx file." + kProcessingTail;
        QTest::newRow("docx missing") << QMessageBox::Yes << "gone.docx" << "<none>" << QByteArray() << processing
                                      << kProcessingTail;
        QTest::newRow("pdf without text") << QMessageBox::Yes << "scan.pdf" << "importers/blank_page.pdf" << QByteArray()
                                          << converting + "The document contains no extractable text"
                                          << "(it may be scanned images)";
        // The bytes of a Word document under a pdf name: the extension picks the reader, and the
        // content makes it fail.
        QTest::newRow("pdf that is no PDF") << QMessageBox::Yes << "fake.pdf" << "importers/word_sample.docx"
                                            << QByteArray() << converting << "";
        QTest::newRow("pdf missing") << QMessageBox::Yes << "gone.pdf" << "<none>" << QByteArray() << converting << "";
    }

    void nothingChangesUntilTheReadSucceeds() {
        QFETCH(QMessageBox::StandardButton, clear);
        QFETCH(QString, name);
        QFETCH(QString, fixture);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, boxStart);
        QFETCH(QString, boxEnd);
        // Taken before the command, as verifyUntouched compares with it afterwards.
        const QStringList headers = headerLabels(w().table);
        prompts().answerMessage(clear);
        QString path;
        if (!name.isEmpty()) {
            path = fixture == u"<none>" ? f->workdir.filePath(name) : makeFile(name, fixture, bytes);
            if (fixture == u"<none>") QFile::remove(path);
        }
        // After Cancel the file dialog never opens, and an answer for it would be left over and
        // fail cleanup. An empty path stands for a cancelled dialog.
        if (clear == QMessageBox::Yes) prompts().answerOpenFile(path);

        w().open_source_file->open_source_file();

        verifyUntouched(headers);
        // A file that reached its reader was read under the progress dialog; nothing was stored.
        const bool read = !boxStart.isEmpty() && !boxStart.startsWith(QStringLiteral("Unsupported"));
        // A failed read uses one run of the dialog, never the second one that stores; an extension
        // refused up front uses none.
        QCOMPARE(prompts().count(FakePrompts::Kind::Exec), read ? 1 : 0);
        QCOMPARE(prompts().count(FakePrompts::Kind::Text), 0);
        if (boxStart.isEmpty()) {
            QCOMPARE(boxTitles().size(), 1);  // the clear question only
            QVERIFY(f->log.messages(LogLevel::Error).isEmpty());
            return;
        }
        const auto box = prompts().lastMessage();
        QCOMPARE(box.icon, QMessageBox::Critical);
        QCOMPARE(box.title, QStringLiteral("Error"));
        QVERIFY2(box.text.startsWith(boxStart) && box.text.endsWith(boxEnd), qPrintable(box.text));
        // Unless the whole message is known, something must follow the opening, so a bare prefix
        // without a cause fails the row.
        QVERIFY(box.text.size() > boxStart.size() || boxStart == boxEnd);
        QCOMPARE(f->log.messages(LogLevel::Error), QStringList{box.text});
    }

    void languageCodes_data() {
        QTest::addColumn<QMessageBox::StandardButton>("replace");
        QTest::addColumn<QStringList>("typed");  // kCancel: the question is cancelled
        QTest::addColumn<QStringList>("warnings");
        QTest::addColumn<QStringList>("codes");

        const QString badSource = QStringLiteral("Please enter a valid source language code (e.g., en or en-US).");
        const QString badTarget = QStringLiteral("Please enter a valid target language code (e.g., en or en-US).");
        QTest::newRow("No keeps the codes") << QMessageBox::No << QStringList{} << QStringList{} << QStringList{"de", "fr"};
        QTest::newRow("en and en-US") << QMessageBox::Yes << QStringList{"en", "en-US"} << QStringList{}
                                      << QStringList{"en", "en-US"};
        // Two refusals of the source bring two warnings, and then pt is taken. The target of two
        // blanks is accepted as typed, without trimming.
        QTest::newRow("too long and empty asked again")
            << QMessageBox::Yes << QStringList{"portuguese", "", "pt", "  "} << QStringList{badSource, badSource}
            << QStringList{"pt", "  "};
        // The target alone is asked again; EN has been accepted and is not retyped.
        QTest::newRow("seven characters refused for the target")
            << QMessageBox::Yes << QStringList{"EN", "zh-Hant", "zh"} << QStringList{badTarget} << QStringList{"EN", "zh"};
        QTest::newRow("Cancel at the source keeps both") << QMessageBox::Yes << QStringList{kCancel} << QStringList{}
                                                         << QStringList{"de", "fr"};
        // xx was accepted but is dropped: the codes change together or not at all.
        QTest::newRow("Cancel at the target keeps both") << QMessageBox::Yes << QStringList{"xx", kCancel} << QStringList{}
                                                         << QStringList{"de", "fr"};
        QTest::newRow("Cancel after a refusal keeps both")
            << QMessageBox::Yes << QStringList{"toolong1", kCancel} << QStringList{badSource} << QStringList{"de", "fr"};
    }

    void languageCodes() {
        QFETCH(QMessageBox::StandardButton, replace);
        QFETCH(QStringList, typed);
        QFETCH(QStringList, warnings);
        QFETCH(QStringList, codes);
        const QString path = makeFile("codes.txt", {}, "a\nb\n");
        prompts().answerMessage(QMessageBox::Yes);
        prompts().answerOpenFile(path);
        prompts().answerMessage(replace);
        // kCancel turns into nullopt, which is not the same as an empty text: that one is refused
        // and asked again.
        for (const QString& t : typed) prompts().answerText(t == kCancel ? std::nullopt : std::optional(t));
        prompts().answerExec(runReally());

        w().open_source_file->open_source_file();

        // Box 0 is the clear question and box 1 the question about the codes, so whatever follows
        // is a warning.
        const auto question = prompts().messages().at(1);
        QCOMPARE(question.icon, QMessageBox::Question);
        QCOMPARE(question.title, QStringLiteral("Question"));
        QCOMPARE(question.text, kCodesQuestion);
        QCOMPARE(question.buttons, QMessageBox::Yes | QMessageBox::No);
        QCOMPARE(question.defaultButton, QMessageBox::No);
        QStringList shown;
        for (const auto& m : prompts().messages().mid(2)) {
            QCOMPARE(m.icon, QMessageBox::Warning);
            QCOMPARE(m.title, QStringLiteral("Warning"));
            shown << m.text;
        }
        QCOMPARE(shown, warnings);
        for (const auto& c : prompts().calls)
            if (c.kind == FakePrompts::Kind::Text) {
                const bool source = c.title == u"Source Language";
                QVERIFY(source || c.title == u"Target Language");
                QCOMPARE(c.text, source ? QStringLiteral("Enter the source language code:")
                                        : QStringLiteral("Enter the target language code:"));
                // The field starts empty each time, also when a refused code is asked for again.
                QCOMPARE(c.prefill, QString());
            }
        // The import goes on whatever the codes.
        QCOMPARE(test::gridRows(w()), sourceRows({"a", "b"}));
        QCOMPARE(headerLabels(w().table).mid(0, 2), codes);
        QCOMPARE((QStringList{HeaderConfig::source_lang, HeaderConfig::target_lang}), codes);
    }

    void codesCarryOverToTheNextImport() {
        const QString path = makeFile("first.txt", {}, "x");
        prompts().answerMessage(QMessageBox::Yes);
        prompts().answerOpenFile(path);
        prompts().answerMessage(QMessageBox::Yes);
        prompts().answerText(QStringLiteral("es"));
        prompts().answerText(QStringLiteral("it"));
        prompts().answerExec(runReally());
        w().open_source_file->open_source_file();
        prompts().answerMessage(QMessageBox::Yes);
        prompts().answerOpenFile(makeFile("second.txt", {}, "y\nz"));
        // No has to keep es and it from the first import, not the codes that init set.
        prompts().answerMessage(QMessageBox::No);
        prompts().answerExec(runReally());
        w().open_source_file->open_source_file();
        QCOMPARE(headerLabels(w().table).mid(0, 2), (QStringList{"es", "it"}));
        QCOMPARE(test::gridRows(w()), sourceRows({"y", "z"}));
    }

    void rowsWithoutSourceAreKept() {
        // With NULL in each source there is nothing to ask about, yet both rows stay, with the old
        // target, and the new ones are added after them.
        QVERIFY(test::runOnStore(QStringLiteral("UPDATE data SET source = NULL")));
        prompts().answerOpenFile(makeFile("more.txt", {}, "a\nb"));
        prompts().answerMessage(QMessageBox::No);
        prompts().answerExec(runReally());
        w().open_source_file->open_source_file();
        QCOMPARE(boxTitles(), QStringList{"Question"});  // nothing to clear, nothing asked
        QCOMPARE(test::gridRows(w()), (Rows{{"", "old target"}, {"", ""}, {"a", ""}, {"b", ""}}));
    }

    void progressSeenByTheDialog_data() {
        QTest::addColumn<int>("segments");
        QTest::addColumn<QList<int>>("head");  // the first values the dialog shows
        QTest::newRow("none") << 0 << QList<int>{100};
        QTest::newRow("one") << 1 << QList<int>{100, 100};
        QTest::newRow("three") << 3 << QList<int>{33, 66, 100, 100};
        // The first row gives 1 * 100 / 200 = 0, the second 1, and the third 1 again, which is not
        // repeated.
        QTest::newRow("two hundred, each percent once") << 200 << QList<int>{0, 1, 2, 3};
    }

    void progressSeenByTheDialog() {
        QFETCH(int, segments);
        QFETCH(QList<int>, head);
        QByteArray text;
        for (int i = 0; i < segments; ++i) text += "segment " + QByteArray::number(i) + "\n";
        prompts().answerMessage(QMessageBox::Yes);
        prompts().answerOpenFile(makeFile("many.txt", {}, text));
        prompts().answerMessage(QMessageBox::No);
        prompts().answerExec(runReally());
        w().open_source_file->open_source_file();

        // Percentages are cut to whole numbers and a repeated one is skipped; for 3 segments that
        // is 33, 66, 100. The closing 100 is added without that check, so 100 comes twice, or once
        // when there are no segments.
        QList<int> expected;
        for (int k = 1; k <= segments; ++k)
            if (const int p = k * 100 / segments; expected.isEmpty() || expected.last() != p) expected << p;
        expected << 100;
        // Equality over the whole log also shows that the reading run reports no value.
        const QList<int> seen = progressSeen(f->log);
        QCOMPARE(seen, expected);
        QCOMPARE(seen.mid(0, head.size()), head);
        QCOMPARE(w().table->rowCount(), segments);
        QStringList dialogs;
        for (const auto& c : prompts().calls)
            if (c.kind == FakePrompts::Kind::Exec) dialogs << c.title;
        QCOMPARE(dialogs, (QStringList{"Progress", "Progress"}));  // reading, then storing
    }

    void importEndsOnlyWithTheLoader() {
        // Even when the dialog's run ends at once the opener returns only after the loader has
        // stored everything and the grid is rebuilt, so no second import can overlap it.
        prompts().answerMessage(QMessageBox::Yes);
        prompts().answerOpenFile(makeFile("quick.txt", {}, "p\nq\nr"));
        prompts().answerMessage(QMessageBox::No);
        w().open_source_file->open_source_file();
        // Checked at once, with no waiting or event handling in between, which would hide an early
        // return.
        QCOMPARE(test::gridRows(w()), sourceRows({"p", "q", "r"}));
        // thread_ may already be cleared or still point to the loader, but the loader must have
        // ended.
        QVERIFY(!w().thread_ || w().thread_->isFinished());
    }

    void unreadableTableEndsTheImport() {
        // Hiding the table makes the command fail before it asks anything.
        QVERIFY(test::runOnStore(QStringLiteral("ALTER TABLE data RENAME TO hidden")));
        w().open_source_file->open_source_file();
        // Put back before the checks: a failing check leaves the test at once, and the next init
        // needs the table.
        QVERIFY(test::runOnStore(QStringLiteral("ALTER TABLE hidden RENAME TO data")));
        const auto box = prompts().lastMessage();
        QCOMPARE(box.icon, QMessageBox::Critical);
        QCOMPARE(box.title, QStringLiteral("Error"));
        QCOMPARE(box.text, QStringLiteral("An error occurred: no such table: data"));
        QCOMPARE(f->log.messages(LogLevel::Error), QStringList{box.text});
        QCOMPARE(prompts().count(FakePrompts::Kind::OpenFile), 0);
        QCOMPARE(test::gridRows(w()), kOldRows);
    }

    void databaseFailureKeepsTheTable() {
        const QStringList headers = headerLabels(w().table);
        // The third paragraph of the document cannot be stored.
        QVERIFY(test::runOnStore(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON data WHEN NEW.source LIKE '<-4->%' "
                                                "BEGIN SELECT RAISE(ABORT, 'injected failure'); END;")));
        prompts().answerMessage(QMessageBox::Yes);
        prompts().answerOpenFile(makeFile("doomed.docx", "importers/word_sample.docx", {}));
        prompts().answerMessage(QMessageBox::Yes);
        prompts().answerText(QStringLiteral("xx"));
        prompts().answerText(QStringLiteral("yy"));
        prompts().answerExec(runReally());

        w().open_source_file->open_source_file();

        const auto box = prompts().lastMessage();
        QCOMPARE(box.icon, QMessageBox::Critical);
        QCOMPARE(box.title, QStringLiteral("Error"));
        QCOMPARE(box.text, QStringLiteral("An error occurred: injected failure"));
        QCOMPARE(f->log.messages(LogLevel::Error), QStringList{box.text});
        // Six rows make 16 and 33 for the two that went in before the third was refused.
        QCOMPARE(progressSeen(f->log), (QList<int>{16, 33}));  // never 100
        // Clearing was agreed and xx and yy were typed, yet the old rows and the codes de and fr
        // must still be there.
        verifyUntouched(headers);
    }
};

// Starts a full GUI application, which the main window's widgets need.
QTEST_MAIN(TestOpenSourceFile)
#include "tst_open_source_file.moc"
