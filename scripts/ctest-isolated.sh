#!/usr/bin/env bash
# Runs the tests of one build directory offscreen, in a network namespace that has loopback alone,
# so no test can reach a public address. Usage: ctest-isolated.sh BUILD_DIR [ctest arguments].
set -euo pipefail
build="$1"
shift
export QT_QPA_PLATFORM=offscreen
ctest_cmd=(ctest --test-dir "$build" --output-on-failure -j"$(nproc)" "$@")
if unshare -n true 2>/dev/null; then
  exec unshare -n sh -c 'ip link set lo up && exec "$@"' sh "${ctest_cmd[@]}"
else
  echo "unshare -n is refused here: running the tests without an isolated network namespace." >&2
  exec "${ctest_cmd[@]}"
fi
