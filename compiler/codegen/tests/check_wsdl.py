"""The published WSDL document against outside oracles, and the import of
WSDL documents against their expected dumps.

  schema  `codegen wsdl tests/data/ws.bvp` validates against the WSDL 1.1 and
          SOAP binding schemas (tests/data/schemas) with xmllint; a copy with
          a broken SOAP address does not; the types schema taken out of the
          document with `xmllint --xpath` validates a request body
  zeep    zeep reads the document: the operations with their parts
  served  the fixture built by fpc and served on loopback: zeep reads the
          served document and calls Add, Price and echoTag (a record with
          an enumeration, a list and a header) and gets the right answers;
          then the client unit imported from the served document, built
          into a second program (tests/data/wscaller), calls the same
  import  `codegen import-wsdl` over tests/data/wsdl: each document against
          its expected dump (NAME.dump; --update rewrites them), our own
          document read back, and hostile or broken documents ending in their
          errors, not a hang
  browser the browser-side client units of tests/data/wsdl and of our own
          document build in a browser programme (`codegen js`) against the
          browser framework

usage: check_wsdl.py CHECK --tool CODEGEN --data DIR [--update]
                     [--framework DIR --library DIR --bvrtool BVRTOOL]
(browser needs --framework)
Exits 77 (skipped) without xmllint (schema), zeep (zeep) or fpc (served).
"""
import argparse
import os
import re
import shutil
import signal
import socket
import subprocess
import sys
import tempfile

XSD = 'http://www.w3.org/2001/XMLSchema'


def run(command, **options):
    return subprocess.run(command, capture_output=True, text=True, errors='replace', timeout=300, **options)


def write_wsdl(tool, data, scratch):
    target = os.path.join(scratch, 'ws.wsdl')
    made = run([tool, 'wsdl', os.path.join(data, 'ws.bvp'), '-o', target])
    if made.returncode != 0:
        raise AssertionError('codegen wsdl failed\n' + made.stdout + made.stderr)
    return target, made.stderr


