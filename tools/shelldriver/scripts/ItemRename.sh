#!/bin/sh
# Runs ItemRename.txt in the driver, then asks isql-fb what the project's
# application database holds.
#   ItemRename.sh DRIVER HOME SCRIPT_FOLDER OUT.json
set -u
driver=$1 home=$2 scripts=$3 out=$4
"$driver" --fresh-home "$home" "$scripts/ItemRename.txt" "$out" || exit 1
result=$(printf '%s\n' "SELECT 'rows:' || COUNT(*) FROM \"SalesOrders\" WHERE TOTAL = 10;" \
  "SELECT 'old:' || COUNT(*) FROM RDB\$RELATIONS WHERE RDB\$RELATION_NAME = 'Orders';" |
  isql-fb -q -u SYSDBA "$home/work/Shop/Shop.Bvd" 2>&1)
echo "$result"
case $result in *rows:3*) ;; *) echo "FAILED: SalesOrders does not hold its 3 rows"; exit 1 ;; esac
case $result in *old:0*) ;; *) echo "FAILED: Orders is still in the database"; exit 1 ;; esac
