#!/usr/bin/env python3
"""The code check tool on committed programs of one dialect, next to that
dialect's outside compiler.

Every program under <dialect>/valid must be accepted by the outside compiler
(fpc -Mdelphi for Pascal, mcs for C#, javac for Java; Basic has none) and give
no error in the check tool. Every program under <dialect>/seeded holds one
error, on the line marked "error:" in a comment; the outside compiler and the
check tool must both report an error on that line. Pascal programs are
checked one by one as the project's own source; the units of the other
dialects are checked as a folder (the valid ones together, each seeded one
alone); Pascal units are checked through the programs that use them. Exits 77 (skipped) when the dialect's outside compiler is not
installed. Every process is started with an argument vector.
"""
import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile

EXTENSIONS = {'pascal': '.pas', 'csharp': '.cs', 'java': '.java', 'basic': '.bas'}
COMPILERS = {'pascal': 'fpc', 'csharp': 'mcs', 'java': 'javac', 'basic': None}
MARKER = re.compile(r"(\{|//|')\s*error:")
# The check tool: "File(12,5): Kind: text".
CHECK_LINE = re.compile(r'^(?P<file>[^()]+)\((?P<line>\d+),\d+\): (?P<kind>\w+): ')
# fpc: "File.pas(12,5) Error: text"; mcs: "File.cs(12,5): error CS0103: text";
# javac: "File.java:12: error: text".
OUTSIDE_LINE = {
    'pascal': re.compile(r'^(?P<file>[^()\s]+)\((?P<line>\d+)(,\d+)?\) (Error|Fatal): '),
    'csharp': re.compile(r'^(?P<file>[^()\s]+)\((?P<line>\d+),\d+\): error '),
    'java': re.compile(r'^(?P<file>[^:\s]+):(?P<line>\d+): error: '),
}


def run(arguments, folder):
    done = subprocess.run(arguments, cwd=folder, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                          text=True, timeout=300)
    return done.returncode, done.stdout


def sources(folder, extension):
    if not os.path.isdir(folder):
        return []
    return sorted(os.path.join(folder, f) for f in os.listdir(folder) if f.endswith(extension))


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


def outside_compile(dialect, compiler, files, scratch):
    """The outside compiler's exit code, output, and the lines it reports
    errors on, per file name."""
    output_folder = tempfile.mkdtemp(dir=scratch)
    folder = os.path.dirname(files[0])
    names = [os.path.basename(f) for f in files]
    if dialect == 'pascal':
        arguments = [compiler, '-Mdelphi', '-s', '-FE' + output_folder, '-FU' + output_folder] + names
    elif dialect == 'csharp':
        arguments = [compiler, '-target:library', '-nologo', '-out:' + os.path.join(output_folder, 'check.dll')] + names
    else:
        arguments = [compiler, '-d', output_folder] + names
    code, output = run(arguments, folder)
    lines = {}
    for text in output.splitlines():
        m = OUTSIDE_LINE[dialect].match(text)
        if m:
            lines.setdefault(os.path.basename(m.group('file')), set()).add(int(m.group('line')))
    return code, output, lines


def check_tool(tool, framework, folder, target):
    """The check tool's exit code, output, its error lines and the lines it
    reports errors on, per file name."""
    code, output = run([tool, '--framework', framework, target], folder)
    errors = []
    lines = {}
    for text in output.splitlines():
        m = CHECK_LINE.match(text)
        if m and not m.group('kind').endswith('Warning'):
            errors.append(text)
            lines.setdefault(os.path.basename(m.group('file')), set()).add(int(m.group('line')))
    return code, output, errors, lines


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--dialect', required=True, choices=sorted(EXTENSIONS))
    parser.add_argument('--tool', required=True)
    parser.add_argument('--framework', required=True)
    parser.add_argument('--programs', required=True)
    options = parser.parse_args()
    dialect = options.dialect
    compiler = None
    if COMPILERS[dialect]:
        compiler = shutil.which(COMPILERS[dialect])
        if not compiler:
            print(f'{COMPILERS[dialect]} is not installed: skipped')
            return 77
    tool = os.path.abspath(options.tool)
    framework = os.path.abspath(options.framework)
    base = os.path.join(os.path.abspath(options.programs), dialect)
    extension = EXTENSIONS[dialect]
    valid = sources(os.path.join(base, 'valid'), extension)
    seeded = sources(os.path.join(base, 'seeded'), extension)
    failures = []
    with tempfile.TemporaryDirectory() as scratch:
        if dialect == 'pascal':
            # Units are checked through the programs that use them.
            groups = [[path] for path in valid if is_program(path)]
        else:
            groups = [valid] if valid else []
        for files in groups:
            names = ', '.join(os.path.basename(f) for f in files)
            if compiler:
                code, output, _ = outside_compile(dialect, compiler, files, scratch)
                if code != 0:
                    failures.append(f'{names}: {COMPILERS[dialect]} does not accept it\n{output}')
                    continue
            target = os.path.basename(files[0]) if dialect == 'pascal' else '.'
            code, output, errors, _ = check_tool(tool, framework, os.path.dirname(files[0]), target)
            if errors or code != 0:
                failures.append(f'{names}: the check tool reports (exit {code}):\n{output}')
        for path in seeded:
            name = os.path.basename(path)
            marked = marked_lines(path)
            if len(marked) != 1:
                failures.append(f'{name}: one line must be marked with the error, found {marked}')
                continue
            line = marked[0]
            if compiler:
                code, output, lines = outside_compile(dialect, compiler, [path], scratch)
                if code == 0 or line not in lines.get(name, set()):
                    failures.append(f'{name}: {COMPILERS[dialect]} reports no error on line {line} (exit {code})\n{output}')
            # Alone in a folder of its own, so that it is the only unit.
            alone = tempfile.mkdtemp(dir=scratch)
            shutil.copy(path, alone)
            code, output, _, lines = check_tool(tool, framework, alone, name if dialect == 'pascal' else '.')
            if code != 1 or line not in lines.get(name, set()):
                failures.append(f'{name}: the check tool reports no error on line {line} (exit {code})\n{output}')
    print(f'{dialect}: {len(valid)} valid sources, {len(seeded)} sources with one error')
    for failure in failures:
        print('FAIL ' + failure)
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
