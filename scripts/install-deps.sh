#!/usr/bin/env bash
# Installs the Debian 12 packages the build, the tests and the program need.
# Idempotent: apt-get runs only when a package is missing, the server
# program is unpacked again only when its version changes.
set -euo pipefail

packages=(
  build-essential
  cmake
  ninja-build
  ccache          # compiler cache; the build uses it when present
  lld             # the linker; the build uses it when present
  pkg-config
  googletest
  libgtest-dev
  libgmock-dev
  libbenchmark-dev
  libuchardet-dev
  libglib2.0-dev
  locales-all
  libcurl4-openssl-dev
  libssl-dev
  p7zip-full
  xdg-utils
  libxml2-dev     # the XML oracle (tools/xmloracle) and the XML benchmark
  libxml2-utils
  openssl         # certificates for the SOAP client tests, made at test time
  python3         # the SOAP test server (foundation/tests/data/soap-server.py)
  python3-zeep    # an outside SOAP client calls a built application through its WSDL (framework/server tests)
  python3-html5lib  # reads the DOM Chromium dumps of the standard controls (tools/vapprender)
  zlib1g-dev      # old stored passwords in the configuration file
  qt6-base-dev    # the GUI layer (platform/windowing, foundation/gui)
  libqscintilla2-qt6-dev  # the code editor control (editor/gui)
  qt6-base-dev-tools  # uic, the reference of the creation-code benchmark (bench/)
  qt6-declarative-dev  # QJSEngine, the engine of custom-control and widget scripts (platform/script)
  libffi-dev      # widget scripts' calls into their package's native library (platform/script)
  libhunspell-dev # spell checking in the code editor (editor/spelling)
  hunspell-en-us  # its dictionary
  hunspell        # the spelling tests compare with its "-l" output
  libxcb1-dev     # the wait window's own X11 window
  xvfb            # screenshot checks on a virtual display (tools/xvfb)
  xauth
  chromium        # the floating-block layout oracle of the control model (controls/tests)
  fonts-dejavu-core  # a face for text painted under the offscreen platform and xvfb
  adwaita-icon-theme  # the pictures of the ribbon's and menus' actions (shell/ActionTable.inc)
  fp-compiler     # the component stream oracle (foundation tests) and the outside compiler
  fp-units-rtl
  fp-units-fcl    # JSON, data-set and class units of the run-time framework (framework/server)
  mono-mcs        # the C# compiler checks the C# loader's valid fixtures
  default-jdk-headless  # javac checks the Java loader's valid fixtures
  nodejs          # runs the generated JavaScript and the browser run-time library (compiler/codegen tests)
  fpc-source-3.2.2  # the tokenizer runs over every Pascal source of it (tools/tokendump, bench/)
  libfbclient2    # the Firebird client library (platform/firebird)
  firebird-dev
  firebird3.0-server-core  # the embedded Firebird engine
  firebird3.0-utils        # isql-fb for the Firebird tests; nbackup clears the backup mark of trial copies
  xdelta3         # the binary deltas of a deployment's update package (deploy/) and the stand-in node
  libzip-dev      # the node image archive (deploy/)
  libpng-dev      # picture decoding of the PDF writer (runtime/render)
  libjpeg-dev
  libgif-dev
  python3-pil     # decodes the image files of the effects' image-file tests (themes/effects)
  python3-fonttools  # writes the report engine font tests' two small fonts (themes/gui/tests/data/ReportFonts)
  imagemagick     # identify reads every bundle sheet the build writes (themes/effects tests, bench/)
  libfreetype-dev # font metrics and font files of the PDF writer
  libfontconfig-dev
  fonts-liberation  # faces metric-compatible with the standard PDF families; effect text; the only faces
                    # poppler sees when a test compares a drawn PDF page with a picture
  libcairo2-dev   # the image effects' raster core (themes/raster)
  libelf-dev      # the project upgrader reads the function library's exports from its ELF symbol table
  qpdf            # the PDF reader checks of the writer's tests (and zlib-flate for caches)
  xclip           # the project view's check reads the item clipboard from the display
  poppler-utils
  unixodbc-dev    # the ODBC driver (database/drivers) over the unixODBC driver manager
  unixodbc
  libsqliteodbc   # the ODBC tests' SQLite data sources
  odbc-mariadb    # the ODBC tests' MariaDB data sources
  tdsodbc         # FreeTDS: the SQL Server dialect's connection failures (no server is run)
  libsqlite3-dev  # the sample remote driver library (database/drivers/sample)
  sqlite3         # the remote driver's tests read the sample's rows back with the command line
  odbc-mdbtools   # Access (.mdb) files read through ODBC by the import wizard (read-only)
  mdbtools
  libaio1         # libraries of the unpacked MariaDB server below
  liburing2
  libnuma1
  libdw-dev       # DWARF line tables, functions and types of the built server program (debug/)
  elfutils        # eu-addr2line, the DWARF reader's oracle
  gdb             # the native debugger engine drives gdb's machine interface
  qt6-webengine-dev   # the built-in browser of the browser debugger library (browserhost/)
  qt6-websockets-dev  # its JavaScript debugger speaks the DevTools protocol over a web socket
  qt6-webchannel-dev  # its flow-layout service calls its hidden page over the page's web channel
  python3-websocket   # an outside DevTools client, the oracle of the browser debugger's tests
)

