"""The page's script dialogs are the library's: an alert, a confirm and a
prompt (its edit "Edit1" pre-filled, the typed text handed back), the first
dialog of a page without the box that stops its dialogs and every later one
with it; once the box is ticked the page's further dialogs are not shown
(an alert returns, a confirm answers false), so a page that opens dialogs
in a loop lets the user go."""
import argparse
import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import fixture  # noqa: E402


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--host", required=True)
    parser.add_argument("--xvfb", required=True)
    parser.add_argument("--data", required=True)
    parser.add_argument("--work", required=True)
    args = parser.parse_args()

    work = fixture.fresh_folder(args.work)
    server, base = fixture.serve(args.data)
    try:
        env = dict(os.environ, XDG_DATA_HOME=os.path.join(work, "xdg"), HOME=work)
        result = subprocess.run(
            [args.xvfb, "-a", "-s", "-screen 0 1280x1024x24", args.host, "--launch", base + "dialogs.htm",
             "--config", os.path.join(work, "config"), "--timeout", "60000", "--answer-dialogs", "typed",
             "--stop-dialogs-at", "flood 1", "--wait-title", "done"],
            env=env, capture_output=True, text=True, timeout=110)
    finally:
        server.shutdown()
    print(result.stdout)
    print(result.stderr, file=sys.stderr)
    assert result.returncode == 0, "brdbghost failed with %d" % result.returncode
    dialogs = [line for line in result.stdout.splitlines() if line.startswith("dialog ")]
    expected = ["dialog one & two", "dialog sure? [stop box]", "dialog name? [stop box]",
                "dialog flood 0 [stop box]", "dialog flood 1 [stop box]"]
    assert dialogs == expected, "dialogs shown: %r" % dialogs
    assert "title done true typed false" in result.stdout.splitlines(), "the page's answers"
    print("ok")


if __name__ == "__main__":
    main()
