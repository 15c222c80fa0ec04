#!/bin/sh
# Runs QueryParameters.txt in the driver, then builds the project copy it
# left with the program's own headless build: the catalog the build writes
# gives the query's parameter its value.
#   QueryParameters.sh DRIVER BRAVEL HOME SCRIPT_FOLDER OUT.json
set -u
driver=$1 bravel=$2 home=$3 scripts=$4 out=$5
"$driver" --fresh-home "$home" "$scripts/QueryParameters.txt" "$out" || exit 1
fail() { echo "FAILED: $1"; exit 1; }
HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" \
  "$bravel" --build "$home/work/Shop/Sample.bvp" || fail "the build failed"
catalog=$(grep -rl "LoadQueriesCatalogData" "$home/work/Shop" | head -1)
[ -n "$catalog" ] || fail "the build wrote no catalog"
grep -A3 "AddQueryData('Towns')" "$catalog" | grep -F "QueryData.Parameters.Add('TOWN=London');" ||
  fail "the catalog lacks the parameter's value"
grep -A3 "AddQueryData('TownsSQL')" "$catalog" | grep -F "QueryData.Parameters.Add('TOWN=Clermont');" ||
  fail "the catalog lacks the SQL query's parameter value"
exit 0
