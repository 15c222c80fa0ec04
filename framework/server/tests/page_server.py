#!/usr/bin/env python3
"""The application's start page as a client sees it: rtpageserve over a
catalog written by bvrtool from tests/data/pages.json, served on loopback.
The head, the URL patterns' parameters, the robots line, escaping of
hostile names, the "_blank" page, the redirect of unknown pages, browsers,
the application's own body, the no-script cache of the default page and
the debug console's headers-only answer;
every page passes xmllint."""
import os
import shutil
import socket
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', '..', 'tests', 'support'))
from served import serve, free_port  # noqa: E402

PROGRAM, CATALOG = sys.argv[1], sys.argv[2]
del sys.argv[1:3]


def get(port, path, agent='Mozilla/5.0 (X11; Linux x86_64; rv:115.0) Gecko/20100101 Firefox/115.0'):
    """Status, headers (lower-case names) and body of one GET, read raw so
    that nothing in the path is re-encoded."""
    with socket.create_connection(('127.0.0.1', port), timeout=30) as s:
        s.sendall(('GET %s HTTP/1.1\r\nHost: 127.0.0.1\r\nUser-Agent: %s\r\nConnection: close\r\n\r\n'
                   % (path, agent)).encode('latin-1'))
        data = b''
        while True:
            chunk = s.recv(65536)
            if not chunk:
                break
            data += chunk
    head, _, body = data.partition(b'\r\n\r\n')
    lines = head.decode('latin-1').split('\r\n')
    status = int(lines[0].split()[1])
    headers = {}
    for line in lines[1:]:
        name, _, value = line.partition(':')
        headers[name.strip().lower()] = value.strip()
    if headers.get('transfer-encoding', '').lower() == 'chunked':
        plain = b''
        while body:
            size_text, _, rest = body.partition(b'\r\n')
            size = int(size_text.split(b';')[0], 16)
            if size == 0:
                break
            plain += rest[:size]
            body = rest[size + 2:]
        body = plain
    return status, headers, body


def well_formed(body):
    lint = subprocess.run(['xmllint', '--noout', '-'], input=body, capture_output=True)
    return lint.returncode == 0, lint.stderr.decode()


