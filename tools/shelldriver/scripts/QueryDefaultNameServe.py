#!/usr/bin/env python3
"""After QueryDefaultName.txt: the project copy holding the SQL query named
"Query" builds with `bravel --build`, its provider extending the framework's
class of the same name, and the program fpc made answers the query's Get
web method with the rows isql-fb reads for its statement. Exit code 77
(skipped) without fpc.

  QueryDefaultNameServe.py --bravel BRAVEL --home HOME --project FOLDER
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

GET = json.dumps({'SQLFilter': '', 'Parameters': '', 'StartingOffset': 0, 'PageSize': 100})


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
    work = tempfile.mkdtemp(prefix='bravel-querydefaultname-')
    try:
        built, errors = headless_build(options.bravel, os.path.join(options.project, 'Sample.bvp'), work)
        check(built.returncode == 0 and 'Successful' in built.stdout and not errors,
              'the project with the query named "Query" builds', built.stdout + built.stderr)
        program = os.path.join(options.project, 'sample')
        if built.returncode != 0 or not os.access(program, os.X_OK):
            return 1
        read = subprocess.run(['isql-fb', '-q', '-u', 'SYSDBA', os.path.join(options.project, 'Sample.Bvd')],
                              input='SELECT \'row:\' || NAME || \'|\' || CITY FROM "Customers";\n',
                              capture_output=True, text=True, env=dict(os.environ, **firebird))
        expected = [line.strip()[4:] for line in read.stdout.splitlines() if line.strip().startswith('row:')]
        check(len(expected) > 1, 'isql-fb reads the customers', read.stdout + read.stderr)
        # The query's Get web method reads the query's statement.
        answers, log = serve(program, dict(firebird, SAMPLE_ROOT_DIRECTORY=options.project),
                             lambda port: post_json(port, 'GetQuery', GET))
        check(answers is not None, 'the program serves', log)
        if not answers:
            return 1
        status, body = answers
        try:
            rows = ['%s|%s' % (row.get('NAME'), row.get('CITY')) for row in json.loads(body)['DataPage']]
        except (ValueError, KeyError, TypeError):
            rows = None
        check(status == 200 and rows == expected, 'GetQuery answers the rows isql-fb reads',
              body[:2000] + '\nexpected: ' + str(expected))
    finally:
        shutil.rmtree(work, ignore_errors=True)
    return 1 if check.failures else 0


if __name__ == '__main__':
    sys.exit(main())