def check_schema(args, failures, scratch):
    if shutil.which('xmllint') is None:
        return 77
    schemas = os.path.join(args.data, 'schemas')
    wsdl, status = write_wsdl(args.tool, args.data, scratch)
    with open(wsdl, encoding='utf-8') as source:
        text = source.read()

    def valid(path):
        checked = run(['xmllint', '--noout', '--schema', os.path.join(schemas, 'wsdl11.xsd'), path])
        return checked.returncode == 0, checked.stderr

    ok, errors = valid(wsdl)
    if not ok:
        failures.append('the document is not valid WSDL 1.1:\n' + errors)
    # The SOAP binding's elements are checked too, not skipped.
    broken = os.path.join(scratch, 'broken.wsdl')
    with open(broken, 'w', encoding='utf-8') as out:
        out.write(re.sub(r'<soap:address location="[^"]*"/>', '<soap:address/>', text))
    if valid(broken)[0]:
        failures.append('a soap:address without its location passed the schemas')

    # The document as published: its address from the project's base URL,
    # methods sorted without case, defaults escaped or dropped.
    for expected in ['<soap:address location="http://services.example:8088/calc/?cls=soap"/>',
                     '<xsd:element name="Weight" type="xsd:double" default="1.5"/>',
                     '<xsd:element name="Note" type="xsd:string" default="a &amp; b &lt;c>"/>',
                     '<xsd:element name="Quote" type="xsd:string"/>',
                     '<xsd:element name="Amount" type="xsd:double" />',
                     '<xsd:simpleType name="TShade">']:
        if expected not in text:
            failures.append('missing from the document: ' + expected)
    operations = re.findall(r'<operation name="([^"]+)">\s+<input', text)
    if operations != ['Add', 'echoTag', 'Price']:
        failures.append('operations not in name order without case: %r' % operations)
    if 'Warning: TTag.Quote default value was ignored.' not in status:
        failures.append('the dropped default was not reported: ' + status)

    # The types schema on its own (it declares the prefixes it uses)
    # validates a request body.
    extracted = run(['xmllint', '--xpath', "//*[local-name()='schema']", wsdl])
    if extracted.returncode != 0:
        failures.append('xmllint --xpath did not find the types schema: ' + extracted.stderr)
        return 0
    schema_text = extracted.stdout
    types = os.path.join(scratch, 'types.xsd')
    with open(types, 'w', encoding='utf-8') as out:
        out.write('<?xml version="1.0" encoding="utf-8"?>\n' + schema_text)
    bodies = {
        'good': ('<t:echoTag xmlns:t="urn:bravel:webservices"><t:Tag><t:Name>n</t:Name><t:Weight>2.5</t:Weight>'
                 '<t:Note>x</t:Note><t:Quote>q</t:Quote><t:Shade>shDark</t:Shade></t:Tag><t:Shade>shLight</t:Shade>'
                 '<t:Names><t:item>a</t:item><t:item>b</t:item></t:Names></t:echoTag>', True),
        'bad enumeration': ('<t:echoTag xmlns:t="urn:bravel:webservices"><t:Tag><t:Name>n</t:Name><t:Weight>2.5'
                            '</t:Weight><t:Note>x</t:Note><t:Quote>q</t:Quote><t:Shade>grey</t:Shade></t:Tag>'
                            '<t:Shade>shLight</t:Shade><t:Names/></t:echoTag>', False),
        'add': ('<t:Add xmlns:t="urn:bravel:webservices"><t:A>1</t:A><t:B>2</t:B></t:Add>', True),
        'out part in request': ('<t:Add xmlns:t="urn:bravel:webservices"><t:A>1</t:A><t:B>2</t:B><t:Sum>3</t:Sum>'
                                '</t:Add>', False),
    }
    for name, (body, good) in bodies.items():
        path = os.path.join(scratch, 'body.xml')
        with open(path, 'w', encoding='utf-8') as out:
            out.write(body)
        checked = run(['xmllint', '--noout', '--schema', types, path])
        if (checked.returncode == 0) != good:
            failures.append('request body "%s": expected %s\n%s' % (name, 'valid' if good else 'invalid',
                                                                     checked.stderr))
    return 0


def check_zeep(args, failures, scratch):
    probe = run([args.python, '-c', 'import zeep'])
    if probe.returncode != 0:
        return 77
    wsdl, _ = write_wsdl(args.tool, args.data, scratch)
    listed = run([args.python, '-m', 'zeep', wsdl])
    if listed.returncode != 0:
        failures.append('zeep cannot read the document:\n' + listed.stderr[-3000:])
        return 0
    # Each operation with its IN parts, its header and its OUT parts; the
    # record with its enumeration, the list of its items.
    for expected in ['Add(A: xsd:int, B: xsd:int) -> Sum: xsd:int',
                     'Price(Amount: xsd:double) -> Amount: xsd:double',
                     'echoTag(Tag: ns0:TTag, Shade: ns0:TShade, Names: ns0:ListOfString, '
                     '_soapheaders={Session: xsd:string}) -> Tag: ns0:TTag, Shade: ns0:TShade, '
                     'Names: ns0:ListOfString, Count: xsd:int',
                     'ns0:TTag(Name: xsd:string, Weight: xsd:double, Note: xsd:string, Quote: xsd:string, '
                     'Shade: ns0:TShade)',
                     'ns0:ListOfString(item: xsd:string[])']:
        if expected not in listed.stdout:
            failures.append('zeep does not list: ' + expected + '\n' + listed.stdout)
    return 0


