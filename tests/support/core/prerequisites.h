#pragma once
// Some checks need what a machine may lack (xmllint, the official schemas beside the checkout, a
// mount namespace, a processor feature, an ordinary user). Without it they skip their cases, and
// the program says so to ctest instead of passing quietly: a program that skipped anything exits
// with kSkippedExitCode when nothing failed, which tests/CMakeLists.txt sets and declares as its
// SKIP_RETURN_CODE. A failure still fails.
//
//   TESS_SKIP("why")                    in place of QSKIP: notes the skip, then skips
//   TESS_TEST_MAIN(TestClass)           in place of QTEST_MAIN (a QApplication in widget tests)
//   TESS_GUILESS_TEST_MAIN(TestClass)   in place of QTEST_GUILESS_MAIN / QTEST_APPLESS_MAIN
//
// A program with a main of its own ends with
//   const int result = QTest::qExec(&tc, argc, argv);
//   return tess::test::exitCodeReportingSkips(result, tess::test::prerequisiteMissing());
// tests/app/core/tst_skip_reporting_mains.cpp checks that no program skips with a bare QSKIP and
// that every program that may skip, itself or through a helper here, ends with such a main.

#include <QCoreApplication>
#include <QtTest>

namespace tess::test {

inline constexpr int kSkippedExitCode = TESS_TEST_SKIP_CODE;

// Called by a check that found its prerequisite missing (and so skips).
void notePrerequisiteMissing();
bool prerequisiteMissing();
// The program's exit code from QTest's result: the failures when any, else the skip code when a
// prerequisite was missing, else 0.
int exitCodeReportingSkips(int qtestResult, bool missing);

}  // namespace tess::test

// QSKIP alone would leave the program passing in ctest's summary.
#define TESS_SKIP(description)                     \
    do {                                           \
        ::tess::test::notePrerequisiteMissing();   \
        QSKIP(description);                        \
    } while (false)

// The mains of QTest with the same set-up (QTEST_MAIN_SETUP is QTEST_MAIN's: a QApplication where
// the program links Qt Widgets), returning the skip code instead of passing.
#define TESS_TEST_MAIN_WITH_SETUP(TestObject, ...)                                            \
    int main(int argc, char* argv[]) {                                                        \
        QT_PREPEND_NAMESPACE(QTest::Internal::callInitMain)<TestObject>();                    \
        __VA_ARGS__                                                                           \
        TestObject tc;                                                                        \
        QTEST_SET_MAIN_SOURCE_PATH                                                            \
        const int result = QTest::qExec(&tc, argc, argv);                                     \
        return tess::test::exitCodeReportingSkips(result, tess::test::prerequisiteMissing()); \
    }
#define TESS_TEST_MAIN(TestObject) TESS_TEST_MAIN_WITH_SETUP(TestObject, QTEST_MAIN_SETUP())
#define TESS_GUILESS_TEST_MAIN(TestObject) TESS_TEST_MAIN_WITH_SETUP(TestObject, QTEST_QAPP_SETUP(QCoreApplication))
