/*
 * Checks the helpers behind an import: the test for language codes, the questions asked of the
 * working database, and the texts shown when a reader fails or an extension is not supported. The
 * text checks are plain tables of input and result. The database checks build a data table in a
 * temporary working directory, and the helpers are then given the database path instead of the
 * open connection. Errors from the database must come back as failed results.
 */
#include "app/core/database_manager.h"
#include "importers/core/import_error.h"
#include "importers/core/import_messages.h"
#include "importers/core/import_steps.h"
#include "support/core/temp_workdir.h"

#include <QtTest>

using namespace tess;
using namespace tess::importers;

class TestImportSteps : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void languageCodes_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("valid");
        QTest::newRow("en") << "en" << true;
        QTest::newRow("en-US") << "en-US" << true;
        // One character more than the longest code accepted, which is six as in "abcdef".
        QTest::newRow("seven characters") << "zh-Hant" << false;
        QTest::newRow("portuguese") << "portuguese" << false;
        QTest::newRow("empty") << "" << false;
        // Blanks pass, so the check does not look at what the characters are.
        QTest::newRow("two blanks") << "  " << true;
        QTest::newRow("six characters exactly") << "abcdef" << true;
        // Each of these four characters takes two UTF-16 units, so QString::size() is 8. Counting
        // units would refuse the code, while counting characters gives 4 and accepts it.
        QTest::newRow("characters, not UTF-16 units") << QStringLiteral("\U0001D400\U0001D400\U0001D400\U0001D400") << true;
    }

    void languageCodes() {
        QFETCH(QString, code);
        QFETCH(bool, valid);
        QCOMPARE(isValidLanguageCode(code), valid);
    }

    void tableContent_data() {
        QTest::addColumn<QStringList>("inserts");  // VALUES clauses
        QTest::addColumn<bool>("hasSource");
        QTest::addColumn<bool>("hasAnything");
        QTest::newRow("empty table") << QStringList{} << false << false;
        QTest::newRow("placeholder row") << QStringList{"('Source text', 'Target text')"} << true << true;
        // An empty string is a value and counts as content; NULL does not. That is the difference
        // between this row and the next.
        QTest::newRow("empty texts count") << QStringList{"('', '')"} << true << true;
        QTest::newRow("only NULL rows") << QStringList{"(NULL, NULL)", "(NULL, NULL)"} << false << false;
        // The two questions part here: no row has a source, but one has a target.
        QTest::newRow("one target only") << QStringList{"(NULL, NULL)", "(NULL, 'x')"} << false << true;
    }

    void tableContent() {
        QFETCH(QStringList, inserts);
        QFETCH(bool, hasSource);
        QFETCH(bool, hasAnything);
        test::TempWorkdir wd;
        auto db = DatabaseManager::open(WORKING_DB);
        QVERIFY(db->execute("CREATE TABLE data (source TEXT, target TEXT)").ok());
        // The clause is pasted in as SQL text so that a row can hold NULL as well as quoted
        // strings.
        for (const QString& values : inserts) QVERIFY(db->execute("INSERT INTO data VALUES " + values).ok());
        QCOMPARE(*tableHasSource(WORKING_DB), hasSource);
        QCOMPARE(*tableHasSourceOrTarget(WORKING_DB), hasAnything);
        // Clearing comes last because the two checks above need the rows. The count is taken
        // through the connection opened earlier and includes rows that were all NULL.
        QVERIFY(clearTable(WORKING_DB).ok());
        QCOMPARE(*db->get_row_count(), 0);
    }

    void databaseErrorsAreReturned() {
        test::TempWorkdir wd;
        QVERIFY(!tableHasSource(WORKING_DB).ok());  // no data table
        // Nothing here creates the folder "nowhere", so this covers a path that cannot be opened,
        // next to a missing table.
        QVERIFY(!tableHasSourceOrTarget("nowhere/tm.db").ok());
        QVERIFY(!clearTable(WORKING_DB).ok());
    }

    void failureTexts_data() {
        QTest::addColumn<int>("reader");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("text");
        // Stands after the message in the "Error processing the file" texts, and in no other.
        const QString tail = ". The file might be corrupted or in an unsupported format.";
        QTest::newRow("txt not UTF-8") << int(Reader::Txt) << int(ImportErrorKind::Content) << "Error processing the file: M" + tail;
        QTest::newRow("txt missing") << int(Reader::Txt) << int(ImportErrorKind::FileMissing) << "Error processing the file: M" + tail;
        QTest::newRow("docx no package") << int(Reader::Docx) << int(ImportErrorKind::Content) << "Error processing the file: M" + tail;
        QTest::newRow("docx broken") << int(Reader::Docx) << int(ImportErrorKind::BrokenPackage) << "Error processing the file: M" + tail;
        QTest::newRow("pdf not a PDF") << int(Reader::Pdf) << int(ImportErrorKind::Content) << "An error occurred while converting the file: M";
        QTest::newRow("pdf without text") << int(Reader::Pdf) << int(ImportErrorKind::NoText)
                                          << "An error occurred while converting the file: M";
        // For tab-delimited text the kind changes the wording: undecodable content gets the
        // general text with the tail, and a missing file gets the "Failed to read" text.
        QTest::newRow("tab not UTF-8") << int(Reader::TabDelimited) << int(ImportErrorKind::Content) << "Error processing the file: M" + tail;
        QTest::newRow("tab missing") << int(Reader::TabDelimited) << int(ImportErrorKind::FileMissing)
                                     << "Failed to read Tab-Delimited Text file: M";
        QTest::newRow("csv folder") << int(Reader::Csv) << int(ImportErrorKind::FileUnreadable) << "Failed to read CSV file: M";
        QTest::newRow("csv parser") << int(Reader::Csv) << int(ImportErrorKind::Parse) << "Failed to read CSV file: M";
        QTest::newRow("tmx refusal") << int(Reader::Tmx) << int(ImportErrorKind::Refused) << "Failed to read TMX file: M";
        QTest::newRow("tmx missing") << int(Reader::Tmx) << int(ImportErrorKind::FileMissing) << "Failed to read TMX file: M";
        QTest::newRow("xliff parser") << int(Reader::Xliff) << int(ImportErrorKind::Parse) << "Failed to read XLIFF file: M";
        QTest::newRow("tbx refusal") << int(Reader::Tbx) << int(ImportErrorKind::Refused) << "Failed to read TBX file: M";
        // A missing TBX file has a wording of its own, while a refused TBX file and a missing TMX
        // file both use "Failed to read".
        QTest::newRow("tbx missing") << int(Reader::Tbx) << int(ImportErrorKind::FileMissing) << "An unexpected error occurred: M";
        // A file over the line cap: the message is the whole text, whatever the reader.
        QTest::newRow("txt over the line cap") << int(Reader::Txt) << int(ImportErrorKind::TooManyLines) << "M";
        QTest::newRow("csv over the line cap") << int(Reader::Csv) << int(ImportErrorKind::TooManyLines) << "M";
        // A reader that threw speaks in the words of its format.
        QTest::newRow("txt reader threw") << int(Reader::Txt) << int(ImportErrorKind::Unexpected) << "Error processing the file: M" + tail;
        QTest::newRow("tbx reader threw") << int(Reader::Tbx) << int(ImportErrorKind::Unexpected) << "Failed to read TBX file: M";
    }

    void failureTexts() {
        QFETCH(int, reader);
        QFETCH(int, kind);
        QFETCH(QString, text);
        // "M" stands for the reader's message, so each expected text shows where the message is
        // placed. Reader and kind travel through the table as int and are cast back here.
        QCOMPARE(failureText(Reader(reader), importError(ImportErrorKind(kind), "M")), text);
    }

    void unsupportedExtension_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("text");
        QTest::newRow("xlsx") << "/a/b.xlsx" << "Unsupported file extension: .xlsx";
        // Without an extension the text ends in the blank after the colon.
        QTest::newRow("no extension") << "/a/README" << "Unsupported file extension: ";
        // Follows the same rule as fileExtension(): a name that is just a dot and letters has no
        // extension.
        QTest::newRow("hidden name") << "/a/.tmx" << "Unsupported file extension: ";
    }

    void unsupportedExtension() {
        QFETCH(QString, path);
        QFETCH(QString, text);
        QCOMPARE(unsupportedExtensionText(path), text);
    }
};

QTEST_GUILESS_MAIN(TestImportSteps)
#include "tst_import_steps.moc"
