#!/bin/sh
# Reads the design that the Inspector walk saved in a new process
# (projectdump): the label's caption and its colour (clRed, 255) as the
# Properties panel set them.
#   InspectorDump.sh PROJECTDUMP HOME
set -u
dump=$1 home=$2
engine=$(mktemp -d) || exit 1
trap 'rm -rf "$engine"' EXIT
design=$("$dump" "$engine" design "$home/work/Designs/Designs.bvp" Orders 2>&1) || { echo "$design"; exit 1; }
label=$(printf '%s\n' "$design" | sed -n '/brn:name="Label1"/,/<\/brn:object>/p')
[ -n "$label" ] || { echo "FAILED: no Label1 in"; echo "$design"; exit 1; }
printf '%s\n' "$label" | grep -qF '<Caption>"Hello there"</Caption>' || { echo "FAILED: caption"; echo "$label"; exit 1; }
printf '%s\n' "$label" | grep -A1 -F "<item>'Color'</item>" | grep -qF "<item>'255'</item>" ||
  { echo "FAILED: colour"; echo "$label"; exit 1; }
echo "design read back"
