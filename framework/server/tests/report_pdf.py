#!/usr/bin/env python3
"""The reports rtdocdbtest printed (FrameworkServer.DocumentQueries): each
passes `qpdf --check`, `pdfinfo` counts the pages its paginating pass
counted (<name>.pages), and `pdftotext -layout` shows what the pages hold:
the customer header on top of every page its orders continue on, one order
a page when the detail band breaks the page after it. Exit code 77
(skipped) without qpdf or poppler-utils.

The first page of the Invoices report drawn by `pdftoppm -r 50` with the
pinned faces of page_picture.py matches tests/data/oracle/invoices-page1.png
(--save writes it anew).

report_pdf.py <scratch folder> [--save]"""
import os
import re
import shutil
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, '..', '..', '..', 'tools', 'vapprender'))
from geometry_oracle import read_png  # noqa: E402
from page_picture import differing_pixels, draw_page  # noqa: E402

# Pixels of the first page at 50 dpi allowed to differ from the committed
# picture beyond what page_picture forgives.
THRESHOLD = 20


def main():
    folder = sys.argv[1]
    if not all(shutil.which(tool) for tool in ['qpdf', 'pdfinfo', 'pdftotext', 'pdftoppm']):
        print('qpdf or poppler-utils missing')
        return 77
    failures = []

    def check(condition, text):
        if not condition:
            failures.append(text)
            print('FAIL: ' + text)

    pages_of, all_pages_of = {}, {}
    for name in ['invoices', 'forced', 'tall', 'nohead', 'nofoot', 'empty', 'across', 'down', 'footid', 'customers',
                 'grown', 'grownsplit', 'breakctl', 'downsplit', 'wide']:
        pdf = os.path.join(folder, name + '.pdf')
        qpdf = subprocess.run(['qpdf', '--check', pdf], capture_output=True, text=True)
        check(qpdf.returncode == 0, name + ': qpdf --check\n' + qpdf.stdout + qpdf.stderr)
        info = subprocess.run(['pdfinfo', pdf], capture_output=True, text=True).stdout
        found = re.search(r'^Pages:\s+(\d+)', info, re.M)
        pages_file = os.path.join(folder, name + '.pages')
        counted = int(open(pages_file).read().split()[0]) if os.path.exists(pages_file) else int(found.group(1))
        check(found and int(found.group(1)) == counted,
              '%s: pdfinfo pages %s, pagination pass %d' % (name, found and found.group(1), counted))
        text = subprocess.run(['pdftotext', '-layout', pdf, '-'], capture_output=True, text=True).stdout
        pages_of[name] = [page for page in text.split('\f') if page.strip()]
        # Every page, blank ones too (a part of a wide page may hold nothing).
        all_pages_of[name] = text.split('\f')[:int(found.group(1))] if found else []

    # A customer's header opens every page its orders continue on.
    long_group = 0
    for number, page in enumerate(pages_of['invoices'], 1):
        lines = [line.strip() for line in page.splitlines() if line.strip()]
        orders = [i for i, line in enumerate(lines) if line.startswith('Order')]
        if not orders:
            continue
        headers = [i for i, line in enumerate(lines) if line.startswith('GROUP')]
        check(headers and headers[0] < orders[0], 'invoices page %d: a group header before the orders\n%s' %
              (number, page))
        if lines[1].startswith('GROUP') and lines[0] == 'PAGEHEAD' and number > 1:
            long_group += 1
    check(long_group >= 2, 'a group runs over several pages (%d repeats)' % long_group)
    check(all(page.count('PAGEHEAD') == 1 and page.count('PAGEFOOT') == 1 for page in pages_of['invoices']),
          'page header and footer on every page')
    check('END' in pages_of['invoices'][-1], 'document footer on the last page')

    forced = pages_of['forced']
    check(all(len(re.findall(r'^\s*Order\s+\d+', page, re.M)) == 1 for page in forced),
          'one order on every page of the forced report')
    # Page header options.
    nohead = pages_of['nohead']
    check('PAGEHEAD' not in nohead[0] and all('PAGEHEAD' in page for page in nohead[1:]),
          'poNotWithReportHeader: no page header on the first page only')
    nofoot = pages_of['nofoot']
    check('END' in nofoot[-1] and 'PAGEHEAD' not in nofoot[-1] and all('PAGEHEAD' in page for page in nofoot[:-1]),
          'poNotWithReportFooter: no page header on the document footer\'s page')
    check('PAGEFOOT' not in nofoot[0] and 'PAGEFOOT' not in nofoot[-1] and
          all('PAGEFOOT' in page for page in nofoot[1:-1]),
          'poNotWithReportHeaderFooter: page footers only between the first and the last page')
    # The first page as a picture.
    committed = os.path.join(HERE, 'data', 'oracle', 'invoices-page1.png')
    png = draw_page(os.path.join(folder, 'invoices.pdf'))
    if png is None:
        print('fonts-liberation missing')
        return 77
    if '--save' in sys.argv[2:]:
        with open(committed, 'wb') as f:
            f.write(png)
    width, height, pixels = read_png(png)
    with open(committed, 'rb') as f:
        want_width, want_height, want = read_png(f.read())
    if (width, height) != (want_width, want_height):
        check(False, 'first page %dx%d, committed %dx%d' % (width, height, want_width, want_height))
    else:
        differing = differing_pixels(width, height, pixels, want)
        check(differing <= THRESHOLD, 'first page: %d pixels differ from the committed picture' % differing)

    # Two columns side by side; across, then down: each row holds two orders.
    for name in ['across', 'down']:
        lines = '\n'.join(pages_of[name]).splitlines()
        check(any(len(re.findall(r'Order\s+\d+', line)) == 2 for line in lines), name + ': two orders on a line')
    across = [re.findall(r'Order\s+(\d+)', line) for line in '\n'.join(pages_of['across']).splitlines()]
    check(sum(1 for found in across if len(found) == 2) >= 10, 'across: rows of two orders')

    # A page footer bound to a field shows a record of its own page.
    for number, page in enumerate(pages_of['footid'], 1):
        orders = re.findall(r'Order\s+(\d+)', page)
        footer = re.search(r'PAGEFOOT\s+(\d+)', page)
        if orders and footer:
            check(footer.group(1) in orders, 'footid page %d: footer shows %s, the page holds %s' %
                  (number, footer.group(1), orders))
    check(sum(1 for page in pages_of['footid'] if re.search(r'PAGEFOOT\s+\d+', page)) >= 5,
          'footid: page footers with a value')

    # Each customer followed by its own orders from the embedded report
    # (customer n has the orders whose number plus n leaves 1 divided by 4);
    # in 'grown' the customer's band grows to hold all of them.
    customers = {'Ames': 1, "O'Brien": 2, 'Chen': 3, 'Diaz': 4}
    for name in ['customers', 'grown', 'grownsplit']:
        current, seen = None, {}
        for line in '\n'.join(pages_of[name]).splitlines():
            words = line.split()
            if words and words[0] in customers:
                current = words.pop(0)
                seen[current] = []
            for word in words:
                if current and word.isdigit():
                    seen[current].append(int(word))
        check(sorted(seen) == sorted(customers) and all(
            orders and all((order + customers[who]) % 4 == 1 for order in orders) for who, orders in seen.items()) and
            sum(len(orders) for orders in seen.values()) == 44,
            '%s: embedded report: each customer\'s own orders %s' % (name, seen))
    check(len(pages_of['grown']) >= 2, 'grown: the grown bands run over several pages')
    check(len(pages_of['grownsplit']) >= 5, 'grownsplit: bands taller than a page split over pages')

    # A page-break control in the detail: an order's first half ends its
    # page, the second half (TAIL) opens the next one below the headers.
    order_page, tail_page = {}, {}
    for number, page in enumerate(pages_of['breakctl']):
        lines = [line.split() for line in page.splitlines() if line.strip()]
        for words in lines:
            if len(words) == 2 and words[1].isdigit():
                (order_page if words[0] == 'Order' else tail_page if words[0] == 'TAIL' else {})[words[1]] = number
        body = [words[0] for words in lines if words[0] not in ('PAGEHEAD', 'GROUP', 'PAGEFOOT', 'INVOICES')]
        if 'TAIL' in body:
            check(body[0] == 'TAIL' and body.count('TAIL') == 1,
                  'breakctl page %d: one second half, on top\n%s' % (number + 1, page))
    check(len(order_page) == 45 and sorted(order_page) == sorted(tail_page) and
          all(tail_page[n] == order_page[n] + 1 for n in order_page),
          'breakctl: every order\'s second half on the page after its first %s %s' % (order_page, tail_page))

    # Down, then across: a split order goes on at the top of the next column
    # of the same page; no order is lost.
    bbox = subprocess.run(['pdftotext', '-bbox', os.path.join(folder, 'downsplit.pdf'), '-'],
                          capture_output=True, text=True).stdout
    continued, heads, tails = 0, set(), set()
    for page in bbox.split('<page ')[1:]:
        words = [(float(x), float(y), text) for x, y, text in
                 re.findall(r'<word xMin="([\d.]+)" yMin="([\d.]+)"[^>]*>([^<]*)</word>', page)]
        def ids(label):
            found = {}
            for x, y, text in words:
                if text == label:
                    found.update({t: (x, y) for x2, y2, t in words if abs(y2 - y) < 1 and t.isdigit() and
                                  0 < x2 - x < 100})
            return found
        order_at, tail_at = ids('Order'), ids('TAIL')
        heads.update(order_at)
        tails.update(tail_at)
        # Column 2 starts 50 mm (142 pt) from the page's left edge.
        continued += sum(1 for n in order_at if n in tail_at and order_at[n][0] < 130 <= tail_at[n][0])
    check(continued >= 1, 'downsplit: an order split into the next column (%d)' % continued)
    check(len(heads) == 45 and heads == tails, 'downsplit: every order whole (%d, %d)' % (len(heads), len(tails)))

    # A report three pages wide: each page of the report is followed by its
    # middle and right parts, which show the same orders; the page header
    # and the group header print on the left part only.
    wide = all_pages_of['wide']
    check(len(wide) == 3 * len(pages_of['invoices']), 'wide: three pages for each of %d, got %d' %
          (len(pages_of['invoices']), len(wide)))
    seen = []
    for number in range(0, len(wide) - 2, 3):
        left, middle, right = wide[number:number + 3]
        orders = re.findall(r'Order\s+(\d+)', left)
        seen += orders
        check(re.findall(r'MID\s+(\d+)', middle) == orders and re.findall(r'FAR\s+(\d+)', right) == orders,
              'wide pages %d-%d: the same orders left to right\n%s\n%s\n%s' % (number + 1, number + 3, left, middle,
                                                                               right))
        check(all(word not in middle + right for word in ['Order', 'PAGEHEAD', 'GROUP']) and
              'MID' not in left + right and 'FAR' not in left + middle,
              'wide pages %d-%d: each part on its own page' % (number + 1, number + 3))
    check(len(seen) == 45, 'wide: every order on a left part (%d)' % len(seen))

    empty = pages_of['empty']
    check(len(empty) == 1 and all(word in empty[0] for word in ['INVOICES', 'PAGEHEAD', 'PAGEFOOT', 'END']) and
          'Order' not in empty[0], 'a report without records: headers and footers on one page')
    print('%d failures' % len(failures))
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
