#!/usr/bin/env python3
"""The formcode corpus: every design's unit and dump against its golden,
every unit compiled by fpc against the stub run time, bad designs refused
without output, and one design in its three stored forms read alike.

--update rewrites the goldens (read the diff before committing)."""

import argparse
import filecmp
import os
import shutil
import subprocess
import sys

SKIP = 77


def run(args, **kwargs):
    return subprocess.run(args, capture_output=True, text=True, **kwargs)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--tool", required=True)
    parser.add_argument("--data", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("--update", action="store_true")
    options = parser.parse_args()

    data = options.data
    golden = os.path.join(data, "golden")
    work = options.work
    shutil.rmtree(work, ignore_errors=True)
    out = os.path.join(work, "out")
    os.makedirs(out)
    failures = []

    designs = sorted(name for name in os.listdir(data) if name.endswith(".xml"))
    expected_messages = {
        "Hostile.xml": [
            'The control name "Label\');Halt;(\'" is not an identifier; the control is not created',
            'The handler "x);Halt;(x" of Button1.OnClick is not a method name; it is not bound',
            'The parameter expression "1);Halt;(" of sub-form Sub1 is not a name; it is written as text',
        ],
    }
    for design in designs:
        result = run([options.tool, "unit", os.path.join(data, design), out])
        if result.returncode != 0:
            failures.append(f"{design}: exit {result.returncode}: {result.stderr.strip()}")
            continue
        messages = [line.split(": ", 1)[1] for line in result.stderr.splitlines() if ": " in line]
        if messages != expected_messages.get(design, []):
            failures.append(f"{design}: messages {messages}")

    if options.update:
        os.makedirs(golden, exist_ok=True)
        for name in sorted(os.listdir(out)):
            shutil.copyfile(os.path.join(out, name), os.path.join(golden, name))
        print("goldens written to", golden)
    else:
        produced = sorted(os.listdir(out))
        wanted = sorted(os.listdir(golden))
        if produced != wanted:
            failures.append(f"outputs {produced} differ from goldens {wanted}")
        for name in produced:
            if name in wanted and not filecmp.cmp(os.path.join(out, name), os.path.join(golden, name), shallow=False):
                diff = run(["diff", "-u", os.path.join(golden, name), os.path.join(out, name)])
                failures.append(f"{name} differs from its golden:\n{diff.stdout}")

    # Bad designs: the reason, a failing exit, no output file.
    bad_out = os.path.join(work, "bad")
    os.makedirs(bad_out)
    bad_cases = {
        "Malformed.xml": None,
        "BadLength.xml": '"12mm" is not a valid Left of Button1',
    }
    for design, reason in bad_cases.items():
        result = run([options.tool, "unit", os.path.join(data, "bad", design), bad_out])
        if result.returncode == 0:
            failures.append(f"bad/{design}: accepted")
        if not result.stderr.strip():
            failures.append(f"bad/{design}: no reason given")
        if reason and reason not in result.stderr:
            failures.append(f"bad/{design}: {result.stderr.strip()!r} does not say {reason!r}")
        if os.listdir(bad_out):
            failures.append(f"bad/{design}: left {os.listdir(bad_out)}")

    # One design as binary, text and XML: the same XML converted and read
    # through the control model, the same unit.
    forms = os.path.join(data, "forms")
    xml_forms = {}
    model_forms = {}
    for name in sorted(os.listdir(forms)):
        result = run([options.tool, "xml", os.path.join(forms, name)])
        model = run([options.tool, "model", os.path.join(forms, name)])
        if result.returncode != 0 or model.returncode != 0:
            failures.append(f"forms/{name}: {result.stderr.strip()} {model.stderr.strip()}")
            continue
        xml_forms[name] = result.stdout
        model_forms[name] = model.stdout
        unit_out = os.path.join(work, "forms-" + name.replace(".", "-"))
        os.makedirs(unit_out)
        run([options.tool, "unit", os.path.join(forms, name), unit_out])
    # The text form keeps no wide-string kind for plain text ("Buy" comes
    # back as 'Buy'), so only the binary form converts to the very same XML.
    if len(xml_forms) != 3 or xml_forms.get("Shop.bin") != xml_forms.get("Shop.xml"):
        failures.append(f"the binary and XML forms convert differently: {sorted(xml_forms)}")
    if len(set(model_forms.values())) != 1 or len(model_forms) != 3:
        failures.append(f"the three forms load differently into the control model: {sorted(model_forms)}")
    elif model_forms.get("Shop.xml") != xml_forms.get("Shop.xml"):
        failures.append("the control model does not write the stored XML back")
    units = [os.path.join(work, d, "shop.pas") for d in sorted(os.listdir(work)) if d.startswith("forms-")]
    if len(units) != 3 or any(not os.path.exists(u) or not filecmp.cmp(units[0], u, shallow=False) for u in units):
        failures.append(f"the three forms give different units: {units}")

    # Designs whose root holds a form's settings (columns, content layout,
    # a handler of its own) or a report's page: read into the control
    # model they write the same XML back.
    roots = os.path.join(data, "roots")
    root_designs = sorted(os.listdir(roots))
    for name in root_designs:
        path = os.path.join(roots, name)
        model = run([options.tool, "model", path])
        if model.returncode != 0:
            failures.append(f"roots/{name}: exit {model.returncode}: {model.stderr.strip()}")
            continue
        with open(path, encoding="utf-8") as stored:
            if model.stdout != stored.read():
                diff = run(["diff", "-u", path, "-"], input=model.stdout)
                failures.append(f"roots/{name}: the control model does not write it back:\n{diff.stdout}")

    # Every unit compiles against the stub run time.
    fpc = shutil.which("fpc")
    if fpc:
        build = os.path.join(work, "fpc")
        os.makedirs(build)
        for name in sorted(os.listdir(out)):
            if not name.endswith(".pas"):
                continue
            result = run([fpc, "-Mdelphi", "-vew", "-Sew", "-Fu" + data, "-FU" + build,
                          os.path.join(out, name)])
            if result.returncode != 0:
                failures.append(f"fpc {name}:\n{result.stdout}{result.stderr}")

    for failure in failures:
        print("FAIL:", failure)
    if failures:
        return 1
    if not fpc:
        print("fpc not found: the units were not compiled")
        return SKIP
    print(f"{len(designs)} designs, {len(bad_cases)} bad designs, {len(xml_forms)} stored forms, "
          f"{len(root_designs)} designs with document settings: all well")
    return 0


if __name__ == "__main__":
    sys.exit(main())
