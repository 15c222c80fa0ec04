#!/bin/sh
# Serves the WSDL fixtures on 127.0.0.1 through
# python3's http.server, runs WebServiceImport.txt, and has codecheck bind
# the module's server and browser code the program stored.
#   WebServiceImport.sh DRIVER HOME SCRIPT_FOLDER OUT.json SOURCE_FOLDER CODECHECK
set -u
driver=$1 home=$2 scripts=$3 out=$4 source=$5 codecheck=$6
fixture=$home.fixture
fail() { echo "FAILED: $1"; [ -n "${server:-}" ] && kill "$server"; exit 1; }
rm -rf "$fixture" && mkdir -p "$fixture/www" "$fixture/code/server/Check" "$fixture/code/browser/Check" || exit 1
cp -r "$source/compiler/codegen/tests/data/wsdl/." "$fixture/www/" || exit 1
# python3's http.server on a free port of the loopback, which it reports
# once it listens; a second free port where nothing listens.
mkfifo "$fixture/ready" || exit 1
python3 - "$fixture/www" "$fixture/ready" >"$fixture/http.log" 2>&1 <<'PY' &
import functools, http.server, sys
handler = functools.partial(http.server.SimpleHTTPRequestHandler, directory=sys.argv[1])
server = http.server.HTTPServer(('127.0.0.1', 0), handler)
with open(sys.argv[2], 'w') as ready:
    ready.write('%d\n' % server.server_address[1])
server.serve_forever()
PY
server=$!
read port < "$fixture/ready"
dead=$(python3 -c "import socket; s = socket.socket(); s.bind(('127.0.0.1', 0)); print(s.getsockname()[1])")
BRAVEL_WSDL_PORT=$port BRAVEL_WSDL_DEAD_PORT=$dead BRAVEL_WSDL_OUT=$fixture/code \
  "$driver" --fresh-home "$home" "$scripts/WebServiceImport.txt" "$out" || fail "the driver's script failed"
kill "$server"
server=
grep -q "GET /hostile.wsdl" "$fixture/http.log" || fail "the WSDL was not read over HTTP"
# A programme that uses the module, per side.
for side in server browser; do
  printf 'program Check;\nuses HostileService, ShopService;\nbegin\nend.\n' > "$fixture/code/$side/Check/Check.pas"
  grep -qi "^unit HostileService;" "$fixture/code/$side/Check/HostileService.pas" ||
    fail "the module's $side code is not the unit HostileService"
  grep -qi "^unit ShopService;" "$fixture/code/$side/Check/ShopService.pas" ||
    fail "the module's $side code is not the unit ShopService"
  "$codecheck" --side "$side" --framework "$source/framework" "$fixture/code/$side/Check" ||
    fail "codecheck does not bind the module's $side code"
done
rm -rf "$fixture"
exit 0
