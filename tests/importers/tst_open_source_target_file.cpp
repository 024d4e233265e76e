/*
 * Drives the import of a translation memory file into the main window's table, with scripted
 * answers in place of the user's clicks. A test queues its answers in the order the import will
 * ask for them (clear question, file dialog, header question, run of the progress dialog), calls
 * the import, then compares the grid, the language codes, the recorded boxes and the log. One
 * window, store and log are shared by the whole run, so init puts back two known rows and empties
 * the records before a test row, and cleanup fails if a queued answer was not used. Successful
 * imports are checked down to the progress values; failed or cancelled ones must leave the old
 * rows, headers and codes in place.
 */
#include "app/core/header_config.h"
#include "importers/open_source_target_file.h"
#include "mainwindow/main_window.h"
#include "table/similarity_bar.h"
#include "support/grid_helpers.h"
#include "support/main_window_fixture.h"
#include "support/reading_dialog.h"

#include <QTableWidget>
#include <QtTest>

using namespace tess;
using test::FakePrompts;
using test::TextRow;
using Rows = QList<TextRow>;

// QTest::addColumn and QFETCH carry values through QVariant, which needs the list of rows known as
// a metatype. The macro specialises a global template, so it has to stay outside the namespace
// below.
Q_DECLARE_METATYPE(Rows)

namespace {

// Both the seed for a test and the value that a failed import is compared with. The second row has
// an empty target, so a half-filled row is covered too.
const Rows kOldRows{{"old source", "old target"}, {"second", ""}};
// End of the box text when the bytes of a text or CSV file cannot be decoded; the part between the
// prefix and this tail is left open by the checks.
const QString kProcessingTail = QStringLiteral(". The file might be corrupted or in an unsupported format.");
const QString kNoFile = QStringLiteral("<none>");  // the chosen file does not exist
const QString kFolder = QStringLiteral("<folder>");  // the chosen path is a folder

// Answer for a dialog run that calls the dialog's real exec, so its event loop turns and the
// import can go on to its end.
std::function<int(QDialog&)> runReally() {
    return [](QDialog& d) { return d.exec(); };
}

QStringList headerLabels(QTableWidget* table) {
    QStringList labels;
    // A column without a header item gives an empty string instead of being skipped, so positions
    // in the list match column numbers.
    for (int c = 0; c < table->columnCount(); ++c)
        labels << (table->horizontalHeaderItem(c) ? table->horizontalHeaderItem(c)->text() : QString());
    return labels;
}

// Picks the progress numbers out of the Info messages in the order they were logged. The pattern
// is anchored at both ends, so a message that merely contains such text is not counted.
QList<int> progressSeen(const test::LogCapture& log) {
    QList<int> values;
    static const QRegularExpression re(QStringLiteral("^Updating progress to (\\d+)\\.\\.\\.$"));
    for (const QString& m : log.messages(LogLevel::Info))
        if (const auto match = re.match(m); match.hasMatch()) values << match.captured(1).toInt();
    return values;
}

// Wraps a body in an XLIFF root. The namespace is fixed at 2.0 while the version comes from the
// caller, so the version 1.2 row differs from a supported file in its version attribute and not in
// its namespace.
QByteArray xliff(const QByteArray& rootAttributes, const QByteArray& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<xliff xmlns=\"urn:oasis:names:tc:xliff:document:2.0\" " +
           rootAttributes + ">" + body + "</xliff>";
}

}  // namespace

// Qt Test pairs a slot with the slot of the same name ending in _data: that one fills the table,
// then the test runs once per row with init and cleanup around it. Renaming one of a pair means
// renaming the other.
class TestOpenSourceTargetFile : public QObject {
    Q_OBJECT

    std::unique_ptr<test::MainWindowFixture> f;
    // Valid only between initTestCase and cleanupTestCase, since the fixture is created and
    // destroyed there.
    MainWindow& w() { return f->window(); }
    FakePrompts& prompts() { return f->prompts; }

