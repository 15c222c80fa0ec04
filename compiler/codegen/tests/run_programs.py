#!/usr/bin/env python3
"""The JavaScript generator next to Free Pascal on the programs of a folder.

Each program is built with fpc -Mdelphi and run, then generated with the
codegen tool and run under node: both must print the same lines. Every
process starts with an argument vector. Exits 77 (skipped) when fpc or node
is not installed.
"""
import argparse
import functools
import os
import shutil
import sys
import tempfile

from program_checks import expected_output, program_names, report, run as run_process

run = functools.partial(run_process, timeout=120)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--fpc', default='')
    parser.add_argument('--node', default='')
    parser.add_argument('--tool', required=True)
    parser.add_argument('--programs', required=True)
    parser.add_argument('--variant', action='append', default=[],
                        help='extra tool options of one more generated run, "," between options')
    options = parser.parse_args()
    fpc = options.fpc or shutil.which('fpc')
    node = options.node or shutil.which('node') or shutil.which('nodejs')
    if not fpc or not os.path.exists(fpc) or not node or not os.path.exists(node):
        print('fpc or node is not installed: skipped')
        return 77
    programs = os.path.abspath(options.programs)
    tool = os.path.abspath(options.tool)
    variants = [[]] + [[o for o in v.split(',') if o] for v in options.variant]
    failures = []
    names = program_names(programs)
    with tempfile.TemporaryDirectory() as scratch:
        for name in names:
            stem = os.path.splitext(name)[0]
            source = os.path.join(programs, name)
            # A program that is not Free Pascal as written (methods of
            # records and enumerations) carries its expected output beside
            # it; the server check builds its generated units with fpc.
            expected, failure = expected_output(fpc, programs, name, scratch, run)
            if failure:
                failures.append(failure)
                continue
            for variant in variants:
                label = ' '.join(variant) or 'plain'
                target = os.path.join(scratch, 'js-' + stem + '-' + str(variants.index(variant)))
                code, output = run([tool, 'js', source, '-o', target] + variant, programs)
                if code != 0:
                    failures.append(f'{name} ({label}): the generator fails (exit {code})\n{output}')
                    continue
                script = os.path.join(target, stem.lower() + '.js')
                code, actual = run([node, script], programs)
                if code != 0 or actual != expected:
                    failures.append(f'{name} ({label}): node exits with {code}; expected\n{expected}\ngot\n{actual}')
    print(f'{len(names)} programs, {len(variants)} generated variants each')
    return report(failures)


if __name__ == '__main__':
    sys.exit(main())
