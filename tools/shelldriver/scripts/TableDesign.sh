#!/bin/sh
# Runs TableDesign.txt in the driver, then asks isql-fb what the copies of
# the application database taken after each save hold, and what it holds
# after the refused change; last the project is built and served with the
# table made from nothing (TableDesignServe.py; exit code 77 without fpc).
#   TableDesign.sh DRIVER HOME SCRIPT_FOLDER OUT.json BRAVEL
set -u
driver=$1 home=$2 scripts=$3 out=$4 bravel=$5
"$driver" --fresh-home "$home" "$scripts/TableDesign.txt" "$out" || exit 1
fail() { echo "FAILED: $1"; exit 1; }
has() { printf '%s\n' "$1" | grep -q -- "$2" || fail "$3"; }
first=$(printf '%s\n' "SHOW TABLE T;" "SHOW INDEX T;" "SHOW DOMAIN D_MONEY;" \
  "SELECT 'row:' || ID || NAME || F1 || F2 FROM T;" "SELECT 'rows:' || COUNT(*) FROM T;" |
  isql-fb -q -u SYSDBA "$home/work/first.Bvd" 2>&1)
echo "$first"
has "$first" "^F1 *INTEGER Not Null" "F1 is not an INTEGER key column"
has "$first" "^F2 *VARCHAR(40) .*Not Null" "F2 is not a VARCHAR(40) key column"
has "$first" "^F3 *(D_MONEY) NUMERIC(15, 2)" "F3 is not of the domain D_MONEY"
has "$first" "T_PRIMARYINX UNIQUE INDEX ON T(F1, F2)" "the key's index is not T_PRIMARYINX over F1, F2"
has "$first" "T_F2_DESC DESCENDING INDEX ON T(F2)" "the descending index on F2 is missing"
has "$first" "^D_MONEY *NUMERIC(15, 2)" "the domain D_MONEY is missing"
has "$first" "row:7seven1x" "the row did not stay"
has "$first" "rows:1" "the row count changed"
second=$(printf '%s\n' "SHOW TABLE T;" "SELECT 'row:' || ID || NAME || F1 || F2 FROM T;" |
  isql-fb -q -u SYSDBA "$home/work/second.Bvd" 2>&1)
echo "$second"
has "$second" "^F2 *VARCHAR(80)" "F2 is not VARCHAR(80)"
has "$second" "^AMOUNT *(D_MONEY)" "F3 was not renamed to AMOUNT"
printf '%s\n' "$second" | grep -q "^F3 " && fail "F3 is still there"
has "$second" "row:7seven1x" "the row did not stay after the change"
last=$(printf '%s\n' "SHOW TABLE T;" "SELECT 'row:' || ID || NAME FROM T;" |
  isql-fb -q -u SYSDBA "$home/work/Shop/Sample.Bvd" 2>&1)
echo "$last"
has "$last" "^NAME *VARCHAR(20)" "the refused change reached the database"
has "$last" "row:7seven" "the refused change lost the row"
python3 "$scripts/TableDesignServe.py" --bravel "$bravel" --home "$home" --project "$home/work/Shop"
