#!/usr/bin/env python3
"""The built server of a project under the native debugger, through the real
program: `bravel --build` of a copy of tests/data's shop project (a stored
project, tests/data/shopstore), then `bravel --debug-native` on the built
program with a breakpoint in the user's own unit1 (its code written to a
file for the command). A curl request over loopback stops there (the
request is still waiting), a watch and the call stack are read in the
user's source, a step goes to the next line, and after the continue the
request completes. Exit code 77 (skipped) without fpc, gdb or curl."""
import argparse
import os
import re
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time

class Failures:
    def __init__(self):
        self.count = 0

    def check(self, condition, text, detail=''):
        if not condition:
            self.count += 1
            print('FAIL: ' + text + ('\n' + detail if detail else ''))
        return condition


def free_port():
    with socket.socket() as s:
        s.bind(('127.0.0.1', 0))
        return s.getsockname()[1]


def wait_for_listener(port, process):
    # The program's start under gdb, not a timed check: polled until it
    # listens or the debug run ends.
    while process.poll() is None:
        try:
            with socket.create_connection(('127.0.0.1', port), timeout=1):
                return True
        except OSError:
            time.sleep(0.01)
    return False


def pids_of(program):
    found = []
    for entry in os.listdir('/proc'):
        if entry.isdigit():
            try:
                if os.path.realpath(os.readlink('/proc/%s/exe' % entry)) == program:
                    found.append(int(entry))
            except OSError:
                pass
    return found


def read_until(process, prefix, lines):
    """Reads the debug run's lines into lines up to one starting with the
    prefix; False when the run ended first."""
    for line in process.stdout:
        lines.append(line.rstrip('\n'))
        if line.startswith(prefix):
            return True
    return False


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--bravel', required=True)
    parser.add_argument('--data', required=True)
    options = parser.parse_args()
    for tool in ['fpc', 'gdb', 'curl']:
        if not shutil.which(tool):
            print(tool + ' is missing')
            return 77
    failures = Failures()
    work = tempfile.mkdtemp(prefix='bravel-debug-server-')
    debug_run = curl = None
    try:
        folder = os.path.join(work, 'shop')
        shutil.copytree(os.path.join(options.data, 'shopstore'), folder)
        env = dict(os.environ, QT_QPA_PLATFORM='offscreen')
        built = subprocess.run([options.bravel, '--build', 'shop.bvp'], cwd=folder, capture_output=True, text=True,
                               timeout=600, env=env)
        if not failures.check(built.returncode == 0, 'the shop builds', built.stdout + built.stderr):
            return 1
        program = os.path.realpath(os.path.join(folder, 'shop'))
        # The command places breakpoints in source files: the unit's code as
        # its record holds it, in a folder of its own.
        os.makedirs(os.path.join(work, 'source'))
        with open(os.path.join(folder, '_shop Source', 'unit1.bkd'), encoding='utf-8') as record:
            code = re.search(r'<!\[CDATA\[(.*?)\]\]>', record.read(), re.S).group(1)
        source = os.path.join(work, 'source', 'unit1.pas')
        with open(source, 'w', encoding='utf-8') as unit:
            unit.write(code)

        port = free_port()
        # unit1's record, line 20: "Result := 'shop test ' + Name;" in Greeting,
        # called from line 26 of TShopServer.Generate. Line 17 is blank.
        debug_run = subprocess.Popen(
            [options.bravel, '--debug-native', './shop', '--break', source + ':17', '--break', source + ':20',
             '--eval', 'Name', '--eval', 'Missing', '--stack', '--step', '--continue', '--',
             '--address', '127.0.0.1', '--port', str(port), '--workers', '2'],
            cwd=folder, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, env=env)
        if not failures.check(wait_for_listener(port, debug_run), 'the program listens under the debugger',
                              debug_run.stdout.read() if debug_run.poll() is not None else ''):
            return 1
        curl = subprocess.Popen(['curl', '-s', '--max-time', '300', 'http://127.0.0.1:%d/?cls=shop' % port],
                                stdout=subprocess.PIPE, text=True)

        lines = []
        stopped = read_until(debug_run, 'Stopped at ', lines)
        failures.check(stopped and lines[-1] == 'Stopped at unit1.pas:20', 'the request stops at the user line',
                       '\n'.join(lines))
        failures.check(curl.poll() is None, 'the request waits while the program is stopped')
        failures.check('Breakpoint %s:17: no code at this line' % source in lines, 'a line without code is told',
                       '\n'.join(lines))
        stepped = read_until(debug_run, 'Stopped at ', lines)
        failures.check(stepped and lines[-1] == 'Stopped at unit1.pas:21', 'the step goes to the next line',
                       '\n'.join(lines))
        failures.check("Name = 'ok'" in lines, 'the watch reads the parameter', '\n'.join(lines))
        failures.check('Missing = Unknown name : Missing' in lines, 'an unknown watch says so', '\n'.join(lines))
        stack = [line.strip() for line in lines if line.startswith('  ')]
        failures.check(stack[:2] == ['GREETING unit1.pas:20', 'TSHOPSERVER.GENERATE unit1.pas:26'],
                       'the call stack in the user source', '\n'.join(lines))

        answer, _ = curl.communicate(timeout=300)
        failures.check(curl.returncode == 0 and answer == 'shop test ok', 'the request completes after continuing',
                       '%r %r' % (curl.returncode, answer))
        # The program serves on until it is told to stop.
        for pid in pids_of(program):
            os.kill(pid, signal.SIGTERM)
        rest, _ = debug_run.communicate(timeout=120)
        failures.check(rest.splitlines() == ['Program ended'] and debug_run.returncode == 0,
                       'the debug run ends with the program', '%r %r' % (debug_run.returncode, rest))
    finally:
        for process in [curl, debug_run]:
            if process is not None and process.poll() is None:
                process.kill()
                process.wait()
        for pid in pids_of(os.path.realpath(os.path.join(work, 'shop', 'shop'))):
            os.kill(pid, signal.SIGKILL)
        shutil.rmtree(work, ignore_errors=True)
    return 1 if failures.count else 0


if __name__ == '__main__':
    sys.exit(main())
