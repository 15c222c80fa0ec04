#!/bin/sh
# Every run of storerecord, failed ones too, leaves the temporary folder as
# it found it. Usage: cleanup-check.sh <storerecord program>
set -u
tool=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/tmp" "$work/in"
printf '<?xml version="1.0"?>\r\n<brn:BravelFile><brn:header><broken' > "$work/in/Broken.Bfr"
printf 'plain text' > "$work/in/site.js"
failed=0
run() {
  expected=$1
  shift
  TMPDIR="$work/tmp" "$tool" "$@" > /dev/null 2>&1
  status=$?
  if [ "$status" -ne "$expected" ]; then
    echo "storerecord $*: exit code $status, expected $expected"
    failed=1
  fi
  left=$(ls -A "$work/tmp")
  if [ -n "$left" ]; then
    echo "storerecord $*: left behind in the temporary folder: $left"
    rm -rf "$work/tmp"/*
    failed=1
  fi
}
run 0 convert "$work/in/site.js" "$work/out.js"
run 1 convert "$work/in/Broken.Bfr" "$work/out.Bfr"
run 1 convert "$work/in/Missing.Bfr" "$work/out.Bfr"
run 1 convert "$work/in/site.js" "$work/no/such/folder/out.js"
run 1 check "$work/in"
exit $failed
