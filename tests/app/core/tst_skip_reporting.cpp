// A test program whose checks skipped for a missing prerequisite must not read as passed in
// ctest's summary, and a failure must still read as a failure.

#include "support/core/prerequisites.h"
#include "support/core/schema_check.h"

#include <QProcess>
#include <QtTest>

using namespace tess;

class TestSkipReporting : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void exitCode_data() {
        QTest::addColumn<int>("failures");
        QTest::addColumn<bool>("missing");
        QTest::addColumn<int>("expected");
        QTest::newRow("all ran and passed") << 0 << false << 0;
        QTest::newRow("passed, a prerequisite missing") << 0 << true << test::kSkippedExitCode;
        QTest::newRow("a failure wins over the skip") << 2 << true << 2;
        QTest::newRow("as many failures as the skip code") << test::kSkippedExitCode << true << 1;
        QTest::newRow("as many failures as the skip code, nothing missing") << test::kSkippedExitCode << false << 1;
    }

    void exitCode() {
        QFETCH(int, failures);
        QFETCH(bool, missing);
        QFETCH(int, expected);
        QCOMPARE(test::exitCodeReportingSkips(failures, missing), expected);
    }

    // Schemas that are not where the checks look make the program report a skip.
    void missingSchemasAreNoted() {
        QVERIFY(!test::prerequisiteMissing());
        qputenv("TESS_SCHEMAS_DIR", QByteArray("/nonexistent/schemas"));
        const QString why = test::schemaCheckUnavailable();
        qunsetenv("TESS_SCHEMAS_DIR");
        QVERIFY(!why.isEmpty());
        QVERIFY(test::prerequisiteMissing());
    }

    // Any other reason to skip is noted the same way, so the program's exit code says so. A child
    // run of this program takes the two cases below alone, so that nothing before them noted a skip.
    void skipIsNoted() {
        if (qEnvironmentVariableIsSet("TESS_SKIP_PROBE")) TESS_SKIP("a reason of this machine");
        QProcess probe;
        auto env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TESS_SKIP_PROBE"), QStringLiteral("1"));
        probe.setProcessEnvironment(env);
        probe.start(QCoreApplication::applicationFilePath(), {QStringLiteral("skipIsNoted"), QStringLiteral("skipWasNoted")});
        QVERIFY(probe.waitForFinished(60000));
        const QByteArray out = probe.readAllStandardOutput();
        QVERIFY2(probe.exitCode() == 0 && out.contains("SKIP   : TestSkipReporting::skipIsNoted") &&
                     out.contains("PASS   : TestSkipReporting::skipWasNoted"),
                 out.constData());
    }

    void skipWasNoted() {
        if (!qEnvironmentVariableIsSet("TESS_SKIP_PROBE")) return;
        QVERIFY(test::prerequisiteMissing());
        QCOMPARE(test::exitCodeReportingSkips(0, test::prerequisiteMissing()), test::kSkippedExitCode);
    }
};

QTEST_GUILESS_MAIN(TestSkipReporting)
#include "tst_skip_reporting.moc"
