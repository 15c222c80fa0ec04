#!/usr/bin/env python3
"""Differential check of the code check tool against Free Pascal.

Every program under programs/valid must compile with fpc and give no error
in the code check tool; every program under programs/seeded holds one error,
on the line marked "{ error: ... }", and both must report an error on that
line. Units (files starting with "unit") are compiled through the programs
that use them. fpc only type-checks and writes assembler (-s), into a
temporary folder. Exits 77 (skipped) when fpc is not installed.
"""
import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile

# fpc: "File.pas(12,5) Error: text"; the check tool: "File.pas(12,5): Kind: text".
FPC_LINE = re.compile(r'^(?P<file>[^()\s]+)\((?P<line>\d+)(,\d+)?\) (?P<kind>Error|Fatal): ')
CHECK_LINE = re.compile(r'^(?P<file>[^()]+)\((?P<line>\d+),\d+\): (?P<kind>\w+): ')
MARKER = re.compile(r'\{ error: [^}]*\}')


def is_program(path):
    with open(path, encoding='utf-8') as source:
        for line in source:
            words = line.split()
            if words:
                return words[0].lower() == 'program'
    return False


def marked_lines(path):
    with open(path, encoding='utf-8') as source:
        return [number for number, line in enumerate(source, 1) if MARKER.search(line)]


def run(arguments, folder):
    done = subprocess.run(arguments, cwd=folder, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                          text=True, timeout=120)
    return done.returncode, done.stdout


def fpc_errors(fpc, path, scratch):
    """fpc's exit code and the lines of path it reports errors on."""
    output_folder = tempfile.mkdtemp(dir=scratch)
    code, output = run([fpc, '-Mdelphi', '-s', '-FE' + output_folder, '-FU' + output_folder,
                        '-Fu' + os.path.dirname(path), os.path.basename(path)], os.path.dirname(path))
    name = os.path.basename(path)
    lines = {int(m.group('line')) for m in map(FPC_LINE.match, output.splitlines())
             if m and os.path.basename(m.group('file')) == name}
    return code, lines, output


def check_errors(tool, framework, path):
    """The check tool's exit code, every error line it prints, and the lines
    of path it reports errors on."""
    arguments = [tool] + (['--framework', framework] if framework else []) + [os.path.basename(path)]
    code, output = run(arguments, os.path.dirname(path))
    errors = []
    lines = set()
    for text in output.splitlines():
        m = CHECK_LINE.match(text)
        if m and not m.group('kind').endswith('Warning'):
            errors.append(text)
            if os.path.basename(m.group('file')) == os.path.basename(path):
                lines.add(int(m.group('line')))
    return code, errors, lines, output


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--fpc', default='')
    parser.add_argument('--tool', required=True)
    parser.add_argument('--programs', required=True)
    parser.add_argument('--framework', default='')
    options = parser.parse_args()
    fpc = options.fpc or shutil.which('fpc')
    if not fpc or not os.path.exists(fpc):
        print('fpc is not installed: skipped')
        return 77
    # Both run in each program's folder.
    fpc = os.path.abspath(fpc)
    options.tool = os.path.abspath(options.tool)
    options.programs = os.path.abspath(options.programs)
    framework = os.path.abspath(options.framework) if options.framework else ''

    failures = []
    valid_folder = os.path.join(options.programs, 'valid')
    seeded_folder = os.path.join(options.programs, 'seeded')
    valid = sorted(os.path.join(valid_folder, f) for f in os.listdir(valid_folder) if f.endswith('.pas'))
    seeded = sorted(os.path.join(seeded_folder, f) for f in os.listdir(seeded_folder) if f.endswith('.pas'))
    with tempfile.TemporaryDirectory() as scratch:
        programs = 0
        for path in valid:
            if not is_program(path):
                continue
            programs += 1
            name = os.path.basename(path)
            code, _, output = fpc_errors(fpc, path, scratch)
            if code != 0:
                failures.append(f'{name}: fpc does not accept it\n{output}')
                continue
            code, errors, _, output = check_errors(options.tool, framework, path)
            if errors or code != 0:
                failures.append(f'{name}: fpc accepts it, the check tool reports (exit {code}):\n{output}')
        for path in seeded:
            name = os.path.basename(path)
            marked = marked_lines(path)
            if len(marked) != 1:
                failures.append(f'{name}: one line must be marked with the error, found {marked}')
                continue
            line = marked[0]
            code, lines, output = fpc_errors(fpc, path, scratch)
            if code == 0 or line not in lines:
                failures.append(f'{name}: fpc reports no error on line {line} (exit {code})\n{output}')
            code, _, lines, output = check_errors(options.tool, framework, path)
            if code != 1 or line not in lines:
                failures.append(f'{name}: the check tool reports no error on line {line} (exit {code})\n{output}')
        print(f'{programs} valid programs, {len(seeded)} programs with one error')
    for failure in failures:
        print('FAIL ' + failure)
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
