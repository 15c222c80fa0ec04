#!/usr/bin/env python3
"""Requests per second of the served form page of an application built by
the real program, next to nginx sending the same HTML from a file, on
loopback in the same run.

The project of framework/server/tests/data/pageapp with the Orders form of
bench/data (its embedded database made by isql-fb from
framework/server/tests/data/orders.sql) is built with
`bravel --build` and served stand-alone; each path below is fetched once,
its bytes written to nginx's folder, then `wrk -t4 -c64` runs for
--seconds against ours and against nginx, back to back, --rounds times.
Prints each pair and the median of `requests_ratio` (ours over nginx's).

  bench/form_page_bench.py --bravel build/apps/bravel/bravel [--rounds 3] [--only orders] [--os-engine]

The application is served on the embedded engine's folders made as the
environment makes them for the applications it runs (SuperClassic);
--os-engine serves it on the installed engine's own settings (Super).

Needs fpc, isql-fb, curl, wrk and the nginx that scripts/install-deps.sh
--bench unpacks under /opt/bravel/nginx."""
import argparse
import os
import re
import shutil
import signal
import socket
import statistics
import subprocess
import sys
import tempfile
import time
from xml.sax.saxutils import escape

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
DATA = os.path.join(ROOT, 'framework', 'server', 'tests', 'data')
NGINX = '/opt/bravel/nginx/usr/sbin/nginx'
# The Orders form (bench/data/Orders.xml: every order, four fields bound to
# the row) added to the project; the start page and its main form without data.
PATHS = [('orders', '/OrderList?cls=form'), ('front', '/Front?cls=form'), ('page', '/')]


def free_port():
    with socket.socket() as s:
        s.bind(('127.0.0.1', 0))
        return s.getsockname()[1]


def wait_listening(port, process):
    for _ in range(3000):
        try:
            with socket.create_connection(('127.0.0.1', port), timeout=1):
                return True
        except OSError:
            if process.poll() is not None:
                return False
            time.sleep(0.01)
    return False


def stop(process):
    process.send_signal(signal.SIGTERM)
    try:
        process.wait(timeout=20)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()


def fetch(url):
    return subprocess.run(['curl', '-s', '-o', '-', url], capture_output=True, check=True, timeout=30).stdout


def wrk(url, seconds):
    """Requests per second and the count of non-2xx answers."""
    out = subprocess.run(['wrk', '-t4', '-c64', '-d%ds' % seconds, url], capture_output=True, text=True).stdout
    rate = re.search(r'Requests/sec:\s+([\d.]+)', out)
    bad = re.search(r'Non-2xx or 3xx responses:\s+(\d+)', out)
    errors = re.search(r'Socket errors:.*', out)
    return float(rate.group(1)) if rate else 0.0, int(bad.group(1)) if bad else 0, errors.group(0) if errors else ''


def tools_present():
    """Whether the tools the measurement runs are installed; prints the
    missing ones when not."""
    missing = [tool for tool in ['fpc', 'isql-fb', 'curl', 'wrk'] if not shutil.which(tool)]
    missing += [] if os.path.exists(NGINX) else [NGINX]
    if missing:
        print('missing: ' + ' '.join(missing))
    return not missing


def engine_folders(options, engine):
    """The embedded engine's variables for the database, the build and the
    served program. As the environment runs an application: its engine root
    (links to the installed engine and settings of its own, SuperClassic),
    made by the tree's own code (`bravel_fbinfo --prepare`), with lock and
    temporary folders beside it. With --os-engine: the installed engine's
    own root and settings (Debian's default, Super), as a program started
    without the environment's engine settings runs."""
    if options.os_engine:
        os.makedirs(engine)
        return {'FIREBIRD_LOCK': engine, 'FIREBIRD_TMP': engine}
    subprocess.run([options.fbinfo, '--engine', engine, '--prepare'], check=True, timeout=60)
    return {'FIREBIRD': os.path.join(engine, 'root'), 'FIREBIRD_LOCK': os.path.join(engine, 'lock'),
            'FIREBIRD_TMP': os.path.join(engine, 'tmp')}


