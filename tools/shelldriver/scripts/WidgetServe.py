#!/usr/bin/env python3
"""A widget placed twice on a form of a server project, through the
program: WidgetServe.txt gives the sample's widget Badge a label and places
two Badges on the form CustomerEdit, the first with values for its code's
number, list and font properties; WidgetServeReopen.txt finds them again in
a new process. `bravel --build` then builds the saved
project (the form's code names the widget's class on both sides) and the
built program serves the form with each widget's label inside its widget,
under an id of its own (the second's label named as the designer names
it), and the form's browser script makes each label under its widget and
gives each widget the values of the properties its code declares (a
list's lines joined by backslash n).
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
    run = subprocess.run([driver, '--home', home, os.path.join(scripts, 'WidgetServeReopen.txt'),
                          os.path.join(out, 'WidgetServeReopen.json')])
    if run.returncode != 0:
        print('FAILED: the walk WidgetServeReopen')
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
        answers = []
        for path in ('/CustomerEdit?cls=form', '/CustomerEdit.js?cls=code'):
            connection = http.client.HTTPConnection('127.0.0.1', port, timeout=30)
            connection.request('GET', path)
            response = connection.getresponse()
            answers.append((response.status, response.read().decode('utf-8', 'replace')))
        return answers

    answers, log = serve(program, {'SAMPLE_ROOT_DIRECTORY': folder}, ask)
    if answers is None or answers[0][0] != 200:
        print(log, answers)
        print('FAILED: the form is served')
        return 1
    html = answers[0][1]
    # Each widget's label is made inside its placed widget's element; no
    # id is given twice.
    for widget, label in (('Badge1', 'TextLabel1'), ('Badge2', 'TextLabel11')):
        if not re.search(r'id="CustomerEdit_' + widget + r'".*?id="CustomerEdit_' + label +
                         r'"[^>]*>TextLabel1</div>', html, re.S):
            print(html[:3000])
            print('FAILED: the served form shows ' + widget + ' with its label ' + label)
            return 1
    ids = re.findall(r'id="([^"]+)"', html)
    twice = sorted({name for name in ids if ids.count(name) > 1})
    if twice:
        print('FAILED: ids given twice: ' + ', '.join(twice))
        return 1
    # The browser side makes each label under its widget; the second keeps
    # its name in the widget's design as its control identifier.
    script = answers[1][1] if answers[1][0] == 200 else ''
    # (The served script's own names are shortened.) In this order.
    at = -1
    for line in ("Create('Badge1',", "Create('TextLabel1',", "Create('Badge2',", "Create('TextLabel11',",
                 "ControlID='TextLabel1'"):
        at = script.find(line, at + 1)
        if at < 0:
            print(answers[1][0], script[:3000])
            print('FAILED: the form\'s browser script holds ' + line)
            return 1
    # The first widget's set-up gives the values set in the inspector (the
    # list's lines and its grave accent as backslash n, no value for the
    # font), the second's the empty number as 0.
    at = -1
    for line in ("SetupCustomControlProps('Level`Lines`TitleFont','5`North\\\\nSo\\\\nuth`')",
                 "SetupCustomControlProps('Level`Lines`TitleFont','0``')"):
        at = script.find(line, at + 1)
        if at < 0:
            print(script[:3000])
            print('FAILED: the form\'s browser script holds ' + line)
            return 1
    print('the served form shows both placed widgets with their labels')
    return 0


if __name__ == '__main__':
    sys.exit(main())
