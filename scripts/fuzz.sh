#!/usr/bin/env bash
# Builds the fuzz targets with Debian's clang for libFuzzer (AddressSanitizer
# and UndefinedBehaviorSanitizer) and fuzzes each for a bounded time from its
# committed corpus.
#
#   scripts/fuzz.sh [-t SECONDS] [TARGET...]
#
# -t: seconds each target runs (default 60); TARGET: names from the build's
# fuzz-targets.txt (default: every target). $BRAVEL_FUZZ_BUILD_DIR is the
# build folder (default build-fuzz beside build/), $BRAVEL_JOBS the number of
# build jobs and of targets fuzzed at once.
#
# The committed corpus is only read. Inputs that raise coverage are kept in
# the build folder's fuzz-corpus/<target>/ and read again by the next run. A
# finding is written to fuzz-findings/<target>/ with the command that replays
# it; the script then exits 1. The normal test run only replays the
# committed inputs (ctest -R fuzz_replay).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
seconds=60
while getopts "t:h" option; do
  case $option in
  t) seconds=$OPTARG ;;
  *)
    sed -n '2,17p' "$0" | sed 's/^# \{0,1\}//'
    exit 2
    ;;
  esac
done
shift $((OPTIND - 1))
case $seconds in
'' | *[!0-9]*)
  echo "fuzz.sh: -t takes a whole number of seconds" >&2
  exit 2
  ;;
esac

"$top/scripts/install-deps.sh" --fuzz
jobs=${BRAVEL_JOBS:-$(nproc 2>/dev/null || echo 2)}
build=${BRAVEL_FUZZ_BUILD_DIR:-${BRAVEL_BUILD_DIR:-$top/build}-fuzz}
flags="-fsanitize=address,undefined,fuzzer-no-link -fno-sanitize-recover=all -fno-omit-frame-pointer"
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$top" -B "$build" -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBRAVEL_BUILD_TESTS=OFF -DBRAVEL_FUZZ=ON \
    "-DCMAKE_C_FLAGS=$flags" "-DCMAKE_CXX_FLAGS=$flags"
fi
list=$build/fuzz-targets.txt
[ -f "$list" ] || cmake "$build" >/dev/null

declare -A program corpus seeds
names=()
while IFS=$'\t' read -r name binary committed more; do
  [ -n "$name" ] || continue
  names+=("$name")
  program[$name]=$binary
  corpus[$name]=$committed
  seeds[$name]=$more
done <"$list"

wanted=("$@")
if [ ${#wanted[@]} -eq 0 ]; then
  wanted=("${names[@]}")
fi
for name in "${wanted[@]}"; do
  if [ -z "${program[$name]+set}" ]; then
    echo "fuzz.sh: no fuzz target $name (targets: ${names[*]})" >&2
    exit 2
  fi
done

cmake --build "$build" --parallel "$jobs" --target "${wanted[@]}"

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:intercept_strndup=0 ${ASAN_OPTIONS:-}"
export LSAN_OPTIONS="suppressions=$top/scripts/lsan.supp:print_suppressions=0 ${LSAN_OPTIONS:-}"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1 ${UBSAN_OPTIONS:-}"

# One target: fuzzed in a scratch folder of its own (some readers write
# beside their input), new inputs into its kept corpus, findings into its
# findings folder; the last lines of its log say how it went.
run_target() {
  local name=$1 work=$build/fuzz-corpus/$1 findings=$build/fuzz-findings/$1
  local scratch=$build/fuzz-scratch/$1 log=$build/fuzz-logs/$1.log
  mkdir -p "$work" "$findings" "$scratch" "$(dirname "$log")"
  local inputs=("$work" "${corpus[$name]}")
  local seed
  IFS='|' read -r -a more <<<"${seeds[$name]}"
  for seed in "${more[@]}"; do
    [ -n "$seed" ] && inputs+=("$seed")
  done
  local status=0
  (cd "$scratch" && "${program[$name]}" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -max_len=65536 -print_final_stats=1 -artifact_prefix="$findings/" "${inputs[@]}") >"$log" 2>&1 ||
    status=$?
  local runs rate
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -n 1)
  if [ "$status" -eq 0 ]; then
    echo "$name: ${runs:-?} runs, ${rate:-?} runs/s, $(find "$work" -type f | wc -l) kept inputs"
    return 0
  fi
  echo "$name: FINDING (exit $status); log: $log"
  local found
  for found in "$findings"/*; do
    [ -f "$found" ] && echo "  replay: ${program[$name]} $found"
  done
  return 1
}

echo "Fuzzing ${#wanted[@]} targets for $seconds s each, $jobs at a time"
failed=0
running=0
for name in "${wanted[@]}"; do
  run_target "$name" &
  running=$((running + 1))
  if [ "$running" -ge "$jobs" ]; then
    wait -n || failed=1
    running=$((running - 1))
  fi
done
while [ "$running" -gt 0 ]; do
  wait -n || failed=1
  running=$((running - 1))
done
if [ "$failed" -ne 0 ]; then
  echo "fuzz.sh: findings above; fix the reader, then commit the input under the target's corpus folder"
  exit 1
fi
echo "fuzz.sh: no finding"
