#!/bin/sh
# Runs DBBackup.txt on a copy of the sample with a fixture folder holding
# the committed shop backup (made by gbak -b) and a truncated copy of it,
# then checks the files with gbak and isql-fb: the dialog's backup restores
# with gbak -c to the same rows; the database kept after the failed restore
# holds its rows and the row written after it; the restored databases hold
# the shop's rows and checksums as gbak -c restores them.
#   DBBackup.sh DRIVER HOME SCRIPT_FOLDER OUT.json SOURCE_FOLDER
set -u
driver=$1 home=$2 scripts=$3 out=$4 source=$5
fixture=$home.fixture
fail() { echo "FAILED: $1"; exit 1; }
rm -rf "$fixture" && mkdir -p "$fixture" || exit 1
cp "$source/database/tests/data/backup/shop.fbk" "$fixture/" || exit 1
head -c 1536 "$fixture/shop.fbk" > "$fixture/truncated.fbk" || exit 1
gbak -c -user SYSDBA "$fixture/shop.fbk" "$fixture/reference.fdb" || fail "gbak cannot restore the shop backup"
BRAVEL_BACKUP_FIXTURE=$fixture "$driver" --fresh-home "$home" "$scripts/DBBackup.txt" "$out" || exit 1
work=$home/work
# Every row of the sample's tables, blob ids left out.
rows() {
  printf '%s\n' 'SELECT * FROM "Customers" ORDER BY ID;' 'SELECT * FROM "Orders" ORDER BY ID;' |
    isql-fb -q -u SYSDBA "$1" 2>&1
}
# The shop's row counts and a checksum over every value.
shop() {
  printf '%s\n' "SELECT 'N=' || (SELECT COUNT(*) FROM CUSTOMERS) || '/' || (SELECT COUNT(*) FROM ORDERS) ||
    ' H=' || (SELECT SUM(MOD(HASH(ID || '|' || COALESCE(NAME, '-') || '|' || COALESCE(CITY, '-') || '|' ||
    COALESCE(JOINED, '-')), 1000003)) FROM CUSTOMERS) || '/' || (SELECT SUM(MOD(HASH(ID || '|' || CUSTOMER_ID
    || '|' || AMOUNT || '|' || COALESCE(NOTE, '-')), 1000003)) FROM ORDERS) FROM RDB\$DATABASE;" |
    isql-fb -q -u SYSDBA "$1" 2>&1 | grep 'N='
}
for backup in dialog quiet; do
  gbak -c -user SYSDBA "$work/$backup.fbk" "$work/$backup.fdb" || fail "gbak cannot restore the $backup backup"
  [ "$(rows "$work/$backup.fdb")" = "$(rows "$work/before.Bvd")" ] || fail "the $backup backup's rows differ"
done
rows "$work/before.Bvd" | grep -q "Customers\|ID" || fail "no rows read from the sample"
kept=$(rows "$work/kept.Bvd")
printf '%s\n' "$kept" | grep -q "901 kept" || fail "the row written after the failed restore is missing"
[ "$(printf '%s\n' "$kept" | grep -v 901)" = "$(rows "$work/before.Bvd")" ] ||
  fail "the failed restore changed the database"
reference=$(shop "$fixture/reference.fdb")
echo "shop: $reference"
printf '%s\n' "$reference" | grep -q "N=3/4" || fail "the reference restore lacks the shop's rows"
[ "$(shop "$work/shop.fdb")" = "$reference" ] || fail "the new database differs from gbak's restore"
restored=$work/Shop/Sample.Bvd
[ "$(shop "$work/restored.Bvd")" = "$reference" ] || fail "the restored project database differs from gbak's restore"
after=$(printf '%s\n' "SELECT NAME FROM CUSTOMERS WHERE ID = 902;" \
  "SELECT MON\$PAGE_SIZE FROM MON\$DATABASE;" | isql-fb -q -u SYSDBA "$restored" 2>&1)
echo "$after"
printf '%s\n' "$after" | grep -q "after restore" || fail "the project's database was not connected again"
printf '%s\n' "$after" | grep -q "8192" || fail "the restored database has not got the page size chosen"
ls "$work/Shop/" | grep -q restore && fail "a work file was left beside the database"
rm -rf "$fixture"
exit 0
