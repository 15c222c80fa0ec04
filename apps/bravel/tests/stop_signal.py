#!/usr/bin/env python3
"""The environment with the sample project open (its database attached by
the embedded engine) ends on SIGTERM, and ends cleanly: exit code 0. The
program runs offscreen in a home folder of its own."""
import argparse
import os
import shutil
import signal
import subprocess
import sys
import tempfile


def database_open(pid, name):
    """Whether the process holds the file of that name open."""
    try:
        for fd in os.listdir('/proc/%d/fd' % pid):
            try:
                if os.path.basename(os.readlink('/proc/%d/fd/%s' % (pid, fd))) == name:
                    return True
            except OSError:
                pass
    except OSError:
        pass
    return False


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--bravel', required=True)
    parser.add_argument('--sample', required=True)
    options = parser.parse_args()
    work = tempfile.mkdtemp(prefix='bravel-stop-signal-')
    try:
        sample = os.path.join(work, 'sample')
        shutil.copytree(options.sample, sample)
        home = os.path.join(work, 'home')
        os.makedirs(home)
        env = dict(os.environ, HOME=home, XDG_DATA_HOME=os.path.join(home, 'data'),
                   XDG_CONFIG_HOME=os.path.join(home, 'config'), QT_QPA_PLATFORM='offscreen')
        process = subprocess.Popen([options.bravel, os.path.join(sample, 'Sample.bvp')], env=env,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            # Until the project's database is open: then the engine has put
            # its own signal handlers in place. Open at two looks in a row:
            # the file is also opened for a moment while the project is
            # read, before it stays attached.
            looks = 0
            for _ in range(1200):
                looks = looks + 1 if database_open(process.pid, 'Sample.Bvd') else 0
                if looks >= 2 or process.poll() is not None:
                    break
                try:
                    process.wait(timeout=0.05)
                except subprocess.TimeoutExpired:
                    pass
            if process.poll() is not None:
                print('the environment ended before its project was open: %d' % process.returncode)
                return 1
            if looks < 2:
                print('the project\'s database was never opened')
                return 1
            process.send_signal(signal.SIGTERM)
            try:
                code = process.wait(timeout=60)
            except subprocess.TimeoutExpired:
                print('the environment did not end on SIGTERM')
                return 1
            if code != 0:
                print('the environment ended with %d' % code)
                return 1
        finally:
            if process.poll() is None:
                process.kill()
                process.wait()
    finally:
        shutil.rmtree(work, ignore_errors=True)
    print('ended cleanly on SIGTERM')
    return 0


if __name__ == '__main__':
    sys.exit(main())
