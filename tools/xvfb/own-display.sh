#!/bin/sh
# Runs a command on a virtual X display of its own.
#
#   own-display.sh [-a] [-s "SERVER ARGUMENTS"] COMMAND [ARGUMENT...]
#
# The X server chooses a free display number itself and reports it on a
# pipe (-displayfd), so runs started together never pick the same display
# (choosing one by looking for lock files first, then starting the server,
# lets two runs take one number: the second server fails and its command
# reaches the first one's display). The display admits only holders of
# this run's own cookie; the server and its files go when the command
# ends. -a is taken for the command lines written for xvfb-run and means
# nothing here. The command's exit status is the script's.
set -u

server_args="-screen 0 1280x1024x24"
while [ $# -gt 0 ]; do
  case "$1" in
    -a) shift ;;
    -s) [ $# -ge 2 ] || { echo "own-display.sh: -s needs the server's arguments" >&2; exit 2; }
        server_args=$2; shift 2 ;;
    --) shift; break ;;
    *) break ;;
  esac
done
if [ $# -eq 0 ]; then
  echo "usage: own-display.sh [-s \"SERVER ARGUMENTS\"] COMMAND [ARGUMENT...]" >&2
  exit 2
fi

dir=$(mktemp -d "${TMPDIR:-/tmp}/own-display.XXXXXX") || exit 1
server=
command=
cleanup() {
  [ -n "$command" ] && kill -TERM "$command" 2>/dev/null
  if [ -n "$server" ]; then
    kill -TERM "$server" 2>/dev/null
    wait "$server" 2>/dev/null
  fi
  rm -rf "$dir"
}
trap cleanup EXIT
trap 'exit 143' TERM
trap 'exit 130' INT
trap 'exit 129' HUP

# The display's number is known only once the server runs: the cookie's
# entry matches any display (family "wild", no number).
cookie=$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')
: >"$dir/auth"
printf 'ffff 0000  0000  0012 4d49542d4d414749432d434f4f4b49452d31 0010 %s\n' "$cookie" |
  xauth -q -f "$dir/auth" nmerge - || exit 1

mkfifo "$dir/display" || exit 1
# shellcheck disable=SC2086 # the server's arguments are words
Xvfb -displayfd 3 -auth "$dir/auth" -nolisten tcp $server_args 3>"$dir/display" 2>"$dir/server.log" </dev/null &
server=$!
number=
read -r number <"$dir/display"
case "$number" in
  '' | *[!0-9]*)
    echo "own-display.sh: the X server did not start:" >&2
    cat "$dir/server.log" >&2
    exit 1 ;;
esac

# In the background (keeping this shell's input) so that a signal to the
# script (a test's time running out) ends the command too before the server.
DISPLAY=":$number" XAUTHORITY="$dir/auth" "$@" 0<&0 &
command=$!
status=0
wait "$command" || status=$?
command=
exit "$status"
