#!/usr/bin/env python3
"""The build mode on a project of the folder store with a form and a web
method kept as item records (tests/data/storedform): the form's designed
code is generated from the design stream of its record, the program
registers the form, and the built program serves the form from its design;
the web method gets its code from the parameters its record's header
stores and answers over JSON. The same project saved in C# by codegen
save-as builds and serves the same. A form whose class derives from a class
nobody declares is one error a side, naming the form. Exit code 77
(skipped) without fpc.

  build_stored_form.py --bravel BRAVEL --codegen CODEGEN --data DIR
"""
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


def record_part(item_file, element):
    with open(item_file, encoding='utf-8') as text:
        content = text.read()
    match = re.search('<' + element + r'>(.*?)</' + element + '>', content, re.S)
    return match.group(1) if match else ''


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--bravel', required=True)
    parser.add_argument('--codegen', required=True)
    parser.add_argument('--data', required=True)
    options = parser.parse_args()
    if not shutil.which('fpc'):
        print('fpc is missing')
        return 77
    check = Checks()
    failures = check.failures

    def build_and_serve(folder, name, label):
        result = subprocess.run([options.bravel, '--build', os.path.join(folder, name + '.bvp')],
                                capture_output=True, text=True, timeout=600,
                                env=dict(os.environ, QT_QPA_PLATFORM='offscreen'))
        check(result.returncode == 0 and 'Successful' in result.stdout, label + ': the project builds',
              result.stdout + result.stderr)
        if result.returncode != 0:
            return
        generated = os.path.join(folder, '_' + name + 'Build', '_shopform.pas')
        unit = open(generated).read() if os.path.exists(generated) else ''
        # The controls of the stored design are the form's fields, set up
        # from the design, and the form registers its class.
        for line in ['Save : Button;', 'Amount : TextLabel;', "Catalog.RegisterDocClass('ShopForm',ShopForm,False);"]:
            check(line in unit, label + ': the generated form unit holds ' + line, unit)
        # The parameters and the group level its record keeps; a form
        # without a data source has no record paging.
        for line in ['Property  Who:String Read GetProperty_Who;',
                     'Property  Seen:String Read GetProperty_Seen Write SetProperty_Seen;',
                     "DefaultParameters.Add('Who=it''s');", "'_PMSeen'", 'btGroupHeader2,',
                     "Band.GroupID:='Region';", "Band.SortOrder:='DESC';",
                     'Band.GroupKeepTogether:=gktHearWithFirstBand;']:
            check(line in unit, label + ': the generated form unit holds ' + line, unit)
        check('PageSize' not in unit, label + ': no record paging without a data source', unit)
        web = os.path.join(folder, '_' + name + 'Build', '_greet.pas')
        web = open(web).read() if os.path.exists(web) else ''
        check("JSONMethods.RegisterJSONWebMethod('Greet', Greet_JSON);" in web,
              label + ': the web method registers from its stored parameters', web)
        symbols = subprocess.run(['nm', os.path.join(folder, name.lower())], capture_output=True, text=True).stdout
        check('_SHOPFORM_$$_REGISTERSHOPFORM' in symbols, label + ': the program links the form\'s registration')

        def ask(port):
            connection = http.client.HTTPConnection('127.0.0.1', port, timeout=20)
            connection.request('GET', '/ShopForm?cls=form')
            response = connection.getresponse()
            form = response.status, response.read().decode('utf-8', 'replace')
            connection = http.client.HTTPConnection('127.0.0.1', port, timeout=20)
            connection.request('POST', '/?cls=json&jsonmethod=Greet', body=json.dumps({'Name': 'Ada', 'Times': 2}),
                               headers={'Content-Type': 'application/json'})
            response = connection.getresponse()
            return form, (response.status, response.read().decode('utf-8', 'replace'))

        answer, log = serve(os.path.join(folder, name.lower()),
                            {name.upper() + '_ROOT_DIRECTORY': folder}, ask)
        check(answer is not None, label + ': the program serves', log)
        if answer:
            (status, body), (greet_status, greet) = answer
            try:
                greeted = json.loads(greet)
            except ValueError:
                greeted = None
            check(greet_status == 200 and greeted == {'Text': 'Hello Ada. Hello Ada. '},
                  label + ': the stored web method answers over JSON', greet)
            check(status == 200 and 'id="ShopForm_Save"' in body and 'id="ShopForm_Amount"' in body,
                  label + ': the served form holds the designed controls', body)
            check('Amount &lt;due&gt;' in body, label + ': the designed caption, escaped', body)
        logs = ''
        for file in glob.glob(os.path.join(folder, 'Log', '*.log')):
            with open(file, encoding='latin-1') as text:
                logs += text.read()
        check('Loading Documents catalog data...' in logs, label + ': the catalog load registers the form', logs)

    work = tempfile.mkdtemp(prefix='bravel-stored-form-')
    try:
        folder = os.path.join(work, 'shop')
        shutil.copytree(options.data, folder)
        build_and_serve(folder, 'Shop', 'original')
        out = os.path.join(work, 'csharp')
        result = subprocess.run([options.codegen, 'save-as', os.path.join(folder, 'Shop.bvp'),
                                 os.path.join(out, 'ShopCs.bvp'), '--lang', 'csharp'],
                                capture_output=True, text=True, timeout=600)
        check(result.returncode == 0, 'save-as converts the project', result.stdout + result.stderr)
        if result.returncode == 0:
            original = os.path.join(folder, '_Shop Source', 'ShopForm.bfr')
            converted = os.path.join(out, '_ShopCs Source', 'ShopForm.bfr')
            code = record_part(converted, 'brn:server')
            check('public class ShopForm' in code, 'the form\'s code is C#', code)
            check(record_part(converted, 'brn:properties') == record_part(original, 'brn:properties'),
                  'the form keeps its design')
            build_and_serve(out, 'ShopCs', 'csharp')

        # A form whose class derives from a class nobody declares, on both
        # sides: one error each, named after the form at the parent's name;
        # nothing that follows from it (the designed code, the browser
        # catalog's factory) is listed.
        orphan = os.path.join(work, 'orphan')
        shutil.copytree(options.data, orphan)
        record = os.path.join(orphan, '_Shop Source', 'ShopForm.bfr')
        with open(record, encoding='utf-8') as f:
            text = f.read()
        browser = ('    <brn:browser>\n<![CDATA[unit ShopForm;\n\ninterface\n\ntype\n  ShopForm = class(NoSuchForm)\n'
                   '  end;\n\nimplementation\n\nend.\n]]>\n    </brn:browser>\n')
        with open(record, 'w', encoding='utf-8') as f:
            f.write(text.replace('ShopForm = class(Form)', 'ShopForm = class(NoSuchForm)', 1)
                    .replace('</brn:BravelFile>', browser + '</brn:BravelFile>', 1))
        result = subprocess.run([options.bravel, '--build', os.path.join(orphan, 'Shop.bvp')], capture_output=True,
                                text=True, timeout=600, env=dict(os.environ, QT_QPA_PLATFORM='offscreen'))
        rows = sorted(line for line in result.stdout.splitlines() if line.startswith(('Error\t', 'Warning\t')))
        check(result.returncode == 1 and rows == ['Error\tBrowser\tShopForm\t6\t20\tUndeclared Identifier: NoSuchForm',
                                                  'Error\tServer\tShopForm\t9\t20\tUndeclared Identifier: NoSuchForm'],
              'a form of an undeclared class is one error a side, naming the form', result.stdout)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
