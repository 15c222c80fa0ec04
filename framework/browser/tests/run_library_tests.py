#!/usr/bin/env python3
"""Tests of the browser run-time library (framework/browser/*.js) under node.

  names      every External declaration of the browser units is defined
  behaviour  the table of behaviour cases of behaviour.js
  program    the programs of data/ generated with the codegen tool (plain,
             obfuscated and optimized) print what their .expected files hold;
             the designed form of data/form binds with its generated code,
             and generated, runs as form_checks.js expects
  browser    the library's files loaded by a page of headless Chromium:
             browser_checks.js finds the browser's own DOM classes and
             controls working on the page (skipped without Chromium)

Processes start with argument vectors. Exits 77 (skipped) without node.
"""
import argparse
import html
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

import browser_units

HERE = os.path.dirname(os.path.abspath(__file__))

ROUTINE = re.compile(r'^\s*(?:procedure|function)\s+(\w+)', re.I)
MEMBER_ROUTINE = re.compile(r'^\s*(?:class\s+)?(?:procedure|function|constructor|destructor)\s+(\w+)', re.I)
PROPERTY = re.compile(r'^\s*property\s+(\w+)', re.I)
FIELD = re.compile(r'^\s*(\w+(?:\s*,\s*\w+)*)\s*:\s*[^=]+;', re.I)
CLASS = re.compile(r'^\s*(\w+)\s*=\s*class\b(?!\s+of)\s*(?:\((\w+)\))?\s*(;)?', re.I)
ALIAS = re.compile(r'^\s*"?(\w+)"?\s*=\s*(\w+)\s*;\s*\[[^\]]*External=', re.I)
CONSTANT = re.compile(r'^\s*(\w+)\s*=\s*[^;]+;\s*\[[^\]]*External=', re.I)
VARIABLE = re.compile(r'^\s*(\w+)\s*:\s*\w+\s*;\s*\[[^\]]*External=', re.I)
SECTION = re.compile(r'^\s*(type|const|var|uses)\b', re.I)
VISIBILITY = re.compile(r'^\s*(private|protected|public|published|strict)\b', re.I)
EXTERNAL = re.compile(r"'External=([^']*)'", re.I)


# Names generated code writes with a "_" after them (the script's reserved
# words and the globals generated code and the run time rely on, the
# browser's Image among them), compared without regard to case.
ESCAPED = {'arguments', 'await', 'catch', 'console', 'date', 'debugger', 'default', 'delete', 'enum', 'eval',
           'exceptobject', 'export', 'exports', 'extends', 'finally', 'function', 'globalthis', 'image', 'implements',
           'import', 'infinity', 'instanceof', 'json', 'let', 'math', 'module', 'nan', 'new', 'null', 'package',
           'private', 'process', 'protected', 'public', 'require', 'return', 'static', 'super', 'switch', 'symbol',
           'this', 'throw', 'typeof', 'undefined', 'var', 'void', 'yield'}


def script_name(name):
    """The name as generated code writes it."""
    return name + '_' if name.lower() in ESCAPED else name


def strip_comments(text):
    text = re.sub(r'\{[^}]*\}', '', text)
    return re.sub(r'//[^\n]*', '', text)