    // A path in the working directory: a copy of a file under tests/data, `bytes` written out,
    // nothing (kNoFile) or a folder (kFolder).
    QString makeFile(const QString& name, const QString& fixture, const QByteArray& bytes) {
        const QString path = f->workdir.filePath(name);
        QFile::remove(path);
        // Rows reuse names such as pairs.txt, so whatever an earlier row left has to go first:
        // QFile::copy refuses to overwrite, and a kNoFile path must really be absent. The two
        // removals cover a file and a folder.
        QDir(path).removeRecursively();
        if (fixture == kFolder) QDir().mkpath(path);
        else if (fixture == kNoFile) return path;
        else if (!fixture.isEmpty()) QFile::copy(test::dataPath(fixture), path);
        else f->workdir.writeFile(name, bytes);
        return path;
    }

    // Titles of the message boxes in the order shown; file dialogs and progress dialog runs are
    // not part of it.
    QStringList boxTitles() const {
        QStringList titles;
        for (const auto& m : f->prompts.messages()) titles << m.title;
        return titles;
    }

    // Compares the grid, the store, the headers and the language codes with the state from before
    // the import. The caller must read the headers before it starts the import, because init does
    // not set them. A failed check returns from this helper, not from the calling test.
    void verifyUntouched(const QStringList& headers) {
        QCOMPARE(test::gridRows(w()), kOldRows);
        QCOMPARE(test::storedRows(), kOldRows);
        QCOMPARE(headerLabels(w().table), headers);
        QCOMPARE(HeaderConfig::source_lang, QStringLiteral("de"));
        QCOMPARE(HeaderConfig::target_lang, QStringLiteral("fr"));
        QVERIFY(!f->log.contains(LogLevel::Info, QStringLiteral("Translation memory file opened.")));
    }

private Q_SLOTS:
    void initTestCase() { f = std::make_unique<test::MainWindowFixture>(); }
    void cleanupTestCase() { f.reset(); }

    void init() {
        // cleanup drops the trigger as well, but a check that fails there returns before its drop.
        // Repeating it here keeps a refusing trigger from reaching the next test, and IF EXISTS
        // makes it harmless otherwise.
        test::runOnStore(QStringLiteral("DROP TRIGGER IF EXISTS refuse"));
        test::seedTable(w(), kOldRows);
        // The pair de/fr matches none of the code pairs expected from a successful import, so
        // codes that were not updated show up as a difference.
        HeaderConfig::source_lang = QStringLiteral("de");
        HeaderConfig::target_lang = QStringLiteral("fr");
        // Emptied after the seeding, so that nothing recorded while the table was filled counts as
        // part of the import. opensEachFormat relies on this when it checks the first Info
        // message.
        prompts().calls.clear();
        f->log.clear();
    }

    void cleanup() {
        // An unused answer means a question the test expected was never asked, so tests can leave
        // out a separate check for that.
        QVERIFY2(prompts().allAnswersUsed(), "an answer was left unused");
        QCOMPARE(test::mirrorMismatch(w()), QString());
        // The wait keeps events running until the pointer is cleared, so the next test does not
        // start with a loader still attached to the window.
        QTRY_VERIFY(!w().thread_);  // the loader is deleted once it has finished
        test::runOnStore(QStringLiteral("DROP TRIGGER IF EXISTS refuse"));
    }

    // Files come either from a fixture or from the bytes column; the bytes are used when the
    // fixture name is empty. The codes column serves both as the expected column headers and as
    // the expected language codes.
    void opensEachFormat_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QMessageBox::StandardButton>("header");  // NoButton: no header question
        QTest::addColumn<Rows>("rows");
        QTest::addColumn<QStringList>("codes");

