#!/usr/bin/env python3
"""The start page of a browser-only application built by the real program
(`bravel --build`): its body is the run-time library's rendering of the
root page (the SysVapp plug-in's page writer), with the project's
background colour and page alignment; the head names the main form.

start_page.py --bravel <bravel>"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile


def build(bravel, folder, options):
    with open(os.path.join(folder, 'webapp.bvp'), 'w') as f:
        f.write('[Options]\nVappType=3\nBrowserSide=1\nTitle=Web app\nBrowserCharSet=utf-8\n' +
                ''.join('%s=%s\n' % item for item in options.items()))
    with open(os.path.join(folder, 'webapp.pas'), 'w') as f:
        f.write('program webapp;\n\nbegin\nend.\n')
    shutil.rmtree(os.path.join(folder, '_webappBuild'), ignore_errors=True)
    result = subprocess.run([bravel, '--build', os.path.join(folder, 'webapp.bvp')], capture_output=True,
                            text=True, timeout=300, env=dict(os.environ, QT_QPA_PLATFORM='offscreen'))
    page = os.path.join(folder, '_webappBuild', 'webapp.html')
    text = open(page, encoding='utf-8').read() if os.path.exists(page) else None
    return result.returncode, result.stdout + result.stderr, text


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--bravel', required=True)
    options = parser.parse_args()
    failures = []

    def check(condition, text):
        if not condition:
            failures.append(text)
            print('FAIL: ' + text)

    work = tempfile.mkdtemp(prefix='bravel-start-page-')
    try:
        for alignment, align, colour in [(2, 'center', '#336699'), (1, 'right', '#FF8000')]:
            code, output, page = build(options.bravel, work, {'ServerSide': 0, 'MainFormName': 'Home',
                                                              'WebPageAlignment': alignment, 'BackgroundColor': colour})
            check(code == 0 and page is not None, 'the browser-only project builds with its start page\n' + output)
            if page is None:
                continue
            check('var gvmainformid="Home";' in page, 'the head names the main form\n' + page)
            body = page[page.find('<body'):]
            check(body.startswith('<body style="margin:0;padding:0;background:%s ;' % colour),
                  'the body carries the project\'s background colour\n' + body)
            check('<table id="__RootTable"  align="%s"  border="0"' % align in body,
                  'the root table is aligned as the project says\n' + body)
            check('<div id="__Root"' in body and body.rstrip().endswith('</body>\n</html>'),
                  'the body is the library\'s root page, then the document ends\n' + body)
            check(page.count('<body') == 1, 'one body')
        # A server-side project writes no start page of its own (the server
        # answers it); its build needs fpc.
        if shutil.which('fpc'):
            code, output, page = build(options.bravel, work, {'ServerSide': 1})
            check(code == 0 and 'Generating Binary "webapp"' in output and page is None,
                  'no start page beside a server side\n' + output)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    print('%d failures' % len(failures))
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
