#!/usr/bin/env python3
"""Round trip of the language printers: each Pascal source is printed in
Basic, C# and Java (codegen print --load-only) and loaded back with that
dialect's loader; the entity dump must equal the original's apart from
source places and the case of names.

  print_roundtrip.py --codegen TOOL --loaddump TOOL --work DIR
                     [--languages basic,csharp,java] [--expect-differ LANG:NAME]...
                     [--excluded LIST] FILE_OR_DIR...

A source named with --expect-differ is printed and loaded without errors in
that language but its dump is allowed to differ (a construct the dialect
spells differently, such as Pascal's counted for loop in C# and Java).

LIST names the units that do not round-trip yet, one "LANG:NAME reason" a
line (LANG may be "*"; "#" starts a comment). A listed unit that fails is
reported but not counted; one that round-trips fails the run, so that the
list is kept to what still differs.
"""
import argparse
import os
import re
import subprocess
import sys

EXTENSIONS = {"basic": ".bas", "csharp": ".cs", "java": ".java"}
PLACE = re.compile(r" (@\S+|declared-at=\S+)")
DIAGNOSTIC = re.compile(r"^\S.*\(\d+,\d+\): |^\S+: (Error|Warning|Hint)")
HEADER_FLAGS = re.compile(r"^(\s*tfunctionheader identifier=\S* flags=)([0-9a-f]+)")
# The name made up for a type written in place: the dimension of an in-place
# array is "_t" + the array type's name in Pascal ("_t_tGrid") and that
# type's own name in C# and Java ("_tGrid").
MADE_UP_NAME = re.compile(r"identifier=_t(?:_t)+")
EXPRESSION_FLAGS = re.compile(r"^(\s*texpression flags=)([0-9a-f]+)")
RESERVED_STRING = re.compile(r"^(\s*treference value=string flags=)([0-9a-f]+) token=4")
CONSTANT_MARKED = ("tcaselabel", "tsubrangetype")
CONSTANT_MARK = 1 << 15
MEMBER_OWNERS = ("tclassdeclaration", "trecorddeclaration", "tinterfacedeclaration")
VISIBILITY = 3 << 26


def routine_visibility_cleared(line, owners):
    """A routine outside a type keeps its privacy in the public bit; the
    visibility bits are how Basic, C# and Java spell that (private for an
    implementation-only or nested routine) and Pascal leaves them clear, so
    they are not compared there."""
    match = HEADER_FLAGS.match(line)
    if not match or any(owner[1] in MEMBER_OWNERS for owner in owners):
        return line
    flags = int(match.group(2), 16) & ~VISIBILITY
    return match.group(1) + format(flags, "x") + line[match.end():]


def normalised(dump):
    """Without the unit's own line, source places, name case and the
    constant mark of case labels and subrange bounds, which the Pascal
    loader leaves off."""
    lines = []
    owners = []
    for number, line in enumerate(dump.splitlines()):
        if number == 0 or DIAGNOSTIC.match(line):
            continue
        line = MADE_UP_NAME.sub("identifier=_t", PLACE.sub("", line).lower())
        indent = len(line) - len(line.lstrip(" "))
        while owners and owners[-1][0] >= indent:
            owners.pop()
        line = routine_visibility_cleared(line, owners)
        match = EXPRESSION_FLAGS.match(line)
        if match and owners and owners[-1][1] in CONSTANT_MARKED:
            flags = int(match.group(2), 16) & ~CONSTANT_MARK
            line = match.group(1) + format(flags, "x") + line[match.end():]
        # A named procedural type's header carries the type's name in the
        # other dialects (they read the name on the header); Pascal's has none.
        if owners and owners[-1][1] == "tfunctiontype" and line.strip().startswith("tfunctionheader identifier="):
            name = line.strip().split(" ", 2)[1]
            if name != "identifier=" and owners[-1][2].startswith(name + " "):
                line = line.replace(name, "identifier=", 1)
        # "string" is a reserved word in Pascal and a type name read as an
        # identifier in C# and Java.
        match = RESERVED_STRING.match(line)
        if match:
            flags = int(match.group(2), 16) & ~0x600 | 0x200
            line = match.group(1) + format(flags, "x") + " token=2" + line[match.end():]
        owners.append((indent, line.strip().split(" ", 1)[0], line.strip().split(" ", 1)[-1]))
        lines.append(line)
    return lines


