#!/usr/bin/env python3
"""The server generator next to Free Pascal on the programs of folders.

Each program is built with fpc -Mdelphi and run; then the codegen tool writes
its server units into a build folder and builds them with fpc (--compile), and
the generated program is run: both must print the same lines. Every process
starts with an argument vector. Exits 77 (skipped) when fpc is not installed.
"""
import argparse
import functools
import os
import shutil
import sys
import tempfile

from program_checks import built_programs, expected_output, program_names, report, run as run_process

run = functools.partial(run_process, timeout=300, encoding='latin-1')


def stamps(folder):
    """Identity and time of each .pas file: a rewrite (a new file renamed over
    the old one) changes both."""
    result = {}
    for name in os.listdir(folder):
        if name.endswith('.pas'):
            info = os.stat(os.path.join(folder, name))
            result[name] = (info.st_ino, info.st_mtime_ns)
    return result


def incremental(tool, project):
    """A second build rewrites only the main program; a deleted unit file is
    written again, alone."""
    failures = []
    folder = os.path.dirname(os.path.abspath(project))
    main_file = os.path.splitext(os.path.basename(project))[0].lower() + '.pas'
    with tempfile.TemporaryDirectory() as scratch:
        target = os.path.join(scratch, 'build')
        code, output = run([tool, 'pascal', project, '-o', target], folder)
        if code != 0:
            return [f'the first build fails\n{output}']
        first = stamps(target)
        units = sorted(n for n in first if n != main_file)
        if not units:
            return ['the project has no units']
        code, output = run([tool, 'pascal', project, '-o', target], folder)
        second = stamps(target)
        rewritten = sorted(n for n in second if first.get(n) != second[n])
        if code != 0 or rewritten != [main_file]:
            failures.append(f'a build without changes rewrites {rewritten}\n{output}')
        os.remove(os.path.join(target, units[0]))
        code, output = run([tool, 'pascal', project, '-o', target], folder)
        third = stamps(target)
        rewritten = sorted(n for n in third if second.get(n) != third[n])
        if code != 0 or rewritten != sorted([main_file, units[0]]):
            failures.append(f'after deleting {units[0]} a build rewrites {rewritten}\n{output}')
    return failures


def graph(tool, fpc, folder, framework, library):
    """The serialisation of the generated units: graphcheck writes an object
    graph as XML and JSON and reads both back; the files must be well-formed."""
    xmllint, jq = shutil.which('xmllint'), shutil.which('jq')
    if not xmllint or not jq:
        print('xmllint or jq is not installed: skipped')
        return None
    with tempfile.TemporaryDirectory() as scratch:
        target = os.path.join(scratch, 'build')
        code, output = run([tool, 'pascal', os.path.join(folder, 'Graph.pas'), '-o', target], folder)
        if code != 0:
            return [f'generating the graph units fails\n{output}']
        arguments = [fpc, '-Mdelphi', '-Fu' + target, '-Fu' + framework, '-FU' + target, '-FE' + target]
        if library:
            arguments += ['-Fl' + library, '-k-rpath=' + library]
        code, output = run(arguments + [os.path.join(folder, 'graphcheck.pas')], target)
        if code != 0:
            return [f'fpc does not build graphcheck over the generated units\n{output}']
        code, output = run([os.path.join(target, 'graphcheck'), scratch], scratch)
        if code != 0 or output != 'ok\n':
            return [f'the graph does not read back (exit {code})\n{output}']
        failures = []
        code, output = run([xmllint, '--noout', os.path.join(scratch, 'graph.xml')], scratch)
        if code != 0:
            failures.append(f'graph.xml is not well-formed\n{output}')
        code, output = run([jq, '.', os.path.join(scratch, 'graph.json')], scratch)
        if code != 0:
            failures.append(f'graph.json is not JSON\n{output}')
        return failures


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--fpc', default='')
    parser.add_argument('--tool', required=True)
    parser.add_argument('--programs', action='append', default=[])
    parser.add_argument('--only', default='', help='one program name')
    parser.add_argument('--framework', default='', help='the server framework folder')
    parser.add_argument('--library', default='', help='the folder of the run-time library')
    parser.add_argument('--graph', default='', help='the folder of the serialisation check instead')
    parser.add_argument('--incremental', default='', help='a project whose rebuilds are checked instead')
    options = parser.parse_args()
    if options.graph:
        fpc = options.fpc or shutil.which('fpc')
        if not fpc:
            print('fpc is not installed: skipped')
            return 77
        failures = graph(os.path.abspath(options.tool), fpc, os.path.abspath(options.graph),
                         os.path.abspath(options.framework), os.path.abspath(options.library) if options.library else '')
        if failures is None:
            return 77
        return report(failures)
    if options.incremental:
        failures = incremental(os.path.abspath(options.tool), os.path.abspath(options.incremental))
        return report(failures)
    fpc = options.fpc or shutil.which('fpc')
    if not fpc or not os.path.exists(fpc):
        print('fpc is not installed: skipped')
        return 77
    tool = os.path.abspath(options.tool)
    failures = []
    count = 0
    with tempfile.TemporaryDirectory() as scratch:
        for folder in options.programs:
            programs = os.path.abspath(folder)
            names = program_names(programs)
            for name in names:
                if options.only and options.only != name:
                    continue
                count += 1
                stem = os.path.splitext(name)[0]
                source = os.path.join(programs, name)
                # A program that is not Free Pascal as written (fpc's
                # reserved words as names, steps of enumerations) carries
                # its expected output beside it.
                expected, failure = expected_output(fpc, programs, name, scratch, run)
                if failure:
                    failures.append(failure)
                    continue
                target = os.path.join(scratch, 'pas-' + stem)
                extra = ['--library', os.path.abspath(options.library)] if options.library else []
                code, output = run([tool, 'pascal', source, '-o', target, '--compile'] + extra, programs)
                if code != 0:
                    failures.append(f'{name}: generating or building fails (exit {code})\n{output}')
                    continue
                # Typed list units are built on their own against the
                # framework's units.
                for unit in sorted(f for f in os.listdir(target) if f.endswith('listunit.pas')):
                    code, output = run([fpc, '-Mdelphi', '-Fu' + os.path.abspath(options.framework), '-FU' + target,
                                        os.path.join(target, unit)], target)
                    if code != 0:
                        failures.append(f'{name}: fpc does not build {unit}\n{output}')
                built = built_programs(target)
                if len(built) != 1:
                    failures.append(f'{name}: no program built in {sorted(os.listdir(target))}')
                    continue
                code, actual = run([os.path.join(target, built[0])], programs)
                if code != 0 or actual != expected:
                    failures.append(f'{name}: the generated program exits with {code}; expected\n{expected}\ngot\n{actual}')
    print(f'{count} programs')
    return report(failures)


if __name__ == '__main__':
    sys.exit(main())
