#!/usr/bin/env python3
"""The browser code of a project built by `bravel --build` reaches the
browser (tests/data/browsercode: a project whose code module puts one
mark into the page's root).

With a server side, the build puts the generated scripts, the project's
locale (one of those installed beside the program) and the files of the
project's theme folder into the resource file, the locale's table into the
main script: the scripts with
obfuscated names, as the project's "Encrypt" asks, and the readable
scripts into the build folder and the browser-module file; a second build that generates nothing
keeps them. The built program, started on a loopback port, answers its
start page at "/" and every script the page names; headless Chromium loads
the page, the programme runs once (one mark, set after the page loaded) and
the console shows nothing. In the debug mode the program answers the
scripts of the browser-module file instead.

A browser-only build of the same programme publishes its start page, its
script (obfuscated, the build folder keeping the readable one) and, when it does not package its resources, the run-time
library's files the page loads; served from the published folder, the
page runs the programme once with a clean console (the page's onload and
the script's last line both start it). With buttons of a theme style on
its form, the bundle's sheet is published, the form's HTML draws them over
it, and the button under the mouse shows its MouseOver image.

A module's script that cannot be written fails the build with the error
filed under that module.

Processes start with argument vectors. Exit code 77 (skipped) without fpc or
chromium.

  build_browser_code.py --bravel BRAVEL --data DIR
"""
import argparse
import functools
import http.client
import http.server
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import threading
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', '..', 'tests', 'support'))
from checks import Checks  # noqa: E402
from project_record import set_options  # noqa: E402
from served import serve  # noqa: E402

THEME_PICTURE = b'GIF89a\x01\x00\x01\x00\x00\x00\x00;'
CONSOLE_LINE = re.compile(r':CONSOLE[^\]]*\] "(.*)", source: ')
SCRIPT_SOURCE = re.compile(r'<script[^>]*\ssrc="([^"]+)"')


def records(path):
    """name -> (type, data) of a resource file; None when it is missing."""
    if not os.path.exists(path):
        return None
    with open(path, 'rb') as stream:
        data = stream.read()
    found = {}
    count, = struct.unpack_from('<i', data, 0)
    at = 4
    for _ in range(count):
        fields = []
        for _ in range(3):
            size, = struct.unpack_from('<i', data, at)
            at += 4
            fields.append(data[at:at + size])
            at += size
        # Names compare ignoring case.
        found[fields[0].decode('latin-1').lower()] = (fields[1].decode('latin-1'), fields[2])
    return found


def write_records(path, found):
    """A resource file of name -> (type, data)."""
    data = struct.pack('<i', len(found))
    for name, (kind, content) in found.items():
        for field in (name.encode('latin-1'), kind.encode('latin-1'), content):
            data += struct.pack('<i', len(field)) + field
    with open(path, 'wb') as stream:
        stream.write(data)


def main_script(port):
    """The start page's main script as the program answers it."""
    connection = http.client.HTTPConnection('127.0.0.1', port, timeout=20)
    connection.request('GET', '/')
    page = connection.getresponse().read().decode('utf-8', 'replace')
    sources = [source.replace('&amp;', '&') for source in SCRIPT_SOURCE.findall(page)
               if re.search(r'/tally\.js\?cls=code', source, re.I)]
    if not sources:
        return page
    connection = http.client.HTTPConnection('127.0.0.1', port, timeout=20)
    connection.request('GET', sources[0])
    return connection.getresponse().read().decode('utf-8', 'replace')


def build(bravel, project):
    result = subprocess.run([bravel, '--build', project], capture_output=True, text=True, timeout=600,
                            env=dict(os.environ, QT_QPA_PLATFORM='offscreen'))
    return result.returncode, result.stdout + result.stderr


def load_page(chromium, url, profile):
    """The page's document after its load, and the console's messages."""
    done = subprocess.run([chromium, '--headless', '--no-sandbox', '--disable-gpu', '--no-first-run',
                           '--no-default-browser-check', '--disable-background-networking',
                           '--disable-component-update', '--disable-sync', '--disable-extensions',
                           '--user-data-dir=' + profile, '--enable-logging=stderr', '--v=0', '--dump-dom', url],
                          stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, timeout=120)
    messages = [match.group(1) for match in map(CONSOLE_LINE.search, done.stderr.splitlines()) if match]
    return done.returncode, done.stdout, messages


def check_page(check, label, code, document, messages):
    check(code == 0, label + ': chromium loads the page', document)
    check(document.count('id="TallyRan"') == 1, label + ': the browser code ran once, after the page loaded',
          document)
    check(messages == [], label + ': the console is clean', '\n'.join(messages))


