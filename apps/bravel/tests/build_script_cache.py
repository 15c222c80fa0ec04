#!/usr/bin/env python3
"""The scripts of units that did not change outlive the session: each
`bravel --build` runs in a process of its own, and the next one takes an
unchanged unit's script, with the debugger's line entries of its
statements, from the compiler cache file ("<name>.Cache" of the build
folder) the last one left.

tests/data/browsercode is copied and its code module given a routine with
a statement. After a first build the cached text of that routine is made
recognisable in the file (same length, so every count stays right); a
change to another unit's server code is built in a new process, and the script holds the
cached text, with the module's line entries as the first build wrote them.
A cache file without the line records (as written before they existed), a
damaged one and a clean rebuild (`--clean`) each give the text written
afresh. With --driver the same road is walked through the main window: each
build is a session of the environment (the shell driver, offscreen) on one
home, pressing Compile (Build for the clean rebuild), the project's
script optimization off. Exit code 77
(skipped) without fpc.

  build_script_cache.py --bravel BRAVEL --data DIR [--driver SHELLDRIVER --framework DIR]
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', '..', 'tests', 'support'))
from checks import Checks  # noqa: E402
from project_record import set_options  # noqa: E402

ROUTINE = """Function MarkText: String;
Begin
  Result := 'ran';
End;

Initialization"""
WRITTEN = b"'ran';"
CACHED = b"'RUN';"
LINES_TAG = b'BRNCompilerCache.Lines.1'


def edit_browser_code(record, old, new):
    with open(record, encoding='utf-8') as text:
        content = text.read()
    head, browser = content.split('<brn:browser>', 1)
    assert old in browser, record
    with open(record, 'w', encoding='utf-8') as text:
        text.write(head + '<brn:browser>' + browser.replace(old, new, 1))


def edit_server_code(record, old, new):
    with open(record, encoding='utf-8') as text:
        content = text.read()
    server, tail = content.split('</brn:server>', 1)
    assert old in server, record
    with open(record, 'w', encoding='utf-8') as text:
        text.write(server.replace(old, new, 1) + '</brn:server>' + tail)


def module_entries(build_folder):
    """The line map's entries of the code module, as (source, script) lines."""
    with open(os.path.join(build_folder, 'tally.js.lines'), encoding='utf-8') as text:
        return sorted((int(fields[2]), int(fields[3])) for fields in
                      (line.rstrip('\n').split('\t') for line in text) if len(fields) == 4 and fields[1] == 'Marks')


def without_lines(data):
    """The file as written before it had line records: it ends after the
    (empty) image part."""
    at = data.find(LINES_TAG)
    return data[:at - 4] if at >= 4 else data


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--bravel', required=True)
    parser.add_argument('--data', required=True)
    parser.add_argument('--driver')
    parser.add_argument('--framework')
    options = parser.parse_args()
    if not shutil.which('fpc'):
        print('fpc is missing')
        return 77
    check = Checks()
    work = tempfile.mkdtemp(prefix='bravel-scriptcache-')
    try:
        folder = os.path.join(work, 'tally')
        shutil.copytree(options.data, folder)
        source = os.path.join(folder, '_Tally Source')
        edit_browser_code(os.path.join(source, 'Marks.bkd'), ":= 'ran';", ':= MarkText;')
        edit_browser_code(os.path.join(source, 'Marks.bkd'), 'Initialization', ROUTINE)
        # A source written in the second its unit is loaded counts as
        # changed since: the module's record is dated before the first build.
        past = os.stat(os.path.join(source, 'Marks.bkd')).st_mtime - 60
        os.utime(os.path.join(source, 'Marks.bkd'), (past, past))
        if options.driver:
            # The environment writes the project's record in every session,
            # so its main program is read again; with the optimizer on, every
            # unit that program uses would be written again.
            set_options(folder, {'ScriptOptimization': '0'})
        build_folder = os.path.join(folder, '_TallyBuild')
        cache = os.path.join(build_folder, 'Tally.Cache')
        script = os.path.join(build_folder, 'tally.js')
        environment = dict(os.environ, QT_QPA_PLATFORM='offscreen', HOME=os.path.join(work, 'home'),
                           XDG_DATA_HOME=os.path.join(work, 'home', 'data'),
                           XDG_CONFIG_HOME=os.path.join(work, 'home', 'config'))
        edits = [0]

        def build(*extra):
            # Each build has a change of the main form's server code to
            # build: the browser programme's units all stand.
            edits[0] += 1
            edit_server_code(os.path.join(source, 'Main.bfr'), 'Implementation',
                             '{ edit %d }\nImplementation' % edits[0])
            if options.driver:
                return session('ACT_Build' if '--clean' in extra else 'ACT_Compile')
            done = subprocess.run([options.bravel, '--build', os.path.join(folder, 'Tally.bvp')] + list(extra),
                                  capture_output=True, text=True, timeout=600, env=environment)
            good = done.returncode == 0 and 'Successful' in done.stdout and '\nError\t' not in done.stdout
            return good, done.stdout + done.stderr

        def session(action):
            # One start of the environment: the project opened, the action
            # pressed, the environment closed (which writes the cache).
            script = os.path.join(work, 'session.txt')
            with open(script, 'w', encoding='utf-8') as text:
                if options.framework:
                    text.write('setup framework %s\n' % options.framework)
                text.write('recent %s\nexpect project.open = 1\npanel Output show\naction %s\n'
                           'expect output contains Successful\nexit\n' % (os.path.join(folder, 'Tally.bvp'), action))
            done = subprocess.run([options.driver, '--home', os.path.join(work, 'home'), script,
                                   os.path.join(work, 'session.json')],
                                  capture_output=True, text=True, timeout=600, env=environment)
            return done.returncode == 0, done.stdout + done.stderr

        def read(path):
            with open(path, 'rb') as stream:
                return stream.read()

        good, output = build()
        check(good, 'the project builds', output)
        if not good:
            return 1
        entries = module_entries(build_folder)
        check(entries != [], 'the module\'s statements have line entries', read(script).decode()[:3000])
        first = read(cache)
        # The script is there in each naming variant the build wrote (the
        # project encrypts its resource file's scripts).
        check(LINES_TAG in first and first.count(WRITTEN) >= 1,
              'the cache file holds the module\'s script and the line records', repr(first[:400]))

        def marked(data):
            return data.replace(WRITTEN, CACHED)

        cases = [
            ('the next session takes the unchanged module\'s script from the file', marked, [], True),
            ('a file without line records gives the script written afresh',
             lambda data: without_lines(marked(data)), [], False),
            ('a damaged file gives the script written afresh', lambda data: marked(data)[:len(data) // 2], [],
             False),
            ('a clean rebuild writes the script afresh', marked, ['--clean'], False),
        ]
        for label, change, extra, reused in cases:
            changed = change(read(cache))
            with open(cache, 'wb') as stream:
                stream.write(changed)
            good, output = build(*extra)
            check(good, label + ': the build succeeds', output)
            text = read(script)
            check(text.count(CACHED if reused else WRITTEN) == 1, label, text.decode(errors='replace')[:3000])
            check(module_entries(build_folder) == entries, label + ': the module keeps its line entries',
                  str(module_entries(build_folder)) + ' / ' + str(entries))
            lines = text.split(b'\r\n')
            check(all(0 <= script_line < len(lines) and lines[script_line].strip() for _, script_line in entries),
                  label + ': each entry is a line of the script', str(entries))
    finally:
        shutil.rmtree(work, ignore_errors=True)
    return 1 if check.failures else 0


if __name__ == '__main__':
    sys.exit(main())
