#!/usr/bin/env python3
"""codegen save-as on copies of the test projects: a project converted to C#
and to Basic (its items carry the language and load back without errors,
an item that cannot be printed stays as it was);
a project with a compile error (the message, no target, its items byte for
byte unchanged); an existing target folder (refused and left as it was);
conversion to Pascal (refused).

  check_save_as.py --tool CODEGEN --loaddump LOADDUMP --data DIR
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile


def run(command):
    result = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    return result.returncode, result.stdout + result.stderr


def snapshot(folder):
    files = {}
    for root, _, names in os.walk(folder):
        for name in names:
            path = os.path.join(root, name)
            with open(path, "rb") as data:
                files[os.path.relpath(path, folder)] = data.read()
    return files


def server_code(item_file):
    with open(item_file, encoding="utf-8") as text:
        content = text.read()
    start = content.index("<![CDATA[") + len("<![CDATA[")
    return content[start:content.index("]]>", start)]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--tool", required=True)
    parser.add_argument("--loaddump", required=True)
    parser.add_argument("--data", required=True)
    args = parser.parse_args()
    failures = []
    with tempfile.TemporaryDirectory() as scratch:
        shop = os.path.join(scratch, "shop")
        broken = os.path.join(scratch, "broken")
        shutil.copytree(os.path.join(args.data, "saveas"), shop)
        shutil.copytree(os.path.join(args.data, "saveas-broken"), broken)
        # The side files and folders named after the project go along,
        # renamed for the new one.
        sides = {"Shop.Bvd": "database", "_ShopResources/logo.txt": "logo", "_ShopPackages/p.txt": "package",
                 "_ShopTheme/t.txt": "theme", "_ShopLanguages/de.xml": "<de/>", "_Icons/i.txt": "icon"}
        for name, text in sides.items():
            os.makedirs(os.path.dirname(os.path.join(shop, name)), exist_ok=True)
            with open(os.path.join(shop, name), "w") as data:
                data.write(text)

        for language, extension, marker in (("csharp", ".cs", "namespace Prices"), ("basic", ".bas", "Namespace Prices")):
            out = os.path.join(scratch, "out-" + language)
            code, output = run([args.tool, "save-as", os.path.join(shop, "Shop.bvp"), os.path.join(out, "Shop2.bvp"),
                                "--lang", language])
            # Shapes declares an interface, which no dialect here can write:
            # it keeps its language and code, byte for byte.
            if code != 1 or "Item Shapes was not converted: it keeps its language and code." not in output:
                failures.append(f"{language}: save-as does not report the item it cannot convert\n{output}")
            with open(os.path.join(shop, "_Shop Source", "Shapes.bkd"), "rb") as before, \
                    open(os.path.join(out, "_Shop2 Source", "Shapes.bkd"), "rb") as after:
                if before.read() != after.read():
                    failures.append(f"{language}: the item that was not converted changed")
            source = os.path.join(out, "_Shop2 Source")
            for name, text in sides.items():
                copied = os.path.join(out, name.replace("Shop", "Shop2"))
                if not os.path.exists(copied) or open(copied).read() != text:
                    failures.append(f"{language}: {name} was not copied as {copied}")
            if not os.path.exists(os.path.join(out, "Shop2.bvp")) or not os.path.exists(os.path.join(source, "Shop2.bvs")):
                failures.append(f"{language}: the project file or its record is missing: {os.listdir(out)}")
            item = os.path.join(source, "Prices.bkd")
            with open(item, encoding="utf-8") as text:
                content = text.read()
            expected_language = {"csharp": "2", "basic": "1"}[language]
            if f'Language="{expected_language}"' not in content or marker not in content:
                failures.append(f"{language}: the item is not converted\n{content}")
            unit = os.path.join(scratch, "Prices" + extension)
            with open(unit, "w", encoding="utf-8") as text:
                text.write(server_code(item))
            code, dump = run([args.loaddump, "--language", language, unit])
            if "Error" in dump:
                failures.append(f"{language}: the converted item does not load\n{dump}")

        before = snapshot(broken)
        target = os.path.join(scratch, "out-broken")
        code, output = run([args.tool, "save-as", os.path.join(broken, "Broken.bvp"), os.path.join(target, "B2.bvp"),
                            "--lang", "csharp"])
        if code == 0 or "Language conversion failed, due to compilation errors in the project." not in output:
            failures.append(f"broken: no conversion failure\n{output}")
        if os.path.exists(target):
            failures.append("broken: a target was made")
        if snapshot(broken) != before:
            failures.append("broken: the project's files changed")

        taken = os.path.join(scratch, "taken")
        os.makedirs(os.path.join(taken, "_Shop3 Source"))
        with open(os.path.join(taken, "_Shop3 Source", "mine.txt"), "w") as text:
            text.write("keep")
        code, output = run([args.tool, "save-as", os.path.join(shop, "Shop.bvp"), os.path.join(taken, "Shop3.bvp"),
                            "--lang", "csharp"])
        folder = os.path.join(taken, "_Shop3 Source")
        if code == 0 or f"Directory {folder} already exists and cannot be removed" not in output:
            failures.append(f"existing folder: not refused\n{output}")
        if os.listdir(folder) != ["mine.txt"]:
            failures.append(f"existing folder: changed to {os.listdir(folder)}")

        converted = os.path.join(scratch, "out-csharp", "Shop2.bvp")
        code, output = run([args.tool, "save-as", converted, os.path.join(scratch, "back", "Shop4.bvp"),
                            "--lang", "pascal"])
        if code == 0 or "Conversion to Pascal is not supported" not in output:
            failures.append(f"to Pascal: not refused\n{output}")
    for failure in failures:
        print("FAIL " + failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
