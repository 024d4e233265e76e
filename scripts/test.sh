#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test offscreen in a network namespace that has
# loopback alone, so no test can reach a public address. Extra arguments go to ctest.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${TESS_BUILD_DIR:-$here/build}"
"$here/scripts/install-deps.sh"
"$here/scripts/build.sh"

exec "$here/scripts/ctest-isolated.sh" "$build" "$@"
