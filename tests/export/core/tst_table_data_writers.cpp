/*
 * Checks the bytes that csvBytes, jsonBytes and xlsxBytes make from two header labels, or none for
 * JSON, and rows of source and target text. CSV and JSON output is compared byte for byte; a
 * workbook is unpacked again in memory by zipEntry() and parsed by readSheet(), so that cell types
 * and texts are compared and not the packing. A slot ending in _data fills the table for the slot
 * of the same name, which then runs once per row. Refused input shows as a result that is not
 * ok().
 */
#include "export/core/table_data_writers.h"

#include <QMap>
#include <QXmlStreamReader>
#include <QtTest>
#include <zip.h>

using namespace tess;
using namespace tess::exporter;

Q_DECLARE_METATYPE(tess::exporter::ExportRow)

namespace {

// One entry of a ZIP package held in memory; empty when it is missing.
QByteArray zipEntry(const QByteArray& package, const char* name) {
    zip_error_t error;
    zip_error_init(&error);
    // The 0 tells libzip not to free the buffer: it reads straight from the memory of package,
    // which therefore has to outlive the archive.
    zip_source_t* src = zip_source_buffer_create(package.constData(), zip_uint64_t(package.size()), 0, &error);
    // A successful open takes over the source, a failed one leaves it with the caller. That is why
    // there are two ways of releasing it below.
    zip_t* archive = src ? zip_open_from_source(src, ZIP_RDONLY, &error) : nullptr;
    QByteArray out;
    if (archive) {
        zip_stat_t st;
        if (zip_stat(archive, name, 0, &st) == 0) {
            if (zip_file_t* f = zip_fopen(archive, name, 0)) {
                // The size from zip_stat is the unpacked one, so a single read fills the buffer.
                out.resize(qsizetype(st.size));
                zip_fread(f, out.data(), st.size);
                zip_fclose(f);
            }
        }
        // Closes without writing anything and releases the source along with the archive.
        zip_discard(archive);
    } else if (src) {
        zip_source_free(src);
    }
    zip_error_fini(&error);
    return out;
}

struct Cell {
    QString type;  // the cell's t attribute: "s" shared string, "e" error, "" number...
    QString text;
};

// The first worksheet as cell reference -> (type, text), shared strings resolved.
QMap<QString, Cell> readSheet(const QByteArray& package) {
    QStringList shared;
    QXmlStreamReader sst(zipEntry(package, "xl/sharedStrings.xml"));
    while (!sst.atEnd()) {
        sst.readNext();
        // One entry per si element, even one without text, because cells refer to shared strings
        // by position.
        if (sst.isStartElement() && sst.name() == QLatin1String("si")) shared.append(QString());
        // A string split into several t runs is joined again. This relies on a t lying inside an
        // si, since last() needs an entry.
        if (sst.isStartElement() && sst.name() == QLatin1String("t")) shared.last() += sst.readElementText();
    }
    QMap<QString, Cell> cells;
    QXmlStreamReader sheet(zipEntry(package, "xl/worksheets/sheet1.xml"));
    QString ref, type;
    while (!sheet.atEnd()) {
        sheet.readNext();
        if (!sheet.isStartElement()) continue;
        if (sheet.name() == QLatin1String("c")) {
            ref = sheet.attributes().value(QStringLiteral("r")).toString();
            type = sheet.attributes().value(QStringLiteral("t")).toString();
            // The cell is entered before any value is seen, so a cell written without a value
            // would still be found by contains().
            cells[ref] = Cell{type, QString()};
        } else if (sheet.name() == QLatin1String("v")) {
            const QString v = sheet.readElementText();
            // A cell of type "s" holds an index: with v = 0 its text is the first shared string.
            // An index out of range gives an empty text instead of an assertion.
            cells[ref].text = type == QLatin1String("s") ? shared.value(v.toInt()) : v;
        }
    }
    return cells;
}

}  // namespace