def server_side(options, chromium, work, check):
    folder = os.path.join(work, 'served')
    shutil.copytree(options.data, folder)
    project = os.path.join(folder, 'Tally.bvp')
    # A picture of the project's theme folder, which the resources carry
    # under its name in the folder.
    os.makedirs(os.path.join(folder, '_TallyTheme', 'img'))
    with open(os.path.join(folder, '_TallyTheme', 'img', 'mark.gif'), 'wb') as picture:
        picture.write(THEME_PICTURE)
    # One of the locales installed beside the program.
    set_options(folder, {'DefaultLocale': 'Deutsch (Deutschland)'})
    code, output = build(options.bravel, project)
    check(code == 0 and 'Successful' in output, 'the project builds', output)
    if code != 0:
        return
    locale = (records(os.path.join(folder, 'Tally.Bvr')) or {}).get('defaultlocale.xml', ('', b''))[1]
    check(b'brn:name="Deutsch (Deutschland)"' in locale and b"'EUR'" in locale,
          'the resource file holds the project\'s locale', locale[:300])
    with open(os.path.join(folder, '_TallyBuild', 'tally.js'), 'rb') as text:
        main_script = text.read()
    check(b'gv_currentlocale = {' in main_script and b'Dezember' in main_script,
          'the main script holds the table of the project\'s locale')
    bvr = os.path.join(folder, 'Tally.Bvr')
    bdm = os.path.join(folder, '_TallyBuild', 'Tally.bdm')
    check((records(bvr) or {}).get('img/mark.gif', ('', b''))[1] == THEME_PICTURE,
          'the resource file holds the theme folder\'s picture', sorted(records(bvr) or {}))

    def scripts_shipped(label):
        # The project encrypts its scripts (the option's default): the
        # resource file's have obfuscated names, the browser-module file and
        # the build folder (what the debugger reads) the readable ones.
        resources, modules = records(bvr) or {}, records(bdm) or {}
        script = resources.get('tally.js', ('', b''))
        check(script[0] == '' and b'function JMain(){' in script[1] and b'function RegClasses(){' not in script[1],
              label + ': the resource file holds the obfuscated main script', sorted(resources))
        readable = modules.get('tally.js', ('', b''))[1]
        check(b'function RegClasses(){' in readable,
              label + ': the browser-module file holds the readable script', sorted(modules))
        with open(os.path.join(folder, '_TallyBuild', 'tally.js'), 'rb') as text:
            check(text.read() == readable, label + ': the build folder holds the readable script')
        return script[1]

    first = scripts_shipped('first build')
    code, output = build(options.bravel, project)
    check(code == 0, 'the second build succeeds', output)
    check(scripts_shipped('a build that generates nothing') == first, 'the second build keeps the script')

    def ask(port):
        connection = http.client.HTTPConnection('127.0.0.1', port, timeout=20)
        connection.request('GET', '/')
        response = connection.getresponse()
        page = response.status, response.read().decode('utf-8', 'replace')
        sources = [source.replace('&amp;', '&') for source in SCRIPT_SOURCE.findall(page[1])]
        answers = {}
        for source in sources:
            connection = http.client.HTTPConnection('127.0.0.1', port, timeout=20)
            connection.request('GET', source)
            response = connection.getresponse()
            answers[source] = response.status, response.read().decode('utf-8', 'replace')
        loaded = load_page(chromium, 'http://127.0.0.1:%d/' % port, os.path.join(work, 'profile-served'))
        connection = http.client.HTTPConnection('127.0.0.1', port, timeout=20)
        connection.request('GET', '/img/mark.gif')
        response = connection.getresponse()
        picture = response.status, response.getheader('Content-Type'), response.read()
        return page, answers, loaded, picture

    answer, log = serve(os.path.join(folder, 'tally'), {'TALLY_ROOT_DIRECTORY': folder}, ask)
    check(answer is not None, 'the program serves', log)
    if not answer:
        return
    (status, page), answers, loaded, picture = answer
    check(picture == (200, 'image/gif', THEME_PICTURE), 'the theme folder\'s picture is served', picture)
    check(status == 200 and '<div id="__Root"' in page, 'the start page is served at /', page)
    main = [source for source in answers if re.search(r'/tally\.js\?cls=code', source, re.I)]
    check(len(main) == 1, 'the page loads the main script', page)
    for source, (script_status, text) in answers.items():
        check(script_status == 200 and 'does not exist' not in text, 'the script is served: ' + source, text)
    if main:
        check('function JMain(){' in answers[main[0]][1], 'the main script is the generated one')
    check_page(check, 'served', *loaded)


