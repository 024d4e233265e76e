#!/usr/bin/env bash
# Configures and builds every target (the program, the tests, the benchmarks) into build/ (or
# $TESS_BUILD_DIR). Extra arguments go to the configure step.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${TESS_BUILD_DIR:-$here/build}"
"$here/scripts/configure.sh" "$@"
cmake --build "$build" -j"$(nproc)"
