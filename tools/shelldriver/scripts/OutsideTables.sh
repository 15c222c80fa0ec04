#!/bin/sh
# Designs with two ODBC connectors over one SQLite file: one whose address
# names the Access dialect, one the SQL Server dialect (the file answers
# SQL Server's catalog functions through the CATALOG extension, which
# reads them from its table sqlserver_columns), and a table item on each;
# then OutsideTables.txt opens both tables in the designer, whose field
# panel is the one of the connector's driver. A third table is on a
# connector whose ODBC driver does not exist.
#   OutsideTables.sh DRIVER HOME SCRIPT_FOLDER OUT.json CATALOG
set -u
driver=$1 home=$2 scripts=$3 out=$4 catalog=$5
fixture=$home.fixture
rm -rf "$fixture" "$home" && mkdir -p "$fixture" || exit 1
cp -r "$scripts/data/Designs" "$fixture/" || exit 1
sqlite3 "$fixture/outside.db" "CREATE TABLE Parts (id INTEGER NOT NULL PRIMARY KEY, name VARCHAR(30) NOT NULL, \
  price DOUBLE, made DATETIME, stocked BIT); \
  CREATE TABLE Codes (code VARCHAR NOT NULL PRIMARY KEY, seq INT NOT NULL, note VARCHAR); \
  CREATE TABLE sqlserver_columns (tbl, col, rowguid, isidentity, length, seed, incr); \
  INSERT INTO sqlserver_columns VALUES ('Codes', 'code', 0, 0, 12, NULL, NULL); \
  INSERT INTO sqlserver_columns VALUES ('Codes', 'seq', 0, 1, 4, '1000', '10'); \
  INSERT INTO Parts VALUES (1, 'bolt', 2.5, '2024-01-05 00:00:00', 1);" || exit 1
sections=""
n=0
for connector in "A00 SQLite3 ACCESS" "A01 SQLite3 Microsoft SQL Server" "A02 Bravel-None ACCESS"; do
  set -- $connector
  id=$1 odbc=$2
  shift 2
  sections="$sections<brn:section brn:name=\"Service Connector $n\" ConnectorID=\"{$id}\" ReadableID=\"Outside$n\""
  sections="$sections ConnectorTypeID=\"ODBC\" DriverID=\"ODBC\" DBMSName=\"$*\""
  sections="$sections GenericConnectionString=\"Driver=$odbc;Database=$fixture/outside.db;LoadExt=$catalog\" \/>"
  n=$((n + 1))
done
sed -i "s|<brn:section brn:name=\"Directories\"|$sections<brn:section brn:name=\"Directories\"|" \
  "$fixture/Designs/_Designs Source/Designs.bvs" || exit 1
printf 'setup copy %s %s\nmakeproject %s\ncopyfile %s %s\nrecent %s\nanswer yes\nadditem Parts Table\nadditem Codes Table\nadditem Gone Table\naction ACT_SaveAll\nexit\n' \
  "$fixture/Designs" '${HOME}/work/Designs' '${HOME}/work/Blank/Blank.bvp' '${HOME}/work/Blank/Blank.Bvd' \
  '${HOME}/work/Designs/Designs.Bvd' '${HOME}/work/Designs/Designs.bvp' > "$fixture/make.txt"
"$driver" --fresh-home "$home" "$fixture/make.txt" "$fixture/make.json" || exit 1
# Each table item is put on its connector.
for entry in "Parts A00" "Codes A01" "Gone A02"; do
  set -- $entry
  record="$home/work/Designs/_Designs Source/$1.btb"
  sed -i "0,/xmlns:brn=\"http:\/\/www.bravel.dev\/palvo\" \/>/s||xmlns:brn=\"http://www.bravel.dev/palvo\"><brn:section brn:name=\"General Fields\" ServiceConnectorID=\"{$2}\" /></brn:header>|" \
    "$record" || exit 1
  grep -q "ServiceConnectorID=\"{$2}\"" "$record" || { echo "FAILED: $1 is not on its connector"; exit 1; }
done
before=$(sqlite3 "$fixture/outside.db" .schema "SELECT * FROM Parts;")
"$driver" --home "$home" "$scripts/OutsideTables.txt" "$out" || exit 1
# The outside file is as it was: the designer only showed its tables.
[ "$(sqlite3 "$fixture/outside.db" .schema "SELECT * FROM Parts;")" = "$before" ] ||
  { echo "FAILED: the outside file changed"; exit 1; }
