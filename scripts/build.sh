#!/usr/bin/env bash
# Configures and builds the tree into build/ (or $BRAVEL_BUILD_DIR), with
# $BRAVEL_JOBS jobs (default: every core).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${BRAVEL_BUILD_DIR:-$top/build}
jobs=${BRAVEL_JOBS:-$(nproc 2>/dev/null || echo 2)}
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$top" -B "$build" -G Ninja "$@"
fi
cmake --build "$build" --parallel "$jobs"
