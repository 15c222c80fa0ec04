#!/bin/sh
# Runs CompileItems.txt in the driver, then reads the new project's options
# in a new process (projectdump): Project Options stored the platform and
# binary kind chosen, and kept the application kind.
#   CompileItems.sh DRIVER PROJECTDUMP HOME SCRIPT_FOLDER OUT.json
set -u
driver=$1 dump=$2 home=$3 scripts=$4 out=$5
"$driver" --fresh-home "$home" "$scripts/CompileItems.txt" "$out" || exit 1
shop=$("$dump" "$home/engine" describe "$home/work/Shop/Shop.bvp" 2>&1) || { echo "$shop"; exit 1; }
for option in TargetPlatform=WIN32 VappType=1 VappKind=0; do
  case $shop in *"$option"*) ;; *) echo "$shop"; echo "FAILED: Shop lacks $option"; exit 1 ;; esac
done
echo "options read back"
