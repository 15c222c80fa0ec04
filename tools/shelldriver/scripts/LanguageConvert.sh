#!/bin/sh
# Runs LanguageConvert.txt in the driver, then binds the converted project's
# server code in a new process (codecheck): the code of every item the
# conversion printed in C# becomes a ".cs" unit of a folder named after the
# project; a unit the conversion left alone (its code opens with the "//"
# comment) stays out.
#   LanguageConvert.sh DRIVER CODECHECK FRAMEWORK HOME SCRIPT_FOLDER OUT.json
set -u
driver=$1 codecheck=$2 framework=$3 home=$4 scripts=$5 out=$6
"$driver" --fresh-home "$home" "$scripts/LanguageConvert.txt" "$out" || exit 1
units="$home/codecheck/Calc"
rm -rf "$home/codecheck"
mkdir -p "$units"
count=0
for item in "$home/work/Calc/_Calc Source"/*; do
  name=$(basename "$item")
  name=${name%.*}
  # The text between "<![CDATA[" and "]]>" of the item's server section.
  code=$(sed -n '/<brn:server>/,/<\/brn:server>/p' "$item" | sed -e '1d' -e '$d' -e 's/^<!\[CDATA\[//' -e 's/\]\]>$//')
  [ -n "$code" ] || continue
  case $code in "//"*) echo "left out: $name"; continue ;; esac
  printf '%s\n' "$code" > "$units/$name.cs"
  count=$((count + 1))
done
[ "$count" -eq 2 ] || { echo "FAILED: $count converted units, expected Tools and Quads"; exit 1; }
"$codecheck" --side server --framework "$framework" "$units" || { echo "FAILED: codecheck found errors"; exit 1; }
echo "converted units bind"
