"""The flow-layout service of the library: before the hidden page is ready
a layout answers 0 and writes nothing, of two callbacks registered before
readiness only the last is called, three blocks 100 pixels wide with
margins of 10 in a container 250 wide sit at x 10 and 130 with the third
on a new line, an invisible block takes no space, a second layout of the
same blocks follows what changed (also when only a later block changed,
or nothing, and with a negative margin), and a callback given after
readiness is called at once. Once the hidden page's process is gone, a
layout answers 1 and leaves the records as they were, without waiting out
its time for an answer (three such calls fit in the run's time only if
none waits)."""
import argparse
import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import fixture  # noqa: E402


def run_host(args, work, flags, timeout_ms):
    os.makedirs(work)
    env = dict(os.environ, XDG_DATA_HOME=os.path.join(work, "xdg"), HOME=work)
    result = subprocess.run(
        [args.xvfb, "-a", "-s", "-screen 0 1280x1024x24", args.host, "--flow-layout",
         "--config", os.path.join(work, "config"), "--timeout", str(timeout_ms)] + flags,
        env=env, capture_output=True, text=True, timeout=110)
    print(result.stdout)
    print(result.stderr, file=sys.stderr)
    assert result.returncode == 0, "brdbghost failed with %d" % result.returncode
    return result.stdout.splitlines()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--host", required=True)
    parser.add_argument("--xvfb", required=True)
    parser.add_argument("--work", required=True)
    args = parser.parse_args()
    work = fixture.fresh_folder(args.work)
    lines = run_host(args, os.path.join(work, "layout"), [], 60000)
    assert lines[0] == "layout before ready 0 -1", lines[0]
    assert "ready first" not in lines, "a replaced callback was called"
    assert lines.count("ready second") == 1
    assert "layout 1" in lines
    boxes = {}
    for line in lines:
        if line.startswith("box "):
            _, index, x, y = line.split()
            boxes[int(index)] = (int(x), int(y))
    # Margin boxes of 120: two fit in 250, the third starts a new line 70
    # lower; the invisible block sits where a zero-sized float would, at
    # the end of the third's margin box.
    assert boxes == {0: (10, 10), 1: (130, 10), 2: (10, 80), 3: (120, 70)}, boxes
    # Again with the first block 200 wide, the third hidden and the last
    # gone: the second no longer fits beside the first (the blocks kept
    # from the first call follow the change).
    again = {}
    for line in lines:
        if line.startswith("again "):
            _, index, x, y = line.split()
            again[int(index)] = (int(x), int(y))
    assert again == {0: (10, 10), 1: (10, 80), 2: (120, 70)}, again
    # The third shown again lands beside the second; laid out once more
    # without a change, every block keeps its place; with a left margin of
    # -5 the first block's border box starts left of the container (its
    # margin box, 205 wide, still leaves no room for the second beside it).
    for name, expected in (("shown", {0: (10, 10), 1: (10, 80), 2: (130, 80)}),
                           ("same", {0: (10, 10), 1: (10, 80), 2: (130, 80)}),
                           ("negative", {0: (-5, 10), 1: (10, 80), 2: (130, 80)})):
        placed = {}
        for line in lines:
            if line.startswith(name + " "):
                _, index, x, y = line.split()
                placed[int(index)] = (int(x), int(y))
        assert placed == expected, (name, placed)
    assert lines[-1] == "ready third", lines[-1]
    # A call that waited for the lost page would wait 10 seconds: three of
    # them outlast the run's 25.
    lost = run_host(args, os.path.join(work, "lost"), ["--flow-lose-page"], 25000)
    assert [line for line in lost if line.startswith("lost ")] == ["lost 1 -1 -1"] * 3, lost
    print("ok")


if __name__ == "__main__":
    main()
