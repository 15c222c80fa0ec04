#!/usr/bin/env python3
"""Checks of the generator's output through the codegen tool.

  layout   the main script's opening lines; a browser-only project ends with
           "JMain();", a project with a server side has no such line
  missing  an outside script file that is not found: the error text, exit
           code 1 and no script written
  names    node loads the browser run-time library and finds every name the
           browser System unit declares External
  hostile  identifiers and literals holding "</script>", quotes and U+2028
           give scripts node accepts and runs, readable and obfuscated
  startpage a browser-only project's start page loads its main script in
           headless Chromium: the start routine runs and prints what node
           prints, and the console shows nothing else (no script error)

Processes start with argument vectors. Exits 77 (skipped) without node, or
for startpage without chromium.
"""
import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile

WARNING = ['// WARNING: Obfuscation was not used.',
           '// It is recommended to enable Obfuscation before deployment.',
           '// That option can be found in "Project Options | Compiler" dialog.',
           '']
DECLARATIONS = ['  var gv_themevalues;', '  var gv_controlstyles;', '  var gv_invariantlocale;',
                '  var gv_currentlocale;', '  var gv_enableanimations;', '  var gv_enablescreendimming;']


def run(arguments, folder=None):
    done = subprocess.run(arguments, cwd=folder, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                          timeout=120)
    return done.returncode, done.stdout


def generate(tool, source, target, extra=()):
    return run([tool, 'js', source, '-o', target] + list(extra))


def check_layout(tool, data, node, scratch):
    failures = []
    source = os.path.join(data, 'layout', 'Layout.pas')
    for extra, ends_with_start in (([], True), (['--server-side'], False)):
        target = os.path.join(scratch, 'layout' + ''.join(extra))
        code, output = generate(tool, source, target, extra)
        if code != 0:
            return [f'layout {extra}: the tool fails (exit {code})\n{output}']
        with open(os.path.join(target, 'layout.js'), 'rb') as script:
            text = script.read().decode('utf-8')
        if '\r\n' not in text:
            failures.append('layout: lines do not end with CR LF')
        lines = text.split('\r\n')
        if lines[:10] != WARNING + DECLARATIONS:
            failures.append(f'layout {extra}: the script opens with\n' + '\n'.join(lines[:10]))
        has_start = 'JMain();' in lines
        if has_start != ends_with_start:
            failures.append(f'layout {extra}: "JMain();" present: {has_start}')
        code, output = run([node, '--check', os.path.join(target, 'layout.js')])
        if code != 0:
            failures.append(f'layout {extra}: node --check fails\n{output}')
    return failures


def check_missing(tool, data, scratch):
    target = os.path.join(scratch, 'missing-out')
    code, output = generate(tool, os.path.join(data, 'missing', 'Missing.pas'), target)
    failures = []
    if code != 1:
        failures.append(f'missing: exit code {code}, 1 expected')
    if 'Cannot find external file "nosuch.js"' not in output:
        failures.append(f'missing: no error text in\n{output}')
    if os.path.exists(target) and os.listdir(target):
        failures.append('missing: scripts were written: ' + ', '.join(os.listdir(target)))
    return failures


def external_names(system_unit):
    """Routine, class and constant names of the unit that carry External, the
    unit read as the browser side reads it (the framework's own reader)."""
    names = set()
    sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(system_unit)), 'browser', 'tests'))
    import browser_units
    text = browser_units.browser_text(system_unit)
    interface = text.split('\nimplementation', 1)[0]
    for match in re.finditer(r'^\s*(?:procedure|function)\s+(\w+)[^;]*;[^\n]*External=', interface, re.M | re.I):
        names.add(match.group(1))
    for match in re.finditer(r'^\s*(\w+)\s*=\s*class\b(?!\s+of)', interface, re.M | re.I):
        names.add(match.group(1))
    for match in re.finditer(r'^\s*(\w+)\s*=\s*-?\d+;\s*\[\'External=', interface, re.M):
        names.add(match.group(1))
    names.discard('TJObject')
    names.discard('TArray')
    return sorted(names)


def check_names(framework, node, scratch):
    browser = os.path.join(framework, 'browser')
    names = external_names(os.path.join(browser, 'System.pas'))
    if len(names) < 50:
        return [f'names: only {len(names)} names read from System.pas']
    library = ''
    for name in sorted(os.listdir(browser)):
        if name.endswith('.js'):
            with open(os.path.join(browser, name), encoding='utf-8') as script:
                library += script.read() + '\n'
    checks = 'var missing=[];\n' + ''.join(
        f'if(typeof {name}=="undefined")missing.push("{name}");\n' for name in names) + \
        'console.log(missing.join(" "));\n'
    path = os.path.join(scratch, 'names.js')
    with open(path, 'w', encoding='utf-8') as script:
        script.write(library + checks)
    code, output = run([node, path])
    if code != 0 or output.strip():
        return [f'names: not defined by the run-time library (exit {code}): {output}']
    return []


