#!/usr/bin/env python3
"""The standard controls in a report: rtstdpdfpage draws
tests/data/StandardReport.xml on a PDF page; the page drawn by
`pdftoppm -r 50` with the pinned faces of page_picture.py must match
tests/data/oracle/standard-page1.png (--save writes it anew), and the text of the page must hold the labels' texts and
none of the controls that draw nothing (a check box of height 0, an option
button). Usage: std_pdf_page.py <rtstdpdfpage> [--save]. Exit code 77
without poppler's tools or fonts-liberation."""
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, '..', '..', '..', 'tools', 'vapprender'))
from geometry_oracle import read_png  # noqa: E402
from page_picture import differing_pixels, draw_page, pinned_environment  # noqa: E402

THRESHOLD = 40


def main():
    if not all(shutil.which(tool) for tool in ['pdftoppm', 'pdftotext']):
        print('poppler tools not installed: skipped')
        return 77
    failures = []
    with tempfile.TemporaryDirectory() as folder:
        pdf = os.path.join(folder, 'standard.pdf')
        # The writer measures text with the faces fontconfig gives it: the
        # same pinned faces poppler draws with.
        environment = pinned_environment(folder)
        if environment is None:
            print('fonts-liberation not installed: skipped')
            return 77
        subprocess.run([sys.argv[1], os.path.join(HERE, 'data', 'StandardReport.xml'), pdf], check=True,
                       env=environment)
        text = subprocess.run(['pdftotext', pdf, '-'], check=True, capture_output=True, text=True).stdout
        for word in ['Standard controls', 'Paid', 'An edit', 'A label inside']:
            if word not in text:
                failures.append('page text lacks "%s"' % word)
        if 'Never drawn' in text:
            failures.append('a control that draws nothing was drawn')
        png = draw_page(pdf)
    if png is None:
        print('fonts-liberation not installed: skipped')
        return 77
    committed = os.path.join(HERE, 'data', 'oracle', 'standard-page1.png')
    if '--save' in sys.argv[2:]:
        with open(committed, 'wb') as f:
            f.write(png)
    width, height, pixels = read_png(png)
    with open(committed, 'rb') as f:
        want_width, want_height, want = read_png(f.read())
    if (width, height) != (want_width, want_height):
        failures.append('page %dx%d, committed %dx%d' % (width, height, want_width, want_height))
    else:
        differing = differing_pixels(width, height, pixels, want)
        if differing > THRESHOLD:
            failures.append('%d pixels differ from the committed picture' % differing)
    for failure in failures:
        print('FAILED:', failure)
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
