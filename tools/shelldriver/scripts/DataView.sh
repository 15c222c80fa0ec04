#!/bin/sh
# Runs DataView.txt in the driver, then has isql-fb read the copy of the
# application database: the record added in the data view and the value
# edited there are stored, the refused value is not, the deleted one is gone.
#   DataView.sh DRIVER HOME SCRIPT_FOLDER OUT.json
set -u
driver=$1 home=$2 scripts=$3 out=$4
"$driver" --fresh-home "$home" "$scripts/DataView.txt" "$out" || exit 1
fail() { echo "FAILED: $1"; exit 1; }
rows=$(printf 'SELECT ID, CUSTOMER_ID, AMOUNT FROM "Orders" WHERE ID IN (1, 2, 3, 900) ORDER BY ID;\n' |
  isql-fb -q -u SYSDBA "$home/work/Shop/Sample.Bvd" 2>&1)
echo "$rows"
printf '%s\n' "$rows" | grep -q "^ *1  *1  *130.25 *$" || fail "the edited amount is not stored"
printf '%s\n' "$rows" | grep -q "^ *2  *2  *75.00 *$" || fail "the second order changed"
printf '%s\n' "$rows" | grep -q "^ *3  *" && fail "the deleted order is stored"
printf '%s\n' "$rows" | grep -q "^ *900  *2  *12.34 *$" || fail "the new record is not stored"
exit 0
