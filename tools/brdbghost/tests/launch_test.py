"""brdbghost launches the fixture page in the library's window: the state
change of the launch is logged, and the screenshot shows the page's panel
(a block of one colour, 320 x 200 pixels) inside the window "Bravel Debug
Browser", taken once the engine has drawn the page (no colour to wait for
is named); Ctrl+L in the page goes to the address box and Ctrl+Shift+L does
not. A new window starts without the cookies of the last one."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import fixture  # noqa: E402

PANEL = (0x2A, 0x7A, 0xB0)


def main():
    args = fixture.arguments()

    work = fixture.fresh_folder(args.work)
    server, base = fixture.serve(args.data)
    shot = os.path.join(work, "b.png")
    try:
        lines = fixture.launch(args, work, base + "index.htm", ["--screenshot", shot, "--keys"])
        # Each new window starts without the cookies the last one's page
        # left.
        cookies = fixture.launch(args, os.path.join(work, "cookies"), base + "cookie.htm",
                                 ["--wait-title", "cookies", "--relaunch"])
    finally:
        server.shutdown()
    assert cookies.count("title cookies []") == 2 and "launched again" in cookies, cookies
    assert "state 2 3" in lines, "the launch's state change is not logged"
    assert "loaded" in lines, "the page did not load"
    assert "window Bravel Debug Browser" in lines, "the screenshot is not of the library's window"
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
