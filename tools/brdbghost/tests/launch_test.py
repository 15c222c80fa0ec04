"""brdbghost launches the fixture page in the library's window: the state
change of the launch is logged, and the screenshot shows the page's panel
(a block of one colour, 320 x 200 pixels) inside the window; Ctrl+L in the
page goes to the address box and Ctrl+Shift+L does not."""
import argparse
import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import fixture  # noqa: E402

PANEL = (0x2A, 0x7A, 0xB0)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--host", required=True)
    parser.add_argument("--xvfb", required=True)
    parser.add_argument("--data", required=True)
    parser.add_argument("--work", required=True)
    args = parser.parse_args()

    work = fixture.fresh_folder(args.work)
    server, base = fixture.serve(args.data)
    shot = os.path.join(work, "b.png")
    env = dict(os.environ, XDG_DATA_HOME=os.path.join(work, "xdg"), HOME=work)
    result = subprocess.run(
        [args.xvfb, "-a", "-s", "-screen 0 1280x1024x24", args.host, "--launch", base + "index.htm",
         "--config", os.path.join(work, "config"), "--screenshot", shot, "--wait-color", "2a7ab0",
         "--timeout", "60000", "--keys"],
        env=env, capture_output=True, text=True, timeout=110)
    server.shutdown()
    print(result.stdout)
    print(result.stderr, file=sys.stderr)
    assert result.returncode == 0, "brdbghost failed with %d" % result.returncode
    lines = result.stdout.splitlines()
    assert "state 2 3" in lines, "the launch's state change is not logged"
    assert "loaded" in lines, "the page did not load"
    # Ctrl+L goes to the address box, Ctrl+Shift+L does not.
    assert "keys ctrl+shift+l page" in lines and "keys ctrl+l address" in lines, "the address keys"

    width, height, rows = fixture.read_png(shot)
    panel = [(x, y) for y in range(height) for x in range(width) if rows[y][x] == PANEL]
    assert panel, "the page's panel is not in the screenshot"
    xs = [x for x, _ in panel]
    ys = [y for _, y in panel]
    # The whole panel is drawn, at its size, below the window's tool bar.
    assert max(xs) - min(xs) + 1 == 320 and max(ys) - min(ys) + 1 == 200, (min(xs), max(xs), min(ys), max(ys))
    assert len(panel) == 320 * 200, len(panel)
    assert min(ys) > 0, "the page is not below the address bar"
    # The profile lives in the environment's configuration folder.
    assert os.path.isdir(os.path.join(work, "config", "Debugger Profile")), "no debugger profile folder"
    print("ok")


if __name__ == "__main__":
    main()
