#!/bin/sh
# Runs BandResizer.txt in the driver, then BandResizerRestart.txt in a new
# process on the same home folder.
#   BandResizer.sh DRIVER HOME SCRIPT_FOLDER OUT.json
set -u
driver=$1 home=$2 scripts=$3 out=$4
"$driver" --fresh-home "$home" "$scripts/BandResizer.txt" "$out" || exit 1
"$driver" --home "$home" "$scripts/BandResizerRestart.txt" "${out%.json}Restart.json" || exit 1
exit 0