# What only the benchmarks need (./scripts/install-deps.sh --bench). The
# reference web server is unpacked further down, never installed as a service.
if [ "${1:-}" = "--bench" ]; then
  packages+=(
    libpugixml-dev  # the XML benchmark's reference parser
    wrk             # the HTTP benchmark's load
    libhpdf-dev     # the PDF writer benchmark's reference writer
    curl            # the HTTP benchmark fetches the demo's resource
    linux-perf      # profiles of the HTTP benchmark's server (perf record -g -p)
    clangd          # the completion benchmark's reference language server
    libpixman-1-dev # the effects benchmark's reference blur (pixman's convolution filter)
  )
fi

# What the fuzz build needs (./scripts/install-deps.sh --fuzz, run by
# scripts/fuzz.sh): Debian's clang with its libFuzzer and sanitizer runtimes,
# and the symbolizer that names a finding's frames.
if [ "${1:-}" = "--fuzz" ]; then
  packages+=(
    clang
    libclang-rt-dev
    llvm
  )
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ "$(id -u)" -ne 0 ]; then
  sudo=sudo
else
  sudo=
fi

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -qq
  $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The Firebird server program for the server-mode tests (they start it
# themselves on 127.0.0.1 with a root folder of their own). Installing the
# package would start a system service, so it is only unpacked here.
server_folder=/opt/bravel/firebird-server
server_candidate() { apt-cache policy firebird3.0-server | sed -n 's/^ *Candidate: *//p'; }
server_version=$(server_candidate)
if [ -z "$server_version" ] || [ "$server_version" = "(none)" ]; then
  # Package lists not fetched yet on this machine.
  $sudo apt-get update -qq
  server_version=$(server_candidate)
fi
if [ -z "$server_version" ] || [ "$server_version" = "(none)" ]; then
  echo "firebird3.0-server is not available from the package sources" >&2
  exit 1
fi
if [ "$(cat "$server_folder/.version" 2>/dev/null)" != "$server_version" ] || [ ! -x "$server_folder/usr/sbin/firebird" ]; then
  download=$(mktemp -d)
  chmod 755 "$download"  # apt-get download writes as its own user
  trap 'rm -rf "$download"' EXIT
  (cd "$download" && apt-get download -qq "firebird3.0-server=$server_version")
  $sudo rm -rf "$server_folder"
  $sudo mkdir -p "$server_folder"
  $sudo dpkg -x "$download"/firebird3.0-server_*.deb "$server_folder"
  echo "$server_version" | $sudo tee "$server_folder/.version" > /dev/null
fi

# The MariaDB server program and its data-folder maker for the ODBC tests
# (they start it themselves in a temporary folder on a private socket).
# Installing mariadb-server would start a system service, so the core
# packages are only unpacked here.
mariadb_folder=/opt/bravel/mariadb
mariadb_version=$(apt-cache policy mariadb-server-core | sed -n 's/^ *Candidate: *//p')
if [ -n "$mariadb_version" ] && [ "$mariadb_version" != "(none)" ] &&
   { [ "$(cat "$mariadb_folder/.version" 2>/dev/null)" != "$mariadb_version" ] || [ ! -x "$mariadb_folder/usr/sbin/mariadbd" ]; }; then
  mariadb_download=$(mktemp -d)
  chmod 755 "$mariadb_download"
  trap 'rm -rf "${download:-}" "$mariadb_download"' EXIT
  (cd "$mariadb_download" && apt-get download -qq "mariadb-server-core=$mariadb_version" "mariadb-client-core=$mariadb_version")
  $sudo rm -rf "$mariadb_folder"
  $sudo mkdir -p "$mariadb_folder"
  for package in "$mariadb_download"/*.deb; do
    $sudo dpkg -x "$package" "$mariadb_folder"
  done
  echo "$mariadb_version" | $sudo tee "$mariadb_folder/.version" > /dev/null
fi

# nginx, in front of the demo application as a reverse proxy in its acceptance
# test and the HTTP benchmark's reference server; unpacked like the Firebird
# server so that no system service is installed or started.
nginx_folder=/opt/bravel/nginx
nginx_version=$(apt-cache policy nginx | sed -n 's/^ *Candidate: *//p')
if [ "$(cat "$nginx_folder/.version" 2>/dev/null)" != "$nginx_version" ] || [ ! -x "$nginx_folder/usr/sbin/nginx" ]; then
  nginx_download=$(mktemp -d)
  chmod 755 "$nginx_download"
  trap 'rm -rf "${download:-}" "${mariadb_download:-}" "$nginx_download"' EXIT
  (cd "$nginx_download" && apt-get download -qq "nginx=$nginx_version")
  $sudo rm -rf "$nginx_folder"
  $sudo mkdir -p "$nginx_folder"
  $sudo dpkg -x "$nginx_download"/nginx_*.deb "$nginx_folder"
  echo "$nginx_version" | $sudo tee "$nginx_folder/.version" > /dev/null
fi

