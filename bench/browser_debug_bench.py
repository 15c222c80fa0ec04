#!/usr/bin/env python3
"""The browser debugger library's step and flow-layout costs beside their
references, in one run.

Step: a page whose loop runs under a breakpoint; brdbghost (the library as
the environment loads it) steps over N times and reports each step from
the command to the pause it ends in; a DevTools client sends the same
Debugger.stepOver N times to headless Chromium on the same page and times
each from the command to Debugger.paused. Target: ours within 2x.

Flow layout: 100 boxes laid out by the library's flow-layout export, N
times, against N script round trips (runJavaScript) on a page of the host,
the cost of one call into the engine, the two taken in turns. Target:
within 3x.

  bench/browser_debug_bench.py --host build/tools/brdbghost/brdbghost
      [--steps 200] [--rounds 200] [--work /tmp/browser-debug-bench]
"""
import argparse
import json
import os
import shutil
import statistics
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tools", "brdbghost", "tests"))
import debugger_test  # noqa: E402
import fixture  # noqa: E402

BREAK_FILE, BREAK_LINE = "loop.js", 3


def run_host(args, work, flags):
    env = dict(os.environ, XDG_DATA_HOME=os.path.join(work, "xdg"), HOME=work)
    result = subprocess.run(
        [args.xvfb, "-a", "-s", "-screen 0 1280x1024x24", args.host, "--config", os.path.join(work, "config"),
         "--timeout", "300000"] + flags,
        env=env, capture_output=True, text=True, timeout=330)
    if result.returncode != 0:
        sys.exit("brdbghost failed with %d:\n%s\n%s" % (result.returncode, result.stdout, result.stderr))
    return result.stdout.splitlines()


def times(lines, key):
    return [int(line.split()[1]) / 1000.0 for line in lines if line.startswith(key + " ")]


def chromium_steps(chromium, work, url, steps):
    oracle = debugger_test.Oracle(chromium, work)
    try:
        oracle.call("Debugger.enable")
        oracle.call("Debugger.setBreakpointByUrl", url=url.rsplit("/", 1)[0] + "/" + BREAK_FILE, lineNumber=BREAK_LINE)
        oracle.call("Page.navigate", url=url)
        oracle.wait_paused()
        measured = []
        for _ in range(steps):
            start = time.perf_counter()
            oracle.next_id += 1
            oracle.socket.send(json.dumps({"id": oracle.next_id, "method": "Debugger.stepOver", "params": {}}))
            replied = paused = False
            while not (replied and paused):
                message = oracle.receive()
                replied = replied or message.get("id") == oracle.next_id
                paused = paused or message.get("method") == "Debugger.paused"
            measured.append((time.perf_counter() - start) * 1000.0)
        oracle.call("Debugger.resume")
        return measured
    finally:
        oracle.close()


def describe(name, values):
    ordered = sorted(values)
    p95 = ordered[min(len(ordered) - 1, int(len(ordered) * 0.95))]
    print("%-34s median %8.3f ms  p95 %8.3f ms  (%d)" % (name, statistics.median(values), p95, len(values)))
    return statistics.median(values)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--host", required=True, help="the built brdbghost")
    parser.add_argument("--xvfb", default=shutil.which("xvfb-run"))
    parser.add_argument("--chromium", default=shutil.which("chromium"))
    parser.add_argument("--steps", type=int, default=200)
    parser.add_argument("--rounds", type=int, default=200)
    parser.add_argument("--work", default="/tmp/browser-debug-bench")
    args = parser.parse_args()
    if not args.xvfb or not args.chromium:
        sys.exit("xvfb-run and chromium are needed")
    work = fixture.fresh_folder(args.work)
    server, base = fixture.serve(os.path.join(HERE, "data", "stepping"))
    url = base + "index.htm"
    try:
        ours = times(run_host(args, os.path.join(work, "ours"),
                              ["--launch", url, "--break", "%s:%d" % (BREAK_FILE, BREAK_LINE),
                               "--steps", str(args.steps), "--pauses", str(args.steps + 1), "--time"]),
                     "steptime")
        theirs = chromium_steps(args.chromium, os.path.join(work, "chromium"), url, args.steps)
    finally:
        server.shutdown()
    flow = run_host(args, os.path.join(work, "flow"), ["--flow-layout", "--flow-rounds", str(args.rounds)])
    if len(ours) != args.steps:
        sys.exit("brdbghost reported %d steps of %d" % (len(ours), args.steps))
    step_ratio = describe("step over, libbrdbg", ours) / describe("step over, Chromium DevTools", theirs)
    layout, script = times(flow, "layouttime"), times(flow, "scripttime")
    flow_ratio = describe("flow layout of 100 boxes", layout) / describe("runJavaScript round trip", script)
    print("step: %.2fx (target 2x) %s" % (step_ratio, "met" if step_ratio <= 2 else "missed"))
    print("flow layout: %.2fx (target 3x) %s" % (flow_ratio, "met" if flow_ratio <= 3 else "missed"))


if __name__ == "__main__":
    main()
