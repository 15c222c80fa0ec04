#!/usr/bin/env python3
"""A stored project built by the program's build mode before and after codegen
save-as converts it to C# and to Basic: each converted project builds, its
items and its application unit (whose start handler prints what the
modules compute) carry the new language and code, and the built programs
print at their start what the original prints.

  check_save_as_build.py --tool CODEGEN --bravel BRAVEL --data DIR
"""
import argparse
import os
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "tests", "support"))
from served import free_port  # noqa: E402


def run(command, cwd=None):
    result = subprocess.run(command, cwd=cwd, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                            timeout=600)
    return result.returncode, result.stdout + result.stderr


def server_code(item_file):
    with open(item_file, encoding="utf-8") as text:
        content = text.read()
    start = content.index("<![CDATA[") + len("<![CDATA[")
    return content[start:content.index("]]>", start)]


def started_output(program, folder):
    """The program started on a free loopback port and stopped once it
    listens: its exit code and the lines it printed before it served."""
    port = free_port()
    process = subprocess.Popen([program, "--address", "127.0.0.1", "--port", str(port), "--workers", "2"],
                               cwd=folder, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    # Its start, not a timed check: polled until it listens or ends.
    while process.poll() is None:
        try:
            with socket.create_connection(("127.0.0.1", port), timeout=1):
                break
        except OSError:
            time.sleep(0.01)
    if process.poll() is None:
        process.send_signal(signal.SIGTERM)
    output, _ = process.communicate(timeout=60)
    lines = output.splitlines()
    served = [i for i, line in enumerate(lines) if line.startswith("Serving on port ")]
    return process.returncode, "\n".join(lines[:served[0]] if served else lines)


def build_and_run(folder, name, failures, label):
    code, output = run([args.bravel, "--build", name + ".bvp"], cwd=folder)
    if code != 0 or "Successful" not in output:
        failures.append(f"{label}: the build failed\n{output}")
        return None
    code, output = started_output(os.path.join(folder, name.lower()), folder)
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
        for language, markers in (("csharp", ("namespace Orders", "class ShopVapp")),
                                  ("basic", ("Namespace Orders", "Class ShopVapp"))):
            # The same project name in a folder of its own: the application
            # unit keeps its name.
            out = os.path.join(scratch, language)
            code, output = run([args.tool, "save-as", os.path.join(shop, "Shop.bvp"),
                                os.path.join(out, "Shop.bvp"), "--lang", language])
            if code != 0:
                failures.append(f"{language}: save-as failed\n{output}")
                continue
            source = os.path.join(out, "_Shop Source")
            for record, marker in zip(("Orders.bkd", "Shop.bvs"), markers):
                text = server_code(os.path.join(source, record))
                if marker not in text:
                    failures.append(f"{language}: {record} is not converted\n{text}")
            printed = build_and_run(out, "Shop", failures, language)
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
