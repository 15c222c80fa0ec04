#!/bin/sh
# Makes the Designs project with two Firebird service connectors in its
# record (an outside database made by isql-fb), then runs Connectors.txt:
# new queries ask "Select Database".
#   Connectors.sh DRIVER HOME SCRIPT_FOLDER OUT.json
set -u
driver=$1 home=$2 scripts=$3 out=$4
fixture=$home.fixture
rm -rf "$fixture" && mkdir -p "$fixture" || exit 1
cp -r "$scripts/data/Designs" "$fixture/" || exit 1
printf "CREATE DATABASE '%s' USER 'SYSDBA';\nCREATE TABLE SUPPLIERS (ID INTEGER NOT NULL PRIMARY KEY);\n" \
  "$fixture/Suppliers.fdb" | isql-fb -q 2>&1 || exit 1
sections=""
for n in 0 1; do
  sections="$sections<brn:section brn:name=\"Service Connector $n\" ConnectorID=\"{C0$n}\" ReadableID=\"Suppliers$n\""
  sections="$sections ConnectorTypeID=\"IBO-FireBird\" DriverID=\"IBO-FireBird\" DBName=\"Suppliers.fdb\""
  sections="$sections DBLocation=\"$fixture/\" UserID=\"SYSDBA\" Password=\"\" \/>"
done
sed -i "s|<brn:section brn:name=\"Directories\"|$sections<brn:section brn:name=\"Directories\"|" \
  "$fixture/Designs/_Designs Source/Designs.bvs" || exit 1
grep -q 'Service Connector 1' "$fixture/Designs/_Designs Source/Designs.bvs" || { echo "FAILED: no connectors"; exit 1; }
BRAVEL_CONNECTORS_FIXTURE=$fixture/Designs "$driver" --fresh-home "$home" "$scripts/Connectors.txt" "$out"
