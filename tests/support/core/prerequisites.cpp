#include "support/core/prerequisites.h"

namespace tess::test {

namespace {
bool g_missing = false;
}  // namespace

void notePrerequisiteMissing() { g_missing = true; }

bool prerequisiteMissing() { return g_missing; }

int exitCodeReportingSkips(int qtestResult, bool missing) {
    // QTest returns the number of failures: that many of them must not read as a skip.
    if (qtestResult != 0) return qtestResult == kSkippedExitCode ? 1 : qtestResult;
    return missing ? kSkippedExitCode : 0;
}

}  // namespace tess::test
