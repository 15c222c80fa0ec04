#!/bin/sh
# Runs Relationships.txt in the driver, then asks isql-fb what the copies of
# the application database taken after the relationship was enforced and
# after it was unchecked hold; RelationshipsRestart.txt reads the diagram
# back in the next start.
#   Relationships.sh DRIVER HOME SCRIPT_FOLDER OUT.json
set -u
driver=$1 home=$2 scripts=$3 out=$4
"$driver" --fresh-home "$home" "$scripts/Relationships.txt" "$out" || exit 1
"$driver" --home "$home" "$scripts/RelationshipsRestart.txt" "${out%.json}Restart.json" || exit 1
fail() { echo "FAILED: $1"; exit 1; }
has() { printf '%s\n' "$1" | grep -q -- "$2" || fail "$3"; }
enforced=$(printf '%s\n' 'SHOW TABLE "Orders";' 'INSERT INTO "Orders" (ID, CUSTOMER_ID) VALUES (77, 4242);' \
  'SELECT '"'"'orders:'"'"' || COUNT(*) FROM "Orders";' | isql-fb -q -u SYSDBA "$home/work/enforced.Bvd" 2>&1)
echo "$enforced"
has "$enforced" "^CONSTRAINT FK_Orders_Customers:" "the key is not named FK_Orders_Customers"
has "$enforced" "Foreign key (CUSTOMER_ID) *References Customers (ID) On Update Cascade$" \
  "the key does not reference Customers (ID) with ON UPDATE CASCADE alone"
printf '%s\n' "$enforced" | grep -q "On Delete" && fail "the key has an ON DELETE clause"
has "$enforced" "violation of FOREIGN KEY constraint \"FK_Orders_Customers\"" "an order without its customer was taken"
has "$enforced" "orders:2" "the orders changed"
unchecked=$(printf '%s\n' 'SHOW TABLE "Orders";' | isql-fb -q -u SYSDBA "$home/work/unchecked.Bvd" 2>&1)
echo "$unchecked"
printf '%s\n' "$unchecked" | grep -q "Foreign key" && fail "the unchecked key is still in the database"
has "$unchecked" "^CUSTOMER_ID" "the column went with the key"
exit 0
