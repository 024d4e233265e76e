// Text, tab-delimited and CSV files are opened up to 1,000,000 lines (records, for CSV), counted the
// way each reader splits them: the boundary cases sit exactly at the cap, with every kind of line
// end the reader knows, empty lines and a last line without an end.

#include "importers/core/csv_file_reader.h"
#include "importers/core/import_error.h"
#include "importers/core/tab_delimited_reader.h"
#include "importers/core/txt_reader.h"
#include "support/core/log_capture.h"
#include "support/core/temp_workdir.h"

#include <QtTest>

using namespace tess;
using namespace tess::importers;

namespace {

constexpr int kCap = 1000000;

QByteArray repeated(const QByteArray& unit, int times) {
    QByteArray out;
    out.reserve(unit.size() * times);
    for (int i = 0; i < times; ++i) out += unit;
    return out;
}

// The number of segments read, or the error of a refused file.
Result<qsizetype> readWith(const QString& reader, const QString& path) {
    if (reader == "txt") {
        auto handler = TxtHandler::open(path);
        if (!handler) return handler.error();
        return handler->read_file().size();
    }
    if (reader == "tab-delimited") {
        auto read = readTabDelimitedFile(path, false);
        if (!read) return read.error();
        return read->size();
    }
    auto read = readCsvFile(path, false);
    if (!read) return read.error();
    return read->result.size();
}

}  // namespace

class TestLineCap : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void boundary_data() {
        QTest::addColumn<QString>("reader");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<qsizetype>("segments");  // -1: refused
        const QByteArray line("x\n");
        for (const char* reader : {"txt", "tab-delimited", "csv"}) {
            const auto row = [reader](const char* name) -> QTestData& { return QTest::addRow("%s: %s", reader, name); };
            row("1,000,000 lines") << reader << repeated(line, kCap) << qsizetype(kCap);
            row("1,000,001 lines") << reader << repeated(line, kCap + 1) << qsizetype(-1);
            row("last of 1,000,000 lines without an end") << reader << repeated(line, kCap - 1) + "x" << qsizetype(kCap);
            row("1,000,001st line without an end") << reader << repeated(line, kCap) + "x" << qsizetype(-1);
            row("CR LF is one line end") << reader << repeated("x\r\n", kCap) << qsizetype(kCap);
            row("1,000,001 lines ended by CR LF") << reader << repeated("x\r\n", kCap + 1) << qsizetype(-1);
            row("CR alone ends a line") << reader << repeated("x\r", kCap + 1) << qsizetype(-1);
        }
        // Empty lines are lines: the text readers make rows of them, the CSV reader drops them
        // (with its warning) but counts them as records.
        QTest::newRow("txt: 1,000,000 empty lines") << "txt" << repeated("\n", kCap) << qsizetype(kCap);
        QTest::newRow("txt: 1,000,001 empty lines") << "txt" << repeated("\n", kCap + 1) << qsizetype(-1);
        QTest::newRow("tab-delimited: 1,000,001 empty lines") << "tab-delimited" << repeated("\n", kCap + 1) << qsizetype(-1);
        QTest::newRow("csv: 1,000,000 records, half of them empty")
            << "csv" << repeated("x\n\n", kCap / 2) << qsizetype(kCap / 2);
        QTest::newRow("csv: an empty 1,000,001st record") << "csv" << repeated(line, kCap) + "\n" << qsizetype(-1);
        // Each reader counts the line ends it splits at.
        QTest::newRow("txt: vertical tabs end lines") << "txt" << repeated("x\v", kCap + 1) << qsizetype(-1);
        QTest::newRow("tab-delimited: vertical tabs are text")
            << "tab-delimited" << repeated("x\v", kCap + 1) << qsizetype(1);
        QTest::newRow("csv: line ends inside quotes are text")
            << "csv" << repeated("\"a\nb\",c\n", kCap) << qsizetype(kCap);
        QTest::newRow("csv: a header record counts") << "csv" << "en,de\n" + repeated(line, kCap) << qsizetype(-1);
    }

    void boundary() {
        QFETCH(QString, reader);
        QFETCH(QByteArray, bytes);
        QFETCH(qsizetype, segments);
        test::TempWorkdir wd;
        wd.writeFile("lines.txt", bytes);
        test::LogCapture log;
        const auto read = readWith(reader, "lines.txt");
        if (segments >= 0) {
            QVERIFY2(read.ok(), qPrintable(read.errorMessage()));
            QCOMPARE(*read, segments);
            return;
        }
        QVERIFY(!read.ok());
        QCOMPARE(read.error().code, int(ImportErrorKind::TooManyLines));
        QCOMPARE(read.errorMessage(), QStringLiteral("'lines.txt' has more than 1,000,000 lines or records; text, CSV and "
                                                     "tab-delimited files are opened up to 1,000,000."));
        // Refused before a line was turned into a segment.
        QVERIFY(!log.containsPrefix(LogLevel::Info, QStringLiteral("Total segments read: ")));
    }

    // A file not valid UTF-8 is a content error, however many lines it has.
    void contentErrorComesFirst() {
        test::TempWorkdir wd;
        wd.writeFile("lines.txt", "caf\xe9\n" + repeated("x\n", kCap + 1));
        const auto read = readWith("txt", "lines.txt");
        QVERIFY(!read.ok());
        QCOMPARE(read.error().code, int(ImportErrorKind::Content));
    }
};

QTEST_GUILESS_MAIN(TestLineCap)
#include "tst_line_cap.moc"