def check_hostile(tool, data, node, scratch):
    failures = []
    with open(os.path.join(data, 'hostile', 'expected.txt'), 'rb') as expected_file:
        expected = expected_file.read().decode('utf-8')
    for extra in ([], ['--obfuscate']):
        target = os.path.join(scratch, 'hostile' + ''.join(extra))
        code, output = generate(tool, os.path.join(data, 'hostile', 'Hostile.pas'), target, extra)
        if code != 0:
            failures.append(f'hostile {extra}: the tool fails (exit {code})\n{output}')
            continue
        script = os.path.join(target, 'hostile.js')
        code, output = run([node, '--check', script])
        if code != 0:
            failures.append(f'hostile {extra}: node --check fails\n{output}')
            continue
        code, output = run([node, script])
        if code != 0 or output != expected:
            failures.append(f'hostile {extra}: node exits with {code} and prints\n{output}')
    return failures


CONSOLE_LINE = re.compile(r':CONSOLE[^\]]*\] "(.*)", source: ')


def check_startpage(tool, data, scratch, chromium):
    failures = []
    with open(os.path.join(data, 'startpage', 'expected.txt'), encoding='utf-8') as expected_file:
        expected = expected_file.read().splitlines()
    for extra in ([], ['--obfuscate']):
        target = os.path.join(scratch, 'startpage' + ''.join(extra))
        code, output = generate(tool, os.path.join(data, 'startpage', 'Greeter.pas'), target,
                                ['--start-page'] + extra)
        if code != 0:
            failures.append(f'startpage {extra}: the tool fails (exit {code})\n{output}')
            continue
        # The page finds the main script where the site keeps it.
        scripts = os.path.join(target, 'Scripts', 'System')
        os.makedirs(scripts)
        shutil.move(os.path.join(target, 'greeter.js'), os.path.join(scripts, 'greeter.js'))
        page = os.path.join(target, 'greeter.html')
        profile = os.path.join(scratch, 'profile' + ''.join(extra))
        # A page from a file: no network is asked for, and the browser's own
        # background traffic is switched off.
        done = subprocess.run([chromium, '--headless', '--no-sandbox', '--disable-gpu', '--no-first-run',
                               '--no-default-browser-check', '--disable-background-networking',
                               '--disable-component-update', '--disable-sync', '--disable-extensions',
                               '--user-data-dir=' + profile, '--enable-logging=stderr', '--v=0', '--dump-dom',
                               'file://' + page],
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, timeout=120)
        messages = [match.group(1) for match in map(CONSOLE_LINE.search, done.stderr.splitlines()) if match]
        if done.returncode != 0 or messages != expected:
            failures.append(f'startpage {extra}: chromium exits with {done.returncode}, console:\n' +
                            '\n'.join(messages))
        if not re.search(r'<body>\s*</body>', done.stdout) or 'greeter.js' not in done.stdout:
            failures.append(f'startpage {extra}: the page\'s document is\n{done.stdout}')
    return failures


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('check', choices=['layout', 'missing', 'names', 'hostile', 'startpage'])
    parser.add_argument('--tool', required=True)
    parser.add_argument('--data', required=True)
    parser.add_argument('--framework', required=True)
    options = parser.parse_args()
    node = shutil.which('node') or shutil.which('nodejs')
    if not node:
        print('node is not installed: skipped')
        return 77
    tool = os.path.abspath(options.tool)
    chromium = shutil.which('chromium') or shutil.which('chromium-browser')
    if options.check == 'startpage' and not chromium:
        print('chromium is not installed (scripts/install-deps.sh installs it): skipped')
        return 77
    with tempfile.TemporaryDirectory() as scratch:
        if options.check == 'layout':
            failures = check_layout(tool, options.data, node, scratch)
        elif options.check == 'missing':
            failures = check_missing(tool, options.data, scratch)
        elif options.check == 'hostile':
            failures = check_hostile(tool, options.data, node, scratch)
        elif options.check == 'startpage':
            failures = check_startpage(tool, options.data, scratch, chromium)
        else:
            failures = check_names(options.framework, node, scratch)
    for failure in failures:
        print('FAIL ' + failure)
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
