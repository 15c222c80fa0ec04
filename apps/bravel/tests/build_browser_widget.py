#!/usr/bin/env python3
"""The build mode on a browser-only stored project with a widget placed on
its form (tests/data/badge): the form sets the placed widget up, the widget
gets the code that binds its parts from its design, the project
builds into its script and page, and the script, run under node, binds the
widget's parts by control identifier (else by name), runs the widget's own
InitFromTemplate over them and its click handler bound in the design.
Exit code 77 (skipped) without node."""
import argparse
import json
import os
import shutil
import subprocess
import sys
import tempfile
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', '..', 'tests', 'support'))
from checks import Checks  # noqa: E402


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--bravel', required=True)
    parser.add_argument('--data', required=True)
    options = parser.parse_args()
    node = shutil.which('node') or shutil.which('nodejs')
    if not node:
        print('node is not installed')
        return 77
    check = Checks()
    failures = check.failures

    work = tempfile.mkdtemp(prefix='bravel-build-widget-')
    try:
        folder = os.path.join(work, 'badge')
        shutil.copytree(options.data, folder)
        result = subprocess.run([options.bravel, '--build', os.path.join(folder, 'badgeapp.bvp')],
                                capture_output=True, text=True, timeout=300,
                                env=dict(os.environ, QT_QPA_PLATFORM='offscreen'))
        check(result.returncode == 0, 'the badge project builds', result.stdout + result.stderr)
        build = os.path.join(folder, '_badgeappBuild')
        script = os.path.join(build, 'badgeapp.js')
        text = open(script, encoding='utf-8').read() if os.path.exists(script) else ''
        for line in ["GetSubControlByID('TitlePart',true)", "GetSubControlByID('Mark',true)",
                     "GetSubControlByID('OkPart',true)"]:
            check(line in text, 'the script binds a part: ' + line)
        page = os.path.join(build, 'badgeapp.html')
        check(os.path.exists(page) and 'badgeapp.js' in open(page, encoding='utf-8').read(),
              'the page loads the script')
        if result.returncode != 0 or not text:
            return 1
        # The script runs as it is (the library's files in an order that
        # builds every class), then drives the widget.
        ran = subprocess.run([node, script], capture_output=True, text=True, timeout=60, cwd=work)
        check(ran.returncode == 0, 'the script runs', ran.stdout + ran.stderr)
        driven = subprocess.run([node, os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                                    'widget_part_driver.js'), script, 'Badge'],
                                capture_output=True, text=True, timeout=60, cwd=work)
        try:
            answer = json.loads(driven.stdout)
        except ValueError:
            answer = {}
        check(answer.get('ready') == ['Badge ready', False, True],
              'the widget\'s own InitFromTemplate reaches its bound parts', driven.stdout + driven.stderr)
        check(answer.get('clickedBy') is True and answer.get('afterClick') == 'Clicked 1',
              'the part\'s click runs the handler its design names', driven.stdout + driven.stderr)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
