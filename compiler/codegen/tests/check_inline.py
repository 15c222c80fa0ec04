#!/usr/bin/env python3
"""codegen inline over the form project tests/data/formproj: each item's
inline code on each side against its golden text (golden/ITEM.SIDE[.VARIANT]),
the form unit printed in Basic, C# and Java getting the same text as in
Pascal, and design values that are not names kept out of generated code.

  check_inline.py --tool CODEGEN --data DIR [--update]
"""
import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile

# item, side, variant, project.ini changes
CASES = [
    ("Form1", "browser", "", {}),
    ("Form1", "server", "", {}),
    ("Form1", "browser", "browseronly", {"BrowserOnly": "1"}),
    # The unit declares no class of the form's name: no inline code.
    ("Form2", "browser", "", {}),
    ("Form2", "server", "", {}),
    # A widget of two parts binds none of them.
    ("Widget2", "browser", "", {}),
    ("Widget2", "server", "", {}),
    ("Report1", "server", "", {}),
    ("Report1", "browser", "", {}),
    ("Widget1", "browser", "", {}),
    ("Widget1", "server", "", {}),
    ("GetTime", "browser", "", {}),
    # The server class's list and object fields are made and freed.
    ("GetTime", "browser", "withserver", {}),
    ("GetTime", "server", "", {}),
    ("Helpers", "server", "", {}),
    ("Helpers", "browser", "", {}),
    ("Customers", "browser", "", {}),
    ("Customers", "browser", "browseronly", {"BrowserOnly": "1"}),
    ("Orders", "server", "", {}),
    ("Orders", "browser", "", {}),
    ("Products", "server", "", {}),
    ("OrderView", "server", "", {}),
    ("FormProjVapp", "server", "", {}),
    ("FormProjVapp", "browser", "", {}),
    ("FormProjVapp", "server", "apache", {"VappType": "3", "TargetPlatform": "Linux"}),
    ("FormProjVapp", "server", "apachewin", {"VappType": "3", "TargetPlatform": "WIN32"}),
    ("FormProjVapp", "server", "plugin", {"VappType": "1"}),
]


def run(command):
    result = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    return result.returncode, result.stdout, result.stderr


