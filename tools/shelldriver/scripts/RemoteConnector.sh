#!/bin/sh
# Designs with an installed package whose connector type is served by the
# sample SQLite driver library (in the package's "Dll" folder), a
# connector of that type and a table item on it; then RemoteConnector.txt:
# the query wizard lists the table's fields as the library reads them from
# the SQLite file; then `bravel --build` puts them in the catalog.
#   RemoteConnector.sh DRIVER HOME SCRIPT_FOLDER OUT.json SAMPLE_LIBRARY BRAVEL
set -u
driver=$1 home=$2 scripts=$3 out=$4 library=$5 bravel=$6
fixture=$home.fixture
rm -rf "$fixture" "$home" && mkdir -p "$fixture" || exit 1
cp -r "$scripts/data/Designs" "$fixture/" || exit 1
package="$fixture/Designs/_DesignsPackages/Acme"
mkdir -p "$package/Dll" || exit 1
cp "$library" "$package/Dll/" || exit 1
cat > "$package/SqliteShop.BRNInfo" <<'INFO'
<?xml version="1.0" encoding="utf-8"?>
<Information xmlns:xsd="http://www.w3.org/2001/XMLSchema"
    xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance"
    xmlns:brn="http://www.bravel.dev/palvo">
    <brn:section brn:name="General" Prefix="Acme" Version="1.0" />
</Information>
INFO
printf '[Connectors]\r\nConnectorCount=1\r\n[Connector1]\r\nConnectorTypeID=SQLiteShop\r\nDisplayName=SQLite Shop\r\nDllName=%s\r\n' \
  "$(basename "$library")" > "$package/SqliteShop.Ini"
sqlite3 "$fixture/shop.db" "CREATE TABLE Sales (id INTEGER PRIMARY KEY, customer INTEGER NOT NULL, \
  item VARCHAR(30), amount REAL); INSERT INTO Sales VALUES (1, 1, 'bolt', 2.5);" || exit 1
section="<brn:section brn:name=\"Service Connector 0\" ConnectorID=\"{D00}\" ReadableID=\"Shop1\""
section="$section ConnectorTypeID=\"SQLiteShop\" DriverID=\"SQLiteShop\" DBName=\"shop.db\" DBLocation=\"$fixture/\" \/>"
sed -i "s|<brn:section brn:name=\"Directories\"|$section<brn:section brn:name=\"Directories\"|" \
  "$fixture/Designs/_Designs Source/Designs.bvs" || exit 1
# The table item is made by the program, then put on the connector.
printf 'setup copy %s %s\nmakeproject %s\ncopyfile %s %s\nrecent %s\nanswer yes\nadditem Sales Table\naction ACT_SaveAll\nexit\n' \
  "$fixture/Designs" '${HOME}/work/Designs' '${HOME}/work/Blank/Blank.bvp' '${HOME}/work/Blank/Blank.Bvd' \
  '${HOME}/work/Designs/Designs.Bvd' '${HOME}/work/Designs/Designs.bvp' > "$fixture/make.txt"
"$driver" --fresh-home "$home" "$fixture/make.txt" "$fixture/make.json" || exit 1
table="$home/work/Designs/_Designs Source/Sales.btb"
sed -i '0,/xmlns:brn="http:\/\/www.bravel.dev\/palvo" \/>/s||xmlns:brn="http://www.bravel.dev/palvo"><brn:section brn:name="General Fields" ServiceConnectorID="{D00}" /></brn:header>|' \
  "$table" || exit 1
grep -q 'ServiceConnectorID="{D00}"' "$table" || { echo "FAILED: the table is not on the connector"; exit 1; }
BRAVEL_REMOTE_FIXTURE=$fixture "$driver" --home "$home" "$scripts/RemoteConnector.txt" "$out" || exit 1
# The window-free build describes the table through the library too.
HOME=$home "$bravel" --build "$home/work/Designs/Designs.bvp" > "$fixture/build.log" 2>&1 ||
  { cat "$fixture/build.log"; echo "FAILED: the build"; exit 1; }
grep -q "AddField('amount',0,'','','',6)" "$home/work/Designs/_DesignsBuild/designs.js" ||
  { echo "FAILED: the catalog lacks the remote table's fields"; exit 1; }
