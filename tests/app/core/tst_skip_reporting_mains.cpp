// A test program that may skip cases (support/core/prerequisites.h), itself or through a helper in
// tests/support, must skip with TESS_SKIP and end with a main that reports the skip, and ctest must
// take that exit code as a skip: with a bare QSKIP or QTEST_MAIN such a program reads as passed
// while its checks were left out.

#include "support/core/prerequisites.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QtTest>

namespace {

const QString kTestsDir = QStringLiteral(TESS_SOURCE_DIR "/tests");

// tst_skip_reporting tests the mechanism itself and notes a missing prerequisite on purpose.
const QStringList kExempt = {QStringLiteral("app/core/tst_skip_reporting.cpp")};

QString readText(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

const QRegularExpression& skipCall() {
    static const QRegularExpression call(
        QStringLiteral(R"(\b(QSKIP|TESS_SKIP|schemaCheckUnavailable|notePrerequisiteMissing)\s*\()"));
    return call;
}

QStringList filesUnder(const QString& dir, const QStringList& patterns) {
    QStringList out;
    QDirIterator it(dir, patterns, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) out.append(it.next());
    out.sort();
    return out;
}

// The helpers in tests/support (as the header a program includes, "support/...h") whose header or
// source may skip.
QStringList supportHeadersThatMaySkip() {
    QSet<QString> headers;
    const QString supportDir = kTestsDir + QStringLiteral("/support");
    for (const QString& path : filesUnder(supportDir, {QStringLiteral("*.h"), QStringLiteral("*.cpp")})) {
        if (path.endsWith(QLatin1String("/prerequisites.h")) || path.endsWith(QLatin1String("/prerequisites.cpp"))) continue;
        if (!readText(path).contains(skipCall())) continue;
        QString header = QDir(kTestsDir).relativeFilePath(path);
        header.replace(QRegularExpression(QStringLiteral(R"(\.cpp$)")), QStringLiteral(".h"));
        headers.insert(header);
    }
    QStringList out(headers.begin(), headers.end());
    out.sort();
    return out;
}

// The test programs (paths relative to tests/) that skip, or call a helper that may.
QStringList programsThatMaySkip() {
    const QStringList helpers = supportHeadersThatMaySkip();
    QStringList out;
    for (const QString& path : filesUnder(kTestsDir, {QStringLiteral("tst_*.cpp")})) {
        const QString rel = QDir(kTestsDir).relativeFilePath(path);
        if (kExempt.contains(rel)) continue;
        const QString text = readText(path);
        bool maySkip = text.contains(skipCall());
        for (const QString& h : helpers)
            maySkip = maySkip || text.contains(QStringLiteral("#include \"") + h + QLatin1Char('"'));
        if (maySkip) out.append(rel);
    }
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
    // The scan must see the programs it is about, or the checks below would pass on nothing: those
    // that skip through the schema helper, and those that skip for reasons of their own.
    void scanFindsTheProgramsThatMaySkip() {
        QVERIFY(supportHeadersThatMaySkip().contains(QStringLiteral("support/core/schema_check.h")));
        const QStringList found = programsThatMaySkip();
        for (const char* known : {"termbase/tst_termbase.cpp", "aligner/tst_aligner_editing.cpp",
                                  "aligner/core/tst_aligner_writers.cpp", "projects/tst_project_archives.cpp",
                                  "platform/tst_similarity.cpp", "app/tst_startup.cpp"})
            QVERIFY2(found.contains(QLatin1String(known)), known);
    }

    // A bare QSKIP is not noted, so its program would still exit 0: every skip goes through the
    // one macro that notes it.
    void noBareSkip_data() {
        QTest::addColumn<QString>("file");
        for (const QString& path : filesUnder(kTestsDir, {QStringLiteral("*.cpp"), QStringLiteral("*.h")})) {
            const QString rel = QDir(kTestsDir).relativeFilePath(path);
            if (rel != QLatin1String("support/core/prerequisites.h") && !kExempt.contains(rel) &&
                rel != QLatin1String("app/core/tst_skip_reporting_mains.cpp"))
                QTest::newRow(qPrintable(rel)) << rel;
        }
    }

    void noBareSkip() {
        QFETCH(QString, file);
        static const QRegularExpression bare(QStringLiteral(R"((?<![\w])QSKIP\s*\()"));
        // Comments may name it.
        static const QRegularExpression comment(QStringLiteral(R"(//[^\n]*)"));
        const QString code = readText(kTestsDir + QLatin1Char('/') + file).remove(comment);
        QVERIFY2(!code.contains(bare), qPrintable(file));
    }

    void endsWithSkipReportingMain_data() {
        QTest::addColumn<QString>("file");
        for (const QString& rel : programsThatMaySkip()) QTest::newRow(qPrintable(rel)) << rel;
    }

    void endsWithSkipReportingMain() {
        QFETCH(QString, file);
        static const QRegularExpression mainLine(
            QStringLiteral(R"(^\s*(\w*_MAIN)\s*\(|\bint\s+main\s*\()"), QRegularExpression::MultilineOption);
        const QString text = readText(kTestsDir + QLatin1Char('/') + file);
        QStringList mains;
        for (const auto& m : mainLine.globalMatch(text))
            mains.append(m.captured(1).isEmpty() ? QStringLiteral("int main") : m.captured(1));
        // A main of its own (one that sets up a namespace first, say) hands QTest's result on, read
        // after qExec has run (as arguments of one call the two could be evaluated the other way).
        const bool ownMainReports = mains == QStringList{QStringLiteral("int main")} &&
                                    text.contains(QStringLiteral("exitCodeReportingSkips(result, test::prerequisiteMissing())"));
        QVERIFY2(mains == QStringList{QStringLiteral("TESS_TEST_MAIN")} ||
                     mains == QStringList{QStringLiteral("TESS_GUILESS_TEST_MAIN")} || ownMainReports,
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
