#!/usr/bin/env python3
"""The item wizards' walk (ItemWizards.txt) in the driver, then what it made
read from outside: projectdump lists the new items in a new process (the
package project with its prefix), isql-fb shows the new table with its columns, types and
two-field key and no table of the refused design, and the new query's SQL
answers the rows of its sources' join; `bravel --build` builds
the project with fpc, and the program stores a row sent to the new table's
Update web method and answers it through its Get web method, the new
web method answers from the two parameters it is called with, a date field
stores its date and its form serves it as a date edit. The table that the
data source dialog's New made in the background is in the database too.
The layouts the form and report wizards generated are compared, as their
records keep them, with the committed ItemWizards/NAME.xml (--update
rewrites them); the sizes that follow the fonts are checked by their
rule instead. Exit code 77 (skipped) without fpc or isql-fb.

  ItemWizards.py --driver DRIVER --bravel BRAVEL --projectdump PROJECTDUMP --home HOME --script SCRIPT
                 --out OUT.json [--update]
"""
import argparse
import http.client
import json
import os
import shutil
import subprocess
import sys
import tempfile
from xml.etree import ElementTree
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', '..', 'tests', 'support'))
from checks import Checks  # noqa: E402
from served import post_json, serve, walk_engine  # noqa: E402

GET = json.dumps({'SQLFilter': '', 'Parameters': '', 'StartingOffset': 0, 'PageSize': 10})
NEW_ROW = json.dumps({'ForceSubmit': False, 'DataPage': [
    {'Status': 2, 'UpdateStatus': 0, 'ID': 7, 'Code': 'p-7', 'Price': 2.5}]})
NEW_VISIT = json.dumps({'ForceSubmit': False, 'DataPage': [
    {'Status': 2, 'UpdateStatus': 0, 'ID': 1, 'Day': '2026-12-19T00:00:00'}]})


def get(port, path):
    connection = http.client.HTTPConnection('127.0.0.1', port, timeout=30)
    connection.request('GET', path)
    response = connection.getresponse()
    return response.status, response.read().decode()


def rows_of(answer):
    try:
        return [(row.get('ID'), row.get('Code')) for row in json.loads(answer[1])['DataPage']]
    except (ValueError, KeyError, TypeError):
        return None


PALVO = '{http://www.bravel.dev/palvo}'
GENERATED = ('Column_', 'Cell_', 'Edit_', 'Label_', 'Control_', 'TextLabel_')
MICROMETRES_PER_PIXEL = 25400 / 96


def pixels(micrometres):
    return round(int(micrometres) / MICROMETRES_PER_PIXEL)


def stored_layout(record):
    """The generated controls of a document's record (by band, with their
    class and bounds in micrometres) and its content width, as a small XML
    text. What the fonts decide is left out: the sizes of the labels sized
    to their captions and the left of the values placed right of them; those
    come back as (label widths in pixels, value lefts in pixels)."""
    root = ElementTree.parse(record).getroot()
    width = ''
    for section in root.iter(PALVO + 'section'):
        if section.get(PALVO + 'name') == 'FastLookup':
            width = section.get('ContentWidth', '')
    lines = ['<layout ContentWidth="%s">' % width]
    labels, values = [], []
    for band in root.iter(PALVO + 'object'):
        if band.get(PALVO + 'class') != 'Band':
            continue
        for control in band.findall(PALVO + 'object'):
            name = control.get(PALVO + 'name', '')
            if not name.startswith(GENERATED):
                continue
            bounds = [control.get('Left'), control.get('Top'), control.get('Width'), control.get('Height')]
            if name.startswith('Label_'):
                labels.append(pixels(bounds[2]))
                bounds[2] = bounds[3] = 'auto'
            elif name.startswith('Column_'):
                bounds[3] = 'auto'
            elif name.startswith('Control_'):
                values.append(pixels(bounds[0]))
                bounds[0] = 'right of the labels'
            lines.append('  <control band="%s" name="%s" class="%s" bounds="%s"/>' % (
                band.get(PALVO + 'name'), name, control.get(PALVO + 'class'), ','.join(bounds)))
    lines.append('</layout>')
    return '\n'.join(lines) + '\n', labels, values