def add_engine_options(parser):
    parser.add_argument('--fbinfo', help='bravel_fbinfo of the same build (default: beside --bravel\'s build)')
    parser.add_argument('--os-engine', action='store_true',
                        help='serve on the installed engine\'s own root (Super) instead of the environment\'s')


def check_engine_options(options):
    """Fills in --fbinfo from --bravel's build tree; False when it is missing."""
    if not options.fbinfo:
        build = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(options.bravel))))
        options.fbinfo = os.path.join(build, 'tools', 'fbinfo', 'bravel_fbinfo')
    if not options.os_engine and not os.path.exists(options.fbinfo):
        print('missing: ' + options.fbinfo)
        return False
    return True


FORM_RECORD = """<?xml version="1.0" encoding="utf-8"?>
<brn:BravelFile xmlns:xsd="http://www.w3.org/2001/XMLSchema"
    xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance"
    xmlns:brn="http://www.bravel.dev/palvo">
    <brn:header>
        <brn:section brn:name="FastLookup" Description="%(description)s" />
    </brn:header>
    <brn:config />
    <brn:properties>
%(design)s
    </brn:properties>
    <brn:server>
<![CDATA[Unit %(name)s;

Interface

Type
%(name)s = Class(Form)
End;

Implementation

End.
]]>
    </brn:server>
</brn:BravelFile>
"""


