// Every bilingual format the program writes comes back through its own reader with the same rows.
#include "export/core/table_data_writers.h"
#include "export/core/tbx_writer.h"
#include "export/core/text_writers.h"
#include "export/core/tmx_writer.h"
#include "export/core/xliff_writer.h"
#include "importers/core/csv_file_reader.h"
#include "importers/core/tab_delimited_reader.h"
#include "importers/core/tbx_reader.h"
#include "importers/core/tmx_reader.h"
#include "importers/core/xliff_reader.h"
#include "support/core/temp_workdir.h"

#include <QtTest>

using namespace tess;
using exporter::ExportRow;
using exporter::HeaderLabels;
using importers::BilingualReadResult;

// Lets a list of rows travel through a test data column, since addColumn and QFETCH find the type
// by its metatype. The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(QList<ExportRow>)

namespace {

// Stored in the data table as a plain int, so it needs no metatype of its own; the test casts the
// number back.
enum class Format { TabDelimited, Csv, Tmx, Xliff, Tbx };

// Saves the rows with one writer and reads the same file with the matching reader. The path is
// relative, so the file lands in the current directory, and the caller creates its TempWorkdir
// first. A new format needs a case in both switches.
Result<BilingualReadResult> writeAndRead(Format format, const HeaderLabels& labels, const QList<ExportRow>& rows) {
    const QString path = QStringLiteral("round-trip.out");
    Status saved;
    switch (format) {
    case Format::TabDelimited: saved = exporter::saveTabDelimited(path, labels, rows); break;
    case Format::Csv: saved = exporter::saveCsv(path, labels, rows); break;
    case Format::Tmx: saved = exporter::saveTmx(path, labels, rows); break;
    case Format::Xliff: saved = exporter::saveXliff(path, labels, rows); break;
    case Format::Tbx: saved = exporter::saveTbx(path, labels, rows); break;
    }
    // A failed save ends here with the writer's own error, so the reader is not run on a file that
    // may not exist.
    if (!saved) return saved.error();
    switch (format) {
    case Format::TabDelimited: return importers::readTabDelimitedFile(path, true);
    case Format::Csv: {
        auto r = importers::readCsvFile(path, true);
        // The CSV reader wraps its rows in a larger result, so its error is passed on by hand and
        // just the inner part is returned.
        if (!r) return r.error();
        return r->result;
    }
    case Format::Tmx: return importers::readTmxFile(path);
    case Format::Xliff: return importers::readXliffFile(path);
    case Format::Tbx: return importers::readTbxFile(path);
    }
    return Error{QStringLiteral("unknown format")};
}

// Pairs source and target by index. A missing segment becomes the visible text <absent>, so it
// cannot pass for an empty one: a row read without a target gives {"x", "<absent>"} and fails
// against {"x", ""}.
QList<ExportRow> rowsOf(const BilingualReadResult& r) {
    QList<ExportRow> out;
    for (qsizetype i = 0; i < r.size(); ++i)
        out.append({r.source_segments[i].value_or(QStringLiteral("<absent>")),
                    r.target_segments[i].value_or(QStringLiteral("<absent>"))});
    return out;
}

// Holds what the formats could confuse with their own syntax: XML specials, both quote signs,
// commas and semicolons, and characters outside the basic plane, which take two UTF-16 units in a
// QString. No text has a tab or a line break, so the same rows are expected back from all five
// formats.
const QList<ExportRow> kPlainRows = {
    {QStringLiteral("Save & close <now>"), QStringLiteral("Guardar & fechar <já>")},
    {QStringLiteral("Quote \" and apostrophe '"), QStringLiteral("Aspas \" e apóstrofo '")},
    {QStringLiteral("Emoji \U0001F600 and \u4E2D\u6587"), QStringLiteral("\u00C9moji \U0001F600")},
    {QStringLiteral("a,b;c"), QStringLiteral("d,e;f")},
};

}  // namespace

class TestRoundTrip : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void sameRowsComeBack_data() {
        QTest::addColumn<int>("format");
        QTest::addColumn<QList<ExportRow>>("rows");
        // Kept apart from the input rows because some formats change a text on purpose.
        QTest::addColumn<QList<ExportRow>>("expected");
        QTest::addColumn<QString>("sourceLang");
        QTest::addColumn<QString>("targetLang");