class PageServer(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.mkdtemp(prefix='bravel-pages-')
        shutil.copy(CATALOG, os.path.join(cls.folder, 'rtpageserve.Bvr'))
        cls.port = free_port()
        cls.answers = {}

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.folder, ignore_errors=True)

    def ask(self, requests):
        """Answers of (path, agent) requests, in order, from one run."""
        answers, log = serve(PROGRAM, {'RTPAGESERVE_ROOT_DIRECTORY': self.folder},
                             lambda port: [get(port, *r) for r in requests])
        self.assertIsNotNone(answers, log)
        return answers

    def test_the_debug_console_answers_with_headers_only(self):
        # Its body goes to the environment's message window, which is not
        # there: the text is dropped and the answer is still headers only.
        status, headers, body = self.ask([('/?cls=dbg',)])[0]
        self.assertEqual((status, body), (200, b''))

    def test_head_and_body_of_the_default_page(self):
        status, headers, body = self.ask([('/',)])[0]
        self.assertEqual(status, 200)
        self.assertEqual(headers.get('cache-control'), 'no-store')
        ok, error = well_formed(body)
        self.assertTrue(ok, error)
        text = body.decode()
        lines = text.split('\r')
        self.assertEqual(lines[0], '<?xml version="1.0" encoding="UTF-8"?>')
        self.assertEqual(lines[1], '<!DOCTYPE html PUBLIC "-//W3C//DTD XHTML 1.0 Strict//EN"')
        self.assertEqual(lines[3], '<html xmlns="http://www.w3.org/1999/xhtml" xml:lang="en" lang="en">')
        for line in ['<title>Shop &quot;best&quot; &amp; &lt;/script&gt; &lt;b&gt;</title>',
                     '<meta name="generator" content="Build: 2.5.0.7, 1.0 &lt;beta&gt;" />',
                     '<meta name="description" content="Front &quot;page&quot; of the shop" />',
                     '<link rel="icon" href="favicon.ico" />',
                     'var gvmainformid="Home";', 'var securityid="";',
                     'var vappguid="{B7A1D3C0-0000-4000-8000-00000000BA6E}";', 'var vappname="SysVapp";',
                     'var gvStartingParameters="";', 'var currenttheme="Blue";', 'var currentlanguage="";',
                     '<table id="__RootTable"  align="center"  border="0" cellspacing="0" cellpadding="0">',
                     '<body style="margin:0;padding:0;background:#336699 ;overflow:auto;" onload="JMain()">',
                     '<div id="" style="position:absolute; left:0px;top:0px;right:0px;bottom:0px;z-index:-1;'
                     'opacity:0.50;background:'
                     'url(\'/glare.png?cls=res&amp;xid={B7A1D3C0-0000-4000-8000-00000000BA6E}\') no-repeat 0% 0%">'
                     '</div>',
                     '<noscript>', '</noscript>', '</html>']:
            self.assertIn(line, lines)
        self.assertFalse([line for line in lines if 'name="robots"' in line], 'all robots flags permit')
        # The included modules with a script of their own; PagesVapp has
        # none (it lives in the main script), Hidden is not included.
        modules = [line for line in lines if line.startswith('<script src=')]
        self.assertEqual(len(modules), 2, modules)
        self.assertTrue(modules[0].startswith('<script src="/SystemCore.js?cls=code&amp;sid=&amp;xid={B7A1'), modules)
        self.assertIn('id="Front_ID" type="text/javascript" defer="defer"></script>', modules[1])
        self.assertLess(text.index('</body>'), text.index('<noscript>'))
        self.assertIn('Hello &amp; welcome', text[text.index('<noscript>'):])

    def test_url_patterns_robots_and_redirects(self):
        detail, closed, blank, nowhere, other, nested = self.ask(
            [('/products/detail/42/en',), ('/closed',), ('/_blank',), ('/nowhere/else',), ('/Other',), ('/nested',)])
        self.assertEqual(detail[0], 200)
        lines = detail[2].decode().split('\r')
        self.assertIn('var gvStartingParameters="%22id%3D42%22%2C%22lang%3Den%22";', lines)
        self.assertIn('<title>Product</title>', lines)
        self.assertIn('<meta name="robots" content="noindex,noarchive" />', lines)
        self.assertIn('<meta name = "viewport" content = "width = 640" />', lines)
        self.assertIn('<meta name="robots" content="noindex,nofollow,noarchive,noodp" />',
                      closed[2].decode().split('\r'))
        self.assertEqual(blank[0], 200)
        self.assertEqual(blank[2], b'<html>\r<title>Blank Form</title>\r<head></head>\r<body></body>\r</html>\r')
        self.assertEqual(nowhere[0], 303)
        self.assertEqual(nowhere[1].get('location'), '/')
        self.assertEqual(nowhere[2], b'')
        # A form without a page: the document without a no-script block.
        self.assertEqual(other[0], 200)
        self.assertIn('var gvmainformid="Other";', other[2].decode().split('\r'))
        self.assertNotIn(b'<noscript>', other[2])
        # A page's form with a sub-form: the sub-form's template from the
        # catalog too.
        self.assertEqual(nested[0], 200)
        self.assertIn(b'Hello &amp; welcome', nested[2][nested[2].index(b'<noscript>'):])
        self.assertTrue(well_formed(nested[2])[0])

    def test_hostile_names_and_parameters_stay_inside_their_strings(self):
        answers = self.ask([
            ('/Other%22%3C/script%3E%27',),
            ('/products/detail/%22%3Cscript%3E%27/x',),
            ('/?thm=%22;alert(1)//%3C/script%3E&lng=%22%3E%3Cb%3E&x=%00%22',),
        ])
        self.assertEqual(answers[0][0], 303)
        for status, _, body in answers[1:]:
            self.assertEqual(status, 200)
            ok, error = well_formed(body)
            self.assertTrue(ok, error + body.decode('latin-1'))
        lines = answers[1][2].decode().split('\r')
        self.assertIn('var gvmainformid="products/detail/\\u0022\\u003cscript\\u003e\\u0027/x";', lines)
        self.assertIn('var gvStartingParameters="%22id%3D%22%3Cscript%3E\'%22%2C%22lang%3Dx%22";', lines)
        lines = answers[2][2].decode().split('\r')
        self.assertIn('var currenttheme="\\u0022;alert(1)//\\u003c/script\\u003e";', lines)
        self.assertIn('var currentlanguage="\\u0022\\u003e\\u003cb\\u003e";', lines)
        self.assertIn('var gvStartingParameters="%22lng%3D%22%3E%3Cb%3E%22%2C%22x%3D%00%22%22";', lines)
        modules = [line for line in lines if line.startswith('<script src=')]
        self.assertEqual(len(modules), 2)
        for line in modules:
            self.assertIn('.js?cls=code&amp;lng=%22%3E%3Cb%3E&amp;sid=&amp;xid=', line)

    def test_browsers_and_the_applications_own_body(self):
        ie6, ie7, safari, own = self.ask([
            ('/', 'Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1)'),
            ('/', 'Mozilla/4.0 (compatible; MSIE 7.0; Windows NT 6.0)'),
            ('/', 'Mozilla/5.0 (iPhone; CPU iPhone OS 16_0 like Mac OS X) AppleWebKit/605.1.15 (KHTML, like Gecko) '
                  'Version/16.0 Mobile/15E148 Safari/604.1'),
            ('/?own=1',)])
        ie6_lines = ie6[2].decode().split('\r')
        self.assertTrue(ie6_lines[0].startswith('<!DOCTYPE'), ie6_lines[0])
        self.assertIn('<body style="margin:0;padding:0;background:#336699;overflow:hidden;" onload="JMain()">',
                      ie6_lines)
        ie7_lines = ie7[2].decode().split('\r')
        self.assertEqual(ie7_lines[0], '<?xml version="1.0" encoding="UTF-8"?>')
        self.assertTrue([line for line in ie7_lines if line.endswith(';overflow:hidden;" onload="JMain()">')])
        text = safari[2].decode()
        block = text[text.index('<noscript>'):text.index('</noscript>')]
        self.assertNotIn('Hello', block)
        self.assertEqual(own[2], b'written by the application')

    def test_default_page_form_renders_once_while_requests_carry_no_parameters(self):
        answers = self.ask([('/?cls=renders',), ('/',), ('/?cls=renders',), ('/home',), ('/',), ('/?cls=renders',),
                            ('/?a=1',), ('/?cls=renders',), ('/products/detail/1/en',), ('/?cls=renders',),
                            ('/',), ('/?cls=renders',)])
        counts = [int(a[2]) for a in answers if a[2].isdigit()]
        self.assertEqual(counts, [0, 1, 1, 2, 3, 3])
        for a in answers:
            if not a[2].isdigit():
                self.assertIn(b'Hello &amp; welcome', a[2])


if __name__ == '__main__':
    unittest.main()
