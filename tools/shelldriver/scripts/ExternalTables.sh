#!/bin/sh
# Runs ExternalTables.txt with a fixture folder holding the CSV file to
# import, then checks the result: isql-fb reads the imported table's rows
# (quotes, blanks as NULL, dates) from the project's database, the CSV file
# exported from it is the imported file byte for byte, and the XML file
# holds its four records and values; the SQLite table imported through
# ODBC keeps every digit; the second import of the CSV file has the field
# names the rename dialog gave.
#   ExternalTables.sh DRIVER HOME SCRIPT_FOLDER OUT.json SOURCE_FOLDER
set -u
driver=$1 home=$2 scripts=$3 out=$4 source=$5
fixture=$home.fixture
fail() { echo "FAILED: $1"; exit 1; }
rm -rf "$fixture" && mkdir -p "$fixture" || exit 1
cp "$source/dbdesign/tests/data/external/shop.csv" "$fixture/" || exit 1
python3 - "$fixture/lines.db" <<'PY' || exit 1
import sqlite3, sys
db = sqlite3.connect(sys.argv[1])
db.execute('CREATE TABLE "Order Lines" (id INTEGER NOT NULL PRIMARY KEY, item VARCHAR(30), qty BIGINT, note VARCHAR(20))')
db.execute("INSERT INTO \"Order Lines\" VALUES (1, 'bolt; nut', 9007199254740993, 'a')")
db.execute("INSERT INTO \"Order Lines\" VALUES (2, 'nut', 3, NULL)")
db.commit()
PY
BRAVEL_EXTERNAL_FIXTURE=$fixture "$driver" --fresh-home "$home" "$scripts/ExternalTables.txt" "$out" || exit 1
work=$home/work
rows=$(printf '%s\n' "SELECT 'row:' || CAST(ID AS INTEGER) || '|' || COALESCE(NAME, '<null>') || '|' ||
  COALESCE(CITY, '<null>') || '|' || COALESCE(CAST(CAST(JOINED AS DATE) AS VARCHAR(10)), '<null>') || '|' ||
  COALESCE(CAST(AMOUNT AS NUMERIC(12, 2)), '<null>') FROM \"Shop\" ORDER BY ID;" |
  isql-fb -q -u SYSDBA "$work/Shop/Sample.Bvd" 2>&1 | grep 'row:' | sed 's/ *$//')
echo "$rows"
expected='row:1|Berg, Anna|Oslo|2024-01-05|125.50
row:2|Li "Quotes" Wei|<null>|2023-11-30|9.99
row:3|Jörg Müller|Köln|<null>|1000.00
row:4|<null>|Bergen|2022-02-28|<null>'
[ "$rows" = "$expected" ] || fail "the imported rows differ"
clients=$(printf '%s\n' "SELECT 'row:' || CAST(C_ID AS INTEGER) || '|' || COALESCE(C_NAME, '<null>') || '|' ||
  COALESCE(C_CITY, '<null>') FROM \"Clients\" ORDER BY C_ID;" |
  isql-fb -q -u SYSDBA "$work/Shop/Sample.Bvd" 2>&1 | grep 'row:' | sed 's/ *$//')
echo "$clients"
[ "$clients" = 'row:1|Berg, Anna|Oslo
row:2|Li "Quotes" Wei|<null>
row:3|Jörg Müller|Köln
row:4|<null>|Bergen' ] || fail "the table imported through the rename dialog differs"
cmp "$work/out.csv" "$fixture/shop.csv" || fail "the exported CSV file differs from the imported one"
[ "$(grep -c '<Record>' "$work/out.xml")" = 4 ] || fail "the XML file has not got four records"
for value in '<NAME>Berg, Anna</NAME>' '<NAME>Li "Quotes" Wei</NAME>' '<CITY>Köln</CITY>' \
  '<JOINED>2022-02-28T00:00:00.000</JOINED>' '<AMOUNT>9.99</AMOUNT>'; do
  grep -qF "$value" "$work/out.xml" || fail "the XML file lacks $value"
done
lines=$(printf '%s\n' "SELECT 'line:' || \"id\" || '|' || \"item\" || '|' || \"qty\" || '|' ||
  COALESCE(\"note\", '<null>') FROM \"OrderLines\" ORDER BY \"id\";" |
  isql-fb -q -u SYSDBA "$work/Shop/Sample.Bvd" 2>&1 | grep 'line:' | sed 's/ *$//')
echo "$lines"
[ "$lines" = 'line:1|bolt; nut|9007199254740993|a
line:2|nut|3|<null>' ] || fail "the rows imported through ODBC differ"
rm -rf "$fixture"
exit 0
