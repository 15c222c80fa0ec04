#!/usr/bin/env python3
"""A form's view settings through the program: FormSettings.txt sets the
sample's CustomerEdit to a list of three columns laid out vertically with a
navigation bar in its header and saves it; FormSettingsReopen.txt, in a new
process, finds them kept. Then `bravel --build` builds the saved project
and the built program serves the form in three vertical columns (its
detail rows floated in columns inside the multi-column container, its
header as wide as the three columns).
Without fpc the build and serve steps are skipped (exit code 77 after the
walks passed).

  FormSettings.py DRIVER BRAVEL HOME SCRIPT_FOLDER OUT_FOLDER
"""
import http.client
import os
import shutil
import subprocess
import sys
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', '..', 'tests', 'support'))
from served import headless_build, serve  # noqa: E402


def main():
    driver, bravel, home, scripts, out = sys.argv[1:6]
    for walk, arguments in (('FormSettings', ['--fresh-home', home]), ('FormSettingsReopen', ['--home', home])):
        run = subprocess.run([driver] + arguments + [os.path.join(scripts, walk + '.txt'),
                                                     os.path.join(out, walk + '.json')])
        if run.returncode != 0:
            print('FAILED: the walk ' + walk)
            return 1
    if not shutil.which('fpc'):
        print('fpc is missing: the build is not checked')
        return 77
    folder = os.path.join(home, 'work', 'Shop')
    built, _ = headless_build(bravel, os.path.join(folder, 'Sample.bvp'), os.path.join(home, 'build'))
    program = os.path.join(folder, 'sample')
    if built.returncode != 0 or not os.access(program, os.X_OK):
        print(built.stdout + built.stderr)
        print('FAILED: the saved project builds')
        return 1
    # The form's settings on its design's root are no control's: its
    # controls' styles are read all the same.
    if 'Cannot read the control styles' in built.stdout + built.stderr:
        print(built.stdout + built.stderr)
        print('FAILED: the build reads every document\'s control styles')
        return 1

    def ask(port):
        connection = http.client.HTTPConnection('127.0.0.1', port, timeout=30)
        connection.request('GET', '/CustomerEdit?cls=form')
        response = connection.getresponse()
        return response.status, response.read().decode('utf-8', 'replace')

    answer, log = serve(program, {'SAMPLE_ROOT_DIRECTORY': folder}, ask)
    if answer is None or answer[0] != 200:
        print(log, answer)
        print('FAILED: the form is served')
        return 1
    html = answer[1]
    # Three columns laid out vertically: the columns' container, the
    # detail rows in a floated column, the header as wide as the three
    # 850-pixel columns.
    for wanted, what in (('overflow-x:visible', 'the columns\' container'),
                         ('<div style="float:left">', 'a vertical column'),
                         ('id="CustomerEdit_DocumentHeader"', 'its header band'),
                         ('width:2550px', 'a header across three columns')):
        if wanted not in html:
            print(html[:3000])
            print('FAILED: the served form shows ' + what)
            return 1
    print('the served form shows its records in vertical columns')
    return 0


if __name__ == '__main__':
    sys.exit(main())
