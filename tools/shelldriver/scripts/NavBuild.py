#!/usr/bin/env python3
"""The build mode on a copy of the stored NavBuild project (data/NavBuild):
the navigation bars its forms' records hold name three button sets, two with the "Round"
templates and one with a style no template defines. The resource file
holds the pictures of the two drawn sets as PNG files of the buttons'
sizes, and the missing style is reported once per button. Exit code 77
(skipped) without fpc."""
import argparse
import os
import shutil
import struct
import subprocess
import sys
import tempfile
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', '..', 'tests', 'support'))
from checks import Checks  # noqa: E402


def png_size(data):
    if data[:8] != b'\x89PNG\r\n\x1a\n' or data[12:16] != b'IHDR':
        return None
    return struct.unpack('>II', data[16:24])


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--bravel', required=True)
    parser.add_argument('--bvrtool', required=True)
    parser.add_argument('--data', required=True)
    options = parser.parse_args()
    if not shutil.which('fpc'):
        print('fpc is missing')
        return 77
    check = Checks()
    failures = check.failures

    work = tempfile.mkdtemp(prefix='bravel-navbuild-')
    try:
        folder = os.path.join(work, 'NavBuild')
        shutil.copytree(options.data, folder)
        result = subprocess.run([options.bravel, '--build', os.path.join(folder, 'NavBuild.bvp')],
                                capture_output=True, text=True, timeout=600,
                                env=dict(os.environ, QT_QPA_PLATFORM='offscreen'))
        output = result.stdout + result.stderr
        check(result.returncode == 0, 'the project builds', output)
        resources = os.path.join(folder, 'NavBuild.Bvr')
        listed = subprocess.run([options.bvrtool, 'list', resources], capture_output=True, text=True)
        check(listed.returncode == 0, 'the resource file lists', listed.stdout + listed.stderr)
        names = set(listed.stdout.split())

        def picture(name):
            extracted = subprocess.run([options.bvrtool, 'extract', resources, name], capture_output=True)
            return extracted.stdout if extracted.returncode == 0 else b''

        # name: the picture's size (None: not in the file).
        expected = {
            # The footer of Orders and of Customers (style names ignore case).
            'SFirstRecord_Round_FFE0E0.png': (20, 20),
            'SFirstRecord_Round_FFE0E0_mouseover.png': (20, 20),
            'SFirstRecord_Round_FFE0E0_disabled.png': (20, 20),
            'SMenu_Round_FFE0E0_disabled.png': (20, 20),
            'SCurrentRecord_Round_FFE0E0.png': (44, 20),
            # Counters have a normal picture only.
            'SCurrentRecord_Round_FFE0E0_mouseover.png': None,
            'SSpace_Round_FFE0E0.png': None,
            # The large header of Orders.
            'LFirstRecord_Round_FFFFFF.png': (28, 28),
            'LRecordCount_Round_FFFFFF.png': (60, 28),
            # An invisible bar adds nothing; a style without templates has no pictures.
            'SFirstRecord_Round_FF0000.png': None,
            'SFirstRecord_Glass_00FF00.png': None,
        }
        for name, size in expected.items():
            if size is None:
                check(name not in names, name + ' is not in the resource file')
            else:
                check(name in names, name + ' is in the resource file', listed.stdout)
                check(png_size(picture(name)) == size, name + ' is a PNG of ' + str(size))
        check(len([n for n in names if n.startswith('S') and n.endswith('_Round_FFE0E0.png')]) == 20,
              'the small set has the normal picture of each of its 20 pictured buttons')
        missing = [line for line in output.splitlines() if 'No picture for the button style "Glass"' in line]
        check(len(missing) == 20, 'the missing style is reported once per pictured button', output)
        check(any(line.endswith(' - SFirstRecord_Glass_00FF00.png') for line in missing),
              'the report names the picture', output)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    if failures:
        return 1
    print('ok')
    return 0


if __name__ == '__main__':
    sys.exit(main())
