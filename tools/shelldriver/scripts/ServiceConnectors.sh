#!/bin/sh
# The service connector walks against an outside Firebird database made
# here with isql-fb (tables A and B, 20 rows each): add (the items and the
# outside rows), a column added to B outside and the connector updated with
# A renamed, then removed; projectdump reads the project in a new process
# after each step, isql-fb finds the outside database unchanged, and the
# connector's password is nowhere in the project's folder.
# After the first walk the project is built and served
# (ServiceConnectorsServe.py): table A answers the outside rows.
#   ServiceConnectors.sh DRIVER PROJECTDUMP HOME SCRIPT_FOLDER OUT.json BRAVEL
set -u
driver=$1 dump=$2 home=$3 scripts=$4 out=$5 bravel=$6
fixture=$home.fixture
secret=Conn-Secret-7731
fail() { echo "FAILED: $1"; exit 1; }
rm -rf "$fixture" && mkdir -p "$fixture" || exit 1
isql() { isql-fb -q -u SYSDBA "$@" 2>&1; }
printf '%s\n' "CREATE DATABASE '$fixture/outside.fdb' USER 'SYSDBA';" \
  "CREATE TABLE A (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(20));" \
  "CREATE TABLE B (ID INTEGER NOT NULL PRIMARY KEY, CODE VARCHAR(10));" \
  "COMMIT;" \
  "SET TERM ^;" \
  "EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 20) DO BEGIN INSERT INTO A VALUES (:I, 'a' || :I); INSERT INTO B VALUES (:I, 'b' || :I); I = I + 1; END END^" \
  "SET TERM ;^" "COMMIT;" | isql-fb -q 2>&1 || exit 1
# An ODBC source: an SQLite file with a table whose name is no identifier.
python3 - "$fixture/parts.db" <<'PY' || exit 1
import sqlite3, sys
db = sqlite3.connect(sys.argv[1])
db.execute('CREATE TABLE "Part List" (id INTEGER NOT NULL PRIMARY KEY, label VARCHAR(20))')
db.executemany('INSERT INTO "Part List" VALUES (?, ?)', [(i, 'part %d' % i) for i in range(1, 8)])
db.commit()
PY
counts() {
  printf '%s\n' "SELECT 'count:' || (SELECT COUNT(*) FROM A) || '|' || (SELECT COUNT(*) FROM B) FROM RDB\$DATABASE;" |
    isql "$fixture/outside.fdb" | grep 'count:' | sed 's/ *$//'
}
describe() {
  "$dump" "$home/engine" describe "$home/work/Shop/Sample.bvp" 2>&1
}
export BRAVEL_CONNECTOR_FIXTURE="$fixture" BRAVEL_CONNECTOR_SECRET="$secret"

"$driver" --fresh-home "$home" "$scripts/ServiceConnectors.txt" "$out" || exit 1
project=$(describe) || { echo "$project"; exit 1; }
for record in "/A." "/B."; do
  case $project in *"$record"*) ;; *) echo "$project"; fail "the saved project has no $record" ;; esac
done
[ "$(counts)" = "count:20|20" ] || fail "the outside database changed"
python3 "$scripts/ServiceConnectorsServe.py" "$bravel" "$home/work/Shop" "$home" "$fixture" || exit 1
parts=$(python3 -c "import sqlite3,sys; print(sqlite3.connect(sys.argv[1]).execute('SELECT COUNT(*) FROM \"Part List\"').fetchone()[0])" "$fixture/parts.db")
[ "$parts" = 7 ] || fail "the ODBC source changed"

printf '%s\n' "ALTER TABLE B ADD EXTRA INTEGER;" "COMMIT;" | isql "$fixture/outside.fdb" || exit 1
"$driver" --home "$home" "$scripts/ServiceConnectorsUpdate.txt" "$out.update" || exit 1
project=$(describe) || { echo "$project"; exit 1; }
case $project in *"/WebA."*) ;; *) echo "$project"; fail "A was not renamed to WebA" ;; esac
case $project in *"/A."*) echo "$project"; fail "A was kept beside WebA" ;; esac

"$driver" --home "$home" "$scripts/ServiceConnectorsRemove.txt" "$out.remove" || exit 1
project=$(describe) || { echo "$project"; exit 1; }
for record in "/WebA." "/B."; do
  case $project in *"$record"*) echo "$project"; fail "the removed connector left $record" ;; esac
done
[ "$(counts)" = "count:20|20" ] || fail "the outside database changed"
if grep -rqa "$secret" "$home/work/Shop"; then fail "the connector's password is stored in the clear"; fi
rm -rf "$fixture"
echo "connector added, updated and removed"