def diagnostics(dump):
    return [line for line in dump.splitlines() if DIAGNOSTIC.match(line) and "Error" in line]


def read_excluded(path):
    excluded = {}
    if not path:
        return excluded
    with open(path, encoding="utf-8") as listing:
        for line in listing:
            line = line.split("#", 1)[0].strip()
            if line:
                key, _, reason = line.partition(" ")
                excluded[key] = reason.strip()
    return excluded


def run(command):
    return subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, errors="replace")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--codegen", required=True)
    parser.add_argument("--loaddump", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("--languages", default="basic,csharp,java")
    parser.add_argument("--expect-differ", action="append", default=[])
    parser.add_argument("--excluded")
    parser.add_argument("sources", nargs="+")
    args = parser.parse_args()

    excluded = read_excluded(args.excluded)
    files = []
    for source in args.sources:
        if os.path.isdir(source):
            files += sorted(os.path.join(source, name) for name in os.listdir(source) if name.endswith(".pas"))
        else:
            files.append(source)
    failures = 0
    checked = 0
    skipped = 0
    for language in args.languages.split(","):
        for file in files:
            name = os.path.splitext(os.path.basename(file))[0]
            key = f"{language}:{name}" if f"{language}:{name}" in excluded else f"*:{name}"
            outcome, passed = check(args, language, file)
            if passed:
                checked += 1
            if key in excluded:
                skipped += 1
                if passed:
                    failures += 1
                    print(f"FAIL {language} {name}: round-trips now; take it off the excluded list")
                else:
                    print(f"excluded {language} {name}: {excluded[key]}")
            elif not passed:
                failures += 1
                print(outcome)
    print(f"{checked} printed units round-trip, {skipped} excluded, {failures} failures")
    return 1 if failures else 0


def check(args, language, file):
    """Prints, reloads and compares one unit: (failure text, passed)."""
    name = os.path.splitext(os.path.basename(file))[0]
    # Sources of one name in several folders each get their own.
    out = os.path.join(args.work, language, os.path.dirname(os.path.abspath(file)).strip("/").replace("/", "_"))
    os.makedirs(out, exist_ok=True)
    original = run([args.loaddump, "--language", "pascal", file])
    printed = run([args.codegen, "print", file, "--to", language, "--load-only", "-o", out])
    target = os.path.join(out, name + EXTENSIONS[language])
    if printed.returncode != 0 or not os.path.exists(target):
        return f"FAIL {language} {name}: not printed\n{printed.stderr}", False
    reloaded = run([args.loaddump, "--language", language, target])
    errors = diagnostics(reloaded.stdout)
    # A source with errors of its own (the loader's recovery) may bring them
    # back, but never more of them.
    if len(errors) > len(diagnostics(original.stdout)):
        text = f"FAIL {language} {name}: the printed unit does not load cleanly"
        return "\n".join([text] + ["    " + line for line in errors[:10]]), False
    if f"{language}:{name}" in args.expect_differ:
        return "", True
    before, after = normalised(original.stdout), normalised(reloaded.stdout)
    if before == after:
        return "", True
    text = f"FAIL {language} {name}: the dump differs ({target})"
    for index, (a, b) in enumerate(zip(before, after)):
        if a != b:
            return text + f"\n    line {index + 2}:\n      pascal: {a.strip()}\n      {language}: {b.strip()}", False
    return text + f"\n    lengths {len(before)} and {len(after)}", False


if __name__ == "__main__":
    sys.exit(main())
