#!/usr/bin/env python3
"""Runs QueryOracle.txt in the driver, then for every query it wrote: its
stored statement against the committed one (QueryOracle/NAME.sql), and the
rows isql-fb returns for that statement on the copy of the application
database against the rows of the query's data view, in the same order.
":TOWN" is given the value the walk typed. With --update the committed
statements are written from this run (read the diff before committing).

  QueryOracle.py DRIVER HOME SCRIPT_FOLDER OUT.json [--update]"""
import json
import os
import subprocess
import sys
import shutil

PARAMETERS = {':TOWN': "'London'"}


def isql_rows(database, sql):
    for name, value in PARAMETERS.items():
        sql = sql.replace(name, value)
    out = subprocess.run(['isql-fb', '-q', '-u', 'SYSDBA', database], input='SET LIST ON;\n' + sql + ';\n',
                         capture_output=True, text=True)
    if out.returncode != 0 or out.stderr.strip():
        raise SystemExit('isql-fb refused the statement:\n%s\n%s' % (sql, out.stderr))
    rows, values = [], []
    for line in out.stdout.splitlines():
        if not line.strip():
            if values:
                rows.append('|'.join(values))
                values = []
            continue
        parts = line.split(None, 1)
        value = parts[1].strip() if len(parts) > 1 else ''
        values.append('(null)' if value == '<null>' else value)
    if values:
        rows.append('|'.join(values))
    return rows


def main():
    driver, home, scripts, out = sys.argv[1:5]
    update = '--update' in sys.argv[5:]
    oracle = os.path.splitext(out)[0] + '-oracle'
    shutil.rmtree(oracle, ignore_errors=True)
    os.makedirs(oracle)
    env = dict(os.environ, BRAVEL_ORACLE_DIR=oracle)
    if subprocess.run([driver, '--fresh-home', home, os.path.join(scripts, 'QueryOracle.txt'), out],
                      env=env).returncode != 0:
        raise SystemExit('the walk failed')
    database = os.path.join(home, 'work', 'Shop', 'Sample.Bvd')
    failures = 0
    names = sorted(f[:-5] for f in os.listdir(oracle) if f.endswith('.json'))
    if len(names) != 8:
        raise SystemExit('the walk wrote %d queries, not 8' % len(names))
    for name in names:
        state = json.load(open(os.path.join(oracle, name + '.json')))
        sql = state['query.stored'].replace('\r\n', '\n')
        golden = os.path.join(scripts, 'QueryOracle', name + '.sql')
        if update:
            with open(golden, 'w') as f:
                f.write(sql + '\n')
        elif open(golden).read() != sql + '\n':
            print('FAILED: %s stored\n%s\ninstead of\n%s' % (name, sql, open(golden).read()))
            failures += 1
        # The database runs the statement with the stored queries it uses
        # written out.
        expected = isql_rows(database, state.get('query.system', '').replace('\r\n', '\n') or sql)
        shown = [state.get('data.row.%d' % i, '(missing)') for i in range(int(state['data.rows']))]
        print('%s: %d rows' % (name, len(expected)))
        if not expected or shown != expected:
            print('FAILED: %s shows\n  %s\nisql-fb returns\n  %s' % (name, shown, expected))
            failures += 1
    # The visual queries opened again: the design written back is the
    # stored statement, and opening changed nothing.
    reopened = sorted(f[:-9] for f in os.listdir(oracle) if f.endswith('.reopened'))
    if len(reopened) != 7:
        raise SystemExit('the walk opened %d queries again, not 7' % len(reopened))
    for name in reopened:
        state = json.load(open(os.path.join(oracle, name + '.reopened')))
        if state['query.sql'] != state['query.stored'] or state['query.modified'] != '0':
            print('FAILED: %s opened again designs\n%s\ninstead of\n%s (modified %s)' %
                  (name, state['query.sql'], state['query.stored'], state['query.modified']))
            failures += 1
    sys.exit(1 if failures else 0)


if __name__ == '__main__':
    main()
