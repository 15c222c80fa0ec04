#!/usr/bin/env python3
"""The data view of a table of 100,000 rows opened and scrolled to its last
row in the program (the shell driver over the real start-up, under
xvfb-run), next to isql-fb fetching the same rows to /dev/null, in the same
run.

A copy of the committed sample gets 100,000 orders more (isql-fb); the
driver opens the project, then the Orders table, and times the Data View
command and the scroll to the end (its "stopwatch"); isql-fb runs
SELECT * FROM "Orders" on the same database. Prints each pair and the
median of `ratio` (ours over isql-fb's). Target: 3.

  bench/data_view_bench.py --driver build/tools/shelldriver/bravel_shelldriver [--rounds 3]

Needs isql-fb and xvfb-run."""
import argparse
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
SAMPLE = os.path.join(HERE, '..', 'sample')
ROWS = 100000
TARGET = 3.0

SCRIPT = '''recent {project}
expect project.open = 1
openitem Orders
stopwatch start
action ACT_ViewDataFrame
datascroll end
stopwatch stop dataview
expect data.rows = {rows}
answer no
exit
'''


def isql(database, sql, out=subprocess.PIPE):
    return subprocess.run(['isql-fb', '-q', '-u', 'SYSDBA', database], input=sql, stdout=out,
                          stderr=subprocess.PIPE, text=True, check=True)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--driver', required=True)
    parser.add_argument('--rounds', type=int, default=3)
    args = parser.parse_args()
    for tool in ('isql-fb', 'xvfb-run'):
        if not shutil.which(tool):
            sys.exit('%s is not installed' % tool)
    work = tempfile.mkdtemp(prefix='bravel-dataview-bench-')
    try:
        shop = os.path.join(work, 'work', 'Shop')
        shutil.copytree(SAMPLE, shop)
        database = os.path.join(shop, 'Sample.Bvd')
        isql(database, 'SET TERM ^;\nEXECUTE BLOCK AS DECLARE I INTEGER = 3; BEGIN WHILE (I < %d) DO BEGIN '
                       'INSERT INTO "Orders" (ID, CUSTOMER_ID, AMOUNT) VALUES (:I, 1 + MOD(:I, 2), :I); I = I + 1; '
                       'END END^\nSET TERM ;^\nCOMMIT;\n' % (ROWS + 3))
        script = os.path.join(work, 'DataViewBench.txt')
        with open(script, 'w') as f:
            f.write(SCRIPT.format(project=os.path.join(shop, 'Sample.bvp'), rows=ROWS + 2))
        ratios = []
        for round_ in range(args.rounds):
            out = os.path.join(work, 'out.json')
            home = os.path.join(work, 'home')
            run = subprocess.run(['xvfb-run', '-a', '-s', '-screen 0 1600x1200x24', args.driver, '--fresh-home', home,
                                  script, out], capture_output=True, text=True)
            if run.returncode != 0:
                sys.exit('the driver failed:\n' + run.stderr)
            ours = float(json.load(open(out))['stopwatch.dataview'])
            start = time.monotonic()
            with open(os.devnull, 'w') as null:
                isql(database, 'SELECT * FROM "Orders";\n', out=null)
            theirs = (time.monotonic() - start) * 1000
            ratios.append(ours / theirs)
            print('round %d: data view %.0f ms, isql-fb %.0f ms, ratio %.2f' % (round_ + 1, ours, theirs, ratios[-1]))
        median = statistics.median(ratios)
        print('median ratio %.2f (target %.1f): %s' % (median, TARGET, 'met' if median <= TARGET else 'not met'))
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == '__main__':
    main()
