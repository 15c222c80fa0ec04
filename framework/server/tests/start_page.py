#!/usr/bin/env python3
"""The start page of a browser-only application built by the real program
(`bravel --build`): its body is the run-time library's rendering of the
root page (the SysVapp plug-in's page writer), with the project's
background colour and page alignment; the head names the main form.

A designed form of such a project gets its HTML function from the
plug-in's form generator (`SysVapp_GenerateFormHtml` over the form's design
as its control description): in the form's script, or in the theme's when
the project packages its resources. The project builds against the
framework as it is, and under node (when installed) the built scripts run
over the browser run-time library: the form sets itself up from its
design, makes its label, is found through `Vapp.Forms` and answers its
rendered HTML from `GetFormHtml`.

start_page.py --bravel <bravel> --framework <framework folder>"""
import argparse
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile


RECORD = """<?xml version="1.0" encoding="utf-8"?>
<brn:BravelFile xmlns:xsd="http://www.w3.org/2001/XMLSchema"
    xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance"
    xmlns:brn="http://www.bravel.dev/palvo">
%s</brn:BravelFile>
"""


def quoted(text):
    return text.replace('&', '&amp;').replace('"', '&quot;').replace('<', '&lt;').replace('>', '&gt;')


def build(bravel, folder, options, items=(), vapp=None):
    """A stored project "webapp" made afresh and built: its options (the
    record's "Directories" section; ServerSide 0 makes it browser-only),
    its application object's properties and its items (file name, record
    text)."""
    shutil.rmtree(folder, ignore_errors=True)
    store = os.path.join(folder, '_webapp Source')
    os.makedirs(store)
    open(os.path.join(folder, 'webapp.bvp'), 'w').close()
    # The scripts as they are written: the optimiser would leave out what
    # only the test's driver calls.
    settings = dict(UseBVD=0, VappType=0, TargetPlatform='Linux', PlatformCompiler='FPC', TargetProcessor='x86_64',
                    BrowserCharSet='utf-8', ScriptOptimization=0, VappKind=1 if options.pop('ServerSide', 1) else 2)
    settings.update(options)
    properties = ''.join(' %s="%s"' % (key, quoted(str(value))) for key, value in (vapp or {}).items())
    with open(os.path.join(store, 'webapp.bvs'), 'w', encoding='utf-8') as f:
        f.write(RECORD % ('    <brn:header>\n        <brn:section brn:name="General Fields" '
                          'Version="02-07-03-12-02-01-01-03-00-04" />\n    </brn:header>\n'
                          '    <brn:config>\n        <brn:section brn:name="Directories"%s />\n    </brn:config>\n'
                          '    <brn:properties>\n        <brn:object brn:name="webappVapp" brn:class="TVapp"'
                          ' Title="\'Web app\'"%s />\n    </brn:properties>\n'
                          % (''.join(' %s="%s"' % (key, quoted(str(value))) for key, value in settings.items()),
                             properties)))
    for name, text in items:
        with open(os.path.join(store, name), 'w', encoding='utf-8') as f:
            f.write(text)
    result = subprocess.run([bravel, '--build', os.path.join(folder, 'webapp.bvp')], capture_output=True,
                            text=True, timeout=300, env=dict(os.environ, QT_QPA_PLATFORM='offscreen'))
    page = os.path.join(folder, '_webappBuild', 'webapp.html')
    text = open(page, encoding='utf-8').read() if os.path.exists(page) else None
    return result.returncode, result.stdout + result.stderr, text


def colour_value(text):
    """The colour number the application object keeps for "#RRGGBB"."""
    red, green, blue = int(text[1:3], 16), int(text[3:5], 16), int(text[5:7], 16)
    return red | green << 8 | blue << 16


# A form of 400 by 200 pixels with a label at 10, 10 of 200 by 20, as the
# designer stores it (micrometres).
FORM_SOURCE = """unit Home;

interface

uses
  SystemClasses, SystemControls, SystemControlsSTD, SystemForm;

type
  Home = class(TWebForm)
  end;

implementation

end.
"""
FORM_DESIGN = """        <brn:object brn:name="Home" brn:class="Home" Width="105833" Height="52917">
            <brn:object brn:name="Greeting" brn:class="TextLabel" Left="2646" Top="2646" Width="52917"
                Height="5292" Caption="'Hello &amp; &lt;welcome&gt;'" CanShrink="True" />
        </brn:object>
"""


def form_record(design):
    """The form Home's record: its browser code, and its design unless
    None."""
    return RECORD % ('    <brn:header />\n    <brn:config />\n' +
                     ('    <brn:properties>\n%s    </brn:properties>\n' % design if design is not None else '') +
                     '    <brn:browser>\n<![CDATA[%s]]>\n    </brn:browser>\n' % FORM_SOURCE)


# A code module of the server side.
MODULE = RECORD % ('    <brn:header />\n    <brn:config />\n    <brn:server>\n<![CDATA[unit Greeter;\n\ninterface\n\n'
                   'implementation\n\nend.\n]]>\n    </brn:server>\n')

