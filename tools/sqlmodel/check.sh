#!/bin/sh
# Makes a database with isql-fb from fixture.sql, reads queries.txt against
# it with bravel_sqlmodel (which also runs every database SQL it writes) and
# checks the output against expected.txt. With "update" as fourth argument
# the expected file is rewritten instead (read the diff).
set -eu
tool="$1"
work="$2/$$"
reserved="$3"
here=$(cd "$(dirname "$0")" && pwd)
rm -rf "$work"
mkdir -p "$work"
trap 'rm -rf "$work"' EXIT
"$tool" --engine "$work/engine" --prepare
export FIREBIRD="$work/engine/root" FIREBIRD_LOCK="$work/engine/lock" FIREBIRD_TMP="$work/engine/tmp"
{
  echo "CREATE DATABASE '$work/fixture.fdb' USER 'SYSDBA' DEFAULT CHARACTER SET UTF8;"
  cat "$here/fixture.sql"
} >"$work/make.sql"
isql-fb -q -b -i "$work/make.sql"
"$tool" --engine "$work/engine" --reserved "$reserved" --table "$here/queries.txt" "$work/fixture.fdb" >"$work/out.txt"
if [ "${4:-}" = update ]; then
  cp "$work/out.txt" "$here/expected.txt"
  exit 0
fi
diff -u "$here/expected.txt" "$work/out.txt"
