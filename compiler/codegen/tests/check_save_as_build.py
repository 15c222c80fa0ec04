#!/usr/bin/env python3
"""A project of the folder store built by the program's build mode before and
after codegen save-as converts it to C# and to Basic: each converted project
builds, its items carry the new language and code, the project's program
stays as it was, and the built programs print what the original prints.

  check_save_as_build.py --tool CODEGEN --bravel BRAVEL --data DIR
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile


def run(command, cwd=None):
    result = subprocess.run(command, cwd=cwd, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                            timeout=600)
    return result.returncode, result.stdout + result.stderr


def server_code(item_file):
    with open(item_file, encoding="utf-8") as text:
        content = text.read()
    start = content.index("<![CDATA[") + len("<![CDATA[")
    return content[start:content.index("]]>", start)]


def build_and_run(folder, name, failures, label):
    code, output = run([args.bravel, "--build", name + ".bvp"], cwd=folder)
    if code != 0 or "Successful" not in output:
        failures.append(f"{label}: the build failed\n{output}")
        return None
    program = os.path.join(folder, name.lower())
    code, output = run([program], cwd=folder)
    if code != 0:
        failures.append(f"{label}: the program failed ({code})\n{output}")
        return None
    return output


def main():
    failures = []
    with tempfile.TemporaryDirectory() as scratch:
        shop = os.path.join(scratch, "shop")
        shutil.copytree(os.path.join(args.data, "savebuild"), shop)
        expected = build_and_run(shop, "Shop", failures, "original")
        if expected is not None and expected.split() != ["12", "pens:***", "pens:"]:
            failures.append(f"original: unexpected output {expected!r}")
        program = server_code(os.path.join(shop, "_Shop Source", "Shop.bvs"))
        for language, marker in (("csharp", "namespace Orders"), ("basic", "Namespace Orders")):
            name = "Shop" + language.capitalize()
            out = os.path.join(scratch, language)
            code, output = run([args.tool, "save-as", os.path.join(shop, "Shop.bvp"),
                                os.path.join(out, name + ".bvp"), "--lang", language])
            if code != 0:
                failures.append(f"{language}: save-as failed\n{output}")
                continue
            source = os.path.join(out, "_" + name + " Source")
            orders = server_code(os.path.join(source, "Orders.bkd"))
            if marker not in orders:
                failures.append(f"{language}: Orders is not converted\n{orders}")
            if server_code(os.path.join(source, name + ".bvs")) != program:
                failures.append(f"{language}: the project's program changed")
            printed = build_and_run(out, name, failures, language)
            if expected is not None and printed is not None and printed != expected:
                failures.append(f"{language}: prints {printed!r}, the original {expected!r}")
    for failure in failures:
        print("FAIL " + failure)
    return 1 if failures else 0


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--tool", required=True)
    parser.add_argument("--bravel", required=True)
    parser.add_argument("--data", required=True)
    args = parser.parse_args()
    sys.exit(main())
