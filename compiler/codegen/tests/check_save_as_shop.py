#!/usr/bin/env python3
"""A project of a source folder (tests/data's shop: its units beside the
project file) saved by codegen save-as in C# and in Basic: each unit is
written in the language beside the new project file, its program and other
files kept, a relative "Search" folder still the same folder; the new
project builds with the program's build mode and serves ?cls=shop. A unit
that does not compile leaves nothing behind; an existing unit file in the
target is refused. Exit code 77 (skipped) without fpc.

  check_save_as_shop.py --tool CODEGEN --bravel BRAVEL --data DIR
"""
import argparse
import http.client
import os
import shutil
import subprocess
import sys
import tempfile
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', '..', 'tests', 'support'))
from served import serve  # noqa: E402

SHOP_FILES = ['shop.bvp', 'shop.pas', 'unit1.pas', 'ShopRuntime.pas', 'shop.json']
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
        os.makedirs(shop)
        for name in SHOP_FILES:
            shutil.copy(os.path.join(args.data, name), shop)
        # A folder of the outside compiler named relative to the project.
        os.makedirs(os.path.join(scratch, 'fpclib'))
        with open(os.path.join(shop, 'shop.bvp'), 'a', encoding='utf-8') as project:
            project.write('Search=../fpclib\n')
        for language, extension, marker in (('csharp', '.cs', 'public class TShopServer'),
                                            ('basic', '.bas', 'Public Class TShopServer')):
            out = os.path.join(scratch, 'out-' + language)
            new_project = os.path.join(out, 'Shop2.bvp')
            code, output = run([args.tool, 'save-as', os.path.join(shop, 'shop.bvp'), new_project,
                                '--lang', language])
            if code != 0:
                failures.append(f'{language}: save-as failed\n{output}')
                continue
            names = sorted(os.listdir(out))
            expected = sorted(['Shop2.bvp', 'Shop2.pas', 'Shop2.json', 'unit1' + extension,
                               'ShopRuntime' + extension])
            if names != expected:
                failures.append(f'{language}: files {names}, expected {expected}')
                continue
            unit = read(os.path.join(out, 'unit1' + extension))
            if marker not in unit:
                failures.append(f'{language}: unit1 is not converted\n{unit}')
            if read(os.path.join(out, 'Shop2.pas')) != read(os.path.join(shop, 'shop.pas')):
                failures.append(f'{language}: the program changed')
            search = [line for line in read(new_project).splitlines() if line.startswith('Search=')]
            if search != ['Search=' + os.path.join(scratch, 'fpclib')]:
                failures.append(f'{language}: search folders {search}')
            code, output = run([args.bravel, '--build', new_project])
            if code != 0 or 'Successful' not in output:
                failures.append(f'{language}: the build failed\n{output}')
                continue
            answers, log = serve(os.path.join(out, 'shop2'), {'SHOP2_ROOT_DIRECTORY': out},
                                 lambda port: [get(port, '/?cls=shop')])
            if answers != [(200, 'shop test ok')]:
                failures.append(f'{language}: serves {answers}\n{log}')

        # A unit file already in the target is someone's: nothing is written.
        taken = os.path.join(scratch, 'taken')
        os.makedirs(taken)
        with open(os.path.join(taken, 'unit1.pas'), 'w', encoding='utf-8') as other:
            other.write('unit unit1; interface implementation end.\n')
        code, output = run([args.tool, 'save-as', os.path.join(shop, 'shop.bvp'), os.path.join(taken, 'Shop3.bvp'),
                            '--lang', 'csharp'])
        if code == 0 or 'already exists' not in output or os.listdir(taken) != ['unit1.pas']:
            failures.append(f'taken target: exit {code}, files {os.listdir(taken)}\n{output}')

        # A compile error: the message, no target, the sources untouched.
        text = read(os.path.join(shop, 'unit1.pas')).replace("Result := 'shop test ' + Name;",
                                                               'Result := Missing;')
        with open(os.path.join(shop, 'unit1.pas'), 'w', encoding='utf-8') as broken:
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
