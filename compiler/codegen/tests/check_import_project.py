#!/usr/bin/env python3
"""The import of a web service into a project, reached from the program:
our own fixture's WSDL document (`codegen wsdl tests/data/ws.bvp`) is
imported by the shell's Web Services command into a new module of a new
project, which compiles in the main window (ImportWebService.txt, run by
the shell driver), and a clean `bravel --build` then builds that project
with the module's server and browser units.

  check_import_project.py --codegen CODEGEN --shelldriver DRIVER --bravel BRAVEL
                          --data DIR --framework DIR
Exits 77 (skipped) without fpc.
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile


def run(command, **options):
    return subprocess.run(command, capture_output=True, text=True, errors='replace', timeout=600, **options)


def main():
    parser = argparse.ArgumentParser()
    for name in ['codegen', 'shelldriver', 'bravel', 'data', 'framework']:
        parser.add_argument('--' + name, required=True)
    args = parser.parse_args()
    if shutil.which('fpc') is None:
        print('skipped: fpc is not installed')
        return 77
    failures = []
    scratch = tempfile.mkdtemp(prefix='bravel-wsimport-')
    try:
        wsdl = os.path.join(scratch, 'ws.wsdl')
        made = run([args.codegen, 'wsdl', os.path.join(args.data, 'ws.bvp'), '-o', wsdl])
        if made.returncode != 0:
            failures.append('codegen wsdl failed\n' + made.stdout + made.stderr)
            raise SystemExit
        home = os.path.join(scratch, 'home')
        environment = dict(os.environ, QT_QPA_PLATFORM='offscreen', BRAVEL_FRAMEWORK_DIR=args.framework,
                           WSDL_FILE=wsdl)
        script = os.path.join(os.path.dirname(os.path.abspath(__file__)), 'ImportWebService.txt')
        driven = run([args.shelldriver, '--fresh-home', home, script, os.path.join(scratch, 'state.json')],
                     env=environment)
        if driven.returncode != 0:
            failures.append('the import and compile in the main window failed\n' + driven.stdout[-4000:] +
                            driven.stderr[-4000:])
        project = os.path.join(home, 'work', 'Calls', 'Calls.bvp')
        # Clean: both sides of every unit are compiled again.
        built = run([args.bravel, '--build', project, '--clean'], env=environment)
        if built.returncode != 0:
            failures.append('bravel --build of the project with the imported module failed\n' +
                            built.stdout[-4000:] + built.stderr[-4000:])
        folder = os.path.dirname(project)
        with open(os.path.join(folder, '_Calls Source', 'WsClient.bkd'), encoding='utf-8', errors='replace') as item:
            module = item.read()
        for side, text in [('server', 'Class(TSoapHttpClient)'), ('browser', 'Class(WebMethod)')]:
            if text not in module:
                failures.append('the module has no %s client unit' % side)
        if not os.path.exists(os.path.join(folder, '_CallsBuild', '_wsclient.o')):
            failures.append('the server client unit was not compiled')
    except SystemExit:
        pass
    finally:
        shutil.rmtree(scratch, ignore_errors=True)
    for failure in failures:
        print('FAIL:', failure)
    print('%d passed, %d failed' % (0 if failures else 1, len(failures)))
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