class TestTableDataWriters : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void csv_data() {
        QTest::addColumn<QList<ExportRow>>("rows");
        QTest::addColumn<QByteArray>("expected");
        // The header is written even without rows, and the last record ends in CR LF too.
        QTest::newRow("empty grid") << QList<ExportRow>{} << QByteArray("en,pt\r\n");
        // Quotes inside a quoted field are doubled: say "hi" becomes "say ""hi""".
        QTest::newRow("comma and quote")
            << QList<ExportRow>{{"a,b", "say \"hi\""}} << QByteArray("en,pt\r\n\"a,b\",\"say \"\"hi\"\"\"\r\n");
        QTest::newRow("bare line feed kept inside quotes") << QList<ExportRow>{{"x\ny", "z"}} << QByteArray("en,pt\r\n\"x\ny\",z\r\n");
        QTest::newRow("empty row") << QList<ExportRow>{{"", ""}} << QByteArray("en,pt\r\n,\r\n");
        // Neither a tab nor blanks at the ends are a reason to quote a field.
        QTest::newRow("tab stays bare") << QList<ExportRow>{{"a\tb", " c "}} << QByteArray("en,pt\r\na\tb, c \r\n");
        // Markers and corner brackets are removed before the need for quotes is judged: the
        // brackets around b,c go, the comma stays and the field is quoted.
        QTest::newRow("cleaned, source first") << QList<ExportRow>{{"<-2->a<-2->", QStringLiteral("\u02F9b,c\u02FA")}}
                                               << QByteArray("en,pt\r\na,\"b,c\"\r\n");
        QTest::newRow("control characters are text") << QList<ExportRow>{{"\f", "\x01"}} << QByteArray("en,pt\r\n\f,\x01\r\n");
    }

    void csv() {
        QFETCH(QList<ExportRow>, rows);
        QFETCH(QByteArray, expected);
        const auto bytes = csvBytes({QStringLiteral("EN"), QStringLiteral("PT")}, rows);
        QVERIFY(bytes.ok());
        QCOMPARE(*bytes, expected);
    }

    // Lower-casing also covers letters beyond ASCII, blanks around a label stay, and a comma in a
    // label leads to quotes as in a row.
    void csvHeaderIsLowerCasedOnly() {
        const auto bytes = csvBytes({QStringLiteral(" EN-US "), QStringLiteral("\u00c7A,B")}, {});
        QCOMPARE(*bytes, QString(QStringLiteral(" en-us ,\"\u00e7a,b\"\r\n")).toUtf8());
    }

    void json_data() {
        QTest::addColumn<QList<ExportRow>>("rows");
        QTest::addColumn<QByteArray>("expected");
        // Unlike CSV, the JSON text does not end in a line break.
        QTest::newRow("empty") << QList<ExportRow>{} << QByteArray("[]");
        QTest::newRow("two rows, ten lines")
            << QList<ExportRow>{{"a", "b"}, {"", ""}}
            << QByteArray("[\r\n    {\r\n        \"source\": \"a\",\r\n        \"target\": \"b\"\r\n    },\r\n"
                          "    {\r\n        \"source\": \"\",\r\n        \"target\": \"\"\r\n    }\r\n]");
        QTest::newRow("escapes")
            << QList<ExportRow>{{QStringLiteral("a\"b\\c/d\b\f\n\r\t\x01\x1f\x7f\u2028\u00e9\U0001F600"), QStringLiteral("<-2->a\u00e7\u00e3o<-2->")}}
            << QString(QStringLiteral("[\r\n    {\r\n        \"source\": \"a\\\"b\\\\c/d\\b\\f\\n\\r\\t\\u0001\\u001f\x7f\u2028\u00e9\U0001F600\",\r\n"
                                      "        \"target\": \"a\u00e7\u00e3o\"\r\n    }\r\n]"))
                   .toUtf8();
    }

    void json() {
        QFETCH(QList<ExportRow>, rows);
        QFETCH(QByteArray, expected);
        const auto bytes = jsonBytes(rows);
        QVERIFY(bytes.ok());
        QCOMPARE(*bytes, expected);
    }

    // Half of a surrogate pair has no UTF-8 form, so the whole export is refused.
    void jsonRefusesBrokenCharacters() {
        const auto bytes = jsonBytes({{"ok", QStringLiteral("x") + QChar(0xDC00)}});
        QVERIFY(!bytes.ok());
    }

    void xlsxKeepsEveryTextAText() {
        const QStringList errorCodes{"#NULL!", "#DIV/0!", "#VALUE!", "#REF!", "#NAME?", "#NUM!", "#N/A"};
        QList<ExportRow> rows;
        // The seven codes fill sheet rows 2 to 8, below the header in row 1; the rows appended
        // after them are 9 to 14.
        for (const QString& code : errorCodes) rows.append({code, QStringLiteral("=1+1")});
        rows.append({QStringLiteral("123"), QStringLiteral("1e5")});
        rows.append({QStringLiteral("  padded  "), QString()});
        rows.append({QStringLiteral("<-1->Bold<-1-> \u02F9term\u02FA"), QStringLiteral("\u00e7\U0001F600\nline")});
        rows.append({QString(), QStringLiteral("TRUE")});
        rows.append({QStringLiteral("_x0041_ _X00e9_"), QStringLiteral("a_x_b __x0009__ _x12_")});
        rows.append({QStringLiteral("cr\r\nlf"), QStringLiteral("_x000D_\r")});
        const auto bytes = xlsxBytes({QStringLiteral("EN"), QStringLiteral("PT")}, rows);
        QVERIFY2(bytes.ok(), qPrintable(bytes.errorMessage()));

        const QByteArray workbook = zipEntry(*bytes, "xl/workbook.xml");
        QVERIFY(workbook.contains("<sheet name=\"Sheet\""));
        // The blank in the pattern keeps the enclosing sheets element out of the count.
        QCOMPARE(workbook.count("<sheet "), 1);

        const QMap<QString, Cell> cells = readSheet(*bytes);
        // A failed check returns from the lambda alone, so the cells after it are still compared.
        auto expectText = [&](const QString& ref, const QString& text) {
            QVERIFY2(cells.contains(ref), qPrintable(ref));
            QCOMPARE(cells[ref].type, QStringLiteral("s"));
            QCOMPARE(cells[ref].text, text);
        };
        expectText("A1", "EN");
        expectText("B1", "PT");
        for (int i = 0; i < errorCodes.size(); ++i) {
            expectText(QStringLiteral("A%1").arg(i + 2), errorCodes[i]);
            expectText(QStringLiteral("B%1").arg(i + 2), "=1+1");
        }
        expectText("A9", "123");
        expectText("B9", "1e5");
        expectText("A10", "  padded  ");
        QVERIFY(!cells.contains("B10"));  // an empty text leaves the cell empty
        expectText("A11", "Bold term");
        expectText("B11", QStringLiteral("\u00e7\U0001F600\nline"));
        QVERIFY(!cells.contains("A12"));
        expectText("B12", "TRUE");
        // Escape-like sequences are stored with an escaped underscore, which readers decode to "_".
        expectText("A13", "_x005F_x0041_ _x005F_X00e9_");
        // Neither _x_ nor _x12_ has four hex digits, so both stay. In __x0009__ the sequence
        // starts at the second underscore, and that one is escaped.
        expectText("B13", "a_x_b __x005F_x0009__ _x12_");
        // A carriage return is stored escaped, so that the reader's XML parser cannot fold it away.
        expectText("A14", "cr_x000D_\nlf");
        // The typed characters _x000D_ become _x005F_x000D_, the real carriage return after them
        // becomes _x000D_, so the two stay distinct.
        expectText("B14", "_x005F_x000D__x000D_");
        // Header, seven code rows, then rows 9 to 14 make 26 cells; a stray empty cell would
        // change the count.
        QCOMPARE(cells.size(), 2 + 2 * 7 + 2 + 1 + 2 + 1 + 2 + 2);
    }

    void xlsxEmptyTableHasTheHeaderRow() {
        const auto bytes = xlsxBytes({QStringLiteral("Source"), QStringLiteral("Target")}, {});
        QVERIFY(bytes.ok());
        const auto cells = readSheet(*bytes);
        QCOMPARE(cells.keys(), (QList<QString>{"A1", "B1"}));
        QCOMPARE(cells["A1"].text, QStringLiteral("Source"));
    }

    // The message starts with the offending text itself, as it stands after cleaning.
    void xlsxRefusals_data() {
        QTest::addColumn<QString>("sourceLabel");
        QTest::addColumn<ExportRow>("row");
        QTest::addColumn<QString>("message");
        const QString ff = QStringLiteral("page\fbreak");
        QTest::newRow("form feed") << "en" << ExportRow{"ok", ff} << ff + " cannot be used in worksheets.";
        QTest::newRow("NUL in source") << "en" << ExportRow{QStringLiteral("a") + QChar(0) , "x"}
                                       << QStringLiteral("a") + QChar(0) + " cannot be used in worksheets.";
        QTest::newRow("escape in label") << "e\x1bn" << ExportRow{"a", "b"} << "e\x1bn cannot be used in worksheets.";
        QTest::newRow("vertical tab after cleaning") << "en" << ExportRow{"<-1->\v<-1->", "b"} << "\v cannot be used in worksheets.";
        QTest::newRow("lone surrogate") << "en" << ExportRow{"a", QString(QChar(0xD800))}
                                        << QString(QChar(0xD800)) + " cannot be used in worksheets.";
        // This text is too long and also ends in a forbidden character. The character is what gets
        // reported, and the quoted text is cut to 32,767 characters, so the message no longer
        // shows it.
        const QString longBad = QString(40000, QLatin1Char('x')) + QStringLiteral("\b");
        QTest::newRow("message cut to the cell limit") << "en" << ExportRow{longBad, "b"}
                                                       << QString(32767, QLatin1Char('x')) + " cannot be used in worksheets.";
    }

    void xlsxRefusals() {
        QFETCH(QString, sourceLabel);
        QFETCH(ExportRow, row);
        QFETCH(QString, message);
        const auto bytes = xlsxBytes({sourceLabel, QStringLiteral("de")}, {{"fine", "gut"}, row});
        QVERIFY(!bytes.ok());
        QCOMPARE(bytes.errorMessage(), message);
    }

    void xlsxCellLimitInCharacters() {
        // 32,767 characters fit even when some take two UTF-16 units; one more does not, and is
        // refused instead of being cut.
        const QString emoji = QStringLiteral("\U0001F600");
        // 32,757 letters and 10 emoji are 32,767 characters but 32,777 UTF-16 units, so counting
        // with size() would refuse this text.
        const QString atLimit = QString(32767 - 10, QLatin1Char('a')) + emoji.repeated(10);
        const auto fits = xlsxBytes({"en", "de"}, {{atLimit, "x"}});
        QVERIFY2(fits.ok(), qPrintable(fits.errorMessage()));
        QCOMPARE(readSheet(*fits)["A2"].text, atLimit);
        const auto tooLong = xlsxBytes({"en", "de"}, {{"x", atLimit + QStringLiteral("b")}});
        QVERIFY(!tooLong.ok());
        QVERIFY(tooLong.errorMessage().contains(QStringLiteral("32768")));
        QVERIFY(tooLong.errorMessage().contains(QStringLiteral("32767")));
    }
};

QTEST_GUILESS_MAIN(TestTableDataWriters)
#include "tst_table_data_writers.moc"
