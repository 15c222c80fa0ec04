#!/usr/bin/env python3
"""Generated document classes compile against the run-time units.

For each document of tests/data/docproj the codegen tool prints the server
side's inline code; it goes into the item's unit (ITEM.unit, the class as
the Pascal writer declares it), with each unit qualifier of a declarations
unit (System*.pas) written as the module its External attribute names, as
the Pascal writer does. fpc -Mdelphi then compiles the unit with the
framework's units. Every process starts with an argument vector.

  doc_classes.py --codegen TOOL --framework DIR --out DIR
"""
import argparse
import glob
import os
import re
import subprocess
import sys

ITEMS = ['OrdersForm', 'OrdersReport']


def run(argv, cwd=None):
    result = subprocess.run(argv, cwd=cwd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                            encoding='latin-1', timeout=300)
    return result.returncode, result.stdout


def sections(text):
    """The inline texts by kind ("interface code", ...)."""
    result = {}
    kind = None
    for line in text.splitlines():
        if line.startswith('--- '):
            kind = line[4:].strip()
            result[kind] = []
        elif kind is not None:
            result[kind].append(line)
    return {k: '\n'.join(v) for k, v in result.items()}


def external_units(framework):
    """Declarations unit name (lower case) -> the module it stands for."""
    result = {}
    for path in glob.glob(os.path.join(framework, 'System*.pas')):
        with open(path, encoding='latin-1') as f:
            match = re.search(r"^unit\s+(\w+)\s*;\s*\['External=(\w+)'\]", f.read(), re.M | re.I)
        if match:
            result[match.group(1).lower()] = match.group(2)
    return result


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--codegen', required=True)
    parser.add_argument('--framework', required=True)
    parser.add_argument('--out', required=True)
    args = parser.parse_args()
    data = os.path.join(args.framework, 'tests', 'data', 'docproj')
    units = external_units(args.framework)
    qualifier = re.compile(r'\b(' + '|'.join(sorted(units, key=len, reverse=True)) + r')\.', re.I)
    os.makedirs(os.path.join(args.out, 'units'), exist_ok=True)
    failures = 0
    for item in ITEMS:
        code, output = run([args.codegen, 'inline', data, '--item', item, '--side', 'server'])
        texts = sections(output)
        if code != 0 or 'implementation code' not in texts:
            print(f'FAIL {item}: codegen inline\n{output}')
            failures += 1
            continue
        with open(os.path.join(data, item + '.unit'), encoding='latin-1') as f:
            unit = f.read()
        for kind in ('interface code', 'implementation code'):
            text = qualifier.sub(lambda m: units[m.group(1).lower()] + '.', texts.get(kind, ''))
            unit = unit.replace('{%' + kind + '%}', text)
        source = os.path.join(args.out, item.lower() + '.pas')
        with open(source, 'w', encoding='latin-1') as f:
            f.write(unit)
        code, output = run(['fpc', '-Mdelphi', '-Sh', '-Px86_64', '-vw0', '-FU' + os.path.join(args.out, 'units'),
                            '-Fu' + args.framework, source])
        if code != 0:
            print(f'FAIL {item}: fpc\n{output}')
            failures += 1
        else:
            print(f'ok {item}')
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
