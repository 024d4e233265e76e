// A test program whose checks skipped for a missing prerequisite must not read as passed in
// ctest's summary, and a failure must still read as a failure.

#include "support/core/prerequisites.h"
#include "support/core/schema_check.h"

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
};

QTEST_GUILESS_MAIN(TestSkipReporting)
#include "tst_skip_reporting.moc"
