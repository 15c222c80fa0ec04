"""The window's bars take the environment's colour scheme: a scheme the
library knows colours the address bar (another scheme, another colour),
an unknown one or none leaves the bar's own look, and a change of the
environment's scheme while the window shows reaches it."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import fixture  # noqa: E402


def bar_colour(lines):
    colours = [line.split(" ", 1)[1] for line in lines if line.startswith("bar ")]
    assert len(colours) == 1, lines
    return colours[0]


def main():
    args = fixture.arguments()
    work = fixture.fresh_folder(args.work)
    server, base = fixture.serve(args.data)
    runs = {"none": [], "unknown": ["--color-scheme", "NoSuchScheme"], "light": ["--color-scheme", "Bravel3"],
            "dark": ["--color-scheme", "Chocolate"],
            "changed": ["--color-scheme", "Bravel3", "--change-scheme", "Chocolate"]}
    colours = {}
    try:
        for name, flags in runs.items():
            lines = fixture.launch(args, os.path.join(work, name), base + "index.htm",
                                   ["--screenshot", os.path.join(work, name + ".png")] + flags)
            colours[name] = bar_colour(lines)
            if name == "changed":
                assert "scheme changed to Chocolate" in lines, lines
    finally:
        server.shutdown()
    print(colours)
    assert colours["unknown"] == colours["none"], colours
    assert len({colours["none"], colours["light"], colours["dark"]}) == 3, colours
    assert colours["changed"] == colours["dark"], colours
    print("ok")


if __name__ == "__main__":
    main()
