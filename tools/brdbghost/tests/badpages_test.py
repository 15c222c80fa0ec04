"""Pages that do not behave: a script in an endless loop stops at a
breakpoint in the loop each time round and the session ends while it runs
on; a page whose server never answers leaves the window loading (Stop on)
and the session still ends."""
import os
import socket
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import fixture  # noqa: E402


def main():
    args = fixture.arguments()
    work = fixture.fresh_folder(args.work)
    server, base = fixture.serve(args.data)
    # Takes connections and never answers them.
    silent = socket.socket()
    silent.bind(("127.0.0.1", 0))
    silent.listen(8)
    never = "http://127.0.0.1:%d/never.htm" % silent.getsockname()[1]
    try:
        loop = fixture.launch(args, os.path.join(work, "loop"), base + "loop.htm",
                              ["--break", "loop.js:4", "--eval", "turns", "--pauses", "2"])
        silence = fixture.launch(args, os.path.join(work, "never"), never, ["--until-loading"])
    finally:
        server.shutdown()
        silent.close()
    assert loop.count("paused loop.js:4") == 2, loop
    assert "eval turns = 0" in loop and "eval turns = 1" in loop, loop
    # Resumed into the loop, then the session's end.
    assert loop[-2:] == ["state 4 3", "state 3 1"], loop[-2:]
    assert "loading %s stop 1" % never in silence, silence
    print("ok")


if __name__ == "__main__":
    main()
