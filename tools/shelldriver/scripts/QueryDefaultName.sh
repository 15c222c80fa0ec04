#!/bin/sh
# Runs QueryDefaultName.txt in the driver, then builds and serves the
# project copy it left (QueryDefaultNameServe.py; exit code 77 without fpc).
#   QueryDefaultName.sh DRIVER BRAVEL HOME SCRIPT_FOLDER OUT.json
set -u
driver=$1 bravel=$2 home=$3 scripts=$4 out=$5
"$driver" --fresh-home "$home" "$scripts/QueryDefaultName.txt" "$out" || exit 1
python3 "$scripts/QueryDefaultNameServe.py" --bravel "$bravel" --home "$home" --project "$home/work/Shop"
