"""Device emulation of the window: choosing "Apple iPhone" reloads the page
with the phone's user agent, places it in the phone's screen area (19, 83,
176 × 228) and, as the page's viewport asks for a width of 320, zooms it
to 176 ÷ 320 = 0.55."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import fixture  # noqa: E402


def main():
    args = fixture.arguments()

    work = fixture.fresh_folder(args.work)
    server, base = fixture.serve(args.data)
    try:
        lines = fixture.launch(args, work, base + "device.htm", ["--device", "1", "--wait-title", "ua true",
                                                                 "--wait-zoom"])
    finally:
        server.shutdown()
    assert "title ua true" in lines, "the page did not see the phone's user agent"
    assert "zoom 0.55" in lines, "the viewport's zoom"
    assert "view 19 83 176 228" in lines, "the phone's screen area"
    print("ok")


if __name__ == "__main__":
    main()
