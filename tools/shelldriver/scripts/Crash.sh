#!/bin/sh
# The crash reporter through the program: a segmentation fault in one start
# (CrashA.txt) leaves a report; the next start (CrashB.txt) offers it, shows
# it and sends it to a stand-in service on 127.0.0.1, which records the
# request; a third start without the service's setting (CrashC.txt) sends
# nothing.
#   Crash.sh DRIVER HOME SCRIPT_FOLDER OUT_FOLDER
set -u
driver=$1 home=$2 scripts=$3 out=$4
rm -rf "$home" && mkdir -p "$home" "$out" || exit 1
log=$out/crash-requests.txt
rm -f "$log"
"$driver" --home "$home" "$scripts/CrashA.txt" "$out/CrashA.json" >/dev/null 2>&1
rc=$?
# 128 + SIGSEGV as the shell reports a process the signal ended.
[ $rc -eq 139 ] || { echo "FAILED: the first start did not end by SIGSEGV ($rc)"; exit 1; }
ls "$home"/.local/share/*/CrashReports/crash-*.txt >/dev/null 2>&1 ||
  { echo "FAILED: no crash report was written"; exit 1; }
fifo=$out/crash-port
rm -f "$fifo" && mkfifo "$fifo" || exit 1
python3 "$scripts/CrashLogger.py" "$log" >"$fifo" &
logger=$!
read port <"$fifo"
CRASH_ENDPOINT=http://127.0.0.1:$port/soap "$driver" --home "$home" "$scripts/CrashB.txt" "$out/CrashB.json"
b=$?
"$driver" --home "$home" "$scripts/CrashA.txt" "$out/CrashA2.json" >/dev/null 2>&1
"$driver" --home "$home" "$scripts/CrashC.txt" "$out/CrashC.json"
c=$?
kill $logger
rm -f "$fifo"
[ $b -eq 0 ] || { echo "FAILED: the start after the crash ($b)"; exit 1; }
[ $c -eq 0 ] || { echo "FAILED: the start without the service ($c)"; exit 1; }
[ -f "$log" ] || { echo "FAILED: nothing was sent"; exit 1; }
cat "$log"
[ "$(grep -c '^SOAPAction' "$log")" -eq 1 ] || { echo "FAILED: not exactly one request was sent"; exit 1; }
grep -q '^SOAPAction: ReportException$' "$log" || { echo "FAILED: SOAPAction"; exit 1; }
grep -q '<ExceptionClass>SIGSEGV</ExceptionClass>' "$log" || { echo "FAILED: ExceptionClass"; exit 1; }
grep -q '<ExceptionMessage>The environment was stopped by SIGSEGV at 0x0</ExceptionMessage>' "$log" ||
  { echo "FAILED: ExceptionMessage"; exit 1; }
grep -Eq '<DateTime>[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}Z</DateTime>' "$log" ||
  { echo "FAILED: DateTime"; exit 1; }
grep -q '<Stack>Stack:' "$log" || { echo "FAILED: Stack"; exit 1; }
echo "crash report checks passed"