def read_unit(path):
    """The External declarations of one unit's interface and the files they name."""
    text = strip_comments(browser_units.browser_text(path))
    interface = re.split(r'^\s*implementation\b', text, maxsplit=1, flags=re.I | re.M)[0]
    routines, names, classes, files = set(), set(), [], set(EXTERNAL.findall(interface))
    section = None
    lines = interface.split('\n')
    i = 0
    while i < len(lines):
        line = lines[i]
        i += 1
        if SECTION.match(line):
            section = SECTION.match(line).group(1).lower()
        match = CLASS.match(line)
        if match and section == 'type':
            name, parent, single = match.group(1), match.group(2), match.group(3)
            members, private = [], False
            if not single:
                # The members up to the class's end.
                while i < len(lines) and not re.match(r'^\s*end\s*;', lines[i], re.I):
                    body = lines[i]
                    i += 1
                    if VISIBILITY.match(body):
                        private = VISIBILITY.match(body).group(1).lower() in ('private', 'strict')
                        continue
                    found = MEMBER_ROUTINE.match(body) or PROPERTY.match(body)
                    default = bool(re.search(r'\bdefault\s*;', body, re.I)) and PROPERTY.match(body)
                    if found:
                        members.append((found.group(1), private, bool(default)))
                    elif FIELD.match(body):
                        members.extend((f.strip(), private, False) for f in FIELD.match(body).group(1).split(','))
                tail = lines[i] if i < len(lines) else ''
                i += 1
            else:
                tail = line
            if EXTERNAL.search(tail):
                if not parent and name.lower() != 'tobject':
                    parent = 'TObject'
                classes.append({'name': name, 'parent': parent, 'members': members})
            continue
        if section == 'type' and ALIAS.match(line):
            names.add(('alias', ALIAS.match(line).group(1), ALIAS.match(line).group(2)))
            continue
        if not EXTERNAL.search(line):
            continue
        if ROUTINE.match(line):
            routines.add(ROUTINE.match(line).group(1))
            section = None
        elif section == 'const' and CONSTANT.match(line):
            names.add(('name', CONSTANT.match(line).group(1), None))
        elif section == 'var' and VARIABLE.match(line):
            names.add(('name', VARIABLE.match(line).group(1), None))
    return routines, names, classes, files


def read_declarations(browser):
    routines, names, classes, files = set(), set(), [], set()
    for unit in sorted(os.listdir(browser)):
        if unit.endswith('.pas'):
            r, n, c, f = read_unit(os.path.join(browser, unit))
            routines |= r
            names |= n
            classes += c
            files |= {name.strip() for value in f for name in value.split(',')}
    # A class of the script's own descends from TJObject.
    parents = {c['name'].lower(): (c['parent'] or '').lower() for c in classes}

    def jobject(name):
        name = name.lower()
        while name:
            if name == 'tjobject':
                return True
            name = parents.get(name, '')
        return False

    class_names = {c['name'].lower() for c in classes}
    declared = {'globals': [], 'routines': sorted({script_name(r) for r in routines}), 'classes': []}
    for kind, name, target in sorted(names):
        if kind == 'name' or target.lower() in class_names:
            declared['globals'].append(script_name(name))
    for c in classes:
        own = jobject(c['name'])
        # Objects of the script are reached by their public members; the
        # default property of one is its indexing.
        members = sorted({script_name(m) for m, private, default in c['members'] if not (own and (private or default))})
        # A class whose name generated code escapes keeps its own as its
        # class name.
        parent = script_name(c['parent']) if c['parent'] else c['parent']
        declared['classes'].append({'name': script_name(c['name']), 'declared': c['name'], 'parent': parent,
                                    'jobject': own, 'members': members})
    return declared, files


def run(arguments, folder=None):
    done = subprocess.run(arguments, cwd=folder, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                          timeout=120)
    return done.returncode, done.stdout


def check_names(browser, node, scratch):
    declared, files = read_declarations(browser)
    failures = []
    count = len(declared['globals']) + len(declared['routines']) + len(declared['classes'])
    if count < 200:
        failures.append(f'names: only {count} declarations read from the units')
    for name in sorted(files):
        if not os.path.isfile(os.path.join(browser, name.lower() + '.js')):
            failures.append(f'names: no file "{name.lower()}.js" for External={name}')
    path = os.path.join(scratch, 'declarations.json')
    with open(path, 'w', encoding='utf-8') as out:
        json.dump(declared, out)
    # In file-name order and reversed: no file needs the next one loaded.
    for order in ('sorted', 'reversed'):
        code, output = run([node, os.path.join(HERE, 'check_names.js'), browser, path, order])
        print(order + ': ' + output, end='')
        if code != 0:
            failures.append(f'names ({order}): exit {code}')
    return failures


def check_behaviour(browser, node):
    code, output = run([node, os.path.join(HERE, 'behaviour.js'), browser])
    print(output, end='')
    return [f'behaviour: exit {code}'] if code != 0 else []


# The controls of data/form whose generated code calls a set-up.
SET_UPS = ['TextLabel', 'Button', 'TextEdit', 'CheckBox', 'ComboBox', 'OptionButton', 'ListBox', 'DateTimeEdit',
           'Container', 'SubForm', 'TabControl', 'TabButton', 'ProgressBar', 'Timer', 'Flash', 'Repeater', 'DropDown',
           'Image', 'Band']


