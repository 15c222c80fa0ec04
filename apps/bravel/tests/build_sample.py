#!/usr/bin/env python3
"""The committed sample through the build mode: a copy of sample/ builds
with `bravel --build` (opened through the project model, as the
environment's Build does) without error rows, the program fpc made serves
on a free loopback port: the start page, every form, the report as a PDF
that qpdf accepts, the tables' Get web methods, the web method over JSON
and SOAP and the WSDL document that xmllint accepts. A second build finds
nothing to generate and does not run fpc. Exit code 77 (skipped) without
fpc.

  build_sample.py --bravel BRAVEL --sample DIR
"""
import argparse
import http.client
import json
import os
import shutil
import subprocess
import sys
import tempfile
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', '..', 'tests', 'support'))
from checks import Checks  # noqa: E402
from served import serve  # noqa: E402

FORMS = ['Main', 'CustomerEdit']
REPORTS = ['Invoice']
TABLES = ['Customers', 'Orders']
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
            return answers

        answers, log = serve(program, {'SAMPLE_ROOT_DIRECTORY': folder}, ask)
        check(answers is not None, 'the program serves', log)
        if not answers:
            return 1
        status, kind, body = answers['/']
        check(status == 200 and b'<html' in body.lower(), 'the start page is served', body[:2000])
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
        for table in TABLES:
            status, kind, body = answers[table]
            check(status == 200, 'the table ' + table + ' answers its Get web method', body[:2000])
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
    finally:
        shutil.rmtree(work, ignore_errors=True)
    return 1 if check.failures else 0


if __name__ == '__main__':
    sys.exit(main())
