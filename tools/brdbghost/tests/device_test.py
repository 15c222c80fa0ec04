"""Device emulation of the window: choosing "Apple iPhone" reloads the page
with the phone's user agent, places it in the phone's screen area (19, 83,
176 × 228) and, as the page's viewport asks for a width of 320, zooms it
to 176 ÷ 320 = 0.55. The phone's picture (beside the library) frames the
screen; on a page taller than the screen the page-down button stands 40
pixels right of the picture at the screen's bottom, the page-up one at its
top shows once page down was pressed."""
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
        tall = fixture.launch(args, os.path.join(work, "tall"), base + "tall.htm",
                              ["--device", "1", "--wait-zoom", "--scroll-buttons"])
    finally:
        server.shutdown()
    assert "title ua true" in lines, "the page did not see the phone's user agent"
    assert "zoom 0.55" in lines, "the viewport's zoom"
    assert "view 19 83 176 228" in lines, "the phone's screen area"
    assert "picture 214 394" in tall, "the phone's picture is not shown"
    assert "scrollbuttons up 0 down 1 at 254 83 254 296" in tall, "the page-scroll buttons"
    assert "scrolled up 1 down 1" in tall, "page down did not scroll the page"
    print("ok")


if __name__ == "__main__":
    main()
