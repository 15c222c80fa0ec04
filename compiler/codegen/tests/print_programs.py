#!/usr/bin/env python3
"""The test programs converted to Basic, C# and Java (codegen print), then
built from the converted source by the server generator and fpc (codegen
pascal --compile): each prints what the original prints. The original's
output is its .out file beside it, else what fpc makes of the Pascal source.

  print_programs.py --tool CODEGEN --programs DIR --library DIR
                    [--languages basic,csharp,java] [--expect-differ LANG:NAME]...

A program named with --expect-differ must still convert and build; its
output may differ (a construct whose meaning the dialect changes); one
named with --skip is not tried. Skipped (exit code 77) without fpc.
"""
import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile

from program_checks import built_programs, expected_file_text, report

EXTENSIONS = {"basic": ".bas", "csharp": ".cs", "java": ".java"}


def run(command, folder):
    result = subprocess.run(command, cwd=folder, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    return result.returncode, result.stdout.decode("latin-1")


def is_standalone_program(path):
    with open(path, encoding="latin-1") as source:
        text = source.read()
    # Programs that use units of their folder are left to the unit tests.
    return re.match(r"\s*program\b", text, re.I) is not None and re.search(r"^\s*uses\b", text, re.I | re.M) is None


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--tool", required=True)
    parser.add_argument("--programs", required=True)
    parser.add_argument("--library", default="")
    parser.add_argument("--languages", default="basic,csharp,java")
    parser.add_argument("--expect-differ", action="append", default=[])
    parser.add_argument("--skip", action="append", default=[], help="LANG:NAME not converted yet")
    parser.add_argument("--only", default="")
    args = parser.parse_args()
    fpc = shutil.which("fpc")
    if not fpc:
        print("fpc is not installed: skipped")
        return 77
    tool = os.path.abspath(args.tool)
    programs = os.path.abspath(args.programs)
    names = sorted(f for f in os.listdir(programs)
                   if f.endswith(".pas") and is_standalone_program(os.path.join(programs, f)))
    failures = []
    count = 0
    with tempfile.TemporaryDirectory() as scratch:
        for name in names:
            stem = os.path.splitext(name)[0]
            if args.only and args.only != stem:
                continue
            source = os.path.join(programs, name)
            expected = expected_file_text(programs, stem)
            if expected is None:
                native = os.path.join(scratch, "fpc-" + stem)
                os.makedirs(native)
                code, output = run([fpc, "-Mdelphi", "-FE" + native, "-FU" + native, source], programs)
                if code != 0:
                    continue
                code, expected = run([os.path.join(native, stem)], programs)
            for language in args.languages.split(","):
                if f"{language}:{stem}" in args.skip:
                    continue
                count += 1
                converted = os.path.join(scratch, language + "-" + stem)
                code, output = run([tool, "print", source, "--to", language, "-o", converted], programs)
                printed = os.path.join(converted, stem + EXTENSIONS[language])
                if code != 0 or not os.path.exists(printed):
                    failures.append(f"{language} {stem}: not converted\n{output}")
                    continue
                # The converted program is a unit whose initialization part
                # holds the statements; a Pascal program that uses it runs them.
                main = os.path.join(converted, "Run" + stem + ".pas")
                with open(main, "w") as text:
                    text.write(f"program Run{stem};\nuses {stem};\nbegin\nend.\n")
                target = os.path.join(scratch, "build-" + language + "-" + stem)
                extra = ["--library", os.path.abspath(args.library)] if args.library else []
                code, output = run([tool, "pascal", main, "-o", target, "--compile"] + extra, converted)
                if code != 0:
                    failures.append(f"{language} {stem}: the converted program does not build\n{output[-3000:]}")
                    continue
                built = built_programs(target)
                if len(built) != 1:
                    failures.append(f"{language} {stem}: no program built")
                    continue
                code, actual = run([os.path.join(target, built[0])], programs)
                if (code != 0 or actual != expected) and f"{language}:{stem}" not in args.expect_differ:
                    failures.append(f"{language} {stem}: exits with {code}; expected\n{expected}\ngot\n{actual}")
    print(f"{count} conversions")
    return report(failures)


if __name__ == "__main__":
    sys.exit(main())