def check_programs(tool, framework, node, scratch):
    failures = []
    data = os.path.join(HERE, 'data')
    programs = sorted(f for f in os.listdir(data) if f.endswith('.pas'))
    for name in programs:
        stem = os.path.splitext(name)[0]
        with open(os.path.join(data, stem + '.expected'), encoding='utf-8') as expected_file:
            expected = expected_file.read()
        for extra in ([], ['--obfuscate'], ['--optimize']):
            target = os.path.join(scratch, stem + ''.join(extra))
            code, output = run([tool, 'js', os.path.join(data, name), '-o', target, '--framework', framework] + extra)
            if code != 0:
                failures.append(f'{name} {extra}: the generator fails (exit {code})\n{output}')
                continue
            code, actual = run([node, os.path.join(target, stem.lower() + '.js')], scratch)
            if code != 0 or actual != expected:
                failures.append(f'{name} {extra}: node exits with {code}; expected\n{expected}\ngot\n{actual}')
    print(f'{len(programs)} programs')
    # A designed form's generated code, with the set-up of each standard
    # control as the control library writes it, binds against the units.
    code, output = run([tool, 'inline', os.path.join(data, 'form'), '--item', 'Home', '--side', 'browser', '--bind'])
    missing = [name for name in SET_UPS if f'.Setup{name}Attrs(' not in output]
    if code != 0 or missing or 'Error' in output:
        failures.append(f'the designed form does not bind (exit {code}; no set-up of {missing})\n{output}')
    # Generated, the form runs: its image, band and timer hold what the
    # design says, and the timer's ticks run its handler.
    for extra in ([], ['--obfuscate'], ['--optimize']):
        target = os.path.join(scratch, 'form' + ''.join(extra))
        code, output = run([tool, 'js', os.path.join(data, 'form'), '-o', target, '--framework', framework] + extra)
        if code != 0:
            failures.append(f'the designed form {extra}: the generator fails (exit {code})\n{output}')
            continue
        code, output = run([node, os.path.join(HERE, 'form_checks.js'), os.path.join(target, 'webapp.js')], scratch)
        if code != 0:
            failures.append(f'the designed form {extra} runs wrong (exit {code})\n{output}')
    return failures


def check_browser(browser, scratch):
    chromium = shutil.which('chromium') or shutil.which('chromium-browser')
    if not chromium:
        return None
    files = sorted(f for f in os.listdir(browser) if f.endswith('.js'))
    files.remove('system.js')
    scripts = [os.path.join(browser, f) for f in ['system.js'] + files] + [os.path.join(HERE, 'browser_checks.js')]
    page = os.path.join(scratch, 'page.html')
    with open(page, 'w', encoding='utf-8') as out:
        out.write('<!DOCTYPE html>\n<html><head>\n')
        for script in scripts:
            out.write('<script src="file://' + html.escape(script) + '"></script>\n')
        out.write('</head><body></body></html>\n')
    profile = os.path.join(scratch, 'profile')
    done = subprocess.run([chromium, '--headless', '--no-sandbox', '--disable-gpu', '--user-data-dir=' + profile,
                           '--dump-dom', 'file://' + page], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                          text=True, timeout=120)
    match = re.search(r'data-result="([^"]*)"', done.stdout)
    result = html.unescape(match.group(1)) if match else 'no result in the page'
    print('browser: ' + result)
    return [] if result == 'passed' else ['browser: ' + result]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('check', choices=['names', 'behaviour', 'program', 'browser'])
    parser.add_argument('--framework', required=True)
    parser.add_argument('--tool', default='')
    options = parser.parse_args()
    node = shutil.which('node') or shutil.which('nodejs')
    if not node:
        print('node is not installed: skipped')
        return 77
    browser = os.path.join(os.path.abspath(options.framework), 'browser')
    with tempfile.TemporaryDirectory() as scratch:
        if options.check == 'names':
            failures = check_names(browser, node, scratch)
        elif options.check == 'behaviour':
            failures = check_behaviour(browser, node)
        elif options.check == 'browser':
            failures = check_browser(browser, scratch)
            if failures is None:
                print('chromium is not installed: skipped')
                return 77
        else:
            failures = check_programs(os.path.abspath(options.tool), os.path.abspath(options.framework), node,
                                      scratch)
    for failure in failures:
        print('FAIL ' + failure)
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
