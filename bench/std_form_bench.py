#!/usr/bin/env python3
"""Requests per second of a continuous form of 500 rows with 12 standard
controls a row (bench/data/StandardRows.xml: five bound labels, a bound
edit, a check box, two option buttons, a button, a link and a rectangle),
served by an application built by the real program, next to nginx sending
the same HTML from a file, on loopback in the same run.

The project of framework/server/tests/data/pageapp gets the form; its
embedded database is made by isql-fb from framework/server/tests/data/orders.sql
with orders 46 to 500 added. The form is fetched once (checked to hold 500
rows), its bytes written to nginx's folder, then `wrk -t4 -c64` runs for
--seconds against ours and against nginx, back to back, --rounds times.
Prints each pair and the median of `requests_ratio` (ours over nginx's).

  bench/std_form_bench.py --bravel build/apps/bravel/bravel [--rounds 3] [--async-writes] [--os-engine]

The engine folders are those of form_page_bench.py (the environment's, or
the installed engine's own with --os-engine).

Needs fpc, isql-fb, curl, wrk and the nginx that scripts/install-deps.sh
--bench unpacks under /opt/bravel/nginx."""
import argparse
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile

from form_page_bench import (HERE, add_engine_options, check_engine_options, fetch, serve_pageapp, start_nginx, stop,
                             tools_present, wait_listening)


ROWS = 500
TARGET = 0.1


def wrk(url, seconds):
    """Requests per second, non-2xx answers and socket errors; a page
    takes long to make, so a request may wait up to 30 s before it counts
    as timed out."""
    out = subprocess.run(['wrk', '-t4', '-c64', '--timeout', '30s', '-d%ds' % seconds, url], capture_output=True,
                         text=True).stdout
    rate = re.search(r'Requests/sec:\s+([\d.]+)', out)
    bad = re.search(r'Non-2xx or 3xx responses:\s+(\d+)', out)
    errors = re.search(r'Socket errors:.*', out)
    return float(rate.group(1)) if rate else 0.0, int(bad.group(1)) if bad else 0, errors.group(0) if errors else ''


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--bravel', required=True)
    parser.add_argument('--rounds', type=int, default=3)
    parser.add_argument('--seconds', type=int, default=5)
    parser.add_argument('--workers', default='8')
    parser.add_argument('--async-writes', action='store_true',
                        help='the database without forced writes (gfix -write async)')
    add_engine_options(parser)
    options = parser.parse_args()
    if not tools_present() or not check_engine_options(options):
        return 77
    work = tempfile.mkdtemp(prefix='bravel-std-form-bench-')
    # nginx's workers drop to an unprivileged user: the saved page must be
    # readable to them (mkdtemp makes the folder private).
    os.chmod(work, 0o755)
    ours = nginx = None
    try:
        extra = ''.join("INSERT INTO ORDERS VALUES (%d, %d, '%s', %d.%02d, %d);\n"
                        % (number, number % 4 + 1, 'NESW'[number % 4], number * 3, number % 100, number % 7)
                        for number in range(46, ROWS + 1)) + 'COMMIT;\n'
        ours, port = serve_pageapp(options, work, os.path.join(HERE, 'data', 'StandardRows.xml'), 'StandardRows',
                                   'Every order with twelve controls', extra)
        if not wait_listening(port, ours):
            print('the application does not serve')
            return 1
        path = '/StandardRows?cls=form'
        body = fetch('http://127.0.0.1:%d%s' % (port, path))
        # The first row's ids have no suffix, the others end in "_<row>".
        rows = len(re.findall(rb'id="StandardRows_Detail(?:_\d+)?"', body))
        controls = len(re.findall(rb'id="StandardRows_Frame(?:_\d+)?"', body))
        print('%s: %d bytes, %d detail bands, %d rectangles' % (path, len(body), rows, controls))
        if rows != ROWS or controls != ROWS:
            print('the form does not hold %d rows' % ROWS)
            return 1
        static = os.path.join(work, 'static')
        os.makedirs(static)
        with open(os.path.join(static, 'rows.html'), 'wb') as f:
            f.write(body)
        nginx, nginx_port = start_nginx(work, options.workers, static)
        if not wait_listening(nginx_port, nginx):
            print('nginx does not serve')
            return 1
        if fetch('http://127.0.0.1:%d/rows.html' % nginx_port) != body:
            print('nginx does not send the saved page')
            return 1
        ratios = []
        for _ in range(options.rounds):
            ours_rate, ours_bad, ours_errors = wrk('http://127.0.0.1:%d%s' % (port, path), options.seconds)
            nginx_rate, nginx_bad, _ = wrk('http://127.0.0.1:%d/rows.html' % nginx_port, options.seconds)
            ratio = ours_rate / nginx_rate if nginx_rate else 0.0
            ratios.append(ratio)
            print('rows: ours_per_s %.1f nginx_per_s %.0f requests_ratio %.3f%s%s%s' % (
                ours_rate, nginx_rate, ratio, ' non-2xx %d' % ours_bad if ours_bad else '',
                ' nginx non-2xx %d' % nginx_bad if nginx_bad else '', ' ' + ours_errors if ours_errors else ''))
        print('rows: median requests_ratio %.3f (target %.1f)' % (statistics.median(ratios), TARGET))
    finally:
        for process in (nginx, ours):
            if process:
                stop(process)
        shutil.rmtree(work, ignore_errors=True)
    return 0


if __name__ == '__main__':
    sys.exit(main())
