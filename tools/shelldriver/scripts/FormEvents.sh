#!/bin/sh
# Runs FormEvents.txt in the driver, then FormEventsReopen.txt in a new
# process on the same home folder.
#   FormEvents.sh DRIVER HOME SCRIPT_FOLDER OUT.json
set -u
driver=$1 home=$2 scripts=$3 out=$4
"$driver" --fresh-home "$home" "$scripts/FormEvents.txt" "$out" || exit 1
"$driver" --home "$home" "$scripts/FormEventsReopen.txt" "${out%.json}Reopen.json" || exit 1
exit 0
