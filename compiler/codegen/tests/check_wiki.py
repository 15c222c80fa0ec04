"""The wiki pages of tests/data/wiki against their golden texts.

`codegen wiki tests/data/wiki/wiki.bvp -o DIR` into a folder that holds a
file of its own and a stale page: every page is its golden text
(tests/data/wiki/golden; --update rewrites them), the stale page is
replaced, the folder's own file stays, and a second run writes the same.

usage: check_wiki.py --tool CODEGEN --data DIR [--update]
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--tool', required=True)
    parser.add_argument('--data', required=True)
    parser.add_argument('--update', action='store_true')
    args = parser.parse_args()
    project = os.path.join(args.data, 'wiki', 'wiki.bvp')
    golden = os.path.join(args.data, 'wiki', 'golden')
    failures = []
    scratch = tempfile.mkdtemp(prefix='bravel-wiki-')
    try:
        pages = os.path.join(scratch, 'Wiki')
        os.makedirs(pages)
        with open(os.path.join(pages, 'mine.txt'), 'w') as own:
            own.write('kept')
        with open(os.path.join(pages, 'wkRecords.txt'), 'w') as stale:
            stale.write('not a page the generator writes: kept')
        with open(os.path.join(pages, 'wkClasss.txt'), 'w') as stale:
            stale.write('stale')
        runs = []
        for _ in range(2):
            done = subprocess.run([args.tool, 'wiki', project, '-o', pages], capture_output=True, text=True,
                                  timeout=300)
            if done.returncode != 0:
                failures.append('codegen wiki failed\n' + done.stdout + done.stderr)
                break
            texts = {}
            for name in sorted(os.listdir(pages)):
                with open(os.path.join(pages, name), 'rb') as page:
                    texts[name] = page.read()
            runs.append(texts)
        if len(runs) == 2 and runs[0] != runs[1]:
            failures.append('a second run wrote other pages')
        if runs:
            texts = runs[-1]
            if texts.get('mine.txt') != b'kept':
                failures.append("the folder's own file was not kept")
            if texts.get('wkRecords.txt') != b'not a page the generator writes: kept':
                failures.append('a file the generator does not write was changed')
            generated = {name: text for name, text in texts.items() if name not in ('mine.txt', 'wkRecords.txt')}
            if args.update:
                shutil.rmtree(golden, ignore_errors=True)
                os.makedirs(golden)
                for name, text in generated.items():
                    with open(os.path.join(golden, name), 'wb') as out:
                        out.write(text)
            else:
                expected = sorted(os.listdir(golden))
                if sorted(generated) != expected:
                    failures.append('pages %r, expected %r' % (sorted(generated), expected))
                for name in expected:
                    with open(os.path.join(golden, name), 'rb') as page:
                        if generated.get(name) != page.read():
                            failures.append('%s differs from its golden text:\n%s' % (
                                name, generated.get(name, b'').decode('utf-8', 'replace')))
    finally:
        shutil.rmtree(scratch, ignore_errors=True)
    for failure in failures:
        print('FAIL:', failure)
    print('%d passed, %d failed' % (0 if failures else 1, len(failures)))
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
