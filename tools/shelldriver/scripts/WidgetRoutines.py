#!/usr/bin/env python3
"""Widgets whose design-time code works on their inner controls, through
the program: WidgetRoutines.txt places the sample's widget twice on a form
(each runs its class's Loaded and ArrangeParts over its own label) and
saves it; WidgetRoutinesReopen.txt, in a new process, finds the routines
run again. WidgetRoutinesBuild.txt does the same on the build tests'
browser-only badge project (a title inside the widget's frame, a second
widget placed and saved); `bravel --build` then builds that project and its
script, run under node, makes both widgets of the form.
Without node the last step is skipped (exit code 77 after the walks passed).

  WidgetRoutines.py DRIVER BRAVEL HOME SCRIPT_FOLDER OUT_FOLDER
"""
import os
import shutil
import subprocess
import sys
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', '..', 'tests', 'support'))
from served import headless_build  # noqa: E402


def main():
    driver, bravel, home, scripts, out = sys.argv[1:6]
    walks = (('WidgetRoutines', ['--fresh-home', home]), ('WidgetRoutinesReopen', ['--home', home]),
             ('WidgetRoutinesBuild', ['--fresh-home', home + '-badge']))
    for walk, arguments in walks:
        run = subprocess.run([driver] + arguments + [os.path.join(scripts, walk + '.txt'),
                                                     os.path.join(out, walk + '.json')])
        if run.returncode != 0:
            print('FAILED: the walk ' + walk)
            return 1
    folder = os.path.join(home + '-badge', 'work', 'badge')
    built, errors = headless_build(bravel, os.path.join(folder, 'badgeapp.bvp'), os.path.join(home, 'build'))
    script = os.path.join(folder, '_badgeappBuild', 'badgeapp.js')
    if built.returncode != 0 or errors or not os.path.exists(script):
        print(built.stdout + built.stderr)
        print('FAILED: the saved project builds')
        return 1
    text = open(script, encoding='utf-8').read()
    for name in ('Badge1', 'Badge2'):
        if "Create_badge().Create('" + name + "',self)" not in text:
            print('FAILED: the built script makes ' + name)
            return 1
    node = shutil.which('node') or shutil.which('nodejs')
    if not node:
        print('node is missing: the built script is not run')
        return 77
    ran = subprocess.run([node, script], capture_output=True, text=True, timeout=60, cwd=folder)
    if ran.returncode != 0:
        print(ran.stdout + ran.stderr)
        print('FAILED: the built script runs')
        return 1
    return 0


if __name__ == '__main__':
    sys.exit(main())
