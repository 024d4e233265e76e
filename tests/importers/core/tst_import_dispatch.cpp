/*
 * Checks how a path leads to an extension and from there to an import format. A single table
 * drives one slot that calls fileExtension(), sourceFormatFor() and bilingualFormatFor() on the
 * same path. The two format lookups are independent of each other, and -1 in a column means that
 * the lookup finds no format.
 */
#include "importers/core/import_dispatch.h"

#include <QtTest>

using namespace tess::importers;

class TestImportDispatch : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void extension_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("extension");
        QTest::addColumn<int>("source");     // SourceFormat, or -1
        QTest::addColumn<int>("bilingual");  // BilingualFormat, or -1
        // Both lookups accept .txt, so the extension alone does not settle which kind of import is
        // meant.
        QTest::newRow("txt") << "/home/a/notes.txt" << ".txt" << int(SourceFormat::Txt) << int(BilingualFormat::TabDelimited);
        // The extension comes back as it is spelled, while the format lookups ignore case.
        QTest::newRow("upper-case txt") << "NOTES.TXT" << ".TXT" << int(SourceFormat::Txt) << int(BilingualFormat::TabDelimited);
        QTest::newRow("mixed-case docx") << "Report.DocX" << ".DocX" << int(SourceFormat::Docx) << -1;
        QTest::newRow("pdf") << "a/b.c/manual.pdf" << ".pdf" << int(SourceFormat::Pdf) << -1;
        QTest::newRow("csv") << "pairs.csv" << ".csv" << -1 << int(BilingualFormat::Csv);
        QTest::newRow("upper-case tmx") << "pairs.TMX" << ".TMX" << -1 << int(BilingualFormat::Tmx);
        QTest::newRow("two dots") << "a.b.tmx" << ".tmx" << -1 << int(BilingualFormat::Tmx);
        QTest::newRow("tbx") << "terms.tbx" << ".tbx" << -1 << int(BilingualFormat::Tbx);
        QTest::newRow("xlf") << "p.xlf" << ".xlf" << -1 << int(BilingualFormat::Xliff);
        QTest::newRow("xliff") << "p.XLIFF" << ".XLIFF" << -1 << int(BilingualFormat::Xliff);
        // A dot at the start of the name begins no extension, so ".tmx" is a name without one and
        // gets no format.
        QTest::newRow("name is only an extension") << "dir/.tmx" << "" << -1 << -1;
        QTest::newRow("leading dots ignored") << "..txt" << "" << -1 << -1;
        // The leading dot is passed over, but a later one counts as usual.
        QTest::newRow("hidden file with extension") << ".notes.txt" << ".txt" << int(SourceFormat::Txt)
                                                    << int(BilingualFormat::TabDelimited);
        QTest::newRow("no extension") << "README" << "" << -1 << -1;
        // A final dot gives "." and not an empty string; neither lookup knows it.
        QTest::newRow("trailing dot") << "a." << "." << -1 << -1;
        // Dots count in the last path component only.
        QTest::newRow("dot in a folder only") << "v1.2/README" << "" << -1 << -1;
        QTest::newRow("unsupported") << "sheet.xlsx" << ".xlsx" << -1 << -1;
        QTest::newRow("near miss") << "a.txt.bak" << ".bak" << -1 << -1;
    }

    void extension() {
        QFETCH(QString, path);
        QFETCH(QString, extension);
        QFETCH(int, source);
        QFETCH(int, bilingual);
        QCOMPARE(fileExtension(path), extension);
        const auto s = sourceFormatFor(path);
        // An empty optional becomes -1 here, to match the table.
        QCOMPARE(s ? int(*s) : -1, source);
        const auto b = bilingualFormatFor(path);
        QCOMPARE(b ? int(*b) : -1, bilingual);
    }
};

QTEST_GUILESS_MAIN(TestImportDispatch)
#include "tst_import_dispatch.moc"