        const QList<ExportRow> multiline = {{QStringLiteral("Line one\nline two"), QStringLiteral("Linha um\nlinha dois")},
                                            {QStringLiteral("Windows\r\nbreak"), QStringLiteral("Quebra\r\nWindows")}};
        // XML turns a CR LF in the file into LF when it is read; the CR of a text is kept as &#13;.
        QTest::newRow("tab-delimited") << int(Format::TabDelimited) << kPlainRows << kPlainRows << "EN" << "PT-BR";
        // A CSV reader takes any line break inside a quoted field as one line feed.
        const QList<ExportRow> multilineAsRead = {{QStringLiteral("Line one\nline two"), QStringLiteral("Linha um\nlinha dois")},
                                                  {QStringLiteral("Windows\nbreak"), QStringLiteral("Quebra\nWindows")}};
        QTest::newRow("csv") << int(Format::Csv) << kPlainRows + multiline << kPlainRows + multilineAsRead << "en" << "pt-br";
        // Unlike CSV, the CR LF of the second multiline row must come back as CR LF here and in
        // XLIFF, so input and expectation are the same list.
        QTest::newRow("tmx") << int(Format::Tmx) << kPlainRows + multiline << kPlainRows + multiline << "en" << "pt-br";
        QTest::newRow("xliff") << int(Format::Xliff) << kPlainRows + multiline << kPlainRows + multiline << "en" << "pt-br";
        QTest::newRow("tbx") << int(Format::Tbx) << kPlainRows << kPlainRows << "en" << "pt-br";

        // A tab or a line break inside a text never shifts the records of a tab-delimited file.
        const QList<ExportRow> awkward = {{QStringLiteral("a\tb"), QStringLiteral("c\r\nd")},
                                          {QStringLiteral("e\nf"), QStringLiteral("g\rh")},
                                          {QStringLiteral("next"), QStringLiteral("row")}};
        // CR LF counts as one break and gives one blank, not two: "c\r\nd" becomes "c d". A lone
        // LF, a lone CR and a tab each give one blank as well. The untouched last row shows that
        // the records after the awkward ones stay aligned.
        const QList<ExportRow> flattened = {{QStringLiteral("a b"), QStringLiteral("c d")},
                                            {QStringLiteral("e f"), QStringLiteral("g h")},
                                            {QStringLiteral("next"), QStringLiteral("row")}};
        QTest::newRow("tab-delimited, tabs and breaks") << int(Format::TabDelimited) << awkward << flattened << "EN" << "PT-BR";

        // Formatting tags and term marks are the program's own markup: files carry clean text.
        const QList<ExportRow> marked = {{QStringLiteral("Click <-3->Open<-3-> \u02F9now\u02FA"),
                                          QStringLiteral("Clique <-3->Abrir<-3-> \u02F9j\u00E1\u02FA")}};
        // Tags and marks vanish without leaving a blank behind, so "Click <-3->Open<-3->" becomes
        // "Click Open" with its single space.
        const QList<ExportRow> clean = {{QStringLiteral("Click Open now"), QStringLiteral("Clique Abrir j\u00E1")}};
        for (int f : {int(Format::TabDelimited), int(Format::Csv), int(Format::Tmx), int(Format::Xliff), int(Format::Tbx)}) {
            // The tab-delimited reader returns the language labels as they were written, while the
            // other four return them in lower case.
            const bool keepsCase = f == int(Format::TabDelimited);
            QTest::addRow("markup cleaned, format %d", f) << f << marked << clean << (keepsCase ? "EN" : "en")
                                                           << (keepsCase ? "PT-BR" : "pt-br");
        }
    }

    void sameRowsComeBack() {
        QFETCH(int, format);
        QFETCH(QList<ExportRow>, rows);
        QFETCH(QList<ExportRow>, expected);
        QFETCH(QString, sourceLang);
        QFETCH(QString, targetLang);
        // Must live until the file has been read, so it is created before writeAndRead and in the
        // same scope.
        test::TempWorkdir wd;
        // Each data row uses these same two labels; the expected language columns differ just in
        // letter case.
        auto read = writeAndRead(Format(format), {QStringLiteral("EN"), QStringLiteral("PT-BR")}, rows);
        // Comes before the comparisons because they dereference the result, which holds rows only
        // on success.
        QVERIFY2(read.ok(), qPrintable(read.errorMessage()));
        QCOMPARE(rowsOf(*read), expected);
        QCOMPARE(read->source_lang, sourceLang);
        QCOMPARE(read->target_lang, targetLang);
    }
};

QTEST_GUILESS_MAIN(TestRoundTrip)
#include "tst_round_trip.moc"
