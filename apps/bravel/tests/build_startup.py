#!/usr/bin/env python3
"""The build mode on a copy of the start-up project (tests/data/startapp):
its application unit gets the start-up entry points while it loads, for each
program kind (stand-alone program, plug-in and outside-server libraries, web
server module), and the built program runs its start-up: the log names the
project and its version, the application object's start handler ran (a web
method answers the text it set) and its shut-down handler runs when the
program is stopped. The web server module is a library the web server
loads: it is built, not run. Exit code 77 (skipped) without fpc."""
import argparse
import glob
import http.client
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', '..', 'tests', 'support'))
from checks import Checks  # noqa: E402
from served import serve  # noqa: E402

# A library's host: loads the library, starts it and shuts it down.
HOST = """import ctypes, sys
library = ctypes.CDLL(sys.argv[1])
library.StartupProc()
library.ShutdownProc()
print('started')
"""


def post(port, path, body):
    connection = http.client.HTTPConnection('127.0.0.1', port, timeout=20)
    connection.request('POST', path, body=body, headers={'Content-Type': 'application/json'})
    response = connection.getresponse()
    return response.status, response.read().decode()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--bravel', required=True)
    parser.add_argument('--bvrtool', required=True)
    parser.add_argument('--data', required=True)
    options = parser.parse_args()
    if not shutil.which('fpc'):
        print('fpc is missing')
        return 77
    check = Checks()
    failures = check.failures

    work = tempfile.mkdtemp(prefix='bravel-build-startup-')
    try:
        folder = os.path.join(work, 'startapp')
        shutil.copytree(options.data, folder)
        project = os.path.join(folder, 'startapp.bvp')
        record = os.path.join(folder, '_startapp Source', 'startapp.bvs')
        unit = os.path.join(folder, '_startappBuild', '_startappvapp.pas')
        # Libraries first; the program kinds last, each served after its build.
        for kind in (1, 2, 3, 0):
            # The kind is an option of the project's own record.
            with open(record, encoding='utf-8') as text:
                content = text.read()
            with open(record, 'w', encoding='utf-8') as text:
                text.write(re.sub(r'VappType="\d"', 'VappType="%d"' % kind, content))
            result = subprocess.run([options.bravel, '--build', project], capture_output=True, text=True,
                                    timeout=600, env=dict(os.environ, QT_QPA_PLATFORM='offscreen'))
            check(result.returncode == 0, 'kind %d builds' % kind, result.stdout + result.stderr)
            text = open(unit).read() if os.path.exists(unit) else ''
            expected = ["WriteToVappLog('Loading startapp [version 2.1.0.3]...');",
                        "Vapp.SetEventHandler('OnStart','AppStarted');",
                        "Vapp.SetEventHandler('OnShutdown','AppStopping');",
                        "Vapp.SetEventHandler('OnPrintHTML','AppStarted');",
                        'Vapp.OnTerminate;']
            if kind == 3:
                expected.append('SetupApacheModule(startapp_module);')
            if kind != 0:
                expected.append('Vapp.IsRunning')
            for line in expected:
                check(line in text, 'kind %d: the application unit holds %s' % (kind, line), text)
            if result.returncode != 0:
                continue
            if kind == 3:
                check(os.path.isfile(os.path.join(folder, 'libstartapp.so')), 'kind 3 is a library', result.stdout)
                continue

            catalog = os.path.join(folder, 'startapp.json')
            description = json.load(open(catalog))
            description['global']['VappType'] = kind
            json.dump(description, open(catalog, 'w'))
            subprocess.run([options.bvrtool, 'write', catalog, os.path.join(folder, 'startapp.Bvr')], check=True)
            shutil.rmtree(os.path.join(folder, 'Log'), ignore_errors=True)
            environment = {'STARTAPP_ROOT_DIRECTORY': folder}
            # A library's start-up returns once its application runs; a
            # program's serves until it is stopped.
            expected = ['Loading startapp [version 2.1.0.3]...', 'Vapp Starting...', 'The start handler ran']
            expected += (['Startup Completed', 'The shut-down handler ran'] if kind in (1, 2)
                         else ['The shut-down handler ran', 'Startup Completed'])
            if kind in (1, 2):
                # A library's host loads it (its start-up runs the start
                # handlers and returns) and later shuts it down.
                hosted = subprocess.run(
                    [sys.executable, '-c', HOST, os.path.join(folder, 'libstartapp.so')], capture_output=True,
                    text=True, timeout=120, env=dict(os.environ, **environment))
                check(hosted.returncode == 0 and hosted.stdout.strip() == 'started',
                      'kind %d: the library starts in its host' % kind, hosted.stdout + hosted.stderr)
                expected.append('Vapp Shutdown Completed.')
                log = ''.join(open(name).read() for name in glob.glob(os.path.join(folder, 'Log', '*.log')))
                check(log.count('Loading startapp [') == (2 if kind == 2 else 1) and log.count('Vapp Starting') == 1,
                      'kind %d: a running application is not started again' % kind, log)
            else:
                answers, output = serve(os.path.join(folder, 'startapp'), environment,
                                        lambda port: [post(port, '/?cls=json&jsonmethod=Started', '{}')])
                check(answers is not None, 'kind %d serves' % kind, output)
                if answers:
                    status, body = answers[0]
                    check(status == 200 and json.loads(body) == {'Text': 'started'},
                          'kind %d: the start handler set the text the web method answers' % kind, body)
            log = ''.join(open(name).read() for name in sorted(glob.glob(os.path.join(folder, 'Log', '*.log'))))
            # An event the application object does not publish, and a
            # handler it does not have, are named in the log and left.
            for line in ['The application has no event OnPrintHTML for the handler AppStarted',
                         'The application has no published method NoSuchHandler for the event OnBeforeUploadFinalize']:
                check(line in log, 'kind %d: the log holds %s' % (kind, line), log)
            at = -1
            for line in expected:
                found = log.find(line, at + 1)
                check(found > at, 'kind %d: the log holds %s, in order' % (kind, line), log)
                at = max(at, found)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
