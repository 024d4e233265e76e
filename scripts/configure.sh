#!/usr/bin/env bash
# Configures build/ (or $TESS_BUILD_DIR) with ccache when it is installed. Arguments go to cmake.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${TESS_BUILD_DIR:-$here/build}"
launcher=()
if command -v ccache >/dev/null 2>&1; then
  # Several checkouts of the tree share one cache when paths are taken relative to their base.
  # The settings travel in the launcher itself: an export here would reach only this configure
  # step, not the compiles that later builds run.
  base="${CCACHE_BASEDIR:-$(dirname "$here")}"
  ccache_cmd="env;CCACHE_BASEDIR=$base;CCACHE_NOHASHDIR=1;ccache"
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER="$ccache_cmd" -DCMAKE_C_COMPILER_LAUNCHER="$ccache_cmd")
fi
cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE="${CMAKE_BUILD_TYPE:-RelWithDebInfo}" "${launcher[@]}" "$@" >/dev/null
