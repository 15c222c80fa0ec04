#!/usr/bin/env python3
"""The build mode carries the files of a script control's "Resources"
folder and of a control adapter's resources folder for a project whose
form places the control: a copy of tests/data/badge whose form places a
Knob and an adapted Pad, the user's custom-controls folder holding Knob's
script with its resources (one in a sub-folder) and Dial's, which no form
places, and the program's installation (a copy of the program beside the
real one's files) holding the adapters Pad and Spare, which no form places.
The built browser application publishes Knob's and Pad's files, byte for
byte, and none of Dial's or Spare's; a file both Pad and Knob carry is
Knob's, the adapters' folders coming first; once the form no longer places
them, the next build leaves their files out again.

  build_control_resources.py --bravel BRAVEL --data DIR
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', '..', 'tests', 'support'))
from checks import Checks  # noqa: E402
from served import installation  # noqa: E402

SCRIPT = """unit %(name)s;

interface

uses BravelScript;

type
  T%(name)s = class(TBRCustomControl)
  published
    Turns: Integer;
  end;

procedure RegisterCustomControls;

implementation

procedure RegisterCustomControls;
begin
  RegisterCustomDesignControl('T%(name)s');
end;

end.
"""


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, 'wb') as f:
        f.write(data)


def published(folder):
    """Every file below the folder by its name, with its bytes."""
    files = {}
    for root, _, names in os.walk(folder):
        for name in names:
            with open(os.path.join(root, name), 'rb') as f:
                files.setdefault(name, f.read())
    return files


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--bravel', required=True)
    parser.add_argument('--data', required=True)
    options = parser.parse_args()
    check = Checks()
    failures = check.failures

    work = tempfile.mkdtemp(prefix='bravel-control-resources-')
    try:
        folder = os.path.join(work, 'badge')
        shutil.copytree(options.data, folder)
        controls = os.path.join(work, 'data', 'Bravel WQ', 'Custom Controls')
        knob = {'knob.js': b'function Knob(){}\n', 'knob-face.png': b'\x89PNG knob'}
        for name, data in knob.items():
            write(os.path.join(controls, 'Knob', 'Resources', 'parts' if name.endswith('.png') else '', name), data)
        write(os.path.join(controls, 'Knob', 'Knob.pas'), (SCRIPT % {'name': 'Knob'}).encode())
        write(os.path.join(controls, 'Dial', 'Resources', 'dial.js'), b'function Dial(){}\n')
        write(os.path.join(controls, 'Dial', 'Dial.pas'), (SCRIPT % {'name': 'Dial'}).encode())

        bravel = installation(options.bravel, os.path.join(work, 'install'))
        adapters = os.path.join(work, 'install', 'System', 'Adapters')
        pad = {'pad.js': b'function Pad(){}\n', 'pad-face.gif': b'GIF89a pad'}
        for name, data in pad.items():
            write(os.path.join(adapters, 'Pad', '_Resources', 'parts' if name.endswith('.gif') else '', name), data)
        write(os.path.join(adapters, 'Pad', 'Pad.cta'), b'[Adapter]\nID=Pad\n[Controls]\n1=Box\n[Box]\nClassName=TPadBox\n')
        write(os.path.join(adapters, 'Spare', '_Resources', 'spare.js'), b'function Spare(){}\n')
        write(os.path.join(adapters, 'Spare', 'Spare.cta'), b'[Adapter]\nID=Spare\n[Controls]\n1=Box\n')
        write(os.path.join(adapters, 'Pad', '_Resources', 'shared.js'), b'// the adapter\n')
        write(os.path.join(controls, 'Knob', 'Resources', 'shared.js'), b'// the control\n')

        form = os.path.join(folder, '_badgeapp Source', 'Main.bfr')
        with open(form, encoding='utf-8') as f:
            original = f.read()
        # The form as the designer stores it with a Knob and an adapted Pad
        # placed: the Knob in the design, and both controls' entries in the
        # form's look-up facts, which is what a build reads of a closed
        # form. The Pad stays out of the design: the test adapter brings no
        # code module declaring its class for the browser code to compile.
        header = ('    <brn:header>\n        <brn:section brn:name="FastLookup" CustomControlsUsed="Knob1.TKnob" />\n'
                  '        <brn:section brn:name="Control Adapters" Count="1" AdpCtrl0="Pad|Box" />\n'
                  '    </brn:header>\n')
        placed = original.replace(
            '            <brn:object brn:name="Badge1"',
            '            <brn:object brn:name="Knob1" brn:class="TKnob" Left="8000" Top="60000" Width="20000"'
            ' Height="20000" Turns="3" />\n            <brn:object brn:name="Badge1"', 1)
        start = placed.index('    <brn:header')
        end = placed.index('/>', start) + 3
        placed = placed[:start] + header + placed[end:]
        with open(form, 'w', encoding='utf-8') as f:
            f.write(placed)

        env = dict(os.environ, QT_QPA_PLATFORM='offscreen', HOME=work, XDG_DATA_HOME=os.path.join(work, 'data'))

        def build(label):
            result = subprocess.run([bravel, '--build', os.path.join(folder, 'badgeapp.bvp')],
                                    capture_output=True, text=True, timeout=300, env=env)
            check(result.returncode == 0, label + ': the project builds', result.stdout + result.stderr)
            return published(os.path.join(folder, '_badgeappBuild', 'Pub'))

        files = build('placed')
        for name, data in knob.items():
            check(files.get(name) == data, 'the placed control\'s ' + name + ' is published', sorted(files))
        check('dial.js' not in files, 'a control no form places carries nothing', sorted(files))
        for name, data in pad.items():
            check(files.get(name) == data, 'the placed adapter\'s ' + name + ' is published', sorted(files))
        check('spare.js' not in files, 'an adapter no form places carries nothing', sorted(files))
        check(files.get('shared.js') == b'// the control\n', 'the script control\'s file follows the adapter\'s',
              files.get('shared.js'))

        with open(form, 'w', encoding='utf-8') as f:
            f.write(original)
        files = build('removed')
        check(not any(name in files for name in knob), 'a control no longer placed carries nothing',
              sorted(files))
        check(not any(name in files for name in pad), 'an adapter no longer placed carries nothing',
              sorted(files))
    finally:
        shutil.rmtree(work, ignore_errors=True)
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
