#!/usr/bin/env python3
"""After the table design walk (TableDesign.txt): the project copy with the
table Table1 that the designer made from nothing builds with `bravel
--build`, and the program fpc made stores a row sent to Table1's Update web
method and answers it through its Get web method; isql-fb reads it in the
database. Exit code 77 (skipped) without fpc.

  TableDesignServe.py --bravel BRAVEL --home HOME --project FOLDER

The program and isql-fb use the engine folders the walk's environment
prepared under HOME (its root holds the function library the tables'
triggers call).
"""
import argparse
import json
import os
import shutil
import subprocess
import sys
import tempfile
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', '..', 'tests', 'support'))
from checks import Checks  # noqa: E402
from served import headless_build, post_json, serve, walk_engine  # noqa: E402

GET_T = json.dumps({'SQLFilter': '', 'Parameters': '', 'StartingOffset': 0, 'PageSize': 10})
# A new row (status 2) of the designed shape: the key CODE and LABEL.
NEW_ROW = json.dumps({'ForceSubmit': False, 'DataPage': [
    {'Status': 2, 'UpdateStatus': 0, 'CODE': "a'1", 'LABEL': 'first'}]})


def rows_of(answer):
    status, body = answer
    try:
        return [(row.get('CODE'), row.get('LABEL')) for row in json.loads(body)['DataPage']]
    except (ValueError, KeyError, TypeError):
        return None


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--bravel', required=True)
    parser.add_argument('--home', required=True)
    parser.add_argument('--project', required=True)
    options = parser.parse_args()
    if not shutil.which('fpc'):
        print('fpc is missing')
        return 77
    check = Checks()
    firebird, engines = walk_engine(options.home)
    if not check(firebird is not None, "the walk's engine folder is there", str(engines)):
        return 1
    work = tempfile.mkdtemp(prefix='bravel-tabledesign-')
    try:
        built, errors = headless_build(options.bravel, os.path.join(options.project, 'Sample.bvp'), work)
        check(built.returncode == 0 and 'Successful' in built.stdout and not errors,
              'the project with the designed table builds', built.stdout + built.stderr)
        program = os.path.join(options.project, 'sample')
        if built.returncode != 0 or not os.access(program, os.X_OK):
            return 1

        def ask(port):
            return [post_json(port, 'GetTable1', GET_T), post_json(port, 'UpdateTable1', NEW_ROW),
                    post_json(port, 'GetTable1', GET_T)]

        answers, log = serve(program, dict(firebird, SAMPLE_ROOT_DIRECTORY=options.project), ask)
        check(answers is not None, 'the program serves', log)
        if not answers:
            return 1
        check(rows_of(answers[0]) == [], 'GetTable1 answers the new table empty', answers[0][1][:2000])
        check(answers[1][0] == 200 and '__jsonerror__' not in answers[1][1], 'UpdateTable1 stores a new row',
              answers[1][1][:2000])
        check(rows_of(answers[2]) == [("a'1", 'first')], 'GetTable1 answers the stored row', answers[2][1][:2000])
        read = subprocess.run(['isql-fb', '-q', '-u', 'SYSDBA', os.path.join(options.project, 'Sample.Bvd')],
                              input='SELECT \'row:\' || CODE || LABEL FROM "Table1";\n',
                              capture_output=True, text=True, env=dict(os.environ, **firebird))
        check("row:a'1first" in read.stdout, 'the database holds the row', read.stdout + read.stderr)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    return 1 if check.failures else 0


if __name__ == '__main__':
    sys.exit(main())
