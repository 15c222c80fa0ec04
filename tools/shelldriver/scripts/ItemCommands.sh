#!/bin/sh
# Runs ItemCommands.txt in the driver, then reads the saved sample back in a
# new process (projectdump): Form1 is stored, its deleted copy is not.
#   ItemCommands.sh DRIVER PROJECTDUMP HOME SCRIPT_FOLDER OUT.json
set -u
driver=$1 dump=$2 home=$3 scripts=$4 out=$5
"$driver" --fresh-home "$home" "$scripts/ItemCommands.txt" "$out" || exit 1
sample=$("$dump" "$home/engine" describe "$home/work/Sample/Sample.bvp" 2>&1) || { echo "$sample"; exit 1; }
echo "$sample"
case $sample in *"/Form1."*) ;; *) echo "FAILED: the saved project has no Form1"; exit 1 ;; esac
case $sample in *"Form1 - Copy"*) echo "FAILED: the deleted copy is still stored"; exit 1 ;; esac
for record in "/Main." "/CustomerEdit." "/<project>"; do
  case $sample in *"$record"*) ;; *) echo "FAILED: the saved project lost $record"; exit 1 ;; esac
done
echo "project read back"
