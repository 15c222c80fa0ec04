#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole test suite.
# --tsan: builds into a second folder ($BRAVEL_BUILD_DIR-tsan) with
# ThreadSanitizer and runs the stress tests (names holding "stress") there.
set -euo pipefail
top=$(cd "$(dirname "$0")" && pwd)
"$top/scripts/install-deps.sh"
if [ "${1:-}" = "--tsan" ]; then
  build=${BRAVEL_BUILD_DIR:-$top/build}-tsan
  BRAVEL_BUILD_DIR=$build "$top/scripts/build.sh" \
    -DCMAKE_C_FLAGS=-fsanitize=thread -DCMAKE_CXX_FLAGS=-fsanitize=thread
  cd "$build"
  TSAN_OPTIONS="halt_on_error=1 ${TSAN_OPTIONS:-}" ctest --output-on-failure --no-tests=error \
    --parallel "$(nproc 2>/dev/null || echo 2)" --timeout 600 -R "[Ss]tress" </dev/null
  exit
fi
"$top/scripts/build.sh"
build=${BRAVEL_BUILD_DIR:-$top/build}
jobs=$(nproc 2>/dev/null || echo 2)
cd "$build"
ctest --output-on-failure --parallel "$jobs" --timeout 600 </dev/null
