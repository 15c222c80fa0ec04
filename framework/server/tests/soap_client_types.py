"""The server-side client of a web service imported from a WSDL document
with every shape of type (the import tests' types.wsdl) built and run.

The client unit is imported with the codegen tool, a program that calls it
(tests/data/typescaller) is built with fpc, and it calls a stand-in service
on a loopback port that answers with canned envelopes and keeps the
requests: a list of customers of two classes read back each as its own
class, an rpc/encoded call whose values carry their types, and a derived
object sent with its type named in a declared namespace, its optional text
that was never given left out. Exits 77 (skipped) without fpc.

usage: soap_client_types.py CODEGEN LIBRARY_FOLDER FRAMEWORK_FOLDER WSDL
"""
import http.server
import os
import shutil
import subprocess
import sys
import tempfile
import threading
import unittest
import xml.dom.minidom

CODEGEN, LIBRARY, FRAMEWORK, WSDL = sys.argv[1:5]
del sys.argv[1:5]
CALLER = os.path.join(os.path.dirname(os.path.abspath(__file__)), 'data', 'typescaller', 'TypesCaller.pas')

ENVELOPE = ('<?xml version="1.0"?><soap:Envelope xmlns:soap="http://schemas.xmlsoap.org/soap/envelope/" '
            'xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" xmlns:xsd="http://www.w3.org/2001/XMLSchema" '
            'xmlns:tns="urn:example:shop"><soap:Body>%s</soap:Body></soap:Envelope>')
ANSWERS = {
    'urn:example:shop#Find': '<FindResponse xmlns="urn:example:shop"><Found xsi:type="tns:Gold"><Id>1</Id>'
                             '<Level>9</Level></Found><Found><Id>2</Id></Found></FindResponse>',
    'urn:example:shop#Add': '<ns:AddResponse xmlns:ns="urn:example:shop"><b xsi:type="xsd:int">41</b>'
                            '<sum xsi:type="xsd:int">43</sum></ns:AddResponse>',
    'urn:example:shop#Create': '',
}


class StandIn(http.server.BaseHTTPRequestHandler):
    requests = {}

    def do_POST(self):
        action = self.headers.get('SOAPAction', '').strip('"')
        StandIn.requests[action] = self.rfile.read(int(self.headers['Content-Length'])).decode('utf-8')
        answer = (ENVELOPE % ANSWERS.get(action, '')).encode('utf-8')
        self.send_response(200)
        self.send_header('Content-Type', 'text/xml; charset=utf-8')
        self.send_header('Content-Length', str(len(answer)))
        self.end_headers()
        self.wfile.write(answer)

    def log_message(self, *arguments):
        pass


def body_of(text):
    """The request's Body element, parsed namespace-aware."""
    document = xml.dom.minidom.parseString(text)
    return document.getElementsByTagNameNS('http://schemas.xmlsoap.org/soap/envelope/', 'Body')[0]


def declared(element, prefix):
    """The namespace prefix stands for at element: its own declaration or
    the nearest one above."""
    while element is not None and element.nodeType == element.ELEMENT_NODE:
        if element.hasAttribute('xmlns:' + prefix):
            return element.getAttribute('xmlns:' + prefix)
        element = element.parentNode
    return None


class ImportedClientRuns(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.scratch = tempfile.mkdtemp(prefix='bravel-typescaller-')
        cls.server = http.server.HTTPServer(('127.0.0.1', 0), StandIn)
        threading.Thread(target=cls.server.serve_forever, daemon=True).start()
        unit = subprocess.run([CODEGEN, 'import-wsdl', WSDL, '--server', '--module', 'TypesService'],
                              capture_output=True, text=True, errors='replace', timeout=120)
        if unit.returncode != 0:
            raise AssertionError('types.wsdl does not import: ' + unit.stderr)
        with open(os.path.join(cls.scratch, 'TypesService.pas'), 'w', encoding='utf-8', newline='') as out:
            out.write(unit.stdout)
        with open(CALLER, encoding='utf-8') as source:
            program = source.read().replace('@ENDPOINT@',
                                            'http://127.0.0.1:%d/shop?cls=soap' % cls.server.server_address[1])
        with open(os.path.join(cls.scratch, 'TypesCaller.pas'), 'w', encoding='utf-8') as out:
            out.write(program)
        made = subprocess.run([CODEGEN, 'pascal', os.path.join(cls.scratch, 'TypesCaller.pas'), '-o',
                               os.path.join(cls.scratch, 'build'), '--framework', FRAMEWORK, '--compile',
                               '--library', LIBRARY], capture_output=True, text=True, errors='replace', timeout=600)
        if made.returncode != 0:
            raise AssertionError('the client program does not build\n' + made.stdout[-4000:] + made.stderr)
        cls.called = subprocess.run([os.path.join(cls.scratch, 'build', 'typescaller')], capture_output=True,
                                 text=True, errors='replace', timeout=60)

    @classmethod
    def tearDownClass(cls):
        cls.server.shutdown()
        cls.server.server_close()
        shutil.rmtree(cls.scratch, ignore_errors=True)

    def test_the_program_reads_every_answer(self):
        self.assertEqual(self.called.returncode, 0, self.called.stderr)
        # Each listed customer is made of the class its element names.
        self.assertEqual(self.called.stdout.split(), ['2', 'TGold', '1', 'TCustomer', '2', '41', '43'])

    def test_an_encoded_call_types_its_values(self):
        body = body_of(StandIn.requests['urn:example:shop#Add'])
        values = {element.localName: element.getAttribute('xsi:type')
                  for element in body.getElementsByTagName('*') if element.localName in ('a', 'b')}
        self.assertEqual(values, {'a': 'xsd:int', 'b': 'xsd:int'})

    def test_a_derived_object_names_its_type_in_a_declared_namespace(self):
        body = body_of(StandIn.requests['urn:example:shop#Create'])
        item = body.getElementsByTagNameNS('urn:example:shop', 'item')[0]
        prefix, _, name = item.getAttribute('xsi:type').partition(':')
        self.assertEqual(name, 'Gold')
        # The prefix is declared where it is used (or above).
        self.assertEqual(declared(item, prefix), 'urn:example:shop')
        fields = [child.localName for child in item.childNodes if child.nodeType == child.ELEMENT_NODE]
        self.assertIn('Level', fields)
        # Nick is optional and was never given: left out.
        self.assertNotIn('Nick', fields)


if __name__ == '__main__':
    if shutil.which('fpc') is None:
        print('fpc is not installed: skipped')
        sys.exit(77)
    unittest.main()