def debug_run(options, work, check):
    """In the debug mode the program answers the scripts of the build
    folder's browser-module file, which the debugger reads too."""
    folder = os.path.join(work, 'debug')
    shutil.copytree(options.data, folder)
    project = os.path.join(folder, 'Tally.bvp')
    code, output = build(options.bravel, project)
    check(code == 0, 'the stand-alone project builds', output)
    bdm = os.path.join(folder, '_TallyBuild', 'Tally.bdm')
    modules = records(bdm)
    check(modules and 'tally.js' in modules, 'the browser-module file holds the main script', modules)
    if code != 0 or not modules:
        return
    write_records(bdm, {name: (kind, b'// from the debug modules\r\n' + content)
                        for name, (kind, content) in modules.items()})
    answer, log = serve(os.path.join(folder, 'tally'), {'TALLY_ROOT_DIRECTORY': folder}, main_script,
                        arguments=['-x'])
    check(answer is not None and answer.startswith('// from the debug modules'),
          'a debug run serves the browser-module file\'s script', answer or log)


def browser_only(options, chromium, work, check, packaged):
    label = 'browser-only, packaged' if packaged else 'browser-only'
    folder = os.path.join(work, label.replace(', ', '-'))
    shutil.copytree(options.data, folder)
    project = os.path.join(folder, 'Tally.bvp')
    # A browser-only project (kind 2). Packaged, the run-time library's
    # files are part of the main script; otherwise the page loads them
    # beside it.
    set_options(folder, {'VappKind': '2', 'PackageResources': str(int(packaged))})
    code, output = build(options.bravel, project)
    check(code == 0 and 'Successful' in output, label + ': the project builds', output)
    published = os.path.join(folder, '_TallyBuild', 'Pub')
    pages = [name for name in os.listdir(published) if name.lower() == 'tally.html'] \
        if os.path.isdir(published) else []
    page = os.path.join(published, pages[0] if pages else 'Tally.html')
    check(os.path.isfile(page), label + ': the start page is published', output)
    if not os.path.isfile(page):
        return
    with open(page, encoding='utf-8') as text:
        sources = SCRIPT_SOURCE.findall(text.read())
    missing = [source for source in sources if not os.path.isfile(os.path.join(published, source))]
    check(sources and not missing, label + ': every script the page loads is published', missing)
    # The project encrypts its scripts: the published main script has
    # obfuscated names, the build folder (what the debugger reads) the
    # readable ones.
    main_scripts = [source for source in sources if os.path.basename(source).lower() == 'tally.js']
    if main_scripts:
        with open(os.path.join(published, main_scripts[0]), 'rb') as text:
            shipped = text.read()
        with open(os.path.join(folder, '_TallyBuild', 'tally.js'), 'rb') as text:
            readable = text.read()
        check(b'function JMain(){' in shipped and b'function RegClasses(){' not in shipped,
              label + ': the published main script is obfuscated', shipped[:300])
        check(b'function RegClasses(){' in readable, label + ': the build folder holds the readable script',
              readable[:300])
    else:
        check(False, label + ': the page loads the main script', sources)
    library = [source for source in sources if os.path.basename(source) in ('system.js', 'systemdom.js')]
    check(len(library) == (0 if packaged else 2), label + ': the page loads the library\'s files it needs', sources)
    handler = functools.partial(QuietHandler, directory=published)
    server = http.server.ThreadingHTTPServer(('127.0.0.1', 0), handler)
    thread = threading.Thread(target=server.serve_forever, daemon=True)
    thread.start()
    try:
        loaded = load_page(chromium, 'http://127.0.0.1:%d/%s' % (server.server_address[1], os.path.basename(page)),
                           os.path.join(work, 'profile-' + os.path.basename(folder)))
    finally:
        server.shutdown()
        server.server_close()
    check_page(check, label, *loaded)


