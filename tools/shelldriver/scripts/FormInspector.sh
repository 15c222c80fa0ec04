#!/bin/sh
# Runs FormInspector.txt in the driver, then FormInspectorReopen.txt in a
# new process on the same home folder.
#   FormInspector.sh DRIVER HOME SCRIPT_FOLDER OUT.json
set -u
driver=$1 home=$2 scripts=$3 out=$4
"$driver" --fresh-home "$home" "$scripts/FormInspector.txt" "$out" || exit 1
"$driver" --home "$home" "$scripts/FormInspectorReopen.txt" "${out%.json}Reopen.json" || exit 1
exit 0
