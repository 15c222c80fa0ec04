#!/usr/bin/env python3
"""Form oracle: the form rtdocdbtest rendered without script support
(FrameworkServer.DocumentQueries writes form-single.html and
form-editable.html: the single view, and a page of four details with the
editable band) shot by headless Chromium and compared with the committed
screenshots in tests/data/oracle: at most a few pixels may differ. The
browser's log shows no console message. The screenshots are read by the
geometry oracle's PNG reader (tools/vapprender).

form_oracle.py <scratch folder> [--save]  (--save writes the screenshots
into tests/data/oracle); exit code 77 without chromium."""
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, '..', '..', '..', 'tools', 'vapprender'))
from geometry_oracle import read_png  # noqa: E402

NAMES = ['form-single', 'form-editable']
# Pixels allowed to differ (anti-aliased text edges).
THRESHOLD = 40


def shoot(chromium, html, scratch):
    page = os.path.join(scratch, 'page.html')
    with open(page, 'w') as f:
        f.write('<!DOCTYPE html><html><head><meta charset="utf-8"/></head>'
                '<body style="margin:0;background:#fff;font-family:\'Liberation Sans\';font-size:12px">\n'
                + html + '</body></html>\n')
    shot = os.path.join(scratch, 'shot.png')
    result = subprocess.run([chromium, '--headless', '--no-sandbox', '--disable-gpu', '--no-first-run',
                             '--no-default-browser-check', '--disable-background-networking',
                             '--disable-component-update', '--disable-sync', '--disable-extensions',
                             '--hide-scrollbars', '--force-device-scale-factor=1', '--enable-logging=stderr',
                             '--user-data-dir=' + os.path.join(scratch, 'profile'),
                             '--screenshot=' + shot, '--window-size=640,400', 'file://' + page],
                            capture_output=True, text=True, cwd=scratch, timeout=120)
    with open(shot, 'rb') as f:
        return f.read(), result.stderr


def main():
    folder = sys.argv[1]
    save = '--save' in sys.argv[2:]
    chromium = shutil.which('chromium')
    if not chromium:
        print('skipped: no chromium on PATH')
        return 77
    failures = 0
    for name in NAMES:
        with open(os.path.join(folder, name + '.html')) as f:
            html = f.read()
        scratch = tempfile.mkdtemp(prefix='form-oracle-')
        try:
            png, log = shoot(chromium, html, scratch)
        finally:
            shutil.rmtree(scratch, ignore_errors=True)
        committed = os.path.join(HERE, 'data', 'oracle', name + '.png')
        if save:
            with open(committed, 'wb') as f:
                f.write(png)
            continue
        console = [line for line in log.splitlines() if 'CONSOLE' in line]
        if console:
            print('FAIL %s: console messages\n%s' % (name, '\n'.join(console)))
            failures += 1
        width, height, pixels = read_png(png)
        with open(committed, 'rb') as f:
            want_width, want_height, want = read_png(f.read())
        if (width, height) != (want_width, want_height):
            print('FAIL %s: %dx%d, committed %dx%d' % (name, width, height, want_width, want_height))
            failures += 1
            continue
        differing = sum(1 for i in range(0, len(pixels), 3)
                        if max(abs(pixels[i + k] - want[i + k]) for k in range(3)) > 8)
        ok = differing <= THRESHOLD
        print('%s %s: %d pixels differ' % ('ok  ' if ok else 'FAIL', name, differing))
        failures += 0 if ok else 1
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
