#!/usr/bin/env python3
"""The build mode on a copy of the orders project (tests/data/orders), a
stored project whose application database is made before the build: the
environment's driver makes it (bravel_fbcreate) and brings its Notes table
under its control, isql-fb adds the others. Its tables (one with a column
of every data type kind, the kind its storage type and the table's stored
sub types give) and its query get their record, provider and web-method
code from the database's definitions and the names their items keep, the
catalog the build writes lists the same kinds, and the built program
answers the table's Get web method over loopback and the project's web
method over JSON and SOAP. A row inserted through the table's Update web
method gets its GUID from the database, which pages carry as the GUID's
text and Update takes back. The project's form and report get their
generated classes, the program links them with the procedure that registers
them, and its log shows the catalog load running it. The widget placed on the
form gets the code that binds its parts, and links; the form, served from
its template in the catalog, shows the widget's parts as the widget's own
code left them. Exit code 77 (skipped) without fpc or isql-fb."""
import argparse
import glob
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


SOAP_GREET = ('<?xml version="1.0"?><soap:Envelope xmlns:soap="http://schemas.xmlsoap.org/soap/envelope/">'
              '<soap:Body><Greet><Name>&lt;Bo&gt;</Name><Times>1</Times></Greet></soap:Body></soap:Envelope>')




def post(port, path, body):
    connection = http.client.HTTPConnection('127.0.0.1', port, timeout=20)
    kind = 'text/xml' if body.startswith('<') else 'application/json'
    connection.request('POST', path, body=body, headers={'Content-Type': kind})
    response = connection.getresponse()
    # Answers are UTF-8 (a GUID column's 16 octets come as the GUID's text).
    return response.status, response.read().decode()




