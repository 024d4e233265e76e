// The exported files opened by the programs that really consume such files: a validating XML
// parser, Python's csv and json modules, and LibreOffice for the workbook. A test whose program
// is not installed is skipped.

#include "export/core/style_map_file.h"
#include "export/core/table_data_writers.h"
#include "export/core/tbx_writer.h"
#include "export/core/tmx_writer.h"
#include "export/core/xliff_writer.h"
#include "support/core/schema_check.h"
#include "support/core/temp_workdir.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

using namespace tess;
using namespace tess::exporter;

namespace {

struct Run {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

Run run(const QString& program, const QStringList& args, int timeoutMs = 60000) {
    QProcess p;
    p.start(program, args);
    Run r;
    if (!p.waitForStarted() || !p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished();
        r.err = "did not finish: " + p.errorString().toUtf8();
        return r;
    }
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

// Rows that exercise escaping, line breaks, blanks and characters beyond the BMP.
const QList<ExportRow> kTricky{
    {QStringLiteral("A & B <x> \"q\" 'a'"), QStringLiteral("]]> &amp;")},
    {QStringLiteral("line\nbreak"), QStringLiteral("cr\r\nlf")},
    {QStringLiteral("  blanks\tand tab  "), QStringLiteral("a\u00e7\u00e3o \U0001F600 \u4e2d")},
    {QStringLiteral("<-1->tagged<-1-> \u02F9term\u02FA"), QStringLiteral("x,y")},
    {QStringLiteral("#N/A"), QStringLiteral("=1+1")},
    {QStringLiteral("_x0009_ stays"), QStringLiteral("lone\rcr")},
};

QJsonArray rowsAsJson(const QList<ExportRow>& rows, bool withHeader, const HeaderLabels& labels) {
    QJsonArray out;
    if (withHeader) out.append(QJsonArray{labels.source, labels.target});
    for (const ExportRow& r : rows) out.append(QJsonArray{cleanExportText(r.source), cleanExportText(r.target)});
    return out;
}

const char* kPythonReader = R"PY(
import csv, json, sys
kind, path = sys.argv[1], sys.argv[2]
if kind == "csv":
    with open(path, newline="", encoding="utf-8") as f:
        rows = list(csv.reader(f))
else:
    with open(path, encoding="utf-8") as f:
        rows = [[o["source"], o["target"]] for o in json.load(f)]
    assert all(list(o.keys()) == ["source", "target"] for o in json.load(open(path, encoding="utf-8")))
sys.stdout.write(json.dumps(rows))
)PY";

}  // namespace

Q_DECLARE_METATYPE(tess::exporter::ExportRow)

class TestExportConsumers : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void xmllintAcceptsTheXmlFiles() {
        const QString xmllint = QStandardPaths::findExecutable(QStringLiteral("xmllint"));
        if (xmllint.isEmpty()) TESS_SKIP("xmllint is not installed");
        test::TempWorkdir wd;
        const HeaderLabels labels{QStringLiteral("EN-us"), QStringLiteral("P\"T")};
        QVERIFY(saveTmx(QStringLiteral("t.tmx"), labels, kTricky).ok());
        QVERIFY(saveTbx(QStringLiteral("t.tbx"), labels, kTricky).ok());
        QVERIFY(saveXliff(QStringLiteral("R&D <1>.xlf"), labels, kTricky).ok());
        QVERIFY(saveTmx(QStringLiteral("empty.tmx"), labels, {}).ok());
        StyleMap styles;
        styles.insert(1, QStringLiteral("<w:rPr>\r\n  <w:b/> \u00e9 \U0001F600\n</w:rPr>\n"));
        QVERIFY(saveStylesToFile(QStringLiteral("styles.xml"), styles).ok());
        for (const QString& file : QStringList{"t.tmx", "t.tbx", "R&D <1>.xlf", "empty.tmx", "styles.xml"}) {
            const Run r = run(xmllint, {QStringLiteral("--noout"), file});
            QVERIFY2(r.exitCode == 0, qPrintable(file + QStringLiteral(": ") + QString::fromUtf8(r.err)));
        }
        // The parser sees the texts that were written, CR and all.
        const Run seg = run(xmllint, {QStringLiteral("--xpath"), QStringLiteral("string(//tu[2]/tuv[2]/seg)"), QStringLiteral("t.tmx")});
        QCOMPARE(seg.out, QByteArray("cr\r\nlf\n"));  // xmllint ends its output with a line feed
    }

