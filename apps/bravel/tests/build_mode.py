#!/usr/bin/env python3
"""The program's build mode on copies of tests/data's shop project (a
project of the folder store, opened through the project model): a build
that serves HTTP, a rebuild that writes nothing, a rebuild after one unit
changed, an error row with its exit code, a cancelled build and an
unwritable build folder; damaged records and a loose unit beside the
project; a settings-text project file, refused; project names that are no
identifiers. Exit code 77 (skipped)
without fpc."""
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

CODE = re.compile(r'(<brn:server>\s*<!\[CDATA\[)(.*?)(\]\]>)', re.S)


def copy_shop(data, folder, project='shop'):
    """A copy of the shop under the project's name: its (empty) project file
    and its folder store "_<project> Source" with the project's record."""
    shutil.copytree(os.path.join(data, 'shopstore'), folder)
    os.rename(os.path.join(folder, 'shop.bvp'), os.path.join(folder, project + '.bvp'))
    store = os.path.join(folder, '_' + project + ' Source')
    os.rename(os.path.join(folder, '_shop Source'), store)
    os.rename(os.path.join(store, 'shop.bvs'), os.path.join(store, project + '.bvs'))
    return os.path.join(folder, project + '.bvp')


def unit_record(folder, name):
    store = [entry for entry in os.listdir(folder) if entry.endswith(' Source')][0]
    return os.path.join(folder, store, name + '.bkd')


def read_unit(folder, name):
    """The server code of a code module's record."""
    with open(unit_record(folder, name), encoding='utf-8') as record:
        return CODE.search(record.read()).group(2)


def write_unit(folder, name, text):
    path = unit_record(folder, name)
    with open(path, encoding='utf-8') as record:
        content = record.read()
    with open(path, 'w', encoding='utf-8') as record:
        record.write(CODE.sub(lambda match: match.group(1) + text + match.group(3), content, count=1))


def build(bravel, project, *extra):
    result = subprocess.run([bravel, '--build', project, *extra], capture_output=True, text=True, timeout=600,
                            env=dict(os.environ, QT_QPA_PLATFORM='offscreen'))
    return result.returncode, result.stdout, result.stderr


def newer_than(folder, stamp):
    limit = os.stat(stamp).st_mtime_ns
    found = []
    for root, dirs, files in os.walk(folder):
        for name in dirs + files:
            path = os.path.join(root, name)
            if os.stat(path).st_mtime_ns > limit:
                found.append(os.path.relpath(path, folder))
    return sorted(found)


def touch_stamp(path):
    with open(path, 'w') as stamp:
        stamp.write('')
    # Later writes must have a later time than the stamp on a coarse clock.
    os.utime(path, ns=(os.stat(path).st_mtime_ns - 10**6,) * 2)


class Failures:
    def __init__(self):
        self.count = 0

    def check(self, condition, text, detail=''):
        if not condition:
            self.count += 1
            print('FAIL: ' + text + ('\n' + detail if detail else ''))




