"""The library's JavaScript debugger against an outside oracle: brdbghost
sets a breakpoint on app.js line 12 (0-based) of the fixture page, and at
each pause logs the position, the stack and the value of a+b, then steps
over once. A DevTools client driving headless Chromium on the same page
with the same breakpoint must see the same pauses, frames and values
(our step is command 0x10001, which is a step over); two trace-into
steps (command 2) from there pause where Chromium's stepInto does.
myapp.js, whose line 12 runs first, must not take app.js's breakpoint. A
script the page adds once it has loaded takes its breakpoint as it
loads."""
import argparse
import json
import os
import select
import subprocess
import sys
import threading
import time
import urllib.request

import websocket

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import fixture  # noqa: E402

BREAK_FILE, BREAK_LINE = "app.js", 12
EXPRESSION = "a+b"


def script_file(url):
    return url.rsplit("/", 1)[-1].split("?")[0]


class Oracle:
    """A DevTools client of headless Chromium."""

    def __init__(self, chromium, work):
        profile = os.path.join(work, "chromium")
        command = [chromium, "--headless", "--disable-gpu", "--user-data-dir=" + profile,
                   "--remote-debugging-address=127.0.0.1", "--remote-debugging-port=0", "about:blank"]
        if os.geteuid() == 0:
            command.insert(1, "--no-sandbox")
        self.process = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        # Chromium names its endpoint on its error output once it listens.
        port, deadline = None, time.monotonic() + 30
        while port is None:
            ready, _, _ = select.select([self.process.stderr], [], [], max(0, deadline - time.monotonic()))
            assert ready, "Chromium did not start"
            line = self.process.stderr.readline()
            assert line, "Chromium ended"
            if line.startswith("DevTools listening on ws://"):
                port = int(line.split("ws://", 1)[1].split("/", 1)[0].rsplit(":", 1)[1])
        threading.Thread(target=self.process.stderr.read, daemon=True).start()
        targets = json.load(urllib.request.urlopen("http://127.0.0.1:%d/json/list" % port, timeout=10))
        page = next(t for t in targets if t["type"] == "page")
        self.socket = websocket.create_connection(page["webSocketDebuggerUrl"], timeout=30)
        self.next_id = 0
        self.scripts = {}

    def receive(self):
        message = json.loads(self.socket.recv())
        if message.get("method") == "Debugger.scriptParsed":
            self.scripts[message["params"]["scriptId"]] = message["params"]["url"]
        return message

    def file_of(self, frame):
        return script_file(frame.get("url") or self.scripts.get(frame["location"]["scriptId"], ""))

    def call(self, method, **params):
        self.next_id += 1
        self.socket.send(json.dumps({"id": self.next_id, "method": method, "params": params}))
        while True:
            message = self.receive()
            if message.get("id") == self.next_id:
                assert "error" not in message, message
                return message["result"]

    def wait_paused(self):
        while True:
            message = self.receive()
            if message.get("method") == "Debugger.paused":
                return message["params"]

    def run(self, url, steps, step="Debugger.stepOver", evaluate=True):
        lines = []
        self.call("Debugger.enable")
        self.call("Debugger.setBreakpointByUrl", url=url.rsplit("/", 1)[0] + "/" + BREAK_FILE, lineNumber=BREAK_LINE)
        self.call("Runtime.enable")
        self.call("Page.navigate", url=url)
        for pause in range(steps + 1):
            frames = self.wait_paused()["callFrames"]
            top = frames[0]
            lines.append("paused %s:%d" % (self.file_of(top), top["location"]["lineNumber"]))
            for frame in reversed(frames):
                lines.append("frame %s:%d %s" % (self.file_of(frame), frame["location"]["lineNumber"],
                                                 frame["functionName"]))
            if evaluate:
                value = self.call("Debugger.evaluateOnCallFrame", callFrameId=top["callFrameId"],
                                  expression=EXPRESSION)["result"]
                lines.append("eval %s = %s" % (EXPRESSION, value.get("description", value.get("value"))))
            self.call(step if pause < steps else "Debugger.resume")
        return lines

    def close(self):
        self.socket.close()
        self.process.terminate()
        self.process.wait(timeout=30)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--host", required=True)
    parser.add_argument("--xvfb", required=True)
    parser.add_argument("--chromium", required=True)
    parser.add_argument("--data", required=True)
    parser.add_argument("--work", required=True)
    args = parser.parse_args()

    work = fixture.fresh_folder(args.work)
    server, base = fixture.serve(args.data)
    url = base + "index.htm"
    env = dict(os.environ, XDG_DATA_HOME=os.path.join(work, "xdg"), HOME=work)
    result = subprocess.run(
        [args.xvfb, "-a", "-s", "-screen 0 1280x1024x24", args.host, "--launch", url,
         "--config", os.path.join(work, "config"), "--break", "%s:%d" % (BREAK_FILE, BREAK_LINE),
         "--eval", EXPRESSION, "--steps", "1", "--pauses", "2",
         # Only the low 16 bits name the command: this is a step over.
         "--step-command", str(0x10001), "--timeout", "60000"],
        env=env, capture_output=True, text=True, timeout=110)
    print(result.stdout)
    print(result.stderr, file=sys.stderr)
    assert result.returncode == 0, "brdbghost failed with %d" % result.returncode
    ours = [line for line in result.stdout.splitlines() if line.split(" ")[0] in ("paused", "frame", "eval")]

    # Trace-into (command 2) from the same breakpoint, twice: down a line,
    # then into the function it calls, as Chromium's stepInto.
    traced = [line for line in fixture.launch(args, os.path.join(work, "trace"), url,
                                              ["--break", "%s:%d" % (BREAK_FILE, BREAK_LINE), "--steps", "2",
                                               "--pauses", "3", "--step-command", "2"])
              if line.split(" ")[0] in ("paused", "frame")]

    oracle = Oracle(args.chromium, work)
    tracer = Oracle(args.chromium, os.path.join(work, "tracer"))
    try:
        theirs = oracle.run(url, steps=1)
        traced_theirs = tracer.run(url, steps=2, step="Debugger.stepInto", evaluate=False)
        # A script that the page adds only once it has loaded takes its
        # breakpoint as it loads.
        late = fixture.launch(args, os.path.join(work, "late"), base + "late.htm",
                              ["--break", "late.js:2", "--eval", "n", "--pauses", "1"])
    finally:
        oracle.close()
        tracer.close()
        server.shutdown()
    print("oracle:\n" + "\n".join(theirs))
    assert ours == theirs, "ours:\n%s\noracle:\n%s" % ("\n".join(ours), "\n".join(theirs))
    assert ours[0] == "paused %s:%d" % (BREAK_FILE, BREAK_LINE), ours[0]
    assert "eval a+b = 5" in ours
    assert traced == traced_theirs, "traced:\n%s\noracle:\n%s" % ("\n".join(traced), "\n".join(traced_theirs))
    assert [line for line in traced if line.startswith("paused")] == [
        "paused app.js:12", "paused app.js:13", "paused app.js:5"], traced
    assert "paused late.js:2" in late, "the late script's breakpoint did not hold"
    assert "eval n = 4" in late, late
    lines = result.stdout.splitlines()
    # Outside a pause evaluation answers 0 and leaves the buffer; commands
    # change nothing.
    assert "before launch: evaluate 0 buffer xxx state 2" in lines
    # Started, launched, paused, running after the step, paused again.
    for change in ("state 1 2", "state 2 3", "state 3 4", "state 4 3"):
        assert change in lines, change
    print("ok")


if __name__ == "__main__":
    main()