def serve_pageapp(options, work, form_xml, form_name, description, extra_sql=''):
    """The pageapp project with the form added, its database made by isql-fb
    from orders.sql and then extra_sql, built by `bravel --build` and started
    stand-alone on the engine folders of engine_folders: (process, port);
    wait_listening tells whether it serves."""
    folder = os.path.join(work, 'pageapp')
    shutil.copytree(os.path.join(DATA, 'pageapp'), folder)
    # The form's record: its design (the root object of the form's XML,
    # named by the form's class, its captions texts, bound to the table
    # under the name the database gives it) and the code a new form starts
    # with.
    with open(form_xml, encoding='utf-8') as f:
        design = f.read()
    design = design[design.index('<brn:object'):].rstrip()
    design = re.sub(r'brn:class="[^"]*"', 'brn:class="%s"' % form_name, design, count=1)
    design = re.sub(r'Caption="([^\'"][^"]*)"', r'Caption="\'\1\'"', design)
    design = design.replace('DataSource="Orders"', 'DataSource="ORDERS"')
    with open(os.path.join(folder, '_pageapp Source', form_name + '.bfr'), 'w', encoding='utf-8') as f:
        f.write(FORM_RECORD % {'name': form_name, 'description': escape(description, {'"': '&quot;'}),
                               'design': design})
    env = dict(os.environ, QT_QPA_PLATFORM='offscreen', **engine_folders(options, os.path.join(work, 'firebird')))
    script = os.path.join(work, 'make.sql')
    with open(script, 'w') as f:
        f.write("SET SQL DIALECT 3;\nCREATE DATABASE '%s' USER 'SYSDBA' DEFAULT CHARACTER SET UTF8;\n"
                "INPUT '%s';\n" % (os.path.join(folder, 'pageapp.Bvd'), os.path.join(DATA, 'orders.sql')))
        f.write(extra_sql)
    subprocess.run(['isql-fb', '-q', '-i', script], check=True, env=env, timeout=120)
    if options.async_writes:
        subprocess.run(['gfix', '-write', 'async', '-user', 'SYSDBA', os.path.join(folder, 'pageapp.Bvd')],
                       check=True, env=env, timeout=60)
    subprocess.run([options.bravel, '--build', os.path.join(folder, 'pageapp.bvp')], check=True, env=env,
                   timeout=600, stdout=subprocess.DEVNULL)
    port = free_port()
    process = subprocess.Popen([os.path.join(folder, 'pageapp'), '--address', '127.0.0.1', '--port', str(port),
                                '--workers', options.workers], env=dict(env, PAGEAPP_ROOT_DIRECTORY=folder),
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return process, port


def start_nginx(work, workers, static):
    """nginx sending the files of static: (process, port)."""
    conf = os.path.join(work, 'nginx')
    os.makedirs(conf)
    port = free_port()
    with open(os.path.join(conf, 'nginx.conf'), 'w') as f:
        f.write('daemon off;\nworker_processes %s;\npid %s/nginx.pid;\nerror_log %s/error.log;\n'
                'events { worker_connections 4096; }\nhttp {\n  access_log %s/access.log;\n'
                '  keepalive_requests 1000000;\n  client_body_temp_path %s;\n  proxy_temp_path %s;\n'
                '  fastcgi_temp_path %s;\n  uwsgi_temp_path %s;\n  scgi_temp_path %s;\n'
                '  types { text/html html; }\n  server {\n    listen 127.0.0.1:%d;\n    root %s;\n  }\n}\n'
                % ((workers,) + (conf,) * 8 + (port, static)))
    process = subprocess.Popen([NGINX, '-p', conf, '-c', os.path.join(conf, 'nginx.conf')],
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return process, port


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--bravel', required=True)
    parser.add_argument('--rounds', type=int, default=3)
    parser.add_argument('--seconds', type=int, default=5)
    parser.add_argument('--workers', default='8')
    parser.add_argument('--async-writes', action='store_true',
                        help='the database without forced writes (gfix -write async)')
    parser.add_argument('--only', help='one of: ' + ', '.join(name for name, _ in PATHS))
    add_engine_options(parser)
    options = parser.parse_args()
    paths = [(name, path) for name, path in PATHS if options.only in (None, name)]
    if not tools_present() or not check_engine_options(options):
        return 77
    work = tempfile.mkdtemp(prefix='bravel-form-bench-')
    # nginx's workers run unprivileged when it starts as root: its folder must be readable to
    # them (mkdtemp makes the folder private), else every answer is a quick 403.
    os.chmod(work, 0o755)
    ours = nginx = None
    try:
        ours, port = serve_pageapp(options, work, os.path.join(HERE, 'data', 'Orders.xml'), 'OrderList',
                                   'Every order')
        if not wait_listening(port, ours):
            print('the application does not serve')
            return 1
        static = os.path.join(work, 'static')
        os.makedirs(static)
        for name, path in paths:
            body = fetch('http://127.0.0.1:%d%s' % (port, path))
            with open(os.path.join(static, name + '.html'), 'wb') as f:
                f.write(body)
            print('%s %s: %d bytes' % (name, path, len(body)))
        nginx, nginx_port = start_nginx(work, options.workers, static)
        if not wait_listening(nginx_port, nginx):
            print('nginx does not serve')
            return 1
        for name, _ in paths:
            with open(os.path.join(static, name + '.html'), 'rb') as f:
                page = f.read()
            if fetch('http://127.0.0.1:%d/%s.html' % (nginx_port, name)) != page:
                print('nginx does not send the saved %s page' % name)
                return 1
        for name, path in paths:
            ratios = []
            for _ in range(options.rounds):
                ours_rate, ours_bad, ours_errors = wrk('http://127.0.0.1:%d%s' % (port, path), options.seconds)
                nginx_rate, _, _ = wrk('http://127.0.0.1:%d/%s.html' % (nginx_port, name), options.seconds)
                ratio = ours_rate / nginx_rate if nginx_rate else 0.0
                ratios.append(ratio)
                print('%s: ours_per_s %.0f nginx_per_s %.0f requests_ratio %.3f%s%s' % (
                    name, ours_rate, nginx_rate, ratio, ' non-2xx %d' % ours_bad if ours_bad else '',
                    ' ' + ours_errors if ours_errors else ''))
            print('%s: median requests_ratio %.3f (target 0.2)' % (name, statistics.median(ratios)))
    finally:
        for process in (nginx, ours):
            if process:
                stop(process)
        shutil.rmtree(work, ignore_errors=True)
    return 0


if __name__ == '__main__':
    sys.exit(main())
