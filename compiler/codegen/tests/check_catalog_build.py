#!/usr/bin/env python3
"""The catalog a build writes, through the real program: the stored shop
project of tests/data/shop (its application database made by isql-fb from
the shop schema the server's data-access test uses too, and the stored
descriptions its own tables keep) is built with `bravel --build`; bvrtool
lists its global record as stored and the run time's reader reads the same,
the custom table with its rows and its fields' defaults; the generated
catalog units compile with fpc -Mdelphi; the built program serves a page by
each of its URL patterns, a packaged resource by its name and a form drawn
with its image bundle (a bundle record among the resources); an unchanged
rebuild keeps the resource file, a changed resource changes only its record
and the version GUID. Exit code 77 (skipped) without fpc or isql-fb."""
import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile
import urllib.request
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', '..', 'tests', 'support'))
from served import serve  # noqa: E402

SOURCE = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', '..')


class Failures:
    def __init__(self):
        self.count = 0

    def check(self, condition, text, detail=''):
        if not condition:
            self.count += 1
            print('FAIL: ' + text + ('\n' + str(detail) if detail else ''))


def records(path):
    """name -> (type, data) of a resource file."""
    with open(path, 'rb') as f:
        data = f.read()
    at = 0

    def number():
        nonlocal at
        value = int.from_bytes(data[at:at + 4], 'little', signed=True)
        at += 4
        return value

    def text():
        nonlocal at
        length = number()
        value = data[at:at + length]
        at += length
        return value

    result = {}
    for _ in range(number()):
        name, kind = text(), text()
        result[name.decode('latin-1')] = (kind, text())
    return result




def fetch(port, path):
    """Status and body of a GET on loopback, through curl when it is there."""
    url = 'http://127.0.0.1:%d%s' % (port, path)
    if shutil.which('curl'):
        result = subprocess.run(['curl', '-s', '-o', '-', '-w', '\n%{http_code}', url], capture_output=True,
                                timeout=30)
        body, _, status = result.stdout.rpartition(b'\n')
        return int(status or 0), body
    with urllib.request.urlopen(url, timeout=10) as answer:
        return answer.status, answer.read()




