#!/usr/bin/env python3
"""A control of the test adapter placed on a form of the sample, through
the program: AdapterServe.txt places RedBox.Box on the form Main, builds in
the window and serves the page. `bravel --build` of an installation that
holds the same adapter then builds the saved project afresh, and the
built program serves the form with the box in its place, its script
making the box as the adapter's class with its configuration, and the main
script with the adapter's script.

  AdapterServe.py DRIVER BRAVEL HOME SCRIPT_FOLDER OUT_FOLDER
"""
import http.client
import os
import shutil
import subprocess
import sys
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', '..', 'tests', 'support'))
from served import headless_build, installation, serve  # noqa: E402


def main():
    driver, bravel, home, scripts, out = sys.argv[1:6]
    run = subprocess.run([driver, '--fresh-home', home, os.path.join(scripts, 'AdapterServe.txt'),
                          os.path.join(out, 'AdapterServe.json')])
    if run.returncode != 0:
        print('FAILED: the walk AdapterServe')
        return 1
    # The adapter's files as the driver's installation holds them (the
    # scan follows no link to a folder).
    program = installation(bravel, os.path.join(home, 'install'))
    shutil.copytree(os.path.join(os.path.dirname(os.path.abspath(driver)), 'System', 'Adapters'),
                    os.path.join(home, 'install', 'System', 'Adapters'))
    folder = os.path.join(home, 'work', 'Sample')
    shutil.rmtree(os.path.join(folder, '_SampleBuild'))
    os.remove(os.path.join(folder, 'sample'))
    built, errors = headless_build(program, os.path.join(folder, 'Sample.bvp'), os.path.join(home, 'build'))
    server = os.path.join(folder, 'sample')
    if built.returncode != 0 or errors or not os.access(server, os.X_OK):
        print(built.stdout + built.stderr)
        print('FAILED: the saved project builds')
        return 1

    def ask(port):
        answers = []
        for path in ('/Main?cls=form', '/Main.js?cls=code', '/Sample.js?cls=code'):
            connection = http.client.HTTPConnection('127.0.0.1', port, timeout=30)
            connection.request('GET', path)
            response = connection.getresponse()
            answers.append((response.status, response.read().decode('utf-8', 'replace')))
        return answers

    answers, log = serve(server, {'SAMPLE_ROOT_DIRECTORY': folder}, ask)
    if answers is None or answers[0][0] != 200 or 'id="Main_Box1"' not in answers[0][1]:
        print(log, answers)
        print('FAILED: the form is served with the box')
        return 1
    script = answers[1][1] if answers[1][0] == 200 else ''
    # (The served script's own names are shortened.)
    for line in ("TRedBox().Create('Box1',", ".SetupAdaptedControlSpecificAttrs('Fill:00FF00')"):
        if line not in script:
            print(answers[1][0], script[:3000])
            print('FAILED: the form\'s browser script holds ' + line)
            return 1
    # The main script carries the adapter's script.
    if answers[2][0] != 200 or '_RtDefine("TRedBox", "TWebControl"' not in answers[2][1]:
        print(answers[2][0], answers[2][1][:2000])
        print('FAILED: the main script defines the adapter\'s class')
        return 1
    print('the built program serves the form with the adapted box')
    return 0


if __name__ == '__main__':
    sys.exit(main())
