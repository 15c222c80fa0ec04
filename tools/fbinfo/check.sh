#!/bin/sh
# Creates a WIN1251 database with isql-fb and checks what bravel_fbinfo
# prints of it: its page size, ODS 12, dialect 3, the character set, and one
# reconnection in that set after the first attachment.
set -eu
tool="$1"
work="$2/$$"
rm -rf "$work"
mkdir -p "$work"
trap 'rm -rf "$work"' EXIT
"$tool" --engine "$work/engine" --prepare
export FIREBIRD="$work/engine/root" FIREBIRD_LOCK="$work/engine/lock" FIREBIRD_TMP="$work/engine/tmp"
echo "CREATE DATABASE '$work/win.fdb' USER 'SYSDBA' PAGE_SIZE 8192 DEFAULT CHARACTER SET WIN1251;" | isql-fb -q
"$tool" --engine "$work/engine" --trace "$work/win.fdb" >"$work/out.txt" 2>"$work/trace.txt"
cat "$work/out.txt"
fail=0
for line in "Page size: 8192" "ODS: 12" "Dialect: 3" "Character set: WIN1251" "Connection character set: WIN1251"; do
  grep -qx "$line" "$work/out.txt" || { echo "missing: $line"; fail=1; }
done
attaches=$(grep -c '^\[Connection\] Attach' "$work/trace.txt" || true)
[ "$attaches" = 2 ] || { echo "expected 2 attachments (first, then in WIN1251), saw $attaches"; cat "$work/trace.txt"; fail=1; }
exit $fail
