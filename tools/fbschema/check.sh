#!/bin/sh
# Makes a database with isql-fb from fixture.sql and checks that what
# bravel_fbschema prints of it equals expected.json. With "update" as third
# argument the expected file is rewritten instead (read the diff).
set -eu
tool="$1"
work="$2/$$"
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
"$tool" --engine "$work/engine" "$work/fixture.fdb" >"$work/out.json"
if [ "${3:-}" = update ]; then
  cp "$work/out.json" "$here/expected.json"
  exit 0
fi
diff -u "$here/expected.json" "$work/out.json"
