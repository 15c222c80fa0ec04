#!/usr/bin/env python3
"""The committed sample through the build mode: a copy of sample/ builds
with `bravel --build` (opened through the project model, as the
environment's Build does) without error rows, the program fpc made serves
on a free loopback port: the start page and the one script it names,
every form, the report as a PDF
that qpdf accepts, the tables' rows through their Get web methods, the web
method over JSON and SOAP, the WSDL document that xmllint accepts and the
built-in pictures every application gets (the files of the System folder
beside the program). A second build finds
nothing to generate and does not run fpc. The sample without its items
fails to build, saying why, and keeps its files. Exit code 77 (skipped)
without fpc.

  build_sample.py --bravel BRAVEL --sample DIR
"""
import argparse
import http.client
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', '..', 'tests', 'support'))
from checks import Checks  # noqa: E402
from served import serve  # noqa: E402

FORMS = ['Main', 'CustomerEdit']
REPORTS = ['Invoice']
# The rows of the sample's database, by table: one column's values.
TABLES = {'Customers': ('NAME', ['Ada Lovelace', 'Blaise Pascal']), 'Orders': ('AMOUNT', [120.5, 75])}
# Some of the pictures every application receives.
PICTURES = ['combo_arrow.png', 'CheckBoxChecked.bmp', 'sortArrowAsc.gif', 'star_large.png']
SOAP_LOOKUP = ('<?xml version="1.0"?><soap:Envelope xmlns:soap="http://schemas.xmlsoap.org/soap/envelope/">'
               '<soap:Body><Lookup/></soap:Body></soap:Envelope>')


