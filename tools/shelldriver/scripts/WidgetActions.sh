#!/bin/sh
# Runs WidgetActions.txt in the driver, then WidgetActionsReopen.txt and
# WidgetActionsRecode.txt, each in a new process on the same home folder.
#   WidgetActions.sh DRIVER HOME SCRIPT_FOLDER OUT.json
set -u
driver=$1 home=$2 scripts=$3 out=$4
"$driver" --fresh-home "$home" "$scripts/WidgetActions.txt" "$out" || exit 1
"$driver" --home "$home" "$scripts/WidgetActionsReopen.txt" "${out%.json}Reopen.json" || exit 1
"$driver" --home "$home" "$scripts/WidgetActionsRecode.txt" "${out%.json}Recode.json" || exit 1
exit 0
