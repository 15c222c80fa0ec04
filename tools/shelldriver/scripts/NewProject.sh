#!/bin/sh
# Runs NewProject.txt in the driver, then reads the projects it made in a
# new process (projectdump): Shop with its table and module as a stand-alone
# Linux program, Other from the Blank template under its own name with the
# platform and kinds its platform page chose.
#   NewProject.sh DRIVER PROJECTDUMP HOME SCRIPT_FOLDER OUT.json
set -u
driver=$1 dump=$2 home=$3 scripts=$4 out=$5
"$driver" --fresh-home "$home" "$scripts/NewProject.txt" "$out" || exit 1
# The refused names made nothing.
for refused in system system.bvp 1abc 1abc.bvp; do
  [ ! -e "$home/work/$refused" ] || { echo "FAILED: $refused was made"; exit 1; }
done
shop=$("$dump" "$home/engine" describe "$home/work/Shop/Shop.bvp" 2>&1) || { echo "$shop"; exit 1; }
echo "$shop"
for record in "/Orders.btb" "/Module1.bkd" "/<project>"; do
  case $shop in *"$record "*) ;; *) echo "FAILED: Shop has no record $record"; exit 1 ;; esac
done
# As the wizard proposes it: a stand-alone program for this platform.
for option in TargetPlatform=Linux VappType=0 VappKind=0; do
  case $shop in *"$option"*) ;; *) echo "FAILED: Shop lacks $option"; exit 1 ;; esac
done
other=$("$dump" "$home/engine" describe "$home/work/Other.bvp" 2>&1) || { echo "$other"; exit 1; }
echo "$other"
case $other in *"/<project>"*) ;; *) echo "FAILED: Other has no project record"; exit 1 ;; esac
# The template's project keeps what the platform page chose.
for option in TargetPlatform=WIN32 VappType=3 VappKind=1; do
  case $other in *"$option"*) ;; *) echo "FAILED: Other lacks $option"; exit 1 ;; esac
done
[ -d "$home/work/_Other Source" ] || { echo "FAILED: no _Other Source folder"; exit 1; }
[ ! -e "$home/work/Blank.bvp" ] || { echo "FAILED: the template's own name was copied"; exit 1; }
third=$("$dump" "$home/engine" describe "$home/work/Third/Third.bvp" 2>&1) || { echo "$third"; exit 1; }
echo "$third"
case $third in *"/<project>"*) ;; *) echo "FAILED: Third has no project record"; exit 1 ;; esac
# The template list's project is made for this platform too.
for option in TargetPlatform=Linux VappKind=0; do
  case $third in *"$option"*) ;; *) echo "FAILED: Third lacks $option"; exit 1 ;; esac
done
echo "projects read back"
