#!/usr/bin/env python3
"""Every item's source template, in every language and on each side it has,
loads with its item kind's inline code and binds against the framework with
no diagnostic: a class a template or a generated unit names is declared on
the side it is used.

The templates are the program's own: SourceTemplates.txt, which the program
test SourceTemplates.EveryLanguageKindAndStreamEqualsTheGoldenTable keeps
equal to them. Each case is a folder project of one item, loaded and bound
by "codegen inline --bind".

  template_units.py --codegen CODEGEN --templates SourceTemplates.txt
"""
import argparse
import os
import subprocess
import sys
import tempfile

EXTENSIONS = {0: '.pas', 1: '.bas', 2: '.cs', 3: '.java'}
LANGUAGES = {0: 'Pascal', 1: 'Basic', 2: 'C#', 3: 'Java'}
KINDS = {0: 'table', 1: 'query', 2: 'form', 3: 'report', 4: 'web method', 5: 'module', 6: 'project', 9: 'widget'}
SIDES = {2: 'server', 3: 'browser'}


def read_templates(path):
    """(language, kind, stream) -> text, for an item named Orders."""
    templates = {}
    with open(path, encoding='utf-8') as table:
        for line in table:
            line = line.rstrip('\n')
            if not line or line.startswith('#'):
                continue
            language, kind, stream, *rest = line.split(' ', 3)
            text = rest[0] if rest else ''
            templates[(int(language), int(kind), int(stream))] = text.replace('\\r', '\r').replace('\\n', '\n')
    return templates


def write(path, text):
    with open(path, 'w', encoding='utf-8', newline='') as out:
        out.write(text)


def run_case(codegen, folder, templates, language, kind, stream):
    """The diagnostics of one case; empty when it binds cleanly."""
    extension = EXTENSIONS[language]
    side = SIDES[stream]
    # The application unit is the project's (Orders) "OrdersVapp"; an item
    # of any other kind is Orders of the project Shop.
    item = 'OrdersVapp' if kind == 6 else 'Orders'
    project = 'Orders' if kind == 6 else 'Shop'
    # The folder holds the unit of the side bound.
    write(os.path.join(folder, item + extension), templates[(language, kind, stream)])
    items = 'Orders=6\n' if kind == 6 else 'Orders=%d\n' % kind
    if kind == 6:
        # The project's own file gives the application unit its language.
        write(os.path.join(folder, 'Orders' + extension), '')
    write(os.path.join(folder, 'project.ini'),
          '[Project]\nName=' + project + '\nVappType=0\nTargetPlatform=Linux\nVersion=1.0.0.0\n[Items]\n' + items)
    command = [codegen, 'inline', folder, '--item', item, '--side', side, '--bind']
    result = subprocess.run(command, capture_output=True, text=True)
    if result.returncode != 0 or result.stderr.strip():
        return (result.stderr.strip() or result.stdout.strip() or 'exit %d' % result.returncode)
    return ''


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--codegen', required=True)
    parser.add_argument('--templates', required=True)
    args = parser.parse_args()
    templates = read_templates(args.templates)
    failures = []
    cases = 0
    for (language, kind, stream), text in sorted(templates.items()):
        # A report has no browser side: its item never gets that text.
        if kind not in KINDS or stream not in SIDES or not text or (kind == 3 and stream == 3):
            continue
        cases += 1
        with tempfile.TemporaryDirectory(prefix='template-units-') as folder:
            diagnostics = run_case(args.codegen, folder, templates, language, kind, stream)
        if diagnostics:
            failures.append('%s %s, %s side:\n  %s' % (LANGUAGES[language], KINDS[kind], SIDES[stream],
                                                        diagnostics.replace('\n', '\n  ')))
    for failure in failures:
        print('FAILED: ' + failure)
    print('%d templates, %d failed' % (cases, len(failures)))
    return 1 if failures or cases == 0 else 0


if __name__ == '__main__':
    sys.exit(main())