def main():
    parser = argparse.ArgumentParser()
    for name in ('--driver', '--bravel', '--projectdump', '--home', '--script', '--out'):
        parser.add_argument(name, required=True)
    parser.add_argument('--update', action='store_true', help='rewrite the committed layouts')
    options = parser.parse_args()
    if not shutil.which('fpc') or not shutil.which('isql-fb'):
        print('fpc or isql-fb is missing')
        return 77
    walk = subprocess.run([options.driver, '--fresh-home', options.home, options.script, options.out],
                          capture_output=True, text=True, timeout=240)
    print(walk.stdout[-4000:], walk.stderr[-4000:])
    if walk.returncode != 0:
        print('FAILED: the walk')
        return 1
    check = Checks()
    project = os.path.join(options.home, 'work', 'Shop')
    firebird, engines = walk_engine(options.home)
    if not check(firebird is not None, "the walk's engine folder is there", str(engines)):
        return 1

    def isql(sql):
        read = subprocess.run(['isql-fb', '-q', '-u', 'SYSDBA', os.path.join(project, 'Sample.Bvd')], input=sql,
                              capture_output=True, text=True, env=dict(os.environ, **firebird))
        return read.stdout + read.stderr

    # The items in a new process: the project's records.
    def describe(project_file):
        dump = subprocess.run([options.projectdump, os.path.join(options.home, 'engine'), 'describe', project_file],
                              capture_output=True, text=True, timeout=120)
        return dump.stdout + dump.stderr

    shop = describe(os.path.join(project, 'Sample.bvp'))
    for record in ('/Products.btb ', '/ProductList.bfr ', '/ProductCard.bfr ', '/ProductReport.brp ',
                   '/CustomerOrders.bqr ', '/Tools.bkd f1=Browser ', '/Table1.btb ', '/OrderCard.bfr ',
                   '/Query1.bqr ', '/CityCard.bfr '):
        check(record in shop, 'the project holds ' + record.strip(), shop[-3000:])
    for gone in ('/Broken.btb',):
        check(gone not in shop, 'the project holds no ' + gone, shop[-3000:])
    crm = describe(os.path.join(options.home, 'work', 'Crm', 'Crm.bvp'))
    check('/<project> ' in crm and ' f6=package ' in crm and ' f9=Crm_ ' in crm,
          'the package project records its kind and prefix', crm[-3000:])
    check('/Crm_Helpers.bkd ' in crm, "the package's module carries the prefix", crm[-3000:])

    shape = isql('SHOW TABLE "Products";\n')
    print(shape)
    for line, what in (('ID *INTEGER Not Null', 'ID is a key column of type INTEGER'),
                       ('Code *VARCHAR\\(64\\) .*Not Null', 'Code is a key column of 64 characters'),
                       ('Price *NUMERIC\\(15, 2\\)', 'Price is a currency of 15 digits'),
                       ('InStock *SMALLINT .*DEFAULT 0', 'InStock is a yes/no column defaulting to 0'),
                       ('Primary key \\(ID, Code\\)', 'the key is ID and Code')):
        check(subprocess.run(['grep', '-q', '-E', line], input=shape, text=True).returncode == 0, what, shape)
    # The table "Data Sources" had the wizard make in the background.
    made = isql('SHOW TABLE "Table1";\n')
    check(subprocess.run(['grep', '-q', '-E', 'Code *VARCHAR\\(64\\)'], input=made, text=True).returncode == 0,
          "the table made from the data source dialog's New has its field", made)
    broken = isql('SHOW TABLE "Broken";\n')
    check('There is no table Broken' in broken, 'the refused design left no table', broken)

    # The generated layouts as the documents' records keep them, against the
    # committed ones (ItemWizards/NAME.xml): every generated control with
    # its band and bounds in micrometres, and the content width.
    for name, record in (('ProductList', 'ProductList.bfr'), ('ProductCard', 'ProductCard.bfr'),
                         ('ProductReport', 'ProductReport.brp')):
        layout, labels, values = stored_layout(os.path.join(project, '_Sample Source', record))
        golden = os.path.join(os.path.dirname(os.path.abspath(__file__)), 'ItemWizards', name + '.xml')
        if options.update:
            with open(golden, 'w') as out:
                out.write(layout)
        expected = open(golden).read() if os.path.exists(golden) else ''
        check(layout == expected, 'the stored layout of %s is the committed one' % name, layout)
        # The values stand the widest label + 20 pixels + 5000 micrometres in.
        if labels:
            right = max(labels) + 20 + pixels(5000)
            check(values and all(left == right for left in values),
                  '%s puts its values right of its widest label' % name, (labels, values, right))

    # The query's stored SQL against the same join written by hand.
    record = ElementTree.parse(os.path.join(project, '_Sample Source', 'CustomerOrders.bqr'))
    lines = {}
    for section in record.iter('{http://www.bravel.dev/palvo}section'):
        if section.get('{http://www.bravel.dev/palvo}name') == '$QEB_FULLSQL':
            for line in section:
                lines[int(line.get('{http://www.bravel.dev/palvo}name').lstrip('_'))] = line.text[1:-1]
    sql = '\n'.join(lines[i] for i in sorted(lines))
    print(sql)
    check('INNER JOIN "Orders" ON "Orders"."CUSTOMER_ID" = "Customers"."ID"' in sql,
          'the query joins its sources along the relationship', sql)
    stored = isql(sql + ';\n')
    reference = isql('SELECT c.NAME AS "Customer", o.AMOUNT FROM "Customers" c JOIN "Orders" o '
                     'ON o.CUSTOMER_ID = c.ID WHERE o.AMOUNT >= 0 ORDER BY o.AMOUNT DESC;\n')
    print(stored)
    check(stored == reference and stored.count('\n') > 4, "the query's SQL answers the rows of the join",
          stored + '\n---\n' + reference)

    work = tempfile.mkdtemp(prefix='bravel-itemwizards-')
    try:
        environment = dict(os.environ, QT_QPA_PLATFORM='offscreen', HOME=os.path.join(work, 'home'),
                           XDG_DATA_HOME=os.path.join(work, 'home', 'data'),
                           XDG_CONFIG_HOME=os.path.join(work, 'home', 'config'))
        built = subprocess.run([options.bravel, '--build', os.path.join(project, 'Sample.bvp')],
                               capture_output=True, text=True, timeout=600, env=environment)
        errors = [line for line in built.stdout.splitlines() if line.startswith('Error\t')]
        check(built.returncode == 0 and 'Successful' in built.stdout and not errors,
              'the project with the wizards\' items builds', built.stdout[-6000:] + built.stderr[-3000:])
        program = os.path.join(project, 'sample')
        if built.returncode != 0 or not os.access(program, os.X_OK):
            return 1

        def ask(port):
            return [post_json(port, 'UpdateProducts', NEW_ROW), post_json(port, 'GetProducts', GET),
                    post_json(port, 'Quote', json.dumps({'Quantity': 3, 'Product': 'Tea'})),
                    post_json(port, 'UpdateVisits', NEW_VISIT), post_json(port, 'GetVisits', GET), get(port, '/VisitCard?cls=form')]

        answers, log = serve(program, dict(firebird, SAMPLE_ROOT_DIRECTORY=project), ask)
        check(answers is not None, 'the program serves', log)
        if not answers:
            return 1
        check(answers[0][0] == 200 and '__jsonerror__' not in answers[0][1], 'UpdateProducts stores a new row',
              answers[0][1][:2000])
        check(rows_of(answers[1]) == [(7, 'p-7')], 'GetProducts answers the stored row', answers[1][1][:2000])
        check(answers[2][0] == 200 and json.loads(answers[2][1]).get('Product') == 'Tea x3',
              'the web method made with the wizard answers from both its parameters', answers[2][1][:2000])
        try:
            days = [row.get('Day') for row in json.loads(answers[4][1])['DataPage']]
        except (ValueError, KeyError, TypeError):
            days = None
        check(answers[3][0] == 200 and days == ['2026-12-19T00:00:00'], 'the date field stores and answers its date',
              answers[3][1][:1000] + answers[4][1][:2000])
        check(answers[5][0] == 200 and 'id="VisitCard_Control_Day"' in answers[5][1] and
              'id="VisitCard_DateTimeInplaceEdit1Edit"' in answers[5][1],
              'the form serves its date field as a date edit with its edit part', answers[5][1][:3000])
    finally:
        shutil.rmtree(work, ignore_errors=True)
    return 1 if check.failures else 0


if __name__ == '__main__':
    sys.exit(main())
