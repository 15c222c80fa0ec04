#!/bin/sh
# Runs WidgetEvents.txt in the driver, then WidgetEventsRun.txt in a new
# process on the same home folder.
#   WidgetEvents.sh DRIVER HOME SCRIPT_FOLDER OUT.json
set -u
driver=$1 home=$2 scripts=$3 out=$4
"$driver" --fresh-home "$home" "$scripts/WidgetEvents.txt" "$out" || exit 1
"$driver" --home "$home" "$scripts/WidgetEventsRun.txt" "${out%.json}Run.json" || exit 1
exit 0