SERVED_CLIENT = r"""
import sys, zeep
client = zeep.Client(sys.argv[1])
service = client.service
tag = client.get_type('ns0:TTag')(Name='n\u00e9', Weight=2.5, Note='<&>', Quote='q', Shade='shDark')
names = client.get_type('ns0:ListOfString')(item=['a', 'b', 'c'])
echoed = service.echoTag(Tag=tag, Shade='shLight', Names=names, _soapheaders={'Session': 'S1'})
print(repr([service.Add(A=2, B=40), service.Add(A=-7, B=0), service.Price(Amount=1.25), echoed.Tag.Name,
            echoed.Tag.Weight, echoed.Tag.Note, echoed.Tag.Shade, echoed.Shade, list(echoed.Names.item),
            echoed.Count]))
"""


def free_port():
    with socket.socket() as probe:
        probe.bind(('127.0.0.1', 0))
        return probe.getsockname()[1]


def check_served(args, failures, scratch):
    if shutil.which('fpc') is None or run([args.python, '-c', 'import zeep']).returncode != 0:
        return 77
    build = os.path.join(scratch, 'build')
    made = run([args.tool, 'pascal', os.path.join(args.data, 'ws.bvp'), '-o', build, '--framework', args.framework,
                '--compile', '--library', args.library, '--vapp-type', '3', '--wsdl',
                os.path.join(build, 'ws.wsdl'), '--http-port', '9119'])
    if made.returncode != 0:
        failures.append('the fixture does not build\n' + made.stdout[-4000:] + made.stderr)
        return 0
    catalog = os.path.join(scratch, 'ws.json')
    with open(catalog, 'w', encoding='utf-8') as out:
        out.write('{"global": {"Title": "ws", "VappType": 0, "UseCompression": false, "HTTPPort": 8080,'
                  ' "HTTPSPort": 8443, "UseBVD": false, "MIMETypes": [{"MIMEType": "text/xml", "Extension": "wsdl"}]},'
                  ' "guid": "{B7A1D3C0-0000-4000-8000-00000000EC05}"}')
    subprocess.run([args.bvrtool, 'write', catalog, os.path.join(build, 'ws.Bvr')], check=True, capture_output=True)
    port = free_port()
    process = subprocess.Popen([os.path.join(build, 'ws'), '--address', '127.0.0.1', '--port', str(port),
                                '--https-port', str(free_port()), '-nb'], stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL, cwd=build)
    try:
        listening = False
        while process.poll() is None and not listening:
            try:
                with socket.create_connection(('127.0.0.1', port), timeout=1):
                    listening = True
            except OSError:
                try:
                    process.wait(timeout=0.05)
                except subprocess.TimeoutExpired:
                    pass
        if not listening:
            failures.append('the program does not serve')
            return 0
        called = run([args.python, '-c', SERVED_CLIENT, 'http://127.0.0.1:%d/ws.wsdl?cls=file' % port])
        expected = repr([42, -7, 2.5, 'n\u00e9', 2.5, '<&>', 'shDark', 'shLight', ['a', 'b', 'c'], 3])
        if called.returncode != 0 or called.stdout.strip() != expected:
            failures.append('the served operations answer %r, expected %r\n%s' % (called.stdout.strip(), expected,
                                                                                  called.stderr[-3000:]))
        # A second program calls the first through the client unit imported
        # from the served document.
        caller = os.path.join(scratch, 'caller')
        os.makedirs(caller)
        unit = run([args.tool, 'import-wsdl', 'http://127.0.0.1:%d/ws.wsdl?cls=file' % port, '--server',
                    '--no-prefix', '--module', 'WsClient'])
        if unit.returncode != 0:
            failures.append('the served document does not import: ' + unit.stderr)
            return 0
        with open(os.path.join(caller, 'WsClient.pas'), 'w', encoding='utf-8', newline='') as out:
            out.write(unit.stdout)
        with open(os.path.join(args.data, 'wscaller', 'WsCaller.pas'), encoding='utf-8') as source:
            program = source.read().replace('@ENDPOINT@', 'http://127.0.0.1:%d/?cls=soap' % port)
        with open(os.path.join(caller, 'WsCaller.pas'), 'w', encoding='utf-8') as out:
            out.write(program)
        made = run([args.tool, 'pascal', os.path.join(caller, 'WsCaller.pas'), '-o', os.path.join(caller, 'build'),
                    '--framework', args.framework, '--compile', '--library', args.library])
        if made.returncode != 0:
            failures.append('the client program does not build\n' + made.stdout[-4000:] + made.stderr)
            return 0
        answered = run([os.path.join(caller, 'build', 'wscaller')])
        if answered.stdout.split() != ['42', '250', 'tag', '25', '1', '0', '2', '2']:
            failures.append('the client program printed %r\n%s' % (answered.stdout, answered.stderr))
    finally:
        process.send_signal(signal.SIGTERM)
        try:
            process.wait(timeout=20)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()
    return 0


