#!/usr/bin/env bash
# Installs the Debian 12 packages the build, the tests and the program need.
# Idempotent: apt-get runs only when a package is missing.
set -euo pipefail

packages=(
  build-essential
  cmake
  ninja-build
  ccache          # compiler cache; the build uses it when present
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
  libpugixml-dev  # the XML benchmark only (bench/)
  openssl         # certificates for the SOAP client tests, made at test time
  python3         # the SOAP test server (foundation/tests/data/soap-server.py)
  zlib1g-dev      # old stored passwords in the configuration file
  qt6-base-dev    # the GUI layer (platform/windowing, foundation/gui)
  libxcb1-dev     # the wait window's own X11 window
  xvfb            # screenshot checks under xvfb-run
  xauth
  fonts-dejavu-core  # a face for text painted under the offscreen platform and xvfb
  fp-compiler     # the component stream oracle (foundation tests) and the outside compiler
  fp-units-rtl
  fp-units-fcl    # JSON, data-set and class units of the run-time framework (framework/server)
  fpc-source-3.2.2  # the tokenizer runs over every Pascal source of it (tools/tokendump, bench/)
  libfbclient2    # the Firebird client library (platform/firebird)
  firebird-dev
  firebird3.0-server-core  # the embedded Firebird engine
  firebird3.0-utils        # isql-fb for the Firebird tests
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

if [ "$(id -u)" -ne 0 ]; then
  sudo=sudo
else
  sudo=
fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