def project_copy(data, work, name, changes):
    folder = os.path.join(work, name)
    shutil.copytree(os.path.join(data, "formproj"), folder, ignore=shutil.ignore_patterns("golden"))
    path = os.path.join(folder, "project.ini")
    with open(path, encoding="utf-8") as text:
        lines = text.read().split("\n")
    for key, value in changes.items():
        lines = [line for line in lines if not line.startswith(key + "=")]
        lines.insert(lines.index("[Project]") + 1, key + "=" + value)
    with open(path, "w", encoding="utf-8") as text:
        text.write("\n".join(lines))
    return folder


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--tool", required=True)
    parser.add_argument("--data", required=True)
    parser.add_argument("--update", action="store_true")
    args = parser.parse_args()
    golden = os.path.join(args.data, "formproj", "golden")
    failures = []
    with tempfile.TemporaryDirectory() as work:
        for index, (item, side, variant, changes) in enumerate(CASES):
            folder = project_copy(args.data, work, "case%d" % index, changes)
            extra = ["--with-server"] if variant == "withserver" else []
            code, out, err = run([args.tool, "inline", folder, "--item", item, "--side", side] + extra)
            name = ".".join(part for part in (item, side, variant) if part)
            if code != 0:
                failures.append("%s: exit %d\n%s" % (name, code, err))
                continue
            # A quoted default is left out with a warning.
            warning = 'Warning: field "Customer" default value was ignored.'
            if (name == "Orders.server") != (warning in err):
                failures.append("%s: warning %r %s\n%s" % (name, warning, "missing" if name == "Orders.server"
                                                             else "unexpected", err))
            path = os.path.join(golden, name)
            if args.update:
                with open(path, "w", encoding="utf-8") as text:
                    text.write(out)
                continue
            with open(path, encoding="utf-8") as text:
                expected = text.read()
            if out != expected:
                failures.append("%s: differs from %s\n%s" % (name, path, out))

        # The same form unit in each dialect gets the same text.
        pascal = os.path.join(args.data, "formproj", "Form1.pas")
        for language in ("basic", "csharp", "java"):
            folder = project_copy(args.data, work, "form-" + language, {})
            os.remove(os.path.join(folder, "Form1.pas"))
            code, _, err = run([args.tool, "print", pascal, "--to", language, "--load-only", "-o", folder])
            if code != 0:
                failures.append("printing Form1 in %s: %s" % (language, err))
                continue
            for side in ("browser", "server"):
                code, out, err = run([args.tool, "inline", folder, "--item", "Form1", "--side", side])
                with open(os.path.join(golden, "Form1." + side), encoding="utf-8") as text:
                    if code != 0 or out != text.read():
                        failures.append("Form1 in %s, %s side: not the Pascal unit's text\n%s%s" %
                                        (language, side, out, err))

        # Design values reach generated code only as names or literals: a
        # handler or data source that is not a name is reported, not written.
        folder = project_copy(args.data, work, "hostile", {})
        design = os.path.join(folder, "Form1.dfm")
        with open(design, encoding="utf-8") as text:
            content = text.read()
        content = content.replace("OnClick = SaveButtonClick", "OnClick = 'SaveButtonClick; Halt'")
        content = content.replace("DataSource = Customers", "DataSource = 'Customers; Halt'")
        with open(design, "w", encoding="utf-8") as text:
            text.write(content)
        code, out, err = run([args.tool, "inline", folder, "--item", "Form1", "--side", "browser"])
        if code == 0 or "Halt" in out:
            failures.append("hostile design: exit %d, output\n%s" % (code, out))
        for message in ('The handler "\'SaveButtonClick; Halt\'" of SaveButton.OnClick is not a method name',
                        'The data source "Customers; Halt" of Form1 is not a name'):
            if message not in err:
                failures.append("hostile design: no error %r in\n%s" % (message, err))

        # A calculated expression holding more than an expression is
        # reported and not written.
        folder = project_copy(args.data, work, "hostile-expression", {})
        settings = os.path.join(folder, "Report1.ini")
        with open(settings, encoding="utf-8") as text:
            content = text.read().replace("Total==Price * Quantity", "Total==Price; Halt")
        with open(settings, "w", encoding="utf-8") as text:
            text.write(content)
        code, out, err = run([args.tool, "inline", folder, "--item", "Report1", "--side", "server"])
        if code == 0 or "Halt" in out or 'The expression "Price; Halt" of Total is not an expression' not in err:
            failures.append("hostile expression: exit %d\n%s%s" % (code, out, err))

        # The controls a form's code makes: a container's children with the
        # container as parent, a composite without its parts (it makes them
        # itself), nothing of design-time-only controls or of the designer's
        # own navigation panel.
        folder = project_copy(args.data, work, "creation", {})
        creation = os.path.join(args.data, "formcreation")
        for name in ("Shipments.dfm", "Shipments.pas"):
            shutil.copy(os.path.join(creation, name), folder)
        path = os.path.join(folder, "project.ini")
        with open(path, encoding="utf-8") as text:
            content = text.read().replace("[Items]\n", "[Items]\nShipments=2\n")
        with open(path, "w", encoding="utf-8") as text:
            text.write(content)
        code, out, err = run([args.tool, "inline", folder, "--item", "Shipments", "--side", "browser"])
        path = os.path.join(creation, "Shipments.browser")
        if args.update and code == 0:
            with open(path, "w", encoding="utf-8") as text:
                text.write(out)
        else:
            with open(path, encoding="utf-8") as text:
                if code != 0 or out != text.read():
                    failures.append("Shipments.browser: exit %d, differs from %s\n%s%s" % (code, path, out, err))

        # A damaged design is an error of the unit, not a crash.
        folder = project_copy(args.data, work, "damaged", {})
        with open(os.path.join(folder, "Form1.dfm"), "w", encoding="utf-8") as text:
            text.write("object Form1: TBRWinContainer\n  Width = \n")
        code, out, err = run([args.tool, "inline", folder, "--item", "Form1", "--side", "server"])
        if code == 0 or "The design of Form1 cannot be read" not in err or out:
            failures.append("damaged design: exit %d\n%s%s" % (code, out, err))

    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
