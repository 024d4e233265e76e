// A test program whose checks skip for a missing prerequisite (support/core/prerequisites.h) must
// end with a main that reports the skip, and ctest must take that exit code as a skip: with
// QTEST_MAIN such a program reads as passed while its checks were left out.

#include "support/core/prerequisites.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

namespace {

const QString kTestsDir = QStringLiteral(TESS_SOURCE_DIR "/tests");

// tst_skip_reporting tests the mechanism itself and notes a missing prerequisite on purpose.
const QStringList kExempt = {QStringLiteral("app/core/tst_skip_reporting.cpp")};

QString readText(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// The test programs (paths relative to tests/) that call a check which may note a missing
// prerequisite.
QStringList programsThatMaySkip() {
    static const QRegularExpression call(QStringLiteral(R"(\b(schemaCheckUnavailable|notePrerequisiteMissing)\s*\()"));
    QStringList out;
    QDirIterator it(kTestsDir, {QStringLiteral("tst_*.cpp")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString rel = QDir(kTestsDir).relativeFilePath(it.next());
        if (!kExempt.contains(rel) && readText(it.filePath()).contains(call)) out.append(rel);
    }
    out.sort();
    return out;
}

// The ctest name tests/CMakeLists.txt gives a program: its folder path with '_', then the file.
QString testName(const QString& rel) {
    QString name = rel;
    name.chop(4);  // ".cpp"
    return name.replace(QLatin1Char('/'), QLatin1Char('_'));
}

}  // namespace

class TestSkipReportingMains : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The scan must see the programs it is about, or the checks below would pass on nothing.
    void scanFindsTheSchemaChecks() {
        const QStringList found = programsThatMaySkip();
        for (const char* known : {"termbase/tst_termbase.cpp", "aligner/tst_aligner_editing.cpp",
                                  "aligner/core/tst_aligner_writers.cpp"})
            QVERIFY2(found.contains(QLatin1String(known)), known);
    }

    void endsWithSkipReportingMain_data() {
        QTest::addColumn<QString>("file");
        for (const QString& rel : programsThatMaySkip()) QTest::newRow(qPrintable(rel)) << rel;
    }

    void endsWithSkipReportingMain() {
        QFETCH(QString, file);
        static const QRegularExpression mainLine(
            QStringLiteral(R"(^\s*(\w*_MAIN)\s*\(|\bint\s+main\s*\()"), QRegularExpression::MultilineOption);
        QStringList mains;
        for (const auto& m : mainLine.globalMatch(readText(kTestsDir + QLatin1Char('/') + file)))
            mains.append(m.captured(1).isEmpty() ? QStringLiteral("int main") : m.captured(1));
        QVERIFY2(mains == QStringList{QStringLiteral("TESS_TEST_MAIN")} ||
                     mains == QStringList{QStringLiteral("TESS_GUILESS_TEST_MAIN")},
                 qPrintable(file + QStringLiteral(" ends with ") + mains.join(QStringLiteral(", "))));
    }

    // ctest counts the skip code as a skip only for the programs it was declared for.
    void ctestTakesTheirSkipCode() {
        QProcess ctest;
        ctest.start(QStringLiteral("ctest"), {QStringLiteral("--test-dir"), QCoreApplication::applicationDirPath(),
                                              QStringLiteral("--show-only=json-v1")});
        QVERIFY2(ctest.waitForFinished(120000) && ctest.exitCode() == 0, ctest.readAllStandardError().constData());
        QHash<QString, int> skipCodes;
        const QJsonArray tests = QJsonDocument::fromJson(ctest.readAllStandardOutput()).object()[QLatin1String("tests")].toArray();
        for (const QJsonValue& t : tests) {
            int code = -1;
            for (const QJsonValue& p : t[QLatin1String("properties")].toArray())
                if (p[QLatin1String("name")].toString() == QLatin1String("SKIP_RETURN_CODE")) code = p[QLatin1String("value")].toInt();
            skipCodes.insert(t[QLatin1String("name")].toString(), code);
        }
        QVERIFY2(skipCodes.contains(QStringLiteral("app_core_tst_skip_reporting_mains")), "ctest lists no tests here");
        for (const QString& rel : programsThatMaySkip())
            QVERIFY2(skipCodes.value(testName(rel), -1) == tess::test::kSkippedExitCode, qPrintable(testName(rel)));
    }
};

QTEST_GUILESS_MAIN(TestSkipReportingMains)
#include "tst_skip_reporting_mains.moc"