CALLER = """program Calls;

uses
  %s;

begin
end.
"""


def check_browser(args, failures, scratch):
    """The browser-side client units build in a browser programme against the
    browser framework: the import's documents and our own."""
    own, _ = write_wsdl(args.tool, args.data, scratch)
    # types.wsdl is not among them: its derived class names an ancestor that
    # is declared forward first, which the validator refuses.
    documents = [(os.path.join(args.data, 'wsdl', 'hostile.wsdl'), 'HostileClient'), (own, 'WsClient')]
    for location, module in documents:
        unit = run([args.tool, 'import-wsdl', location, '--browser', '--module', module])
        if not unit.stdout.startswith('Unit ' + module + ';'):
            failures.append('%s: no browser unit\n%s' % (location, unit.stderr))
            continue
        folder = os.path.join(scratch, module, 'Calls')
        os.makedirs(folder)
        with open(os.path.join(folder, module + '.pas'), 'w', encoding='utf-8', newline='') as out:
            out.write(unit.stdout)
        with open(os.path.join(folder, 'Calls.pas'), 'w', encoding='utf-8') as out:
            out.write(CALLER % module)
        built = run([args.tool, 'js', folder, '-o', os.path.join(folder, 'out'), '--framework', args.framework])
        if built.returncode != 0 or not os.path.exists(os.path.join(folder, 'out', 'calls.js')):
            failures.append('%s: the browser unit does not build\n%s%s' % (location, built.stdout[-4000:],
                                                                          built.stderr[-2000:]))
    return 0


def dump(tool, location, prefix=True):
    command = [tool, 'import-wsdl', location, '--dump'] + ([] if prefix else ['--no-prefix'])
    done = run(command)
    return done.returncode, done.stdout, done.stderr