def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--bravel', required=True)
    parser.add_argument('--bvrtool', required=True)
    parser.add_argument('--data', required=True)
    parser.add_argument('--fbcreate', required=True)
    parser.add_argument('--udf', required=True)
    options = parser.parse_args()
    if not shutil.which('fpc') or not shutil.which('isql-fb'):
        print('fpc or isql-fb is missing')
        return 77
    check = Checks()
    failures = check.failures

    work = tempfile.mkdtemp(prefix='bravel-build-tables-')
    try:
        folder = os.path.join(work, 'orders')
        shutil.copytree(options.data, folder)
        # The engine's own root folder with the function library the
        # environment's triggers call, shared by isql-fb and the program.
        engine = os.path.join(work, 'engine')
        firebird = {'FIREBIRD': os.path.join(engine, 'root'), 'FIREBIRD_LOCK': os.path.join(engine, 'lock'),
                    'FIREBIRD_TMP': os.path.join(engine, 'tmp')}
        made = subprocess.run([options.fbcreate, '--engine', engine, '--udf', options.udf, '--kind', 'bvd',
                               '--charset', 'UTF8', '--sync-table', 'Notes', 'CREATE TABLE "Notes" (TEXT_ VARCHAR(40))',
                               os.path.join(folder, 'ordersapp.Bvd')], capture_output=True, text=True, timeout=120)
        check(made.returncode == 0, 'the application database is made', made.stdout + made.stderr)
        made = subprocess.run(['isql-fb', '-q', '-i', 'orders.sql'], cwd=folder, capture_output=True, text=True,
                              timeout=120, env=dict(os.environ, **firebird))
        check(made.returncode == 0 and 'Statement failed' not in made.stdout + made.stderr, 'the database is made',
              made.stdout + made.stderr)
        result = subprocess.run([options.bravel, '--build', os.path.join(folder, 'ordersapp.bvp')],
                                capture_output=True, text=True, timeout=600,
                                env=dict(os.environ, QT_QPA_PLATFORM='offscreen', **firebird))
        check(result.returncode == 0, 'the orders project builds', result.stdout + result.stderr)
        build = os.path.join(folder, '_ordersappBuild')
        for unit, texts in [('_orders.pas', ['OrdersRecord= Class(TDBRecord)', 'GetOrders= Class(WebMethod)',
                                             "DBProviderManager.RegisterProvider('Orders', OrdersProvider);",
                                             "JSONMethods.RegisterJSONWebMethod('GetOrders', GetOrders_JSON);"]),
                            ('_ordertotals.pas', ['OrderTotalsRecord= Class(TDBRecord)', 'GetOrderTotals= Class(WebMethod)']),
                            # A column of every data type kind.
                            ('_allkinds.pas', ['AllKindsRecord= Class(TDBRecord)', 'Kind0 : Boolean;', 'Kind26 : ']),
                            # A form and a report get their controls, setup
                            # and registration from their designs and settings.
                            ('_ordersform.pas', ['OrdersForm= Class(Form)', 'Save : Button;', 'Badge : OrdersBadge;',
                                                 "Catalog.RegisterDocClass('OrdersForm',OrdersForm,False);",
                                                 'HTMLEncode(InstanceName)']),
                            ('_ordersreport.pas', ['OrdersReport= Class(Report)', 'Function Price : TAnyDBField;',
                                                   'Total.Value:=Price.AsFloat * Quantity.AsFloat;',
                                                   "Catalog.RegisterDocClass('OrdersReport',OrdersReport,True);"]),
                            # A widget binds its parts by control identifier,
                            # else by name; its own InitFromTemplate stays
                            # the only one.
                            ('_ordersbadge.pas', ['Frame : TBRContainer;', 'Title : TextLabel;',
                                                  "Title:=TextLabel(GetPartByID('TitlePart'));",
                                                  "Mark:=TextLabel(GetPartByID('Mark'));", 'Mark.Hide;',
                                                  'WebControlFactory.RegisterWebControl(OrdersBadge,[ccForm]);']),
                            ('systemcatalogdocument.pas', ['RegisterOrdersReport;', 'RegisterOrdersForm;']),
                            ('ordersapp.pas', ['systemcatalogdocument,'])]:
            path = os.path.join(build, unit)
            text = open(path).read() if os.path.exists(path) else ''
            for line in texts:
                check(line in text, unit + ' holds ' + line)
        badge = os.path.join(build, '_ordersbadge.pas')
        badge = open(badge).read() if os.path.exists(badge) else ''
        check(badge.count('Procedure OrdersBadge.InitFromTemplate') == 1,
              'the widget keeps its own InitFromTemplate, no generated second one', badge)
        if result.returncode != 0:
            return 1
        # The program links the document classes and the procedure that
        # registers them.
        symbols = subprocess.run(['nm', os.path.join(folder, 'ordersapp')], capture_output=True, text=True).stdout
        for symbol in ['SYSTEMCATALOGDOCUMENT_$$_LOADDOCUMENTSCATALOGDATA', '_ORDERSFORM_$$_REGISTERORDERSFORM',
                       '_ORDERSREPORT_$$_REGISTERORDERSREPORT', '_ORDERSBADGE$_$ORDERSBADGE_$__$$_INITIALIZEPARTS',
                       '_ORDERSBADGE$_$ORDERSBADGE_$__$$_INITFROMTEMPLATE$TWEBCONTROL']:
            check(symbol in symbols, 'the program links ' + symbol)
        # The catalog the build wrote: the tables' fields under the names
        # their items keep, with the kinds the database gives them.
        dump = subprocess.run([options.bvrtool, 'dump', os.path.join(folder, 'ordersapp.Bvr')], capture_output=True,
                              text=True).stdout
        kinds = ''.join('Kind%d:%d;' % (kind, kind) for kind in range(27))
        for line in ['table AllKinds sql=AllKinds fields=' + kinds,
                     'table Orders sql=Orders fields=BRN$GUID:15;BRN$LMTS:10;BRN$CTS:10;Customer:1;Quantity:3;Price:6;'
                     'Shipped:0;Due:9;Notes:17;Photo:19;']:
            check(line in dump.splitlines(), 'the catalog lists ' + line, dump)

        calls = [('/?cls=json&jsonmethod=GetOrders',
                  json.dumps({'SQLFilter': '', 'Parameters': '', 'StartingOffset': 0, 'PageSize': 10})),
                 ('/?cls=json&jsonmethod=GetOrders',
                  json.dumps({'SQLFilter': '', 'Parameters': '', 'StartingOffset': 1, 'PageSize': 5})),
                 ('/?cls=json&jsonmethod=GetOrders',
                  json.dumps({'SQLFilter': '1=1) OR (1=1', 'Parameters': '', 'StartingOffset': 0, 'PageSize': 5})),
                 ('/?cls=json&jsonmethod=Greet', json.dumps({'Name': 'Ada', 'Times': 2})),
                 ('/?cls=soap', SOAP_GREET),
                 # A changed record of the page (status 0: modified) is stored.
                 ('/?cls=json&jsonmethod=UpdateOrders',
                  json.dumps({'ForceSubmit': False, 'DataPage': [
                      {'Status': 0, 'UpdateStatus': 0, 'BRN$GUID': '{00000000-0000-4000-8000-000000000002}',
                       'Customer': "Bob's", 'Quantity': 9, 'Price': 1.5, 'Shipped': True, 'Notes': 'n',
                       'Due': '2026-03-04'}]})),
                 ('/?cls=json&jsonmethod=GetOrders',
                  json.dumps({'SQLFilter': '', 'Parameters': '', 'StartingOffset': 1, 'PageSize': 5})),
                 # A new record (status 2) names no system column: the
                 # database gives it its GUID.
                 ('/?cls=json&jsonmethod=UpdateNotes',
                  json.dumps({'ForceSubmit': False, 'DataPage': [{'Status': 2, 'UpdateStatus': 0, 'Text': 'new'}]})),
                 ('/?cls=json&jsonmethod=GetNotes',
                  json.dumps({'SQLFilter': '', 'Parameters': '', 'StartingOffset': 0, 'PageSize': 5}))]
        def ask(port):
            answers = [post(port, path, body) for path, body in calls]
            # The inserted note changed through its GUID's text: Update
            # turns it back into the column's 16 bytes.
            try:
                guid = json.loads(answers[-1][1])['DataPage'][0]['BRN$GUID']
            except (ValueError, KeyError, IndexError):
                guid = ''
            answers.append(post(port, '/?cls=json&jsonmethod=UpdateNotes', json.dumps(
                {'ForceSubmit': False, 'DataPage': [{'Status': 0, 'UpdateStatus': 0, 'BRN$GUID': guid,
                                                     'Text': 'changed'}]})))
            answers.append(post(port, '/?cls=json&jsonmethod=GetNotes', json.dumps(
                {'SQLFilter': '', 'Parameters': '', 'StartingOffset': 0, 'PageSize': 5})))
            connection = http.client.HTTPConnection('127.0.0.1', port, timeout=20)
            connection.request('GET', '/OrdersForm?cls=form')
            response = connection.getresponse()
            answers.append((response.status, response.read().decode('utf-8', 'replace')))
            return answers

        answers, log = serve(os.path.join(folder, 'ordersapp'), dict(firebird, ORDERSAPP_ROOT_DIRECTORY=folder), ask)
        check(answers is not None, 'the program serves', log)
        if answers:
            status, body = answers[0]
            check(status == 200, 'GetOrders answers 200', body)
            try:
                page = json.loads(body)
            except ValueError:
                page = {}
            check(page.get('RecordCount') == 2, 'GetOrders counts the rows', body)
            rows = page.get('DataPage') or []
            check(len(rows) == 2, 'GetOrders gives both rows', body)
            if len(rows) == 2:
                first, second = rows
                check(first.get('Customer') == 'Ada <&>' and first.get('Quantity') == 3 and first.get('Price') == 2.5
                      and first.get('Shipped') is True and first.get('Due') == '2026-01-02'
                      and first.get('Notes') == 'first', 'the first row\'s values', body)
                check(first.get('BRN$GUID') == '{00000000-0000-4000-8000-000000000001}', 'the key column', body)
                check(second.get('Customer') == 'Bob' and second.get('Shipped') is False, 'the second row', body)
            status, body = answers[1]
            page = json.loads(body) if status == 200 else {}
            check([row.get('Customer') for row in page.get('DataPage', [])] == ['Bob'] and page.get('RecordCount') == 2,
                  'a page from its offset', body)
            # A filter is refused, never joined into the statement.
            status, body = answers[2]
            check('__jsonerror__' in body and 'Bob' not in body, 'a filter is refused', body)
            status, body = answers[3]
            check(status == 200 and json.loads(body) == {'Text': 'Hello Ada. Hello Ada. '}, 'Greet over JSON', body)
            status, body = answers[4]
            check(status == 200 and '<Text>Hello &lt;Bo&gt;. </Text>' in body, 'Greet over SOAP', body)
            status, body = answers[5]
            check(status == 200 and '__jsonerror__' not in body, 'UpdateOrders stores the page', body)
            status, body = answers[6]
            rows = json.loads(body).get('DataPage', []) if status == 200 else []
            check(len(rows) == 1 and rows[0].get('Customer') == "Bob's" and rows[0].get('Quantity') == 9
                  and rows[0].get('Shipped') is True and rows[0].get('Due') == '2026-03-04',
                  'the stored record reads back', body)
            status, body = answers[7]
            check(status == 200 and '__jsonerror__' not in body, 'UpdateNotes inserts a new record', body)
            status, body = answers[8]
            rows = json.loads(body).get('DataPage', []) if status == 200 else []
            guid = rows[0].get('BRN$GUID') or '' if len(rows) == 1 else ''
            check(len(rows) == 1 and rows[0].get('Text') == 'new' and
                  re.fullmatch(r'\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\}', guid),
                  'the inserted record reads back with its GUID as text', body)
            status, body = answers[9]
            check(status == 200 and '__jsonerror__' not in body, 'UpdateNotes stores a change by the GUID', body)
            status, body = answers[10]
            rows = json.loads(body).get('DataPage', []) if status == 200 else []
            check(len(rows) == 1 and rows[0].get('Text') == 'changed' and rows[0].get('BRN$GUID') == guid,
                  'the changed note reads back under its GUID', body)
            # The served form shows the widget placed on it: its frame and
            # parts, the caption its own InitFromTemplate gave a part found by
            # control identifier, and the part it hid.
            status, body = answers[11]
            title = re.search(r'id="OrdersForm_Title"[^>]*>([^<]*)<', body)
            mark = re.search(r'id="OrdersForm_Mark"([^>]*)>', body)
            check(status == 200 and 'id="OrdersForm_Badge"' in body and 'id="OrdersForm_Frame"' in body,
                  'the served form holds the widget and its frame', body)
            check(title is not None and title.group(1) == 'Orders badge',
                  'the widget\'s InitFromTemplate set the caption of the part its identifier names', body)
            check(mark is not None and 'visibility:hidden' in mark.group(1) and 'visibility:hidden' not in
                  (re.search(r'id="OrdersForm_Title"([^>]*)>', body) or mark).group(1),
                  'the part the widget hid is hidden, the other is not', body)
        # The catalog's load ran the registration.
        logs = ''
        for name in glob.glob(os.path.join(folder, 'Log', '*.log')):
            with open(name, encoding='latin-1') as f:
                logs += f.read()
        check('Loading Documents catalog data...' in logs, 'the catalog load registers the documents', logs)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
