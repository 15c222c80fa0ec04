#!/bin/sh
# Runs QueryDesign.txt in the driver and QueryDesignRestart.txt (the design
# opened again in the next start), then has isql-fb run the statement the
# query's record holds, as the second start read it, on the copy of the
# application database.
#   QueryDesign.sh DRIVER HOME SCRIPT_FOLDER OUT.json
set -u
driver=$1 home=$2 scripts=$3 out=$4
"$driver" --fresh-home "$home" "$scripts/QueryDesign.txt" "$out" || exit 1
"$driver" --home "$home" "$scripts/QueryDesignRestart.txt" "${out%.json}Restart.json" || exit 1
fail() { echo "FAILED: $1"; exit 1; }
stored=$(python3 -c 'import json, sys; print(json.load(open(sys.argv[1]))["query.stored"])' \
  "${out%.json}Restart.json") ||
  fail "the walk wrote no stored statement"
[ -n "$stored" ] || fail "the query's record holds no statement"
rows=$(printf '%s;\n' "$stored" | tr -d '\r' | isql-fb -q -u SYSDBA "$home/work/Shop/Sample.Bvd" 2>&1)
echo "$rows"
printf '%s\n' "$rows" | grep -q "^Ada Lovelace  *1  *120.50 *$" || fail "the order over 100 is not in the rows"
printf '%s\n' "$rows" | grep -q "Blaise" && fail "the order under 100 is in the rows"
exit 0