def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--bravel', required=True)
    parser.add_argument('--bvrtool', required=True)
    parser.add_argument('--data', required=True)
    parser.add_argument('--schema', required=True)
    parser.add_argument('--framework', required=True)
    options = parser.parse_args()
    if not shutil.which('fpc') or not shutil.which('isql-fb'):
        print('fpc or isql-fb is missing')
        return 77
    failures = Failures()
    work = tempfile.mkdtemp(prefix='bravel-catalog-build-')
    try:
        folder = os.path.join(work, 'shop')
        shutil.copytree(os.path.join(options.data, 'shop'), folder)
        # The image bundle of the form Front, as a build writes it, among the
        # packaged resources: its image a.png lies in the repeated strip.
        shutil.copy(os.path.join(SOURCE, 'themes', 'effects', 'tests', 'data', 'bundles', 'ImageBundle_Form1.dat'),
                    os.path.join(folder, 'Resources', 'ImageBundle_Front.dat'))
        engine = os.path.join(work, 'firebird')
        os.makedirs(engine)
        env = dict(os.environ, FIREBIRD_LOCK=engine, FIREBIRD_TMP=engine, QT_QPA_PLATFORM='offscreen')
        script = os.path.join(work, 'make.sql')
        with open(script, 'w') as f:
            f.write("SET SQL DIALECT 3;\nCREATE DATABASE '%s' USER 'SYSDBA' DEFAULT CHARACTER SET UTF8;\n"
                    "INPUT '%s';\nINPUT '%s';\n" % (os.path.join(folder, 'shop.Bvd'), options.schema,
                                                   os.path.join(folder, 'shop-extensions.sql')))
        subprocess.run(['isql-fb', '-q', '-i', script], check=True, env=env, timeout=120)

        project = os.path.join(folder, 'shop.bvp')
        bvr = os.path.join(folder, 'shop.Bvr')
        result = subprocess.run([options.bravel, '--build', project], capture_output=True, text=True, env=env,
                                timeout=600)
        failures.check(result.returncode == 0, 'the shop builds', result.stdout + result.stderr)
        failures.check('Generating Resources...' in result.stdout.splitlines(), 'the resources step is shown',
                       result.stdout)

        # The global record as stored, and as the run time reads it.
        listing = subprocess.run([options.bvrtool, 'list', bvr], capture_output=True, text=True).stdout
        # A stand-alone program serves from the root.
        for line in ['  8 Password: ', '  33 Background: 255 300', '  42 BaseURL: ', '  16 MainPage: home',
                     '  3 VappType: 0', '  51 VersionBuild: 7', 'logo.png\tpng\t18', 'icons/x.gif\tgif\t10',
                     'img/x.gif\tgif\t10', '  shop static=1 kind=0 module=0 ']:
            failures.check(line in listing.splitlines(), 'bvrtool lists ' + repr(line), listing)
        dump = subprocess.run([options.bvrtool, 'dump', bvr], capture_output=True, text=True).stdout
        for piece in ['password= ', 'color=255 ', 'base= ', 'page home form=Front title=Shop home',
                      'table ORDERS sql=ORDERS fields=ID:2;CUSTOMER_ID:2;ORDERED:9;', 'BRN$GUID:15;\n',
                      # A custom table's record: its fields' defaults as
                      # its database keeps them; the others' none.
                      "table CUSTOMERS sql=CUSTOMERS fields=ID:2;NAME:1;CITY:1; defaults=ID=;NAME=O'Hara;CITY=;\n",
                      'table PRODUCTS sql=PRODUCTS fields=ID:2;LABEL:1;PICTURE:18;\n',
                      # A query's SQL text, from the extension block its
                      # record keeps.
                      "query RecentOrders sql=SELECT * FROM ORDERS WHERE ORDERED >= '2025-01-01' parametric=0\n",
                      'resource logo.png type=png size=18', 'module shop include=1 kind=0']:
            failures.check(piece in dump, 'the reader gives ' + repr(piece), dump)
        extracted = subprocess.run([options.bvrtool, 'extract', bvr, 'logo.png'], capture_output=True).stdout
        with open(os.path.join(folder, 'Resources', 'logo.png'), 'rb') as f:
            failures.check(extracted == f.read(), 'bvrtool extract gives the file back')
        # A table of kind 1 carries its rows as XML (O'Hara's default is no
        # row; a NULL is an empty field); the others none.
        rows = subprocess.run([options.bvrtool, 'extract', bvr, 'CUSTOMERS.xml'], capture_output=True).stdout
        failures.check(b'<Record><ID>1</ID><NAME>Ada</NAME><CITY>Ghent</CITY></Record>' in rows and
                       rows.count(b'<Record>') == 3 and b"O'Hara" not in rows, 'the rows of CUSTOMERS', rows)
        failures.check('ORDERS.xml' not in listing, 'a table of kind 0 carries no rows', listing)
        if shutil.which('xmllint'):
            lint = subprocess.run(['xmllint', '--noout', '-'], input=rows, capture_output=True)
            failures.check(lint.returncode == 0, 'xmllint reads the rows', lint.stderr)

        # The generated catalog units: quoted texts, the split connection
        # string, and fpc's view of them.
        build = os.path.join(folder, '_shopBuild')
        with open(os.path.join(build, 'systemcatalogconnectors.pas'), newline='') as f:
            unit = f.read()
        failures.check("    SC.DisplayName   := 'O''Hara''s orders';\r\n" in unit, 'quotes are doubled', unit)
        failures.check("DBPassword             := '';" in unit, 'no password in the source', unit)
        lines = unit.split('\r\n')
        start = next(i for i, line in enumerate(lines) if 'DBConnectionString' in line)
        failures.check(lines[start].endswith(':= ') and lines[start + 1].endswith("'+") and
                       lines[start + 2].endswith("'+") and lines[start + 3].endswith("''';"),
                       'a 600-character connection string in three pieces over four lines', lines[start:start + 4])
        stubs = os.path.join(options.data, 'catalogunits')
        out = os.path.join(work, 'fpcout')
        os.makedirs(out)
        for name in ['systemcatalogconnectors.pas', 'systemcatalogrootdirectory.pas', 'systemcatalogdocument.pas']:
            compiled = subprocess.run(['fpc', '-Mdelphi', '-Fu' + stubs, '-Fu' + options.framework, '-FU' + out,
                                       '-FE' + out,
                                       os.path.join(build, name)], capture_output=True, text=True, timeout=300)
            failures.check(compiled.returncode == 0, 'fpc compiles ' + name, compiled.stdout + compiled.stderr)

        # The built program serves a page by each of its URL patterns (the
        # run time's own page server: the page's form in its start page)
        # and a packaged resource by its name.
        paths = ['/home', '/start', '/logo.png', '/icons/x.gif', '/img/x.gif', '/Front?cls=form']
        answers, log = serve(os.path.join(folder, 'shop'), {'SHOP_ROOT_DIRECTORY': folder},
                             lambda port: [fetch(port, path) for path in paths])
        failures.check(answers is not None, 'the program serves', log)
        if answers:
            for (status, body), path in zip(answers[:2], paths):
                failures.check(status == 200 and b'<title>Shop home</title>' in body.split(b'\r') and
                               b'Welcome to the shop' in body, path + ' is the page home', (status, body[:600]))
            failures.check(answers[2][1] == extracted, '/logo.png is the resource', answers[2])
            failures.check(answers[3] == (200, b'GIF89a-two') and answers[4] == (200, b'GIF89a-one'),
                           'same-named files of two folders are two resources', answers[3:5])
            # The catalog gives the form its bundle: the button's image a.png
            # is drawn from the bundle's strip at its offset.
            status, form = answers[5]
            failures.check(status == 200 and re.search(rb'id="Front_EnterBackground"  style="[^"]*background-image:'
                                                       rb"url\('/ImageBundle_Form1\.xml_repeatX1\.png\?cls=res[^)]*\);"
                                                       rb'[^"]*background-position:0px 0px;', form),
                           'the form draws its bundle\'s image', answers[5])

        # An unchanged rebuild keeps the resource file; a changed resource
        # changes its record and the version GUID, nothing else.
        before = records(bvr)
        stamp = os.stat(bvr).st_mtime_ns
        result = subprocess.run([options.bravel, '--build', project], capture_output=True, text=True, env=env)
        failures.check(result.returncode == 0 and os.stat(bvr).st_mtime_ns == stamp,
                       'an unchanged rebuild keeps the resource file', result.stdout)
        with open(os.path.join(folder, 'Resources', 'readme.txt'), 'w') as f:
            f.write('changed\n')
        result = subprocess.run([options.bravel, '--build', project], capture_output=True, text=True, env=env)
        after = records(bvr)
        changed = sorted(name for name in set(before) | set(after) if before.get(name) != after.get(name))
        failures.check(changed == ['\x01VAPPGUID', 'readme.txt'], 'only the GUID and the changed file differ',
                       changed)
        failures.check(before['\x01TableCatalog'] == after['\x01TableCatalog'], 'table records are the same bytes')
    finally:
        shutil.rmtree(work, ignore_errors=True)
    print('%d failure(s)' % failures.count)
    return 1 if failures.count else 0


if __name__ == '__main__':
    sys.exit(main())