def check_import(args, failures, scratch):
    folder = os.path.join(args.data, 'wsdl')
    real = os.path.realpath(folder)

    def stable(text):
        return text.replace(real, '$DATA')

    # Each document against its expected dump.
    cases = [('types.wsdl', True, 0), ('types.wsdl', False, 0), ('plain.xsd', True, 0), ('cyclic.xsd', True, 0),
             ('missing.wsdl', True, 1), ('nobinding.wsdl', True, 1), ('laughs.wsdl', True, 1),
             ('broken.wsdl', True, 1)]
    for name, prefix, code in cases:
        expected_file = os.path.join(folder, os.path.splitext(name)[0] + ('' if prefix else '-noprefix') + '.dump')
        returncode, out, err = dump(args.tool, os.path.join(folder, name), prefix)
        out = stable(out)
        if returncode != code:
            failures.append('%s: exit code %d, expected %d\n%s' % (name, returncode, code, err))
        if args.update:
            with open(expected_file, 'w', encoding='utf-8') as golden:
                golden.write(out)
            continue
        with open(expected_file, encoding='utf-8') as golden:
            wanted = golden.read()
        if out != wanted:
            failures.append('%s: the dump differs from %s\n--- got\n%s' % (name, os.path.basename(expected_file), out))

    # The client units of the server and the browser side against their
    # expected texts; whatever the document holds stays inside literals.
    for name, module in [('types.wsdl', 'ShopClient'), ('hostile.wsdl', 'HostileClient')]:
        for side in ['server', 'browser']:
            done = run([args.tool, 'import-wsdl', os.path.join(folder, name), '--' + side, '--module', module])
            golden_file = os.path.join(folder, os.path.splitext(name)[0] + '.' + side + '.pas')
            if args.update:
                with open(golden_file, 'w', encoding='utf-8', newline='') as golden:
                    golden.write(done.stdout)
            else:
                with open(golden_file, encoding='utf-8', newline='') as golden:
                    if done.stdout != golden.read():
                        failures.append('%s: the %s unit differs from %s\n--- got\n%s' % (
                            name, side, os.path.basename(golden_file), done.stdout))
            outside = re.sub(r"'(?:[^']|'')*'", '', done.stdout)
            if 'Halt' in outside:
                failures.append('%s: a text of the document left its literal in the %s unit' % (name, side))

    # Our own document read back, names taken as they are: the project's
    # operations and types.
    wsdl, _ = write_wsdl(args.tool, args.data, scratch)
    returncode, out, err = dump(args.tool, wsdl, prefix=False)
    own = os.path.join(folder, 'ws-roundtrip.dump')
    if args.update:
        with open(own, 'w', encoding='utf-8') as golden:
            golden.write(out)
    else:
        with open(own, encoding='utf-8') as golden:
            if out != golden.read():
                failures.append('our own document reads back differently\n--- got\n' + out)
    if returncode != 0:
        failures.append('our own document gives errors: ' + out)

    # A file "file://" address reads as the file; other schemes are refused.
    returncode, out, _ = dump(args.tool, 'file://' + os.path.join(real, 'plain.xsd'))
    if returncode != 0 or 'type TPoint (Point) object' not in out:
        failures.append('a file:// location is not read:\n' + out)
    returncode, out, _ = dump(args.tool, 'ftp://127.0.0.1/x.wsdl')
    if returncode != 1 or 'Only http, https and file locations are read' not in out:
        failures.append('an ftp location is not refused:\n' + out)
    # Unreadable: missing, and a 1 GB file that is never read.
    returncode, out, _ = dump(args.tool, os.path.join(scratch, 'none.wsdl'))
    if 'error: Cannot Load WSDL file "%s".' % os.path.join(scratch, 'none.wsdl') not in out:
        failures.append('a missing file does not give the load error:\n' + out)
    huge = os.path.join(scratch, 'huge.wsdl')
    with open(huge, 'wb') as out_file:
        out_file.truncate(1 << 30)
    returncode, out, _ = dump(args.tool, huge)
    if returncode != 1 or 'bytes; at most' not in out:
        failures.append('a 1 GB document is not refused:\n' + out)
    # A download that fails: nothing listens on the port.
    returncode, out, _ = dump(args.tool, 'http://127.0.0.1:1/x.wsdl')
    if returncode != 1 or 'Cannot Load WSDL file "http://127.0.0.1:1/x.wsdl".' not in out:
        failures.append('a failed download does not give the load error:\n' + out)
    return 0


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('check', choices=['schema', 'zeep', 'served', 'import', 'browser'])
    parser.add_argument('--tool', required=True)
    parser.add_argument('--data', required=True)
    parser.add_argument('--python', default='/usr/bin/python3')
    parser.add_argument('--update', action='store_true')
    parser.add_argument('--framework')
    parser.add_argument('--library')
    parser.add_argument('--bvrtool')
    args = parser.parse_args()
    failures = []
    scratch = tempfile.mkdtemp(prefix='bravel-wsdl-')
    try:
        code = {'schema': check_schema, 'zeep': check_zeep, 'served': check_served, 'import': check_import,
                'browser': check_browser}[args.check](args, failures, scratch)
    finally:
        shutil.rmtree(scratch, ignore_errors=True)
    if code == 77:
        print('skipped: the outside tool is not installed')
        return 77
    for failure in failures:
        print('FAIL:', failure)
    print('%d passed, %d failed' % (0 if failures else 1, len(failures)))
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
