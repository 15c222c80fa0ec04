#!/usr/bin/env python3
"""Checks the identifier lists of tools/complete against fpc.

For every place of scope/places.txt the tool's identifier list is asked for;
then each offered name, and each name the place says must not be offered, is
put where the probe identifier stands, one statement per line, and fpc
(-Mdelphi -s, started with an argument vector) compiles the units: an offered
name must resolve there (no "Identifier not found" on its line), a name not
offered must not. Exit 77 when fpc is missing.
"""
import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile

# Units that only our loader reads: fpc has its own System.
LOADER_ONLY = {"systemhelpermethods", "systemconnectorsibo", "system"}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--tool", required=True)
    parser.add_argument("--folder", required=True)
    parser.add_argument("--fpc", default="fpc")
    args = parser.parse_args()
    fpc = shutil.which(args.fpc)
    if not fpc:
        print("fpc not installed: skipped")
        return 77
    failures = []
    with open(os.path.join(args.folder, "places.txt")) as places:
        rows = [line.split() for line in places if line.strip() and not line.startswith("#")]
    for row in rows:
        unit, place, forbidden = row[0], row[1], row[2:]
        line_no, column = (int(part) for part in place.split(":"))
        output = subprocess.run([args.tool, "--names", args.folder, unit, place], check=True,
                                capture_output=True, text=True).stdout
        items = [line.split() for line in output.splitlines() if line.strip()]
        listed = [name for name, _ in items]
        # Unit names (image 2) are no statement; fpc stops at the first.
        units = {name.lower() for name, image in items if image == "2"}
        for name in forbidden:
            if name.lower() in (n.lower() for n in listed):
                failures.append(f"{unit} {place}: {name} is offered but must not be")
        offered = [n for n in listed if n.lower() not in LOADER_ONLY and n.lower() not in units]
        names = offered + forbidden
        with tempfile.TemporaryDirectory() as work:
            for file in os.listdir(args.folder):
                if file.endswith(".pas") and os.path.splitext(file)[0].lower() not in LOADER_ONLY:
                    shutil.copy(os.path.join(args.folder, file), work)
            path = os.path.join(work, unit + ".pas")
            with open(path) as source:
                lines = source.read().split("\n")
            target = lines[line_no - 1]
            match = re.match(r"[A-Za-z_][A-Za-z_0-9]*", target[column:])
            if not match:
                failures.append(f"{unit} {place}: no probe identifier there")
                continue
            indent = target[:column]
            rest = target[column + len(match.group(0)):]
            probes = [f"{indent}{name}{rest}" for name in names]
            lines[line_no - 1:line_no] = probes
            with open(path, "w") as source:
                source.write("\n".join(lines))
            result = subprocess.run([fpc, "-Mdelphi", "-s", "-Se1000", "-FU" + work, "-Fu" + work, path],
                                    cwd=work, capture_output=True, text=True)
            unresolved = set()
            for message in (result.stdout + result.stderr).splitlines():
                found = re.search(r"\((\d+),\d+\) Error: Identifier not found \"([^\"]+)\"", message)
                if found:
                    unresolved.add(int(found.group(1)))
            for index, name in enumerate(names):
                probe_line = line_no + index
                if name in offered and probe_line in unresolved:
                    failures.append(f"{unit} {place}: {name} is offered but fpc does not resolve it")
                if name in forbidden and probe_line not in unresolved:
                    failures.append(f"{unit} {place}: {name} is not offered and fpc resolves it")
        print(f"{unit} {place}: {len(offered)} offered, {len(forbidden)} not offered")
    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
