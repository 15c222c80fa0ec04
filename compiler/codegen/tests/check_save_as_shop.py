#!/usr/bin/env python3
"""A stored project (tests/data's shop, tests/data/shopstore: its code
modules in its folder store) saved by codegen save-as in C# and in Basic:
each module's record holds its code in the new language, the project's
record and the other files kept, a relative "Search" folder still the same
folder; the new project builds with the program's build mode and serves
?cls=shop. A unit that does not compile leaves nothing behind; a target
whose folder store exists is refused, nothing written. Exit code 77
(skipped) without fpc.

  check_save_as_shop.py --tool CODEGEN --bravel BRAVEL --data DIR
"""
import argparse
import http.client
import os
import re
import shutil
import subprocess
import sys
import tempfile
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', '..', 'tests', 'support'))
from served import serve  # noqa: E402

RECORD_CODE = re.compile(r'(<brn:server>\s*<!\[CDATA\[)(.*?)(\]\]>)', re.S)
CONVERSION_FAILED = 'Language conversion failed, due to compilation errors in the project.'


def run(command, cwd=None):
    result = subprocess.run(command, cwd=cwd, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                            timeout=600, env=dict(os.environ, QT_QPA_PLATFORM='offscreen'))
    return result.returncode, result.stdout + result.stderr


def get(port, path):
    connection = http.client.HTTPConnection('127.0.0.1', port, timeout=10)
    connection.request('GET', path)
    response = connection.getresponse()
    return response.status, response.read().decode()


def read(path):
    with open(path, encoding='utf-8') as text:
        return text.read()


def server_code(record):
    return RECORD_CODE.search(read(record)).group(2)


def snapshot(folder):
    files = {}
    for root, _, names in os.walk(folder):
        for name in names:
            path = os.path.join(root, name)
            with open(path, 'rb') as data:
                files[os.path.relpath(path, folder)] = data.read()
    return files


def main():
    if not shutil.which('fpc'):
        print('fpc is missing')
        return 77
    failures = []
    with tempfile.TemporaryDirectory() as scratch:
        shop = os.path.join(scratch, 'shop')
        shutil.copytree(os.path.join(args.data, 'shopstore'), shop)
        store = os.path.join(shop, '_shop Source')
        # A folder of the outside compiler named relative to the project.
        os.makedirs(os.path.join(scratch, 'fpclib'))
        record = os.path.join(store, 'shop.bvs')
        with open(record, encoding='utf-8') as text:
            options = text.read()
        with open(record, 'w', encoding='utf-8') as text:
            text.write(options.replace('UseBVD="0"', 'UseBVD="0" Search="../fpclib"', 1))
        for language, marker in (('csharp', 'public class TShopServer'), ('basic', 'Public Class TShopServer')):
            # One folder deeper than the project: the relative folder would
            # name another one.
            out = os.path.join(scratch, 'out-' + language, 'Shop2')
            new_project = os.path.join(out, 'Shop2.bvp')
            code, output = run([args.tool, 'save-as', os.path.join(shop, 'shop.bvp'), new_project,
                                '--lang', language])
            if code != 0:
                failures.append(f'{language}: save-as failed\n{output}')
                continue
            new_store = os.path.join(out, '_Shop2 Source')
            names = sorted(os.listdir(new_store)) if os.path.isdir(new_store) else []
            expected = sorted(['Shop2.bvs', 'unit1.bkd', 'ShopRuntime.bkd'])
            if names != expected:
                failures.append(f'{language}: records {names}, expected {expected}')
                continue
            unit = server_code(os.path.join(new_store, 'unit1.bkd'))
            if marker not in unit:
                failures.append(f'{language}: unit1 is not converted\n{unit}')
            search = re.findall(r'Search="([^"]*)"', read(os.path.join(new_store, 'Shop2.bvs')))
            if search != [os.path.join(scratch, 'fpclib')]:
                failures.append(f'{language}: search folders {search}')
            code, output = run([args.bravel, '--build', new_project])
            if code != 0 or 'Successful' not in output:
                failures.append(f'{language}: the build failed\n{output}')
                continue
            answers, log = serve(os.path.join(out, 'shop2'), {'SHOP2_ROOT_DIRECTORY': out},
                                 lambda port: [get(port, '/?cls=shop')])
            if answers != [(200, 'shop test ok')]:
                failures.append(f'{language}: serves {answers}\n{log}')

        # A folder store already in the target is someone's: nothing is
        # written.
        taken = os.path.join(scratch, 'taken')
        os.makedirs(os.path.join(taken, '_Shop3 Source'))
        with open(os.path.join(taken, '_Shop3 Source', 'unit1.bkd'), 'w', encoding='utf-8') as other:
            other.write('someone else\'s\n')
        before = snapshot(taken)
        code, output = run([args.tool, 'save-as', os.path.join(shop, 'shop.bvp'), os.path.join(taken, 'Shop3.bvp'),
                            '--lang', 'csharp'])
        if code == 0 or 'already exists' not in output or snapshot(taken) != before:
            failures.append(f'taken target: exit {code}, files {sorted(snapshot(taken))}\n{output}')

        # A compile error: the message, no target, the sources untouched.
        unit_record = os.path.join(store, 'unit1.bkd')
        text = read(unit_record).replace("Result := 'shop test ' + Name;", 'Result := Missing;')
        with open(unit_record, 'w', encoding='utf-8') as broken:
            broken.write(text)
        before = snapshot(shop)
        failed = os.path.join(scratch, 'failed')
        code, output = run([args.tool, 'save-as', os.path.join(shop, 'shop.bvp'), os.path.join(failed, 'Shop4.bvp'),
                            '--lang', 'basic'])
        if code == 0 or CONVERSION_FAILED not in output or os.path.exists(failed) or snapshot(shop) != before:
            failures.append(f'compile error: exit {code}, target made {os.path.exists(failed)}\n{output}')
    for failure in failures:
        print('FAIL ' + failure)
    return 1 if failures else 0


if __name__ == '__main__':
    parser = argparse.ArgumentParser()
    parser.add_argument('--tool', required=True)
    parser.add_argument('--bravel', required=True)
    parser.add_argument('--data', required=True)
    args = parser.parse_args()
    sys.exit(main())
