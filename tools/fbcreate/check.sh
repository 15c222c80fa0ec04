#!/bin/sh
# Makes a UTF8 application database with the storage table and a synchronised
# table through bravel_fbcreate, then checks with isql-fb: the storage table
# is there, an insert fills the GUID and the creation time, and inserting,
# updating and deleting leave shadow rows 101, 102 and 103.
set -eu
tool="$1"
udf="$2"
work="$3/$$"
rm -rf "$work"
mkdir -p "$work"
trap 'rm -rf "$work"' EXIT
db="$work/app.Bvd"
# Options are never taken for a database name: --help shows the usage, an
# unknown option is refused, and neither makes a file.
(cd "$work" && "$tool" --help | grep -q '^usage:') || { echo "--help gives no usage"; exit 1; }
if (cd "$work" && "$tool" --bogus other.Bvd 2>/dev/null); then echo "an unknown option was taken"; exit 1; fi
if [ -n "$(ls -A "$work")" ]; then echo "files made by --help or an unknown option:"; ls -A "$work"; exit 1; fi
"$tool" --engine "$work/engine" --udf "$udf" --charset UTF8 --store \
  --sync-table ITEMS "CREATE TABLE ITEMS (CODE VARCHAR(10), NAME VARCHAR(20))" "$db" >/dev/null
export FIREBIRD="$work/engine/root" FIREBIRD_LOCK="$work/engine/lock" FIREBIRD_TMP="$work/engine/tmp"
isql() { printf '%s\n' "$1" | isql-fb -q -u SYSDBA "$db" 2>&1; }
expect() {
  case "$1" in *"$2"*) ;; *) echo "expected \"$2\" in:"; echo "$1"; exit 1 ;; esac
}
expect "$(isql "SELECT RDB\$CHARACTER_SET_NAME FROM RDB\$DATABASE;")" "UTF8"
expect "$(isql "SHOW TABLES;")" "BRN\$RESOURCES"
isql "INSERT INTO ITEMS (CODE, NAME) VALUES ('A', 'first');" >/dev/null
expect "$(isql "SELECT IIF(BRN\$GUID IS NULL, 'no', 'guid') || IIF(BRN\$CTS IS NULL, ' no', ' time') AS F FROM ITEMS;")" "guid time"
states() { isql "SELECT 'STATE' || BRN\$SYNC AS S FROM \"ITEMS\$\" ORDER BY 1;" | grep -o 'STATE[0-9]*' | tr '\n' ' '; }
expect "$(states)" "STATE101 "
isql "UPDATE ITEMS SET NAME = 'second';" >/dev/null
expect "$(states)" "STATE101 STATE102 "
isql "DELETE FROM \"ITEMS\$\";" >/dev/null
isql "DELETE FROM ITEMS;" >/dev/null
expect "$(states)" "STATE103 "
# A second creation at the same path is refused and keeps the file.
if "$tool" --engine "$work/engine" --charset UTF8 "$db" 2>"$work/err"; then
  echo "an existing database was not refused"; exit 1
fi
expect "$(cat "$work/err")" "already exists"
expect "$(isql "SHOW TABLES;")" "ITEMS"
# Firebird's own BOOLEAN and text in OCTETS keep their types in the shadow
# table, so a synchronised table with them takes inserts.
db="$work/types.Bvd"
"$tool" --engine "$work/engine" --udf "$udf" --charset UTF8 \
  --sync-table FLAGS "CREATE TABLE FLAGS (ACTIVE BOOLEAN, CODE CHAR(4) CHARACTER SET OCTETS)" "$db" >/dev/null
expect "$(isql "INSERT INTO FLAGS (ACTIVE, CODE) VALUES (TRUE, x'00FF7F80');
SELECT 'STATE' || BRN\$SYNC || IIF(ACTIVE, 'Y', 'N') || IIF(CODE = x'00FF7F80', 'S', '-') AS S FROM \"FLAGS\$\";")" \
  "STATE101YS"
echo ok
