#!/bin/sh
# Two driver instances on one display and one home folder: A copies its
# table, B pastes it (ItemPasteA.txt, ItemPasteB.txt); isql-fb then counts
# the pasted rows in B's application database.
#   ItemPaste.sh DRIVER HOME SCRIPT_FOLDER OUT_FOLDER
set -u
driver=$1 home=$2 scripts=$3 out=$4
rm -rf "$home" && mkdir -p "$home" || exit 1
"$driver" --home "$home" "$scripts/ItemPasteA.txt" "$out/ItemPasteA.json" &
a=$!
"$driver" --home "$home" "$scripts/ItemPasteB.txt" "$out/ItemPasteB.json"
b=$?
# B gone early: A must not wait for it.
touch "$home/pasted"
wait $a
a_rc=$?
[ $a_rc -eq 0 ] || echo "FAILED: instance A ($a_rc)"
[ $b -eq 0 ] || echo "FAILED: instance B ($b)"
[ $a_rc -eq 0 ] && [ $b -eq 0 ] || exit 1
result=$(printf '%s\n' "SELECT 'rows:' || COUNT(*) FROM \"Customers - Copy\";" \
  "SELECT 'evil:' || COUNT(*) FROM RDB\$RELATIONS WHERE RDB\$RELATION_NAME = 'Evil';" |
  isql-fb -q -u SYSDBA "$home/work/B/Other.Bvd" 2>&1)
echo "$result"
case $result in *rows:4*) ;; *) echo "FAILED: Customers - Copy does not hold 4 rows"; exit 1 ;; esac
case $result in *evil:0*) ;; *) echo "FAILED: a refused paste made a table"; exit 1 ;; esac
source=$(echo "SELECT 'rows:' || COUNT(*) FROM \"Customers\";" | isql-fb -q -u SYSDBA "$home/work/A/Shop.Bvd" 2>&1)
case $source in *rows:4*) ;; *) echo "FAILED: the source table changed: $source"; exit 1 ;; esac