def get(port, path):
    connection = http.client.HTTPConnection('127.0.0.1', port, timeout=10)
    connection.request('GET', path)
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
    failures = Failures()
    work = tempfile.mkdtemp(prefix='bravel-build-mode-')
    try:
        # A full build serves HTTP.
        folder = os.path.join(work, 'shop')
        project = copy_shop(options.data, folder)
        code, out, err = build(options.bravel, project)
        failures.check(code == 0, 'the shop builds', out + err)
        for line in ['Pass 1 - Project "shop", Compiling Server Code...', 'Pass 3 - Project "shop", Generating Code',
                     'Target Platform:Linux-x86_64-FPC']:
            failures.check(line in out.splitlines(), 'heading ' + line, out)
        failures.check(any(line.startswith('Successful, ') and line.endswith(' Seconds.') for line in out.splitlines()),
                       'Successful line', out)
        build_folder = os.path.join(folder, '_shopBuild')
        # The build wrote the catalog the program reads.
        failures.check(os.path.isfile(os.path.join(folder, 'shop.Bvr')), 'the build writes shop.Bvr')
        answers, log = serve(os.path.join(folder, 'shop'), {'SHOP_ROOT_DIRECTORY': folder},
                             lambda port: [get(port, path) for path in ['/?cls=test', '/?cls=shop']])
        failures.check(answers is not None, 'the program serves', log)
        if answers:
            failures.check(answers[0][0] == 200, '?cls=test answers 200', str(answers[0]))
            failures.check(answers[1] == (200, 'shop test ok'), '?cls=shop answers the class', str(answers[1]))

        # A rebuild without changes writes nothing, not even the compiler
        # cache or the record of the configuration it built with.
        stamp = os.path.join(work, 'stamp')
        touch_stamp(stamp)
        code, out, err = build(options.bravel, project)
        failures.check(code == 0 and 'Generating Binary' not in out, 'an unchanged rebuild skips fpc', out + err)
        written = newer_than(build_folder, stamp) + [name for name in ['shop'] if newer_than(folder, stamp).count(name)]
        failures.check(written == [], 'an unchanged rebuild writes nothing', str(written))

        # A generated unit deleted from the build folder is written again.
        generated = os.path.join(build_folder, '_unit1.pas')
        failures.check(os.path.exists(generated), 'the unit is generated', str(os.listdir(build_folder)))
        if os.path.exists(generated):
            os.remove(generated)
            code, out, err = build(options.bravel, project)
            failures.check(code == 0 and os.path.exists(generated), 'a deleted generated unit is written again',
                           out + err)

        # One unit changed: the map the last good build kept is read, only
        # that unit is loaded again; its file and the main program are
        # written again, only they are compiled, and the program runs the
        # new code.
        failures.check(os.path.exists(os.path.join(build_folder, 'shop.Smp')), 'a good build keeps its map',
                       str(os.listdir(build_folder)))
        text = read_unit(folder, 'unit1')
        write_unit(folder, 'unit1', text.replace("'shop test '", "'shop test, changed '"))
        touch_stamp(stamp)
        code, out, err = build(options.bravel, project)
        failures.check(code == 0, 'a one-unit rebuild', out + err)
        changed = [name for name in newer_than(build_folder, stamp) if name.endswith(('.pas', '.o'))]
        failures.check(changed == ['_unit1.o', '_unit1.pas', 'shop.o', 'shop.pas'],
                       'only the changed unit and the main program are generated and compiled', str(changed))
        answers, log = serve(os.path.join(folder, 'shop'), {'SHOP_ROOT_DIRECTORY': folder},
                             lambda port: [get(port, '/?cls=shop')])
        failures.check(answers is not None and answers[0] == (200, 'shop test, changed ok'),
                       'the rebuilt program runs the changed unit', str(answers) + log)

        # The same unit changed three times more, growing the first time (its
        # new entities take pages the kept map did not have): the map each
        # one-unit rebuild keeps reads back, so the units whose files kept
        # their dates are taken from it. A line no parser takes is slipped
        # into ShopRuntime.pas under its old date before the last build: a
        # build that loaded every unit again would fail on it.
        padding = ('procedure Padding;\nvar\n  X: Integer;\nbegin\n  X := 0;\n' + '  X := X + 1;\n' * 400 +
                   'end;\n')
        grown = text.replace('initialization\n', padding + '\ninitialization\n')
        runtime = unit_record(folder, 'ShopRuntime')
        runtime_text = read_unit(folder, 'ShopRuntime')
        for step, greeting in enumerate(['grown', 'again', 'latest']):
            if step == 2:
                runtime_times = os.stat(runtime)
                write_unit(folder, 'ShopRuntime',
                           runtime_text.replace('implementation\n', 'implementation\n\nnot a declaration\n', 1))
                os.utime(runtime, ns=(runtime_times.st_atime_ns, runtime_times.st_mtime_ns))
            write_unit(folder, 'unit1', grown.replace("'shop test '", "'shop test, %s '" % greeting))
            touch_stamp(stamp)
            code, out, err = build(options.bravel, project)
            failures.check(code == 0, 'one-unit rebuild %d in a row reads the kept map' % (step + 2), out + err)
        changed = [name for name in newer_than(build_folder, stamp) if name.endswith(('.pas', '.o'))]
        failures.check(changed == ['_unit1.o', '_unit1.pas', 'shop.o', 'shop.pas'],
                       'the last rebuild generates and compiles the changed unit only', str(changed))
        answers, log = serve(os.path.join(folder, 'shop'), {'SHOP_ROOT_DIRECTORY': folder},
                             lambda port: [get(port, '/?cls=shop')])
        failures.check(answers is not None and answers[0] == (200, 'shop test, latest ok'),
                       'the program runs the latest text', str(answers) + log)
        write_unit(folder, 'ShopRuntime', runtime_text)

        # An undefined identifier: a row with its place, exit code 1.
        write_unit(folder, 'unit1', 'unit unit1;\ninterface\nuses ShopRuntime;\n'
                   'type TShopServer = class(THttpServer) end;\n'
                   'implementation\nprocedure Touch; begin\n  x := 1;\nend;\nend.\n')
        code, out, err = build(options.bravel, project)
        failures.check(code == 1, 'an error fails the build', out + err)
        failures.check('Error\tServer\tunit1\t7\t3\tUndeclared Identifier: x' in out.splitlines(), 'the error row', out)
        failures.check('There is 1 error.' in out, 'the summary', out)

        # What only fpc finds (a routine the framework does not have) is
        # listed from fpc's own lines, with the generated file's place.
        fpc_error = os.path.join(work, 'fpcerror')
        fpc_project = copy_shop(options.data, fpc_error)
        for name, old, new in [('ShopRuntime', "procedure RunStandAloneServer; ['External=rthost'];",
                                "procedure RunStandAloneServer; ['External=rthost'];\nprocedure x; ['External=rthost'];"),
                               ('unit1', "initialization\n", "initialization\n  x;\n")]:
            write_unit(fpc_error, name, read_unit(fpc_error, name).replace(old, new))
        code, out, err = build(options.bravel, fpc_project)
        failures.check(code == 1, 'an fpc error fails the build', out + err)
        failures.check(re.search(r'^Error\tServer\tunit1\t30\t3\tIdentifier not found "x"$', out, re.M) is not None,
                       "fpc's row is placed at the unit's line and column", out)

        # fpc's message on a unit's generated file is placed in the unit's
        # own source: at the statement the generated lines were written from.
        mapped = os.path.join(work, 'mapped')
        mapped_project = copy_shop(options.data, mapped)
        write_unit(mapped, 'unit1', 'unit unit1;\ninterface\nuses ShopRuntime;\ntype TShopServer = class(THttpServer) end;\n'
                   'function Pick(N: Integer): Integer;\nimplementation\nfunction Pick(N: Integer): Integer;\n'
                   'begin\n  case N of\n    1: Result := 2;\n    1: Result := 3;\n  else\n    Result := N;\n'
                   '  end;\nend;\nend.\n')
        code, out, err = build(options.bravel, mapped_project)
        failures.check(code == 1 and 'Error\tServer\tunit1\t9\t3\tduplicate case label' in out.splitlines(),
                       "fpc's row on a generated unit names the unit's own line", out + err)

        # Cancelled: nothing of the compiler stays.
        cancelled = os.path.join(work, 'cancelled')
        code, out, err = build(options.bravel, copy_shop(options.data, cancelled), '--cancel-after', '300ms')
        failures.check(code == 1 and 'Compilation terminated by user' in out, 'a cancelled build fails', out + err)
        left = subprocess.run(['pgrep', '-f', cancelled], capture_output=True, text=True).stdout
        failures.check(left == '', 'no compiler process is left', left)

        # A project's name that is no identifier (a blank, a leading digit,
        # characters a shell would act upon) builds: the program, its units
        # and the catalog it reads are named by an identifier made of it, the
        # project's own files and its WSDL document keep the name, and the
        # Output shows it.
        for index, (name, program) in enumerate([('My Shop', 'My_Shop'), ('3d-app', '_3d_app'),
                                                 ("a&b;c'(x)", 'a_b_c__x_')]):
            named = os.path.join(work, 'named%d' % index)
            code, out, err = build(options.bravel, copy_shop(options.data, named, name))
            failures.check(code == 0 and 'Pass 1 - Project "%s", Compiling Server Code...' % name in out.splitlines(),
                           '"%s" builds' % name, out + err)
            failures.check(sorted(os.listdir(named)) == sorted(
                ['_%s Source' % name, '_%sResources' % name, '_%sBuild' % program, name + '.bvp', program + '.Bvr',
                 name + '.wsdl', program.lower()]),
                '"%s": nothing but the build, its catalog and its WSDL document is made' % name,
                str(os.listdir(named)))
            answers, log = serve(os.path.join(named, program.lower()),
                                 {program.upper() + '_ROOT_DIRECTORY': named},
                                 lambda port: [get(port, '/?cls=shop')])
            failures.check(answers == [(200, 'shop test ok')], '"%s": the program serves' % name, str(answers) + log)
        # The project's name becomes an XML name in the WSDL document.
        with open(os.path.join(work, 'named2', "a&b;c'(x).wsdl"), encoding='utf-8') as wsdl:
            document = wsdl.read()
        failures.check('<service name="a_b_c__x_Service">' in document, 'the WSDL names an XML-safe service',
                       document[:400])
        failures.check(not any(os.path.exists(os.path.join(work, n)) for n in ['b', "c'(x)", 'c']),
                       'no shell effects outside')

        # Bad input beside and in the folder store: a damaged record (an
        # item's, the project's own) fails the build naming its file and
        # leaves the store as it was; a loose unit beside the project is no
        # part of it (this one would not compile).
        for index, (record, old, new, fails) in enumerate([
                ('unit1.bkd', '</brn:server>', '</brn:serverx>', True),
                ('shop.bvs', '</brn:config>', '</brn:configx>', True),
                (None, None, None, False)]):
            bad = os.path.join(work, 'bad%d' % index)
            bad_project = copy_shop(options.data, bad)
            store = os.path.join(bad, '_shop Source')
            if record:
                path = os.path.join(store, record)
                with open(path, encoding='utf-8') as text:
                    content = text.read()
                with open(path, 'w', encoding='utf-8') as text:
                    text.write(content.replace(old, new, 1))
            else:
                with open(os.path.join(bad, 'Stray.pas'), 'w') as stray:
                    stray.write('unit Stray;\ninterface\nimplementation\nthis is no Pascal\nend.\n')
            kept = {name: open(os.path.join(store, name), 'rb').read() for name in os.listdir(store)}
            code, out, err = build(options.bravel, bad_project)
            if fails:
                failures.check(code == 1 and os.path.join(store, record) + ': XML Parse error' in out + err,
                               'a damaged %s fails the build naming its file' % record, out + err)
                # An item's record: its row names the item, its message
                # the file, as a plain error of the item.
                if record == 'unit1.bkd':
                    failures.check(any(line.startswith('Error\tServer\tunit1\t\t\t' + os.path.join(store, record) +
                                                       ': XML Parse error') for line in out.splitlines()),
                                   'the damaged item\'s row names it and its file', out)
                failures.check({name: open(os.path.join(store, name), 'rb').read() for name in os.listdir(store)} ==
                               kept, 'the store is left as it was (%s)' % record)
            else:
                failures.check(code == 0 and not os.path.exists(os.path.join(bad, '_shopBuild', '_stray.pas')),
                               'a loose unit beside the project is not built', out + err)

        # A settings text is no project of the project model: refused,
        # naming the file, and nothing beside it is made or changed.
        settings_folder = os.path.join(work, 'settings')
        os.makedirs(settings_folder)
        settings_file = os.path.join(settings_folder, 'old.bvp')
        with open(settings_file, 'w') as file:
            file.write('[Options]\nVappType=0\n')
        with open(os.path.join(settings_folder, 'old.pas'), 'w') as file:
            file.write('program old;\nbegin\nend.\n')
        code, out, err = build(options.bravel, settings_file)
        failures.check(code == 1 and settings_file + ' could not be opened as a project' in err,
                       'a settings-text project file is refused naming it', out + err)
        failures.check(sorted(os.listdir(settings_folder)) == ['old.bvp', 'old.pas'] and
                       open(settings_file).read() == '[Options]\nVappType=0\n', 'the refused project is left as it was',
                       os.listdir(settings_folder))

        # A build folder that cannot be made fails the run, naming it.
        blocked = os.path.join(work, 'blocked')
        blocked_project = copy_shop(options.data, blocked)
        with open(os.path.join(blocked, '_shopBuild'), 'w') as file:
            file.write('a file where the folder goes')
        code, out, err = build(options.bravel, blocked_project)
        failures.check(code == 1, 'an unwritable build folder fails', out + err)
        failures.check('Error\tServer\tshop\t\t\tError: Cannot write the build folder: ' +
                       os.path.join(blocked, '_shopBuild') in out.splitlines(), 'the folder is named', out)

        # Usage.
        code, out, err = build(options.bravel, os.path.join(work, 'none.bvp'))
        failures.check(code == 2, 'a missing project file is a usage error', out + err)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    return 1 if failures.count else 0


if __name__ == '__main__':
    sys.exit(main())
