#!/usr/bin/env python3
"""Runs ReportPage.txt in the driver (the sample's report set to Letter
landscape and saved), builds the project it saved with `bravel --build`
and asks the built program for the report: pdfinfo reads a Letter page in
landscape. Exit code 77 (skipped) without fpc or pdfinfo.

  ReportPage.py DRIVER BRAVEL HOME SCRIPT_FOLDER OUT.json
"""
import os
import http.client
import re
import shutil
import subprocess
import sys
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', '..', 'tests', 'support'))
from served import headless_build, serve  # noqa: E402


def main():
    driver, bravel, home, scripts, out = sys.argv[1:6]
    if not shutil.which('fpc') or not shutil.which('pdfinfo'):
        print('fpc or pdfinfo is missing')
        return 77
    driven = subprocess.run([driver, '--fresh-home', home, os.path.join(scripts, 'ReportPage.txt'), out])
    if driven.returncode != 0:
        return 1
    folder = os.path.join(home, 'work', 'Sample')
    built, _ = headless_build(bravel, os.path.join(folder, 'Sample.bvp'), os.path.join(home, 'build'))
    program = os.path.join(folder, 'sample')
    if built.returncode != 0 or not os.access(program, os.X_OK):
        print(built.stdout + built.stderr)
        print('FAILED: the saved project builds')
        return 1

    def ask(port):
        connection = http.client.HTTPConnection('127.0.0.1', port, timeout=30)
        connection.request('GET', '/Invoice?cls=rep')
        response = connection.getresponse()
        return response.status, response.read()

    answer, log = serve(program, {'SAMPLE_ROOT_DIRECTORY': folder}, ask)
    if answer is None or answer[0] != 200 or not answer[1].startswith(b'%PDF'):
        print(log, answer and answer[1][:500])
        print('FAILED: the report is served as a PDF')
        return 1
    pdf = os.path.join(home, 'Invoice.pdf')
    with open(pdf, 'wb') as output:
        output.write(answer[1])
    info = subprocess.run(['pdfinfo', pdf], capture_output=True, text=True).stdout
    size = re.search(r'Page size:\s+([\d.]+) x ([\d.]+) pts', info)
    if not size or (round(float(size.group(1))), round(float(size.group(2)))) != (792, 612):
        print(info)
        print('FAILED: the served report is Letter landscape (792 x 612 points)')
        return 1
    print('the served report is Letter landscape')
    return 0


if __name__ == '__main__':
    sys.exit(main())
