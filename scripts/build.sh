#!/usr/bin/env bash
# Configures and builds the tree into build/ (or $BRAVEL_BUILD_DIR), with
# $BRAVEL_JOBS jobs (default: every core).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${BRAVEL_BUILD_DIR:-$top/build}
jobs=${BRAVEL_JOBS:-$(nproc 2>/dev/null || echo 2)}
# Options given here (the sanitizer runs' flags) are applied on every run.
if [ ! -f "$build/build.ninja" ] || [ $# -gt 0 ]; then
  cmake -S "$top" -B "$build" -G Ninja "$@"
fi
cmake --build "$build" --parallel "$jobs"
