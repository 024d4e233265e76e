#include "app/core/database_manager.h"
#include "export/core/table_data_writers.h"
#include "export/core/tbx_writer.h"
#include "export/core/text_writers.h"
#include "export/core/tmx_writer.h"
#include "export/core/working_rows.h"
#include "export/core/xliff_writer.h"
#include "support/core/log_capture.h"
#include "support/core/temp_workdir.h"

#include <QDir>
#include <QFile>
#include <QtTest>

using namespace tess;
using namespace tess::exporter;

namespace {

struct FormatSteps {
    const char* name;
    const char* logPrefix;
    Status (*save)(const QString&, const HeaderLabels&, const QList<ExportRow>&);
    Result<QByteArray> (*build)(const QString&, const HeaderLabels&, const QList<ExportRow>&);
    bool xml;  // refuses the characters XML cannot carry
};

const QList<FormatSteps>& formats() {
    static const QList<FormatSteps> all{
        {"TXT", "TXT file saved: ", [](const QString& p, const HeaderLabels&, const QList<ExportRow>& r) { return saveTxt(p, r); },
         [](const QString&, const HeaderLabels&, const QList<ExportRow>& r) { return txtBytes(r); }, false},
        {"Tab-Delimited Text", "Tab-Delimited Text file saved: ", saveTabDelimited,
         [](const QString&, const HeaderLabels& l, const QList<ExportRow>& r) { return tabDelimitedBytes(l, r); }, false},
        {"CSV", "CSV file saved: ", saveCsv, [](const QString&, const HeaderLabels& l, const QList<ExportRow>& r) { return csvBytes(l, r); }, false},
        {"JSON", "JSON file saved: ", [](const QString& p, const HeaderLabels&, const QList<ExportRow>& r) { return saveJson(p, r); },
         [](const QString&, const HeaderLabels&, const QList<ExportRow>& r) { return jsonBytes(r); }, false},
        {"XLSX", "XLSX file saved: ", saveXlsx, nullptr, true},
        {"TMX", "TMX file saved: ", saveTmx, [](const QString&, const HeaderLabels& l, const QList<ExportRow>& r) { return tmxBytes(l, r); }, true},
        {"TBX", "TBX file saved: ", saveTbx, [](const QString&, const HeaderLabels& l, const QList<ExportRow>& r) { return tbxBytes(l, r); }, true},
        {"XLIFF", "XLIFF file saved: ", saveXliff,
         [](const QString& p, const HeaderLabels& l, const QList<ExportRow>& r) { return xliffBytes(l, r, p); }, true},
    };
    return all;
}

const HeaderLabels kLabels{QStringLiteral("EN"), QStringLiteral("DE")};
const QList<ExportRow> kRows{{QStringLiteral("Hello"), QStringLiteral("Hallo")}, {QStringLiteral("World"), QStringLiteral("Welt")}};

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void addFormatRows() {
    QTest::addColumn<int>("format");
    for (int i = 0; i < formats().size(); ++i) QTest::newRow(formats()[i].name) << i;
}

}  // namespace