    // Strict consumers check the official schemas: every exchange export passes them, tricky
    // texts, a single row and an empty memory included.
    void exchangeFilesPassTheirSchemas_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("schema");
        QTest::addColumn<QList<ExportRow>>("rows");
        const QList<ExportRow> one{{QStringLiteral("One"), QStringLiteral("Eins")}};
        QTest::newRow("TMX") << "t.tmx" << int(test::Schema::Tmx14) << kTricky;
        QTest::newRow("TMX one row") << "one.tmx" << int(test::Schema::Tmx14) << one;
        QTest::newRow("TMX no row") << "empty.tmx" << int(test::Schema::Tmx14) << QList<ExportRow>{};
        QTest::newRow("XLIFF") << "t.xlf" << int(test::Schema::Xliff20) << kTricky;
        QTest::newRow("XLIFF one row") << "one.xlf" << int(test::Schema::Xliff20) << one;
        QTest::newRow("TBX") << "t.tbx" << int(test::Schema::TbxCore) << kTricky;
        QTest::newRow("TBX one row") << "one.tbx" << int(test::Schema::TbxCore) << one;
    }
    void exchangeFilesPassTheirSchemas() {
        QFETCH(QString, file);
        QFETCH(int, schema);
        QFETCH(QList<ExportRow>, rows);
        if (const QString why = test::schemaCheckUnavailable(); !why.isEmpty()) TESS_SKIP(qPrintable(why));
        test::TempWorkdir wd;
        const HeaderLabels labels{QStringLiteral("EN-us"), QStringLiteral("pt-BR")};
        Status saved;
        switch (test::Schema(schema)) {
        case test::Schema::Tmx14: saved = saveTmx(file, labels, rows); break;
        case test::Schema::Xliff20: saved = saveXliff(file, labels, rows); break;
        case test::Schema::TbxCore: saved = saveTbx(file, labels, rows); break;
        }
        QVERIFY2(saved.ok(), qPrintable(saved.errorMessage()));
        const QString errors = test::schemaErrors(file, test::Schema(schema));
        QVERIFY2(errors.isEmpty(), qPrintable(errors));
    }

    void pythonReadsCsvAndJson_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("csv") << "csv";
        QTest::newRow("json") << "json";
    }

    void pythonReadsCsvAndJson() {
        QFETCH(QString, kind);
        const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
        if (python.isEmpty()) TESS_SKIP("python3 is not installed");
        test::TempWorkdir wd;
        const HeaderLabels labels{QStringLiteral("EN"), QStringLiteral("Pt-BR")};
        const QString path = QStringLiteral("out.") + kind;
        const Status s = kind == QLatin1String("csv") ? saveCsv(path, labels, kTricky) : saveJson(path, kTricky);
        QVERIFY(s.ok());
        const Run r = run(python, {QStringLiteral("-c"), QString::fromUtf8(kPythonReader), kind, path});
        QVERIFY2(r.exitCode == 0, r.err.constData());
        const QJsonArray expected = rowsAsJson(kTricky, kind == QLatin1String("csv"), {QStringLiteral("en"), QStringLiteral("pt-br")});
        QCOMPARE(QJsonDocument::fromJson(r.out).array(), expected);
    }

    void libreOfficeOpensTheWorkbook() {
        const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
        const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
        if (soffice.isEmpty()) TESS_SKIP("LibreOffice is not installed");
        if (python.isEmpty()) TESS_SKIP("python3 is not installed");
        test::TempWorkdir wd;
        const HeaderLabels labels{QStringLiteral("EN"), QStringLiteral("PT")};
        QVERIFY(saveXlsx(QStringLiteral("book.xlsx"), labels, kTricky).ok());
        const QString profile = QUrl::fromLocalFile(wd.filePath(QStringLiteral("lo-profile"))).toString();
        const Run conv = run(soffice, {QStringLiteral("-env:UserInstallation=") + profile, QStringLiteral("--headless"),
                                       QStringLiteral("--convert-to"), QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76,1"),
                                       QStringLiteral("--outdir"), wd.path(), wd.filePath(QStringLiteral("book.xlsx"))},
                             180000);
        QVERIFY2(conv.exitCode == 0, conv.err.constData());
        QVERIFY2(QFile::exists(QStringLiteral("book.csv")), conv.out.constData());
        const Run r = run(python, {QStringLiteral("-c"), QString::fromUtf8(kPythonReader), QStringLiteral("csv"), QStringLiteral("book.csv")});
        QVERIFY2(r.exitCode == 0, r.err.constData());
        // LibreOffice keeps a line break inside a cell as a line feed: CR LF arrives as LF (a lone
        // CR arrives as it was written, which shows the workbook itself holds the CR).
        QList<ExportRow> seen = kTricky;
        for (ExportRow& row : seen) {
            row.source.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
            row.target.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        }
        QCOMPARE(QJsonDocument::fromJson(r.out).array(), rowsAsJson(seen, true, labels));
    }
};

TESS_GUILESS_TEST_MAIN(TestExportConsumers)
#include "tst_export_consumers.moc"
