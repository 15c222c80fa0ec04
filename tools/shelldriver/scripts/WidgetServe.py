#!/usr/bin/env python3
"""A widget placed on a form of a server project, through the program:
WidgetServe.txt gives the sample's widget Badge a label and places a Badge
on the form CustomerEdit. `bravel --build` then builds the saved project
(the form's code names the widget's class on both sides) and the built
program serves the form with the widget's label inside the placed widget.
Without fpc the build and serve steps are skipped (exit code 77 after the
walk passed).

  WidgetServe.py DRIVER BRAVEL HOME SCRIPT_FOLDER OUT_FOLDER
"""
import http.client
import os
import re
import shutil
import subprocess
import sys
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', '..', 'tests', 'support'))
from served import headless_build, serve  # noqa: E402


def main():
    driver, bravel, home, scripts, out = sys.argv[1:6]
    run = subprocess.run([driver, '--fresh-home', home, os.path.join(scripts, 'WidgetServe.txt'),
                          os.path.join(out, 'WidgetServe.json')])
    if run.returncode != 0:
        print('FAILED: the walk WidgetServe')
        return 1
    if not shutil.which('fpc'):
        print('fpc is missing: the build is not checked')
        return 77
    folder = os.path.join(home, 'work', 'Shop')
    built, errors = headless_build(bravel, os.path.join(folder, 'Sample.bvp'), os.path.join(home, 'build'))
    program = os.path.join(folder, 'sample')
    if built.returncode != 0 or errors or not os.access(program, os.X_OK):
        print(built.stdout + built.stderr)
        print('FAILED: the saved project builds')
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
    # The widget's label is made inside the placed widget's element.
    placed = re.search(r'id="CustomerEdit_Badge1".*?id="CustomerEdit_TextLabel1"[^>]*>TextLabel1</div>', html, re.S)
    if not placed:
        print(html[:3000])
        print('FAILED: the served form shows the widget with its label')
        return 1
    print('the served form shows the placed widget with its label')
    return 0


if __name__ == '__main__':
    sys.exit(main())
