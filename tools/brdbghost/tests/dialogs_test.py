"""The page's script dialogs are the library's: an alert, a confirm and a
prompt (its edit "Edit1" pre-filled, the typed text handed back), the first
dialog of a page without the box that stops its dialogs and every later one
with it; once the box is ticked the page's further dialogs are not shown
(an alert returns, a confirm answers false), so a page that opens dialogs
in a loop lets the user go."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import fixture  # noqa: E402


def main():
    args = fixture.arguments()

    work = fixture.fresh_folder(args.work)
    server, base = fixture.serve(args.data)
    try:
        lines = fixture.launch(args, work, base + "dialogs.htm", ["--answer-dialogs", "typed", "--stop-dialogs-at",
                                                                  "flood 1", "--wait-title", "done"])
    finally:
        server.shutdown()
    dialogs = [line for line in lines if line.startswith("dialog ")]
    expected = ["dialog one & two", "dialog sure? [stop box]", "dialog name? [stop box]",
                "dialog flood 0 [stop box]", "dialog flood 1 [stop box]"]
    assert dialogs == expected, "dialogs shown: %r" % dialogs
    assert "title done true typed false" in lines, "the page's answers"
    print("ok")


if __name__ == "__main__":
    main()
