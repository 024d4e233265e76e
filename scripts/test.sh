#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test offscreen in a network namespace that has
# loopback alone, so no test can reach a public address. Extra arguments go to ctest.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${TESS_BUILD_DIR:-$here/build}"
"$here/scripts/install-deps.sh"
"$here/scripts/build.sh"

export QT_QPA_PLATFORM=offscreen
ctest_cmd=(ctest --test-dir "$build" --output-on-failure -j"$(nproc)" "$@")
if unshare -n true 2>/dev/null; then
  exec unshare -n sh -c 'ip link set lo up && exec "$@"' sh "${ctest_cmd[@]}"
else
  echo "unshare -n is refused here: running the tests without an isolated network namespace." >&2
  exec "${ctest_cmd[@]}"
fi
