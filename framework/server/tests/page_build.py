#!/usr/bin/env python3
"""The start page of an application built by the real program: the stored
project of tests/data/pageapp (its embedded application database made by
isql-fb from tests/data/orders.sql) built with `bravel --build`, its program served on
loopback: the default page is well-formed XHTML (xmllint), the URL pattern
products/detail puts id and lang into the starting parameters, the main
form is in the no-script block and "_blank" gives the five lines; the form
through "cls=form" and an unknown one (404, the "####" block); the Invoices
report through "cls=rep" (qpdf, pdfinfo and pdftotext: one order a page) and
an unknown one (500). Exit code
77 (skipped) without fpc, isql-fb, curl or xmllint."""
import argparse
from concurrent.futures import ThreadPoolExecutor
import os
import re
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', '..', 'tests', 'support'))
from checks import Checks  # noqa: E402
from served import serve  # noqa: E402


def curl(port, path):
    result = subprocess.run(['curl', '-s', '-o', '-', '-w', '\n%{http_code}', 'http://127.0.0.1:%d%s' % (port, path)],
                            capture_output=True, timeout=30)
    body, _, status = result.stdout.rpartition(b'\n')
    return int(status or 0), body


def report_checks(work, answer, failures, check):
    """The Invoices report: one order a page (45 orders, no empty last
    page), a document qpdf accepts."""
    status, body = answer
    check(status == 200 and body.startswith(b'%PDF-'), 'the report is a PDF document', answer[0])
    if not all(shutil.which(tool) for tool in ['qpdf', 'pdfinfo', 'pdftotext']):
        print('qpdf or poppler-utils missing: the report\'s pages are not read')
        return
    pdf = os.path.join(work, 'r.pdf')
    with open(pdf, 'wb') as f:
        f.write(body)
    qpdf = subprocess.run(['qpdf', '--check', pdf], capture_output=True, text=True)
    check(qpdf.returncode == 0, 'qpdf --check r.pdf', qpdf.stdout + qpdf.stderr)
    info = subprocess.run(['pdfinfo', pdf], capture_output=True, text=True).stdout
    check(re.search(r'^Pages:\s+45$', info, re.M), 'one order a page', info)
    text = subprocess.run(['pdftotext', '-layout', pdf, '-'], capture_output=True, text=True).stdout
    pages = [page for page in text.split('\f') if page.strip()]
    check(len(pages) == 45 and all('Invoices' in page and page.count('Order') == 1 for page in pages),
          'heading and one order on every page', text)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--bravel', required=True)
    parser.add_argument('--data', required=True)
    parser.add_argument('--hostile', help='the hostile-client tool, run against the built program')
    options = parser.parse_args()
    if not all(shutil.which(tool) for tool in ['fpc', 'isql-fb', 'curl', 'xmllint']):
        print('fpc, isql-fb, curl or xmllint is missing')
        return 77
    check = Checks()
    failures = check.failures

    work = tempfile.mkdtemp(prefix='bravel-page-build-')
    try:
        folder = os.path.join(work, 'pageapp')
        shutil.copytree(os.path.join(options.data, 'pageapp'), folder)
        engine = os.path.join(work, 'firebird')
        os.makedirs(engine)
        env = dict(os.environ, FIREBIRD_LOCK=engine, FIREBIRD_TMP=engine, QT_QPA_PLATFORM='offscreen')
        script = os.path.join(work, 'make.sql')
        with open(script, 'w') as f:
            f.write("SET SQL DIALECT 3;\nCREATE DATABASE '%s' USER 'SYSDBA' DEFAULT CHARACTER SET UTF8;\n"
                    "INPUT '%s';\n" % (os.path.join(folder, 'pageapp.Bvd'), os.path.join(options.data, 'orders.sql')))
        subprocess.run(['isql-fb', '-q', '-i', script], check=True, env=env, timeout=120)
        result = subprocess.run([options.bravel, '--build', os.path.join(folder, 'pageapp.bvp')], capture_output=True,
                                text=True, env=env, timeout=600)
        check(result.returncode == 0, 'the application builds', result.stdout + result.stderr)
        if result.returncode != 0:
            return 1
        paths = ['/', '/products/detail/42/en', '/_blank', '/?lng=%22%3C/script%3E', '/Invoices?cls=rep',
                 '/Front?cls=form', '/No%22%3C%2Fscript%3E?cls=form', '/Nowhere?cls=rep',
                 # Filters of literals alone: the engine refuses them, the
                 # program answers 500 and goes on.
                 '/Invoices?cls=rep&SQLFilter=1%3D1', "/Invoices?cls=rep&SQLFilter=%27a%27%3D%27a%27",
                 '/Invoices?cls=rep&SQLFilter=1%3C2']
        def ask(port):
            first = [curl(port, path) for path in paths]
            # Reports asked for at once share the PDF writer's font cache.
            with ThreadPoolExecutor(max_workers=20) as pool:
                crowd = list(pool.map(lambda _: curl(port, '/Invoices?cls=rep'), range(40)))
            # Misbehaving clients while a probe asks for the blank page: the
            # program goes on answering and refuses what it should.
            hostile = None
            if options.hostile:
                hostile = subprocess.run([options.hostile, '--port', str(port), '--idle', '200', '--probes', '20',
                                          '--json-method', '', '--resource', 'Front.xml', '--probe', '/_blank',
                                          '--probe-text', 'Blank Form'],
                                         capture_output=True, text=True, timeout=300)
            return first + crowd + [curl(port, '/'), hostile]

        answers, log = serve(os.path.join(folder, 'pageapp'), dict(env, PAGEAPP_ROOT_DIRECTORY=folder), ask)
        check(answers is not None, 'the program serves', log)
        if not answers:
            return 1
        hostile = answers.pop()
        if hostile is not None:
            check(hostile.returncode == 0, 'the built program answers every probe and refuses hostile requests',
                  hostile.stdout + hostile.stderr)
        crowd, last = answers[len(paths):-1], answers[-1]
        check(all(status == 200 and body.startswith(b'%PDF-') and body.rstrip().endswith(b'%%EOF')
                  and len(body) == len(answers[4][1]) for status, body in crowd),
              'forty reports at once are whole', [(status, len(body)) for status, body in crowd])
        check(last[0] == 200, 'the program answers after them', last[0])
        for path, (status, body) in zip(paths, answers):
            if path == '/_blank' or 'cls=' in path:
                continue
            check(status == 200, path + ' answers 200', status)
            lint = subprocess.run(['xmllint', '--noout', '-'], input=body, capture_output=True)
            check(lint.returncode == 0, path + ' is well-formed', lint.stderr.decode() + body.decode('latin-1'))
        home = answers[0][1].decode()
        lines = home.split('\r')
        check('var gvmainformid="home";' in lines, 'the default page names the main form', home)
        check('<title>Home of the shop</title>' in lines, 'the page title', home)
        # A stand-alone program serves from the root.
        check('var gvBaseURL="/";' in lines, 'the base path', home)
        check(any(line.startswith('<meta name="generator" content="Build: 1.2.3.4, ') for line in lines), 'the version',
              home)
        check('Products &amp; prices' in home[home.find('<noscript>'):], 'the main form without script', home)
        detail = answers[1][1].decode().split('\r')
        check('var gvStartingParameters="%22id%3D42%22%2C%22lang%3Den%22";' in detail,
              'the URL pattern gives id and lang', detail)
        check('<title>Product</title>' in detail, 'the page of the pattern', detail)
        check(answers[2] == (200, b'<html>\r<title>Blank Form</title>\r<head></head>\r<body></body>\r</html>\r'),
              '_blank gives the five lines', answers[2])
        check('var currentlanguage="\\u0022\\u003c/script\\u003e";' in answers[3][1].decode().split('\r'),
              'a hostile language stays in its string', answers[3][1])
        report_checks(work, answers[4], failures, check)
        status, form = answers[5]
        check(status == 200 and 'Products &amp; prices' in form.decode(), 'the form through "cls=form"', answers[5])
        status, block = answers[6]
        check(status == 404 and block.startswith(b'####') and b'</script>' not in block,
              'an unknown form: 404 with the error block, its name escaped', answers[6])
        check(answers[7][0] == 500, 'an unknown report answers 500', answers[7])
        for path, (status, body) in zip(paths[8:11], answers[8:11]):
            check(status in (200, 500) and b'Access violation' not in body and b'Data type unknown' not in body,
                  path + ': an answer without the engine\'s text', (status, body[:300]))
    finally:
        shutil.rmtree(work, ignore_errors=True)
    print('%d failure(s)' % len(failures))
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
