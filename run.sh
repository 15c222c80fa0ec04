#!/usr/bin/env bash
# Installs what is missing, builds, and starts the environment.
set -euo pipefail
top=$(cd "$(dirname "$0")" && pwd)
"$top/scripts/install-deps.sh"
"$top/scripts/build.sh"
build=${BRAVEL_BUILD_DIR:-$top/build}
exec "$build/apps/bravel/bravel" "$@"
