#!/usr/bin/env bash
# Installs what is missing, builds, and starts Tessaroven in a working directory that holds its
# run-time documents (docs/) and window icon (assets/icons/). The default working directory is
# the repository itself; set TESS_WORKDIR to use another one (the files are copied there).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${TESS_BUILD_DIR:-$here/build}"
"$here/scripts/install-deps.sh"
# Only the program: the tests and benchmarks would cost most of a first build's time and space.
"$here/scripts/configure.sh"
cmake --build "$build" -j"$(nproc)" --target tessaroven

workdir="${TESS_WORKDIR:-$here}"
if [ "$workdir" != "$here" ]; then
  mkdir -p "$workdir/docs/licenses" "$workdir/assets/icons"
  cp -n "$here/docs/SHORTCUTS.md" "$workdir/docs/" || true
  cp -n "$here/docs/licenses/EULA.md" "$workdir/docs/licenses/" || true
  cp -n "$here/assets/icons/logo.ico" "$workdir/assets/icons/" || true
fi
mkdir -p "$workdir/settings" "$workdir/databases"
cd "$workdir"
exec "$build/tessaroven" "$@"
