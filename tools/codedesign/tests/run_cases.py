#!/usr/bin/env python3
"""Runs the code designer cases of cases.txt: each output must equal its
golden file, bind without an error under codecheck and, where the case says
so, compile with fpc -Mdelphi -s against the stub units. Every command is an
argument vector; nothing goes through a shell.

  run_cases.py --tool codedesign --codecheck codecheck --framework DIR
               [--fpc fpc] [--case NAME] [--update]
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
DATA = os.path.join(HERE, 'data')


def read_cases():
    cases = []
    with open(os.path.join(HERE, 'cases.txt'), encoding='utf-8') as f:
        for line in f:
            line = line.rstrip('\n')
            if not line.strip() or line.startswith('#'):
                continue
            fields = [part.strip() for part in line.split('|')]
            cases.append((fields[0], fields[1], fields[2].split(), fields[3:]))
    return cases


def run(args, cwd=None):
    return subprocess.run(args, cwd=cwd, capture_output=True, text=True)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--tool', required=True)
    parser.add_argument('--codecheck', required=True)
    parser.add_argument('--framework', required=True)
    parser.add_argument('--fpc', default=shutil.which('fpc'))
    parser.add_argument('--case')
    parser.add_argument('--update', action='store_true')
    options = parser.parse_args()

    failures = []
    for name, unit, checks, operations in read_cases():
        if options.case and name != options.case:
            continue
        source = os.path.join(DATA, 'units', unit)
        result = run([options.tool, source] + operations)
        if result.returncode != 0:
            failures.append(f'{name}: codedesign exited {result.returncode}: {result.stderr}')
            continue
        extension = os.path.splitext(unit)[1]
        golden = os.path.join(DATA, 'expected', name + extension)
        if options.update:
            os.makedirs(os.path.dirname(golden), exist_ok=True)
            with open(golden, 'w', encoding='utf-8') as f:
                f.write(result.stdout)
        with open(golden, encoding='utf-8') as f:
            if f.read() != result.stdout:
                failures.append(f'{name}: output differs from {golden}:\n{result.stdout}')
                continue
        with tempfile.TemporaryDirectory() as folder:
            # The unit keeps its module's name: codecheck compares the two.
            target = os.path.join(folder, 'Form1' + extension)
            with open(target, 'w', encoding='utf-8') as f:
                f.write(result.stdout)
            if 'codecheck' in checks:
                check = run([options.codecheck, '--side', 'browser', '--framework', options.framework, folder])
                if check.returncode != 0:
                    failures.append(f'{name}: codecheck reports errors:\n{check.stdout}{check.stderr}')
            if 'fpc' in checks:
                if not options.fpc:
                    failures.append(f'{name}: fpc is not installed')
                    continue
                for stub in os.listdir(os.path.join(DATA, 'fpc')):
                    shutil.copy(os.path.join(DATA, 'fpc', stub), folder)
                compiled = run([options.fpc, '-Mdelphi', '-s', '-FE' + folder, target], cwd=folder)
                if compiled.returncode != 0:
                    failures.append(f'{name}: fpc rejects the output:\n{compiled.stdout}')
        print(f'{name}: ok')
    for failure in failures:
        print('FAIL', failure)
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
