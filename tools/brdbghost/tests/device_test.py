"""Device emulation of the window: choosing "Apple iPhone" reloads the page
with the phone's user agent, places it in the phone's screen area (19, 83,
176 × 228) and, as the page's viewport asks for a width of 320, zooms it
to 176 ÷ 320 = 0.55."""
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
            [args.xvfb, "-a", "-s", "-screen 0 1280x1024x24", args.host, "--launch", base + "device.htm",
             "--config", os.path.join(work, "config"), "--timeout", "60000", "--device", "1",
             "--wait-title", "ua true", "--wait-zoom"],
            env=env, capture_output=True, text=True, timeout=110)
    finally:
        server.shutdown()
    print(result.stdout)
    print(result.stderr, file=sys.stderr)
    assert result.returncode == 0, "brdbghost failed with %d" % result.returncode
    lines = result.stdout.splitlines()
    assert "title ua true" in lines, "the page did not see the phone's user agent"
    assert "zoom 0.55" in lines, "the viewport's zoom"
    assert "view 19 83 176 228" in lines, "the phone's screen area"
    print("ok")


if __name__ == "__main__":
    main()
