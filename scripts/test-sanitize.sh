#!/usr/bin/env bash
# Builds every target with AddressSanitizer and UndefinedBehaviorSanitizer into build-asan/ (or
# $TESS_BUILD_DIR) and runs the whole suite there, offscreen and with loopback alone, like
# scripts/test.sh. Any leak, memory error or undefined behaviour fails the test program that met
# it. Extra arguments go to ctest.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
export TESS_BUILD_DIR="${TESS_BUILD_DIR:-$here/build-asan}"
"$here/scripts/install-deps.sh"
# No optimisation and line tables only: a much quicker build, and the reports still name lines.
"$here/scripts/build.sh" -DTESS_SANITIZE=ON -DTESS_BUILD_BENCH=OFF -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O0 -g1 -DNDEBUG"

# The suppression file names the system libraries' functions whose memory lives for the whole run
# (fontconfig under pango's font map, Qt's gesture manager and Qt Pdf), never a whole library and
# never the program's own code. The system libraries are built without frame pointers, so the fast
# unwinder would cut each leak's stack at the first library frame, leaving neither those functions
# nor ours in it: unwind fully, and deep enough to get through fontconfig's recursion (seventy
# frames seen). This makes the busiest programs about ten times slower than fast unwinding.
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:fast_unwind_on_malloc=0:malloc_context_size=128"
export LSAN_OPTIONS="suppressions=$here/tests/sanitizer/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
exec "$here/scripts/ctest-isolated.sh" "$TESS_BUILD_DIR" "$@"
