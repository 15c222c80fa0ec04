#!/usr/bin/env python3
"""The project of ServiceConnectors.txt built by `bravel --build` and served:
the table the Firebird connector brought in answers the outside database's
rows through the connector, the project's own table its own, and the build
says that the ODBC connector is not served.

The copy's connector is pointed at a copy of the outside database, so the
served program and the walks after it never share one file.

  ServiceConnectorsServe.py BRAVEL PROJECT_FOLDER WORK_FOLDER OUTSIDE_FOLDER"""
import http.client
import json
import os
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', '..', 'tests', 'support'))
from served import serve  # noqa: E402


def rows(port, table, column):
    connection = http.client.HTTPConnection('127.0.0.1', port, timeout=30)
    connection.request('POST', '/?cls=json&jsonmethod=Get' + table,
                       json.dumps({'SQLFilter': '', 'Parameters': '', 'StartingOffset': 0, 'PageSize': 50}),
                       {'Content-Type': 'application/json'})
    body = connection.getresponse().read()
    try:
        return [row[column] for row in json.loads(body)['DataPage']]
    except (ValueError, KeyError, TypeError):
        return body[:500]


def main():
    bravel, project, work, outside = sys.argv[1:5]
    folder = os.path.join(work, 'Built')
    data = os.path.join(work, 'BuiltData')
    for made in (folder, data):
        shutil.rmtree(made, ignore_errors=True)
    shutil.copytree(project, folder)
    os.makedirs(data)
    shutil.copy(os.path.join(outside, 'outside.fdb'), data)
    settings = os.path.join(folder, '_Sample Source', 'Sample.bvs')
    with open(settings, encoding='utf-8') as file:
        text = file.read()
    if 'DBLocation="%s"' % outside not in text:
        sys.exit('FAILED: the project does not keep the connector\'s database folder')
    with open(settings, 'w', encoding='utf-8') as file:
        file.write(text.replace('DBLocation="%s"' % outside, 'DBLocation="%s"' % data))
    env = dict(os.environ, HOME=work, XDG_DATA_HOME=os.path.join(work, 'xdg'))
    built = subprocess.run([bravel, '--build', os.path.join(folder, 'Sample.bvp')], env=env, capture_output=True,
                           text=True, timeout=600)
    if built.returncode != 0:
        sys.exit('FAILED: bravel --build gave %d\n%s%s' % (built.returncode, built.stdout, built.stderr))
    if 'the connector PartsFile (ODBC Data Sources) is not served' not in built.stdout:
        sys.exit('FAILED: the build does not say the ODBC connector is not served\n' + built.stdout)
    answers, log = serve(os.path.join(folder, 'sample'), {'SAMPLE_ROOT_DIRECTORY': folder},
                         lambda port: (rows(port, 'A', 'NAME'), rows(port, 'Customers', 'NAME')))
    if answers is None:
        sys.exit('FAILED: the program does not serve\n' + log)
    outside, own = answers
    if outside != ['a%d' % i for i in range(1, 21)]:
        sys.exit('FAILED: table A does not answer the outside rows: %r' % (outside,))
    if own != ['Ada Lovelace', 'Blaise Pascal']:
        sys.exit('FAILED: the project\'s own table does not answer its rows: %r' % (own,))
    for made in (folder, data):
        shutil.rmtree(made, ignore_errors=True)
    print('the outside table is served through its connector')


main()
