"""A built application's web methods called by an outside SOAP client.

The fixture project (tests/data/echoes) is generated and built with the
codegen tool (fpc), with its published WSDL document written into the
program's folder; the program serves on a loopback port, and zeep reads the
document from the application's file server and calls the operation at the
document's address. Exits 77 (skipped) without fpc or zeep.

usage: soap_wsdl.py CODEGEN BVRTOOL LIBRARY_FOLDER FRAMEWORK_FOLDER
"""
import os
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import unittest
import urllib.request

CODEGEN, BVRTOOL, LIBRARY, FRAMEWORK = sys.argv[1:5]
del sys.argv[1:5]
DATA = os.path.join(os.path.dirname(os.path.abspath(__file__)), 'data', 'echoes')

try:
    import zeep
    import zeep.exceptions
except ImportError:
    zeep = None


def free_port():
    with socket.socket() as probe:
        probe.bind(('127.0.0.1', 0))
        return probe.getsockname()[1]


def wait_for_listener(port, process):
    """Connects until the program listens (or has ended)."""
    while process.poll() is None:
        try:
            with socket.create_connection(('127.0.0.1', port), timeout=1):
                return True
        except OSError:
            # Blocks on the child for a moment instead of sleeping.
            try:
                process.wait(timeout=0.05)
            except subprocess.TimeoutExpired:
                pass
    return False


class ServedWebMethods(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.scratch = tempfile.mkdtemp(prefix='bravel-echoes-')
        cls.build = os.path.join(cls.scratch, 'build')
        cls.port = free_port()
        cls.wsdl_file = os.path.join(cls.build, 'Echoes.wsdl')
        generated = subprocess.run(
            [CODEGEN, 'pascal', os.path.join(DATA, 'Echoes.pas'), '-o', cls.build, '--framework', FRAMEWORK,
             '--compile', '--library', LIBRARY, '--vapp-type', '3', '--wsdl', cls.wsdl_file, '--http-port',
             '9119'], capture_output=True, text=True, errors='replace', timeout=600)
        if generated.returncode != 0:
            raise AssertionError('the fixture does not build\n' + generated.stdout[-4000:] + generated.stderr)
        subprocess.run([BVRTOOL, 'write', os.path.join(DATA, 'echoes.json'), os.path.join(cls.build, 'echoes.Bvr')],
                       check=True, capture_output=True)
        cls.process = subprocess.Popen(
            [os.path.join(cls.build, 'echoes'), '--address', '127.0.0.1', '--port', str(cls.port), '--https-port',
             str(free_port()), '-nb'], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, cwd=cls.build)
        if not wait_for_listener(cls.port, cls.process):
            raise AssertionError('the program does not serve')
        cls.address = 'http://127.0.0.1:%d' % cls.port

    @classmethod
    def tearDownClass(cls):
        if getattr(cls, 'process', None):
            cls.process.send_signal(signal.SIGTERM)
            try:
                cls.process.wait(timeout=20)
            except subprocess.TimeoutExpired:
                cls.process.kill()
                cls.process.wait()
        shutil.rmtree(cls.scratch, ignore_errors=True)

    def client(self):
        # The document from the application itself; its address names the
        # port the program serves on, whatever port the build was given.
        return zeep.Client(self.address + '/Echoes.wsdl?cls=file')

    def served_document(self, host=None):
        request = urllib.request.Request(self.address + '/Echoes.wsdl?cls=file')
        if host is not None:
            request.add_header('Host', host)
        with urllib.request.urlopen(request, timeout=30) as answer:
            return answer.read()

    def test_served_document_is_the_build_output_at_the_served_address(self):
        served = self.served_document()
        with open(self.wsdl_file, 'rb') as written:
            built = written.read()
        self.assertIn(b'<soap:address location="http://localhost:9119/?cls=soap"/>', built)
        self.assertEqual(served, built.replace(b'http://localhost:9119/', b'http://127.0.0.1:%d/' % self.port))
        self.assertNotIn(b'TInternal', served)
        # The address a client asked through (a reverse proxy's host), unless
        # that is no plain host and port.
        self.assertIn(b'<soap:address location="http://shop.example:8080/?cls=soap"/>',
                      self.served_document('shop.example:8080'))
        self.assertIn(b'<soap:address location="http://127.0.0.1:%d/?cls=soap"/>' % self.port,
                      self.served_document('x"/><evil a="'))

    def test_operation_answers_its_out_parameters(self):
        cases = [('ab', 3, 'ababab'), ('x', 0, None), ('\u00e9<&>', 2, '\u00e9<&>\u00e9<&>')]
        service = self.client().service
        for text, times, answer in cases:
            with self.subTest(text=text, times=times):
                result = service.TEcho(Text=text, Times=times)
                self.assertEqual(result.Answer or None, answer)
                # The server's strings are UTF-8 bytes.
                self.assertEqual(result.Size, len((answer or '').encode('utf-8')))

    def test_failure_is_a_fault_with_the_string_cut(self):
        with self.assertRaises(zeep.exceptions.Fault) as caught:
            self.client().service.TEcho(Text='a', Times=-1)
        self.assertEqual(len(caught.exception.message), 255)
        self.assertTrue(caught.exception.message.startswith('Times is -1: negative!'))


if __name__ == '__main__':
    if zeep is None or shutil.which('fpc') is None:
        print('zeep or fpc is not installed: skipped')
        sys.exit(77)
    unittest.main()
