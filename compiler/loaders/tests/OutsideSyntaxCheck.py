#!/usr/bin/env python3
"""Checks the valid fixtures of the C# or Java corpus with the language's own
compiler: "mcs -target:library" for C#, "javac" for Java, each against stubs
of the framework declarations the fixtures use. A fixture whose first lines
hold "outside-check: skip" uses a construct only this system's dialect has
(or is an error fixture) and is skipped. Exits 77 (skipped) without the
compiler."""
import pathlib
import shutil
import subprocess
import sys
import tempfile

SKIP_MARK = "outside-check: skip"
CSHARP_STUBS = "public class TObject { }\n"
JAVA_STUBS = "package {package};\nclass TObject {{ }}\n"


def marked(source: pathlib.Path) -> bool:
    head = source.read_text(encoding="utf-8", errors="replace").splitlines()[:5]
    return any(SKIP_MARK in line for line in head)


def java_package(source: pathlib.Path) -> str:
    for line in source.read_text(encoding="utf-8", errors="replace").splitlines():
        words = line.strip().rstrip(";").split()
        if len(words) == 2 and words[0] == "package":
            return words[1]
    return ""


def check(dialect: str, folder: pathlib.Path) -> int:
    compiler = shutil.which("mcs" if dialect == "csharp" else "javac")
    if not compiler:
        print(f"skipped: {'mcs (package mono-mcs)' if dialect == 'csharp' else 'javac (package default-jdk-headless)'} "
              "is not installed")
        return 77
    extension = ".cs" if dialect == "csharp" else ".java"
    checked = 0
    failed = []
    for source in sorted(folder.glob("*" + extension)):
        if marked(source):
            print(f"skip {source.name}: marked as this dialect's own")
            continue
        with tempfile.TemporaryDirectory() as work:
            out = pathlib.Path(work)
            if dialect == "csharp":
                stubs = out / "Stubs.cs"
                stubs.write_text(CSHARP_STUBS)
                command = [compiler, "-target:library", "-nologo", f"-out:{out / 'check.dll'}", str(stubs), str(source)]
            else:
                stubs = out / "TObject.java"
                stubs.write_text(JAVA_STUBS.format(package=java_package(source)))
                command = [compiler, "-d", str(out / "classes"), str(stubs), str(source)]
            result = subprocess.run(command, capture_output=True, text=True)
        checked += 1
        if result.returncode != 0:
            failed.append(source.name)
            print(f"FAIL {source.name}:\n{result.stdout}{result.stderr}")
        else:
            print(f"ok {source.name}")
    if checked == 0:
        print("no fixture to check")
        return 1
    return 1 if failed else 0


if __name__ == "__main__":
    if len(sys.argv) != 3 or sys.argv[1] not in ("csharp", "java"):
        print("usage: OutsideSyntaxCheck.py csharp|java FOLDER")
        sys.exit(2)
    sys.exit(check(sys.argv[1], pathlib.Path(sys.argv[2])))