        const Rows tmx{{"Open the file", QStringLiteral("Datei öffnen")},
                       {"Click Save to keep your changes.", QStringLiteral("Klicken Sie auf Speichern, um Ihre Änderungen zu behalten.")},
                       {" Logo & name", " Logo & Name"},
                       {"See note.", "Siehe Hinweis."},
                       {"  Spaces kept  ", ""},  // an absent target shows and is kept as the empty text
                       {"Line italic highlighted", "Zeile kursiv hervorgehoben"}};
        const Rows xlf{{"Hello world", "Bonjour le monde"},
                       {"How are you?", "Comment allez-vous ?"},
                       {"Press Enter now.", QStringLiteral("Appuyez sur Entrée maintenant.")},
                       {"Tessaroven saves often.", "Tessaroven enregistre souvent."},
                       {"Empty target", ""},
                       {QStringLiteral("Café & more"), QStringLiteral("Café et plus")}};
        // The last source is only two spaces and must arrive unchanged: here blank text does not
        // make a row droppable.
        const Rows tbx{{"printer", "Drucker"}, {"toner cartridge", "Tonerkartusche"}, {"  ", "Leerzeichen"}};
        // Three header fields but two columns in the table: fr-FR is dropped. The last line has no
        // tab, so it gives an empty target, and its outer spaces are trimmed to "only source".
        const QByteArray tab("en-US\tde-DE\tfr-FR\r\nHello\tHallo\r\n only source \r\n");
        // Covers a comma inside quotes, doubled quotes and a line break inside a field: the second
        // record reads as "a, quoted" and b "q" followed by next on a new line. The record with
        // one field gets an empty target.
        const QByteArray csv("en,de\n\"a, quoted\",\"b \"\"q\"\"\nnext\"\nsingle\n");
        const auto none = QMessageBox::NoButton;