def request(port, method, path, body=None, headers=None):
    connection = http.client.HTTPConnection('127.0.0.1', port, timeout=30)
    connection.request(method, path, body=body, headers=headers or {})
    response = connection.getresponse()
    return response.status, response.getheader('Content-Type') or '', response.read()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--bravel', required=True)
    parser.add_argument('--sample', required=True)
    options = parser.parse_args()
    if not shutil.which('fpc'):
        print('fpc is missing')
        return 77
    check = Checks()
    work = tempfile.mkdtemp(prefix='bravel-sample-')
    try:
        folder = os.path.join(work, 'sample')
        shutil.copytree(options.sample, folder)
        environment = dict(os.environ, QT_QPA_PLATFORM='offscreen', HOME=os.path.join(work, 'home'),
                           XDG_DATA_HOME=os.path.join(work, 'home', 'data'),
                           XDG_CONFIG_HOME=os.path.join(work, 'home', 'config'))

        def build():
            return subprocess.run([options.bravel, '--build', os.path.join(folder, 'Sample.bvp')],
                                  capture_output=True, text=True, timeout=600, env=environment)

        built = build()
        rows = [line for line in built.stdout.splitlines() if line.startswith('Error\t')]
        check(built.returncode == 0 and 'Successful' in built.stdout and not rows, 'the sample builds',
              built.stdout + built.stderr)
        program = os.path.join(folder, 'sample')
        check(os.access(program, os.X_OK), 'the build made the program', built.stdout)
        if built.returncode != 0 or not os.access(program, os.X_OK):
            return 1

        again = build()
        check(again.returncode == 0 and 'Successful' in again.stdout, 'a second build succeeds',
              again.stdout + again.stderr)
        check('Compiling: ' not in again.stdout and 'Generating Intermediate Code' not in again.stdout and
              'Generating Binary' not in again.stdout,
              'a second build without changes loads, generates and compiles nothing', again.stdout)

        def ask(port):
            answers = {'/': request(port, 'GET', '/')}
            for form in FORMS:
                answers[form] = request(port, 'GET', '/' + form + '?cls=form')
            for report in REPORTS:
                answers[report] = request(port, 'GET', '/' + report + '?cls=rep')
            for table in TABLES:
                answers[table] = request(port, 'POST', '/?cls=json&jsonmethod=Get' + table,
                                         json.dumps({'SQLFilter': '', 'Parameters': '', 'StartingOffset': 0,
                                                     'PageSize': 10}), {'Content-Type': 'application/json'})
            answers['json'] = request(port, 'POST', '/?cls=json&jsonmethod=Lookup', '{}',
                                      {'Content-Type': 'application/json'})
            answers['soap'] = request(port, 'POST', '/?cls=soap', SOAP_LOOKUP,
                                      {'Content-Type': 'text/xml', 'SOAPAction': '"Lookup"'})
            answers['wsdl'] = request(port, 'GET', '/Sample.wsdl')
            for picture in PICTURES:
                answers[picture] = request(port, 'GET', '/' + picture)
            page = answers['/'][2].decode('utf-8', 'replace')
            answers['scripts'] = {source: request(port, 'GET', source.replace('&amp;', '&'))
                                  for source in re.findall(r'<script[^>]*\ssrc="([^"]+)"', page)}
            return answers

        answers, log = serve(program, {'SAMPLE_ROOT_DIRECTORY': folder}, ask)
        check(answers is not None, 'the program serves', log)
        if not answers:
            return 1
        status, kind, body = answers['/']
        check(status == 200 and b'<html' in body.lower(), 'the start page is served', body[:2000])
        # Each script the page names exists: the units linked into the main
        # script have no file of their own to name; the theme's script
        # holds the style table.
        names = sorted(re.sub(r'\?.*', '', source) for source in answers['scripts'])
        check(names == ['/ProjectTheme.js', '/Sample.js'], 'the start page names the main and the theme\'s script',
              body[:2000])
        for source, (status, kind, text) in answers['scripts'].items():
            wanted = b'gv_controlstyles = {' if source.startswith('/ProjectTheme.js') else b'function JMain(){'
            check(status == 200 and b'does not exist' not in text and wanted in text,
                  'the start page\'s script is served: ' + source, text[:500])
        for form in FORMS:
            status, kind, body = answers[form]
            check(status == 200 and b'<div' in body, 'the form ' + form + ' is served', body[:2000])
        for report in REPORTS:
            status, kind, body = answers[report]
            check(status == 200 and body.startswith(b'%PDF'), 'the report ' + report + ' is a PDF', body[:500])
            if body.startswith(b'%PDF'):
                pdf = os.path.join(work, report + '.pdf')
                with open(pdf, 'wb') as out:
                    out.write(body)
                checked = subprocess.run(['qpdf', '--check', pdf], capture_output=True, text=True)
                check(checked.returncode == 0, 'qpdf accepts the report ' + report, checked.stdout + checked.stderr)
        for table, (column, values) in TABLES.items():
            status, kind, body = answers[table]
            try:
                rows = [row[column] for row in json.loads(body)['DataPage']]
            except (ValueError, KeyError, TypeError):
                rows = None
            check(status == 200 and rows == values, 'the table ' + table + ' answers its rows', body[:2000])
        for call in ['json', 'soap']:
            status, kind, body = answers[call]
            check(status == 200, 'the web method answers over ' + call.upper(), body[:2000])
        status, kind, body = answers['wsdl']
        wsdl = os.path.join(work, 'Sample.wsdl')
        with open(wsdl, 'wb') as out:
            out.write(body)
        linted = subprocess.run(['xmllint', '--noout', wsdl], capture_output=True, text=True)
        check(status == 200 and linted.returncode == 0 and b'<service name="SampleService">' in body,
              'the WSDL document is served',
              body[:2000] + linted.stderr.encode())
        buttons = os.path.join(os.path.dirname(os.path.abspath(options.bravel)), 'System', 'Buttons')
        for picture in PICTURES:
            status, kind, body = answers[picture]
            with open(os.path.join(buttons, picture), 'rb') as installed:
                check(status == 200 and body == installed.read(), 'the built-in picture ' + picture + ' is served',
                      '%d %s %r' % (status, kind, body[:200]))
        empty_project(options, work, environment, check)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    return 1 if check.failures else 0


def folder_contents(folder):
    """relative path -> bytes of every file under the folder."""
    found = {}
    for root, _, files in os.walk(folder):
        for name in files:
            path = os.path.join(root, name)
            with open(path, 'rb') as stream:
                found[os.path.relpath(path, folder)] = stream.read()
    return found


def empty_project(options, work, environment, check):
    """The sample without its items: the program would link none, so the
    build fails saying so, and every file of the project stays as it was."""
    folder = os.path.join(work, 'empty')
    shutil.copytree(options.sample, folder)
    store = os.path.join(folder, '_Sample Source')
    for name in os.listdir(store):
        if name != 'Sample.bvs':
            os.remove(os.path.join(store, name))
    before = folder_contents(folder)
    built = subprocess.run([options.bravel, '--build', os.path.join(folder, 'Sample.bvp')],
                           capture_output=True, text=True, timeout=600, env=environment)
    rows = [line for line in built.stdout.splitlines() if line.startswith('Error\t')]
    check(built.returncode == 1 and 'Successful' not in built.stdout and
          any('The project "Sample" has no item its program links' in row for row in rows),
          'a project without items fails its build, saying why', built.stdout + built.stderr)
    after = folder_contents(folder)
    # The database engine may write into the application database when the
    # project opens it; the project's file and records stay byte for byte.
    lost = [name for name, content in before.items()
            if name not in after or (not name.endswith('.Bvd') and after[name] != content)]
    check(lost == [], 'a failed build loses nothing of the project folder', str(lost))


if __name__ == '__main__':
    sys.exit(main())
