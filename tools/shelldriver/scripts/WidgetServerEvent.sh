#!/bin/sh
# Runs WidgetServerEvent.txt in the driver, then WidgetServerEventBuild.txt
# in a new process on the same home folder.
#   WidgetServerEvent.sh DRIVER HOME SCRIPT_FOLDER OUT.json
set -u
driver=$1 home=$2 scripts=$3 out=$4
"$driver" --fresh-home "$home" "$scripts/WidgetServerEvent.txt" "$out" || exit 1
"$driver" --home "$home" "$scripts/WidgetServerEventBuild.txt" "${out%.json}Build.json" || exit 1
exit 0
