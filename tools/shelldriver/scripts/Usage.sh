#!/bin/sh
# The program's usage text, and its answer where no display can be reached:
# a message and exit code 1, not Qt's abort.
# Usage.sh BRAVEL HOME
set -u
bravel=$1
home=$2
rm -rf "$home"
mkdir -p "$home"
fail=0
out=$("$bravel" --help) || { echo "FAIL: --help exit code $?"; fail=1; }
case $out in
  *"usage: bravel [PROJECT.bvp"*"bravel --build PROJECT"*) ;;
  *) echo "FAIL: --help printed: $out"; fail=1 ;;
esac
for display in "" ":87"; do
  err=$(env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM DISPLAY="$display" HOME="$home" XDG_DATA_HOME="$home/data" \
        XDG_CONFIG_HOME="$home/config" "$bravel" 2>&1 >/dev/null)
  rc=$?
  if [ $rc -ne 1 ]; then
    echo "FAIL: DISPLAY='$display': exit code $rc"
    fail=1
  fi
  case $err in
    *"bravel: there is no display to open the window on"*) ;;
    *) echo "FAIL: DISPLAY='$display': said: $err"; fail=1 ;;
  esac
done
exit $fail