def form_html(script):
    """The text of the _getformhtml_Home function's first array; None
    without the function."""
    start = script.find('function _getformhtml_Home(){')
    if start < 0:
        return None
    end = script.find('];', start)
    escapes = {'n': '\n', 'r': '\r', 't': '\t'}
    text = ''
    for literal in re.findall(r"'((?:[^'\\]|\\.)*)'", script[start:end]):
        i = 0
        while i < len(literal):
            if literal[i] == '\\' and literal[i + 1] == 'x':
                text += chr(int(literal[i + 2:i + 4], 16))
                i += 4
            elif literal[i] == '\\':
                text += escapes.get(literal[i + 1], literal[i + 1])
                i += 2
            else:
                text += literal[i]
                i += 1
    return text


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--bravel', required=True)
    parser.add_argument('--framework', required=True)
    options = parser.parse_args()
    failures = []

    def check(condition, text):
        if not condition:
            failures.append(text)
            print('FAIL: ' + text)

    scratch = tempfile.mkdtemp(prefix='bravel-start-page-')
    work = os.path.join(scratch, 'webapp')
    try:
        for alignment, align, colour in [(2, 'center', '#336699'), (1, 'right', '#FF8000')]:
            code, output, page = build(options.bravel, work, {'ServerSide': 0, 'MainFormName': 'Home',
                                                              'WebPageAlignment': alignment},
                                       [('Home.bfr', form_record(FORM_DESIGN))],
                                       vapp={'Background.Color': colour_value(colour)})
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
        # A designed form: its HTML function holds what the plug-in's form
        # generator wrote for it, in the form's script without packaging, in
        # the theme's script with it.
        node = shutil.which('node') or shutil.which('nodejs')
        driver = os.path.join(os.path.dirname(os.path.abspath(__file__)), 'form_driver.js')
        for packaged, script in [(0, 'Home.js'), (1, 'ProjectTheme.js')]:
            code, output, page = build(options.bravel, work, {'ServerSide': 0, 'MainFormName': 'Home',
                                                              'PackageResources': packaged,
                                                              'QKLRoot': options.framework},
                                       [('Home.bfr', form_record(FORM_DESIGN))])
            check(code == 0 and page is not None, 'the project with a form builds (packaged %d)\n%s' %
                  (packaged, output))
            path = os.path.join(work, '_webappBuild', script)
            text = open(path, encoding='utf-8').read() if os.path.exists(path) else ''
            check(text.count('function _getformhtml_Home(){') == 1, 'the form\'s HTML function is in %s' % script)
            html = form_html(text) or ''
            check('<div  id="Home_Home"' in html and 'width:400px;height:200px;' in html,
                  'the form\'s box from its design (%s)\n%s' % (script, html))
            check('id="Home_Greeting"' in html and 'left:10px;top:10px;width:200px;height:20px;' in html and
                  '>Hello &amp; &lt;welcome&gt;</div>' in html,
                  'the label as the run time writes it, its caption escaped (%s)\n%s' % (script, html))
            check(html.rstrip().endswith('</div>'), 'the form\'s HTML is whole (%s)' % script)
            if not node or code != 0:
                continue
            # The page's order: the library, the programme, the form's
            # script, the theme's.
            build_folder = os.path.join(work, '_webappBuild')
            scripts = [os.path.join(build_folder, name) for name in ['webapp.js', 'Home.js', 'ProjectTheme.js']
                       if os.path.exists(os.path.join(build_folder, name))]
            ran = subprocess.run([node, driver, os.path.join(options.framework, 'browser'), 'Home'] + scripts,
                                 capture_output=True, text=True, timeout=60, cwd=work)
            try:
                form = json.loads(ran.stdout)
            except ValueError:
                form = {}
            detail = ran.stdout + ran.stderr
            # 400 x 200 pixels of design (kept in micrometres), with the
            # window's frame, caption and allowance in pixels.
            check(form.get('name') == 'Home' and form.get('module') == 'Home' and form.get('cursor') == 'default' and
                  form.get('color') == 16777215 and form.get('history') is True and
                  form.get('attrs', []) == [408, 230, 0, 0] and form.get('window') == [408, 260],
                  'the built form sets itself up from its design (packaged %d)\n%s' % (packaged, detail))
            check(form.get('controls') == [['Greeting', True, True, True]],
                  'the form makes its label, owned by the form, and sets it up from its design (packaged %d)\n%s'
                  % (packaged, detail))
            check(form.get('found') is True and form.get('byGetter') is True,
                  'the form is found by name through Vapp.Forms and its getter (packaged %d)\n%s' % (packaged, detail))
            check(form.get('html') == html and html,
                  'GetFormHtml answers the rendered HTML (packaged %d)\n%s' % (packaged, detail))
        # An error in the form's generated code has no place in its source:
        # the build still lists it, under the form's unit.
        code, output, page = build(options.bravel, work, {'ServerSide': 0, 'PackageResources': 0,
                                                          'QKLRoot': options.framework},
                                   [('Home.bfr', form_record(FORM_DESIGN.replace(
                                       'Height="52917">', 'Height="52917" DataSource="Missing">', 1)))])
        check(code != 0 and 'There is 1 error.' in output and
              re.search(r'^Error\tBrowser\tHome\t\t\t.*Undeclared Identifier: Missing$', output, re.M) is not None,
              'an error of generated code is listed with its unit\n' + output)
        # A form without a design cannot be rendered: the build says so.
        code, output, page = build(options.bravel, work, {'ServerSide': 0, 'PackageResources': 0,
                                                          'QKLRoot': options.framework},
                                   [('Home.bfr', form_record(None))])
        check(code != 0 and 'Cannot write the HTML of form "Home": the form could not be rendered' in output,
              'a form without its design is an error\n' + output)
        # A server-side project writes no start page of its own (the server
        # answers it); its build needs fpc.
        if shutil.which('fpc'):
            code, output, page = build(options.bravel, work, {'ServerSide': 1}, [('Greeter.bkd', MODULE)])
            check(code == 0 and 'Generating Binary "webapp"' in output and page is None,
                  'no start page beside a server side\n' + output)
    finally:
        shutil.rmtree(scratch, ignore_errors=True)
    print('%d failures' % len(failures))
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
