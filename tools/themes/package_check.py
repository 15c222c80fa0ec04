#!/usr/bin/env python3
"""Checks theme export and import through the theme tool against the
package reader beside it: the header and entries of an exported package,
the same names and bytes as the tool's own listing and the theme file it
wrote, a taken name answered No, and hostile packages that must write
nothing. Arguments: the tool, the folder of the shipped themes."""
import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from read_package import HEADER, read_package, write_package  # noqa: E402

tool, shipped = sys.argv[1], sys.argv[2]
work = tempfile.mkdtemp(prefix="bravel-package-check-")
failures = []


def check(ok, what):
    if not ok:
        failures.append(what)


def run(*args, fails=False):
    done = subprocess.run([tool, *args], capture_output=True, text=True)
    check((done.returncode != 0) == fails, "%s: exit %d %s" % (args[0], done.returncode, done.stderr))
    return done.stdout + done.stderr


try:
    system, user = os.path.join(work, "sys"), os.path.join(work, "user")
    os.makedirs(user)
    shutil.copytree(shipped, system)
    folders = ["-s", system, "-u", user]

    package = os.path.join(work, "d.BRTheme")
    listing = run("export", *folders, "Default", package)
    with open(package, "rb") as f:
        check(f.read(26) == HEADER, "the package starts with its header")
    entries = read_package(package)
    check(entries is not None, "the reader takes the package")
    names = [name for name, _, _ in entries]
    check(names and names[0] == "d.BRTheme", "the theme file comes first under the package's name: %r" % names)
    check(all(n == "d.BRTheme" or n.startswith("d\\") for n in names), "the rest are its pictures: %r" % names)
    check(listing.splitlines() == ["%s\t%d" % (n, len(d)) for n, _, d in entries],
          "the tool's listing and the reader agree:\n%s" % listing)
    theme = entries[0][2]
    check(theme.startswith(b"<?xml") and b"Theme" in theme, "the stored theme file is a theme")

    # A taken name answered No is installed under the name with a 1.
    named = os.path.join(work, "Default.BRTheme")
    run("export", *folders, "Default", named)
    out = run("import", *folders, "-a", "no", named)
    check("Theme \"Default\" already exists. Overwrite?" in out, "the question is asked: " + out)
    check(os.path.exists(os.path.join(user, "Default1.BRTheme")), "imported as Default1: " + out)

    # Hostile packages: a name leaving the folder, a damaged body.
    escape = os.path.join(work, "inner", "x.BRTheme")
    os.makedirs(os.path.dirname(escape))
    write_package(escape, [("../x", 0.0, b"outside"), ("x.BRTheme", 0.0, theme)])
    before = sorted(os.listdir(work)), sorted(os.listdir(user))
    out = run("import", *folders, escape, fails=True)
    check(not os.path.exists(os.path.join(work, "x")), "nothing is written outside: " + out)
    check((sorted(os.listdir(work)), sorted(os.listdir(user))) == before, "nothing is installed")
    damaged = os.path.join(work, "inner", "bad.BRTheme")
    with open(damaged, "wb") as f:
        f.write(HEADER + b"\x78\x9c this is no zlib stream")
    out = run("import", *folders, damaged, fails=True)
    check("is damaged" in out, "the damaged body is reported: " + out)
    check(sorted(os.listdir(user)) == before[1], "a damaged package installs nothing")
finally:
    shutil.rmtree(work, ignore_errors=True)

for failure in failures:
    print("FAILED:", failure)
sys.exit(1 if failures else 0)