class TestExportFiles : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void writesTheFileThenLogs_data() { addFormatRows(); }
    void writesTheFileThenLogs() {
        QFETCH(int, format);
        const FormatSteps& f = formats()[format];
        test::TempWorkdir wd;
        test::LogCapture log;
        // An existing, longer file is replaced whole.
        wd.writeFile(QStringLiteral("out/export.file"), QByteArray(100000, 'z'));
        const QString path = QStringLiteral("out/export.file");
        const Status s = f.save(path, kLabels, kRows);
        QVERIFY2(s.ok(), qPrintable(s.errorMessage()));
        const QByteArray written = readAll(path);
        QVERIFY(!written.isEmpty());
        QVERIFY(!written.contains("zzz"));
        if (f.build) QCOMPARE(written, *f.build(path, kLabels, kRows));
        QCOMPARE(log.messages(LogLevel::Info), QStringList{QString::fromLatin1(f.logPrefix) + path});
        QCOMPARE(QDir(QStringLiteral("out")).entryList(QDir::Files | QDir::Hidden), QStringList{"export.file"});
    }

    void emptyPathWritesNothing_data() { addFormatRows(); }
    void emptyPathWritesNothing() {
        QFETCH(int, format);
        test::TempWorkdir wd(false);
        test::LogCapture log;
        QVERIFY(formats()[format].save(QString(), kLabels, kRows).ok());
        QVERIFY(log.messages().isEmpty());
        QVERIFY(QDir::current().entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
    }

    void unwritablePathFails_data() {
        QTest::addColumn<int>("format");
        QTest::addColumn<bool>("isFolder");
        for (int i = 0; i < formats().size(); ++i) {
            QTest::addRow("%s, missing folder", formats()[i].name) << i << false;
            QTest::addRow("%s, path is a folder", formats()[i].name) << i << true;
        }
    }
    void unwritablePathFails() {
        QFETCH(int, format);
        QFETCH(bool, isFolder);
        test::TempWorkdir wd;
        test::LogCapture log;
        const QString path = isFolder ? QStringLiteral("settings") : QStringLiteral("no/such/folder/out.file");
        const Status s = formats()[format].save(path, kLabels, kRows);
        QVERIFY(!s.ok());
        QVERIFY(!s.errorMessage().isEmpty());
        QVERIFY(log.messages().isEmpty());
        QVERIFY(!QDir(QStringLiteral("no")).exists());
        QVERIFY(QFileInfo(QStringLiteral("settings")).isDir());
    }

    // A text the format cannot store fails the export before the disk is touched: the file that
    // was there stays exactly as it was.
    void refusedTextLeavesTheOldFile_data() {
        QTest::addColumn<int>("format");
        QTest::addColumn<QString>("bad");
        for (int i = 0; i < formats().size(); ++i) {
            QTest::addRow("%s, broken surrogate", formats()[i].name) << i << QString(QChar(0xDBFF));
            if (formats()[i].xml) {
                QTest::addRow("%s, NUL", formats()[i].name) << i << QString(QChar(0));
                QTest::addRow("%s, form feed", formats()[i].name) << i << QStringLiteral("\f");
            }
        }
    }
    void refusedTextLeavesTheOldFile() {
        QFETCH(int, format);
        QFETCH(QString, bad);
        test::TempWorkdir wd;
        test::LogCapture log;
        wd.writeFile(QStringLiteral("kept.file"), "earlier export");
        QList<ExportRow> rows = kRows;
        rows.append({QStringLiteral("x"), QStringLiteral("y") + bad + QStringLiteral("y")});
        QVERIFY(!formats()[format].save(QStringLiteral("kept.file"), kLabels, rows).ok());
        QCOMPARE(wd.readFile(QStringLiteral("kept.file")), QByteArray("earlier export"));
        QCOMPARE(QDir::current().entryList(QDir::Files | QDir::Hidden), QStringList{"kept.file"});
        QVERIFY(log.messages().isEmpty());
    }

    void workingRows() {
        test::TempWorkdir wd;
        {
            auto db = DatabaseManager::open(WORKING_DB);
            QVERIFY(db.ok());
            QVERIFY(db->execute(QStringLiteral("CREATE TABLE data (source TEXT, target TEXT)")).ok());
            QVERIFY(db->execute(QStringLiteral("INSERT INTO data VALUES ('a', NULL), (NULL, 'b'), ('', ''), ('<-1->c<-1->', 'd\nd')")).ok());
        }
        const auto rows = readWorkingRows(WORKING_DB);
        QVERIFY2(rows.ok(), qPrintable(rows.errorMessage()));
        const QList<ExportRow> expected{{"a", ""}, {"", "b"}, {"", ""}, {"<-1->c<-1->", "d\nd"}};
        QCOMPARE(*rows, expected);

        const auto noTable = readWorkingRows(QStringLiteral("databases/other.db"));
        QVERIFY(!noTable.ok());
        QVERIFY(noTable.errorMessage().contains(QStringLiteral("data")));
    }
};

QTEST_GUILESS_MAIN(TestExportFiles)
#include "tst_export_files.moc"
