"""A script error with the environment's stop-on-script-errors flag on is
reported as "Script Error: " and its message, and the debugger stops at
the throw; with the flag off the page runs on without a report, and the
window's console lists the error, whose choice marks its place; the
console pane left shown is shown again in the next window."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import fixture  # noqa: E402


def main():
    args = fixture.arguments()

    work = fixture.fresh_folder(args.work)
    server, base = fixture.serve(args.data)
    url = base + "error.htm"
    try:
        lines = fixture.launch(args, os.path.join(work, "on"), url,
                    ["--stop-on-errors", "--break", "none.js:0", "--pauses", "1"])
        assert "error Script Error: Error: broken total" in lines, "the error is not reported"
        assert "paused thrower.js:3" in lines, "no stop at the throw"
        # Off: the page loads (the screenshot is taken) and nothing is reported.
        lines = fixture.launch(args, os.path.join(work, "off"), url,
                    ["--break", "none.js:0", "--screenshot", os.path.join(work, "off.png")])
        assert not [line for line in lines if line.startswith("error ")], "reported with the flag off"
        assert not [line for line in lines if line.startswith("paused ")], "stopped with the flag off"
        # The blank page the session's debugger attached on is no step back.
        assert "back 0" in lines, "Back leads to the blank page of the attach"
        # The window's console lists the error; choosing it marks the
        # throw's place by the script's name.
        lines = fixture.launch(args, os.path.join(work, "console"), url, ["--console-pick"])
        console = [line for line in lines if line.startswith("console ")]
        assert console and "broken total" in console[0] and "thrower.js:4" in console[0], console
        assert "position thrower.js:3" in lines, "the error's place is not marked"
        # The console pane was left shown: the next window shows it again,
        # with its "Errors" button down.
        again = fixture.launch(args, os.path.join(work, "again"), url,
                               ["--screenshot", os.path.join(work, "again.png")],
                               config=os.path.join(work, "console", "config"))
        assert "errors 1" in again, "the console pane is not shown again"
    finally:
        server.shutdown()
    print("ok")


if __name__ == "__main__":
    main()
