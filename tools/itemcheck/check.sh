#!/usr/bin/env bash
# Writes the stores in one process, verifies them in another and compares
# the .bvs keys with what isql-fb lists.
set -euo pipefail
tool=$1 work=$2 count=${3:-200}
rm -rf "$work" && mkdir -p "$work"
"$tool" write "$work" "$count"
"$tool" verify "$work" "$count"
"$tool" keys "$work" > "$work/keys.txt"
export FIREBIRD=$work/engine/root FIREBIRD_LOCK=$work/engine/lock FIREBIRD_TMP=$work/engine/tmp
echo 'SET HEADING OFF; SELECT UPPER("ID") FROM "BRN$BVS_PRJITEMS";' |
  isql-fb -q -user SYSDBA "$work/Stores.bvs" | sed -e 's/[[:space:]]*$//' -e '/^$/d' | LC_ALL=C sort > "$work/isql-keys.txt"
LC_ALL=C sort "$work/keys.txt" > "$work/tool-keys.txt"
diff "$work/tool-keys.txt" "$work/isql-keys.txt"
echo "$(wc -l < "$work/isql-keys.txt") keys match"
