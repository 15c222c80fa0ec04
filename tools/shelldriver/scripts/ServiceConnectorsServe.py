#!/usr/bin/env python3
"""The project of ServiceConnectors.txt built by `bravel --build` and served:
the table the Firebird connector brought in answers the outside database's
rows through the connector, the table the ODBC connector brought in from an
SQLite file its rows (a page of them read by passing over the rows before
it), and the project's own table its own.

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


def rows(port, table, column, offset=0, size=50):
    connection = http.client.HTTPConnection('127.0.0.1', port, timeout=30)
    connection.request('POST', '/?cls=json&jsonmethod=Get' + table,
                       json.dumps({'SQLFilter': '', 'Parameters': '', 'StartingOffset': offset, 'PageSize': size}),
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
    if 'is not served' in built.stdout:
        sys.exit('FAILED: the build leaves a connector out\n' + built.stdout)
    answers, log = serve(os.path.join(folder, 'sample'), {'SAMPLE_ROOT_DIRECTORY': folder},
                         lambda port: (rows(port, 'A', 'NAME'), rows(port, 'Customers', 'NAME'),
                                       rows(port, 'Parts', 'label'), rows(port, 'Parts', 'label', 2, 3)))
    if answers is None:
        sys.exit('FAILED: the program does not serve\n' + log)
    outside, own, parts, page = answers
    if outside != ['a%d' % i for i in range(1, 21)]:
        sys.exit('FAILED: table A does not answer the outside rows: %r' % (outside,))
    if own != ['Ada Lovelace', 'Blaise Pascal']:
        sys.exit('FAILED: the project\'s own table does not answer its rows: %r' % (own,))
    if parts != ['part %d' % i for i in range(1, 8)]:
        sys.exit('FAILED: the ODBC table Parts does not answer the SQLite file\'s rows: %r' % (parts,))
    if page != ['part 3', 'part 4', 'part 5']:
        sys.exit('FAILED: a page of the ODBC table is not the rows 3 to 5: %r' % (page,))
    for made in (folder, data):
        shutil.rmtree(made, ignore_errors=True)
    print('the outside tables are served through their connectors')


main()