def styled_browser_only(options, chromium, work, check):
    """A packaged browser-only build whose form holds two buttons of the
    theme's "Default" style: the bundle's sheet is published, the form's HTML
    (in the theme's script) draws the buttons over it, and in Chromium the
    button under the mouse shows its MouseOver image where the theme
    script's style table places it."""
    from build_style_bundles import set_design, styled_button
    folder = os.path.join(work, 'styled')
    shutil.copytree(options.data, folder)
    set_options(folder, {'VappKind': '2', 'PackageResources': '1'})
    set_design(os.path.join(folder, '_Tally Source', 'Main.bfr'),
               styled_button('Go', 10583) + styled_button('Stop', 52917))
    code, output = build(options.bravel, os.path.join(folder, 'Tally.bvp'))
    check(code == 0 and 'Successful' in output, 'styled: the project builds', output)
    published = os.path.join(folder, '_TallyBuild', 'Pub')
    scripts = os.path.join(published, 'Scripts', 'System')
    themes = [name for name in os.listdir(scripts) if name.lower() not in ('tally.js',)] \
        if os.path.isdir(scripts) else []
    check(len(themes) == 1, 'styled: the theme\'s script is published', themes)
    if len(themes) != 1:
        return
    with open(os.path.join(scripts, themes[0]), encoding='utf-8') as text:
        theme_script = text.read()
    drawn = re.search(r"Main_GoBackground[^>]*background-image:url\(\\'(Images/System/[^\\']+)\\'\)", theme_script)
    check(drawn is not None, 'styled: the form\'s HTML draws the button over the bundle\'s sheet', theme_script[:3000])
    if not drawn:
        return
    check(os.path.isfile(os.path.join(published, drawn.group(1))), 'styled: the sheet is published', drawn.group(1))
    over = re.search(r'state:"MouseOver"[^\]]*?image:"Go\.png",slice:"",src:"[^"]*",bundle:"[^"]*",'
                     r'position:"([^"]*)"', theme_script)
    check(over is not None, 'styled: the style table holds the MouseOver image', theme_script[:3000])
    if not over:
        return
    handler = functools.partial(QuietHandler, directory=published)
    server = http.server.ThreadingHTTPServer(('127.0.0.1', 0), handler)
    thread = threading.Thread(target=server.serve_forever, daemon=True)
    thread.start()
    browse = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', '..', 'tools', 'shelldriver',
                          'scripts', 'BrowsePage.py')
    try:
        page = [name for name in os.listdir(published) if name.lower() == 'tally.html']
        hovered = subprocess.run([sys.executable, browse, 'http://127.0.0.1:%d/%s' % (server.server_address[1],
                                  page[0] if page else 'tally.html'), os.path.join(work, 'profile-styled'),
                                  'Main_Go'], stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, timeout=120)
    finally:
        server.shutdown()
        server.server_close()
    messages = [match.group(1) for match in map(CONSOLE_LINE.search, hovered.stderr.splitlines()) if match]
    check(messages == [], 'styled: the console is clean', '\n'.join(messages))
    shown = re.search(r'id="Main_GoBackground"[^>]*background-position: ([^;"]*)', hovered.stdout)
    check(shown is not None and shown.group(1) == over.group(1),
          'styled: the button under the mouse shows its MouseOver image at ' + over.group(1),
          shown.group(0) if shown else hovered.stdout[:3000])


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *arguments):
        pass

    def do_GET(self):
        # The browser's own request for a site icon, which no project
        # publishes.
        if self.path == '/favicon.ico':
            self.send_response(204)
            self.end_headers()
            return
        super().do_GET()


def unwritable_script(options, work, check):
    """A module's script that cannot be written (a folder stands in its
    place) fails the build with one row filed under that module, not under
    the project, and without a place in its source."""
    folder = os.path.join(work, 'blocked')
    shutil.copytree(options.data, folder)
    os.makedirs(os.path.join(folder, '_TallyBuild', 'Main.js', 'kept'))
    code, output = build(options.bravel, os.path.join(folder, 'Tally.bvp'))
    rows = [line for line in output.splitlines() if line.startswith(('Error\t', 'Warning\t'))]
    check(code == 1 and len(rows) == 1 and rows[0].startswith('Error\tBrowser\tMain\t\t\t') and
          'Main.js' in rows[0], 'an unwritable script is the error of its module', output)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--bravel', required=True)
    parser.add_argument('--data', required=True)
    options = parser.parse_args()
    chromium = shutil.which('chromium') or shutil.which('chromium-browser')
    if not shutil.which('fpc') or not chromium:
        print('fpc or chromium is missing (scripts/install-deps.sh installs them)')
        return 77
    check = Checks()
    work = tempfile.mkdtemp(prefix='bravel-browser-code-')
    try:
        server_side(options, chromium, work, check)
        unwritable_script(options, work, check)
        debug_run(options, work, check)
        for packaged in (True, False):
            browser_only(options, chromium, work, check, packaged)
        styled_browser_only(options, chromium, work, check)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    return 1 if check.failures else 0


if __name__ == '__main__':
    sys.exit(main())