        QTest::newRow("tmx") << "memory.tmx" << "importers/memory.tmx" << QByteArray() << none << tmx
                             << QStringList{"en-US", "de-DE"};
        QTest::newRow("tmx, upper-case extension") << "PAIRS.TMX" << "importers/memory.tmx" << QByteArray() << none << tmx
                                                   << QStringList{"en-US", "de-DE"};
        // The extension is what follows the last dot, so "a.b.tmx" is still a TMX file.
        QTest::newRow("tmx, dotted name") << "a.b.tmx" << "importers/memory.tmx" << QByteArray() << none << tmx
                                          << QStringList{"en-US", "de-DE"};
        QTest::newRow("xlf") << "project.xlf" << "importers/project.xlf" << QByteArray() << none << xlf
                             << QStringList{"en", "fr"};
        QTest::newRow("xliff") << "project.xliff" << "importers/project.xlf" << QByteArray() << none << xlf
                               << QStringList{"en", "fr"};
        // A file with no segments is a successful import: the table ends up empty, the codes are
        // taken over with their letter case kept, and an empty target code stays empty instead of
        // falling back to a default name.
        QTest::newRow("xliff without segments, empty target code")
            << "empty.xlf" << QString() << xliff("version=\"2.0\" srcLang=\"EN-gb\" trgLang=\"\"", "<file id=\"f\"/>")
            << none << Rows{} << QStringList{"EN-gb", ""};
        QTest::newRow("tbx") << "glossary.tbx" << "importers/glossary.tbx" << QByteArray() << none << tbx
                             << QStringList{"en", "de"};
        QTest::newRow("tab-delimited, header") << "pairs.txt" << QString() << tab << QMessageBox::Yes
                                               << Rows{{"Hello", "Hallo"}, {"only source", ""}} << QStringList{"en-US", "de-DE"};
        // With No, the first line becomes an ordinary row, and the headers and codes are set to
        // Source and Target.
        QTest::newRow("tab-delimited, no header")
            << "pairs.txt" << QString() << tab << QMessageBox::No
            << Rows{{"en-US", "de-DE"}, {"Hello", "Hallo"}, {"only source", ""}} << QStringList{"Source", "Target"};
        QTest::newRow("csv, header") << "pairs.csv" << QString() << csv << QMessageBox::Yes
                                     << Rows{{"a, quoted", "b \"q\"\nnext"}, {"single", ""}} << QStringList{"en", "de"};
        QTest::newRow("csv, upper-case extension, no header")
            << "PAIRS.CSV" << QString() << csv << QMessageBox::No
            << Rows{{"en", "de"}, {"a, quoted", "b \"q\"\nnext"}, {"single", ""}} << QStringList{"Source", "Target"};
    }

    // Runs a full successful import and checks what the user sees as well as what was logged.
    void opensEachFormat() {
        QFETCH(QString, name);
        QFETCH(QString, fixture);
        QFETCH(QByteArray, bytes);
        QFETCH(QMessageBox::StandardButton, header);
        QFETCH(Rows, rows);
        QFETCH(QStringList, codes);
        // Message answers are used in the order queued, so the clear answer must come before the
        // header answer. The header answer is queued only for rows that expect the question;
        // otherwise it would be left over and fail cleanup.
        prompts().answerMessage(QMessageBox::Yes);  // clear the table
        prompts().answerOpenFile(makeFile(name, fixture, bytes));
        if (header != QMessageBox::NoButton) prompts().answerMessage(header);
        prompts().answerExec(runReally());

        w().open_source_target_file->open_source_target_file();

        QStringList titles{"Clear Table?"};
        if (header != QMessageBox::NoButton) titles << "Header Option";
        QCOMPARE(boxTitles(), titles);
        QCOMPARE(test::gridRows(w()), rows);
        QCOMPARE(headerLabels(w().table), codes + QStringList{"  Similarity"});
        QCOMPARE((QStringList{HeaderConfig::source_lang, HeaderConfig::target_lang}), codes);
        // Imported rows have not been compared with anything yet, so their similarity bar must
        // exist and stand at 0.
        for (int r = 0; r < w().table->rowCount(); ++r) {
            const auto bar = similarityIndicator(w().table, r);
            QVERIFY(bar);
            QCOMPARE(bar->value, 0);
        }
        QList<int> progress;
        // Integer division: three rows give 33, 66 and 100. One more 100 closes the run, so the
        // expected list is 33, 66, 100, 100. With no rows the loop does not run, nothing is
        // divided by zero, and only the closing 100 remains.
        for (int k = 1; k <= rows.size(); ++k) progress << k * 100 / int(rows.size());
        QCOMPARE(progressSeen(f->log), progress << 100);
        const QStringList info = f->log.messages(LogLevel::Info);
        QCOMPARE(info.first(), QStringLiteral("Opening translation memory..."));
        QVERIFY(info.contains(QStringLiteral("Running LoadSourceTargetFileThread...")));
        QVERIFY(info.contains(QStringLiteral("Number of rows in the database after loading: %1").arg(rows.size())));
        QCOMPARE(info.last(), QStringLiteral("Translation memory file opened."));
        QVERIFY(f->log.messages(LogLevel::Error).isEmpty());
        // Call 0 is the clear question, so the file dialog is the second recorded call.
        const auto& dialog = prompts().calls.at(1);
        QCOMPARE(dialog.kind, FakePrompts::Kind::OpenFile);
        QCOMPARE(dialog.title, QStringLiteral("Open Source/Target File"));
        QCOMPARE(dialog.text, QStringLiteral("Supported files (*.txt *.csv *.tbx *.tmx *.xlf *.xliff);;Text files (*.txt);;"
                                             "Comma-separated values (*.csv);;TermBase eXchange files (*.tbx);;Translation "
                                             "Memory eXchange (*.tmx);;XLIFF2 file (*.xlf *.xliff)"));
    }

    // Pins down the wording, icon, buttons and parent of the two questions. The clear question
    // offers Cancel rather than No, and neither question names a default button.
    void questionBoxes() {
        prompts().answerMessage(QMessageBox::Yes);
        prompts().answerOpenFile(makeFile("q.txt", {}, "a\tb"));
        prompts().answerMessage(QMessageBox::No);
        prompts().answerExec(runReally());
        w().open_source_target_file->open_source_target_file();
        const auto boxes = prompts().messages();
        QCOMPARE(boxes.size(), 2);
        QCOMPARE(boxes[0].icon, QMessageBox::Warning);
        QCOMPARE(boxes[0].title, QStringLiteral("Clear Table?"));
        QCOMPARE(boxes[0].text, QStringLiteral("The table will be cleared. Are you sure you want to proceed?"));
        QCOMPARE(boxes[0].buttons, QMessageBox::Yes | QMessageBox::Cancel);
        QCOMPARE(boxes[0].defaultButton, QMessageBox::NoButton);
        QCOMPARE(boxes[1].icon, QMessageBox::NoIcon);
        QCOMPARE(boxes[1].title, QStringLiteral("Header Option"));
        QCOMPARE(boxes[1].text, QStringLiteral("Do you want to set the first line as the table header?"));
        QCOMPARE(boxes[1].buttons, QMessageBox::Yes | QMessageBox::No);
        QCOMPARE(boxes[1].defaultButton, QMessageBox::NoButton);
        for (const auto& b : boxes) QCOMPARE(b.parent, &w());
        QCOMPARE(test::gridRows(w()), (Rows{{"a", "b"}}));
    }

    // Blank lines are removed from the rows but reported. Two message answers are queued for three
    // boxes: the warning is shown last and needs no answer from the queue.
    void csvFormattingWarning() {
        prompts().answerMessage(QMessageBox::Yes);
        prompts().answerOpenFile(makeFile("gaps.csv", {}, "a,b\n\n\nc,d\n\n"));
        prompts().answerMessage(QMessageBox::No);
        prompts().answerExec(runReally());
        w().open_source_target_file->open_source_target_file();
        QCOMPARE(boxTitles(), (QStringList{"Clear Table?", "Header Option", "Warning"}));
        const auto warning = prompts().lastMessage();
        QCOMPARE(warning.icon, QMessageBox::Warning);
        QCOMPARE(warning.text, QStringLiteral("There were some formatting issues detected in the CSV file. Blank lines or "
                                              "improperly formatted rows were removed."));
        QCOMPARE(test::gridRows(w()), (Rows{{"a", "b"}, {"c", "d"}}));
    }

    // Decides when the table counts as having content: a single non-NULL text is enough, and an
    // empty string is not NULL. When everything is NULL the question is skipped, so nothing is
    // cleared and the two old rows stay, shown as empty, ahead of the imported one.
    void clearQuestionDependsOnContent_data() {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<Rows>("rows");
        QTest::newRow("a target alone counts") << "UPDATE data SET source = NULL" << true << Rows{{"x", "y"}};
        QTest::newRow("empty texts count") << "UPDATE data SET source = '', target = ''" << true << Rows{{"x", "y"}};
        QTest::newRow("NULL rows stay before the new ones")
            << "UPDATE data SET source = NULL, target = NULL" << false << Rows{{"", ""}, {"", ""}, {"x", "y"}};
    }

    void clearQuestionDependsOnContent() {
        QFETCH(QString, setup);
        QFETCH(bool, asked);
        QFETCH(Rows, rows);
        QVERIFY(test::runOnStore(setup));
        if (asked) prompts().answerMessage(QMessageBox::Yes);
        // An empty path stands for a cancelled file dialog. This first pass must leave the store
        // as the setup made it, even after Yes, so that the second pass meets the same conditions
        // and asks the same question again.
        prompts().answerOpenFile({});
        w().open_source_target_file->open_source_target_file();  // the file dialog cancelled
        QCOMPARE(boxTitles(), asked ? QStringList{"Clear Table?"} : QStringList{});
        prompts().calls.clear();
        if (asked) prompts().answerMessage(QMessageBox::Yes);
        prompts().answerOpenFile(makeFile("one.txt", {}, "x\ty"));
        prompts().answerMessage(QMessageBox::No);
        prompts().answerExec(runReally());
        w().open_source_target_file->open_source_target_file();
        QCOMPARE(test::gridRows(w()), rows);
    }

    // Lists the ways an import can stop before anything is stored. boxStart and boxEnd are the
    // required start and end of the error text; giving the same text for both means no further
    // reason is expected, while an empty boxEnd leaves the reason open.
    void nothingChangesUntilTheReadSucceeds_data() {
        QTest::addColumn<QMessageBox::StandardButton>("clear");
        QTest::addColumn<QString>("name");  // empty: the file dialog is cancelled
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("headerAsked");
        QTest::addColumn<QString>("boxStart");  // empty: no error box
        QTest::addColumn<QString>("boxEnd");
        QTest::addColumn<QString>("logStart");  // empty: the log holds the box text

        const QString tbxRefusal =
            QStringLiteral("Failed to read TBX file: Support is provided for the latest standard TBX-Min, version 3.0 only "
                           "[ISO 30042:2019].");
        const QString xliffRefusal =
            QStringLiteral("Failed to read XLIFF file: Support is provided for the latest version 2.0 only [ISO 21720:2024].");
        const QString tmxRefusal = QStringLiteral("Failed to read TMX file: Support is provided for version 1.4 only.");
        const QString processing = QStringLiteral("Error processing the file: ");
        const auto yes = QMessageBox::Yes;

        QTest::newRow("clear question cancelled") << QMessageBox::Cancel << "" << "" << QByteArray() << false << "" << "" << "";
        QTest::newRow("file dialog cancelled after Yes") << yes << "" << "" << QByteArray() << false << "" << "" << "";
        QTest::newRow("unsupported extension") << yes << "sheet.xlsx" << "" << QByteArray("x") << false
                                               << "Unsupported file extension: .xlsx" << "Unsupported file extension: .xlsx" << "";
        // A leading dot does not start an extension, so ".tmx" is treated like a name without one
        // and the message ends after the colon.
        QTest::newRow("name that is all extension") << yes << ".tmx" << "" << QByteArray("x") << false
                                                    << "Unsupported file extension: " << "Unsupported file extension: " << "";
        QTest::newRow("name without extension") << yes << "pairs" << "" << QByteArray("x") << false
                                                << "Unsupported file extension: " << "Unsupported file extension: " << "";
        QTest::newRow("tmx of version 1.1") << yes << "old.tmx" << "" << QByteArray("<tmx version=\"1.1\"><body/></tmx>")
                                            << false << tmxRefusal << tmxRefusal << "";
        QTest::newRow("tmx missing") << yes << "gone.tmx" << kNoFile << QByteArray() << false << "Failed to read TMX file: "
                                     << "" << "";
        // Here the file exists with zero bytes, unlike the row above where there is no file; both
        // must fail in the reader with the same prefix.
        QTest::newRow("tmx empty file") << yes << "empty.tmx" << "" << QByteArray() << false << "Failed to read TMX file: "
                                        << "" << "";
        QTest::newRow("xliff not well-formed") << yes << "broken.xlf" << "" << xliff("version=\"2.0\"", "<file>") << false
                                               << "Failed to read XLIFF file: " << "" << "";
        QTest::newRow("xliff of version 1.2") << yes << "old.xliff" << "" << xliff("version=\"1.2\"", "") << false
                                              << xliffRefusal << xliffRefusal << "";
        // The namespace is bound to the prefix t instead of being the default one, and the reader
        // answers with its version refusal.
        QTest::newRow("tbx with a prefixed namespace")
            << yes << "prefixed.tbx" << ""
            << QByteArray("<t:tbx xmlns:t=\"urn:iso:std:iso:30042:ed-2\"><t:langSec/><t:langSec/></t:tbx>") << false
            << tbxRefusal << tbxRefusal << "";
        // The one row whose log line starts differently from its box, which is what the last
        // column is for.
        QTest::newRow("tbx missing") << yes << "gone.tbx" << kNoFile << QByteArray() << false
                                     << "An unexpected error occurred: " << "" << "Unexpected error: ";
        // The header question comes before the file is opened, so it is asked even for a file that
        // is not there.
        QTest::newRow("tab-delimited missing, asked first") << yes << "gone.txt" << kNoFile << QByteArray() << true
                                                            << "Failed to read Tab-Delimited Text file: " << "" << "";
        // Byte E9 opens a three-byte sequence in UTF-8, and the tab after it cannot continue it,
        // so decoding fails.
        QTest::newRow("tab-delimited not UTF-8") << yes << "latin1.txt" << "" << QByteArray("caf\xe9\tx\n") << true
                                                 << processing << kProcessingTail << "";
        QTest::newRow("csv not UTF-8") << yes << "latin1.csv" << "" << QByteArray("caf\xe9,x\n") << true << processing
                                       << kProcessingTail << "";
        QTest::newRow("csv that is a folder") << yes << "folder.csv" << kFolder << QByteArray() << true
                                              << "Failed to read CSV file: " << "" << "";
        // One field of 140000 characters exceeds the limit of 131072 named in the message.
        QTest::newRow("csv field over the parser's limit")
            << yes << "huge.csv" << "" << QByteArray(140000, 'x') << true
            << "Failed to read CSV file: field larger than field limit (131072)"
            << "Failed to read CSV file: field larger than field limit (131072)" << "";
    }

    void nothingChangesUntilTheReadSucceeds() {
        QFETCH(QMessageBox::StandardButton, clear);
        QFETCH(QString, name);
        QFETCH(QString, fixture);
        QFETCH(QByteArray, bytes);
        QFETCH(bool, headerAsked);
        QFETCH(QString, boxStart);
        QFETCH(QString, boxEnd);
        QFETCH(QString, logStart);
        // Read before the import, because verifyUntouched needs the earlier headers to compare
        // with.
        const QStringList headers = headerLabels(w().table);
        prompts().answerMessage(clear);
        const QString path = name.isEmpty() ? QString() : makeFile(name, fixture, bytes);
        // After Cancel the file dialog must not open, so no answer is queued for it.
        if (clear == QMessageBox::Yes) prompts().answerOpenFile(path);
        if (headerAsked) prompts().answerMessage(QMessageBox::Yes);

        w().open_source_target_file->open_source_target_file();

        verifyUntouched(headers);
        // A file that reached its reader was read under the progress dialog; nothing was stored.
        const bool read = !boxStart.isEmpty() && !boxStart.startsWith(QStringLiteral("Unsupported"));
        // One run of the dialog covers the reading. Storing would add a second run, as
        // readsUnderItsOwnDialog expects, so a count of 1 shows that the import stopped in
        // between.
        QCOMPARE(prompts().count(FakePrompts::Kind::Exec), read ? 1 : 0);
        QCOMPARE(prompts().count(FakePrompts::Kind::OpenFile), clear == QMessageBox::Yes ? 1 : 0);
        QCOMPARE(boxTitles().contains(QStringLiteral("Header Option")), headerAsked);
        if (boxStart.isEmpty()) {
            QCOMPARE(boxTitles().size(), 1);
            QVERIFY(f->log.messages(LogLevel::Error).isEmpty());
            return;
        }
        const auto box = prompts().lastMessage();
        QCOMPARE(box.icon, QMessageBox::Critical);
        QCOMPARE(box.title, QStringLiteral("Error"));
        QVERIFY2(box.text.startsWith(boxStart) && box.text.endsWith(boxEnd), qPrintable(box.text));
        // Where only the start of the text is given, something must follow it: a bare "Failed to
        // read TMX file: " would not pass.
        QVERIFY2(box.text.size() > boxStart.size() || boxStart == boxEnd, "the reason is missing");
        const QStringList errors = f->log.messages(LogLevel::Error);
        if (logStart.isEmpty()) {
            QCOMPARE(errors, QStringList{box.text});
        } else {
            QCOMPARE(errors.size(), 1);
            // Swaps the box prefix for the log prefix and keeps the reason: "An unexpected error
            // occurred: X" must be logged as "Unexpected error: X".
            QCOMPARE(errors.first(), logStart + box.text.mid(boxStart.size()));
        }
    }

    void readsUnderItsOwnDialog_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("titles");  // every box, in order
        QTest::addColumn<int>("boxesBefore");     // boxes before the reading dialog
        QTest::addColumn<int>("rows");
        QTest::newRow("tmx") << "memory.tmx" << "importers/memory.tmx" << QByteArray()
                             << QStringList{"Clear Table?"} << 1 << 6;
        QTest::newRow("xliff") << "project.xlf" << "importers/project.xlf" << QByteArray()
                               << QStringList{"Clear Table?"} << 1 << 6;
        // The blank second line triggers the warning. Two boxes come before the reading, the clear
        // and header questions, and with the header taken from the first line one row is left.
        QTest::newRow("csv: header asked before, warning after")
            << "pairs.csv" << QString() << QByteArray("en,de\n\na,b\n")
            << QStringList{"Clear Table?", "Header Option", "Warning"} << 2 << 1;
    }

    // The file is parsed on a worker while the progress dialog shows; the rows are stored under a
    // second run of the dialog.
    void readsUnderItsOwnDialog() {
        QFETCH(QString, name);
        QFETCH(QString, fixture);
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, titles);
        QFETCH(int, boxesBefore);
        QFETCH(int, rows);
        test::ReadingDialog seen;
        prompts().answerMessage(QMessageBox::Yes);
        prompts().answerOpenFile(makeFile(name, fixture, bytes));
        if (titles.contains(QStringLiteral("Header Option"))) prompts().answerMessage(QMessageBox::Yes);
        // Exec answers are used in order: the watcher gets the reading run and fills in seen, and
        // the real exec gets the storing run. Swapping the two would watch the wrong run.
        prompts().answerExec(test::watchReadingDialog(seen, prompts()));
        prompts().answerExec(runReally());

        w().open_source_target_file->open_source_target_file();

        QVERIFY(seen.reading);
        QCOMPARE(seen.boxesBefore, boxesBefore);
        QCOMPARE(boxTitles(), titles);
        QCOMPARE(prompts().count(FakePrompts::Kind::Exec), 2);
        QCOMPARE(w().table->rowCount(), rows);
    }

    // Renaming the table makes the check for existing content fail, so the import must end with an
    // error before the file dialog opens. No answers are queued, as none should be needed.
    void unreadableTableEndsTheImport() {
        QVERIFY(test::runOnStore(QStringLiteral("ALTER TABLE data RENAME TO hidden")));
        w().open_source_target_file->open_source_target_file();
        // The name is restored before the checks, since a failing check returns at once and would
        // leave later tests without a data table.
        QVERIFY(test::runOnStore(QStringLiteral("ALTER TABLE hidden RENAME TO data")));
        const auto box = prompts().lastMessage();
        QCOMPARE(box.icon, QMessageBox::Critical);
        QCOMPARE(box.title, QStringLiteral("Error"));
        QCOMPARE(box.text, QStringLiteral("An error occurred: no such table: data"));
        QCOMPARE(f->log.messages(LogLevel::Error), QStringList{box.text});
        QCOMPARE(prompts().count(FakePrompts::Kind::OpenFile), 0);
        QCOMPARE(test::gridRows(w()), kOldRows);
    }

    // The second of the three glossary rows is refused by a trigger, so the failure comes when the
    // loader has already stored a row.
    void databaseFailureKeepsTheTable() {
        const QStringList headers = headerLabels(w().table);
        // In SQLite, RAISE(ABORT) undoes only the refused insert and leaves earlier changes in the
        // transaction. Getting the old rows back therefore depends on the import rolling back.
        QVERIFY(test::runOnStore(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON data WHEN NEW.target = 'Tonerkartusche' "
                                                "BEGIN SELECT RAISE(ABORT, 'injected failure'); END;")));
        prompts().answerMessage(QMessageBox::Yes);
        prompts().answerOpenFile(makeFile("glossary.tbx", "importers/glossary.tbx", {}));
        prompts().answerExec(runReally());

        w().open_source_target_file->open_source_target_file();

        const auto box = prompts().lastMessage();
        QCOMPARE(box.icon, QMessageBox::Critical);
        QCOMPARE(box.title, QStringLiteral("Error"));
        QCOMPARE(box.text, QStringLiteral("An error occurred: injected failure"));
        QCOMPARE(f->log.messages(LogLevel::Error), QStringList{box.text});
        // Only the first of three rows got through: 1 * 100 / 3 is 33. Neither 66 nor the closing
        // 100 may be logged.
        QCOMPARE(progressSeen(f->log), QList<int>{33});
        // The 2 is the count of old rows after the rollback. A kept first insert would give 1 with
        // the old rows deleted, or 3 with them still there.
        QVERIFY(f->log.contains(LogLevel::Info, QStringLiteral("Number of rows in the database after loading: 2")));
        verifyUntouched(headers);
    }
};

// The class has Q_OBJECT and is declared in a .cpp file, so the generated moc code must be
// included after it; without that the slots would not link.
QTEST_MAIN(TestOpenSourceTargetFile)
#include "tst_open_source_target_file.moc"
