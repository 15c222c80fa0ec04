#!/usr/bin/env python3
"""The build mode makes the image bundles of the documents' control styles:
a copy of sample/ whose form Main holds two buttons of the theme's
"Default" button style (a design as the form designer stores it) builds;
the build folder holds the form's bundle index file and its sheet, which
ImageMagick reads at the size the index states; the second button's
images are copies placed where the first one's are, and the first one's
default image is the style's gradient, and its MouseOver image the
state's own gradient. The built program
serves the form with both buttons drawn over the sheet and serves the
sheet from its resources, byte for byte. A second build leaves the files
as they were; a form whose design loses its styled controls loses its
index file. Exit code 77 (skipped) without fpc, identify or convert.

  build_style_bundles.py --bravel BRAVEL --sample DIR
"""
import argparse
import http.client
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', '..', 'tests', 'support'))
from checks import Checks  # noqa: E402
from served import serve  # noqa: E402

STATES = ['', 'Disabled', 'MouseDown', 'MouseOver']


def styled_button(name, left):
    return ('            <brn:object brn:name="%s" brn:class="Button" Left="%d" Top="10583" Width="31750"'
            ' Height="7938" Opacity="100" TabOrder="0" GroupIndex="0">\n'
            '                <ControlStyles brn:type="collection">\n'
            '                    <item SProps="\'Button.Default|Effect,Color,BorderColor,BorderStyle,BorderWidth\'"'
            ' Font.SProps="\'Name,Size,Style,Color\'" />\n'
            '                </ControlStyles>\n'
            '                <Caption>"%s"</Caption>\n'
            '                <brn:object brn:class="TWebButtonImageEffect" BackgroundImage="\'%s.png\'" />\n'
            '            </brn:object>\n') % (name, left, name, name)


def set_design(record, controls):
    """The form's design: a root named Main holding the controls."""
    with open(record, encoding='utf-8') as f:
        text = f.read()
    text = re.sub(r'    <brn:properties>.*?</brn:properties>\n', '', text, flags=re.S)
    design = ('    <brn:properties>\n        <brn:object brn:name="Main" brn:class="TBRWinContainer" Width="850"'
              ' Height="400">\n' + controls + '        </brn:object>\n    </brn:properties>\n')
    with open(record, 'w', encoding='utf-8') as f:
        f.write(text.replace('    <brn:server>', design + '    <brn:server>', 1))


class Reader:
    """The bundle index file: 32-bit little-endian integers and Booleans,
    texts as a length and that many bytes."""

    def __init__(self, data):
        self.data, self.at = data, 0

    def int(self):
        value = struct.unpack_from('<i', self.data, self.at)[0]
        self.at += 4
        return value

    def text(self):
        length = self.int()
        value = self.data[self.at:self.at + length].decode('latin-1')
        self.at += length
        return value


def read_index(path):
    reader = Reader(open(path, 'rb').read())
    document, ie6, count = reader.text(), reader.int(), reader.int()
    images = []
    for _ in range(count):
        image = {}
        for name in ['ImageName', 'RuntimeState', 'SliceName', 'FileName', 'Theme']:
            image[name] = reader.text()
        image['ImageRepeat'] = reader.int()
        image['Standalone'], image['HasImage'] = reader.int(), reader.int()
        image['PositionX'], image['PositionY'] = reader.text(), reader.text()
        for name in ['OffsetLeft', 'OffsetTop', 'OffsetRight', 'OffsetBottom', 'Width', 'Height', 'BackColor',
                     'GroupIndex', 'BundleOffsetX', 'BundleOffsetY', 'BundleWidth', 'BundleHeight', 'BorderWidth']:
            image[name] = reader.int()
        image['BundleFileName'] = reader.text()
        image['UseBackground'], image['UseText'] = reader.int(), reader.int()
        image['BackgroundPosition'] = reader.text()
        images.append(image)
    return document, ie6, images, reader.at == len(reader.data)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--bravel', required=True)
    parser.add_argument('--sample', required=True)
    options = parser.parse_args()
    if not shutil.which('fpc') or not shutil.which('identify') or not shutil.which('convert'):
        print('fpc, identify or convert is missing')
        return 77
    check = Checks()
    work = tempfile.mkdtemp(prefix='bravel-style-bundles-')
    try:
        folder = os.path.join(work, 'sample')
        shutil.copytree(options.sample, folder)
        record = os.path.join(folder, '_Sample Source', 'Main.bfr')
        set_design(record, styled_button('Go', 10583) + styled_button('Stop', 52917))
        environment = dict(os.environ, QT_QPA_PLATFORM='offscreen', HOME=os.path.join(work, 'home'),
                           XDG_DATA_HOME=os.path.join(work, 'home', 'data'),
                           XDG_CONFIG_HOME=os.path.join(work, 'home', 'config'))

        def build():
            return subprocess.run([options.bravel, '--build', os.path.join(folder, 'Sample.bvp')],
                                  capture_output=True, text=True, timeout=600, env=environment)

        built = build()
        check(built.returncode == 0 and 'Successful' in built.stdout, 'the styled sample builds',
              built.stdout + built.stderr)
        build_folder = os.path.join(folder, '_SampleBuild')
        index = os.path.join(build_folder, 'ImageBundle_Main.dat')
        check(os.path.isfile(index), 'the form has its bundle index file', built.stdout)
        if not os.path.isfile(index):
            return 1
        document, ie6, images, whole = read_index(index)
        check(document == 'Main' and whole, 'the index file names the form and is read to its end')
        by_name = {(image['ImageName'], image['RuntimeState']): image for image in images}
        check(sorted(by_name) == sorted((name + '.png', state) for name in ['Go', 'Stop'] for state in STATES),
              'each button has an image in each state it shows', sorted(by_name))
        sheets = set()
        for state in STATES:
            first, second = by_name.get(('Go.png', state)), by_name.get(('Stop.png', state))
            if not first or not second:
                continue
            placement = ['BundleFileName', 'BundleOffsetX', 'BundleOffsetY', 'BundleWidth', 'BundleHeight']
            check([second[key] for key in placement] == [first[key] for key in placement],
                  'the second button\'s ' + (state or 'default') + ' image is the first one\'s',
                  str((first, second)))
            sheets.add((first['Theme'], first['BundleFileName'], first['BundleWidth'], first['BundleHeight']))
        check(len(sheets) == 1, 'the images share one sheet', str(sheets))
        served_sheets = {}
        for theme, name, width, height in sheets:
            path = os.path.join(build_folder, theme, name)
            identified = subprocess.run(['identify', '-format', '%w %h', path], capture_output=True, text=True)
            check(identified.returncode == 0 and identified.stdout == '%d %d' % (width, height),
                  'identify reads the sheet ' + name + ' at its stated size', identified.stdout + identified.stderr)
            served_sheets['/%s/%s' % (theme, name)] = path
        # The default look is the style's vertical gradient, not one flat
        # colour: the column of the first button's image holds many shades.
        def column_of(image):
            path = os.path.join(build_folder, image['Theme'], image['BundleFileName'])
            column = subprocess.run(['convert', path, '-crop', '1x%d+%d+%d' % (image['Height'],
                                     image['BundleOffsetX'], image['BundleOffsetY']), 'txt:-'],
                                    capture_output=True, text=True)
            return column.returncode, re.findall(r'#[0-9A-F]{6,8}', column.stdout), column.stdout + column.stderr

        first = by_name.get(('Go.png', ''))
        if first:
            code, pixels, text = column_of(first)
            check(code == 0 and first['Height'] > 2 and len(set(pixels)) > first['Height'] // 2,
                  'the default image shows the style\'s gradient', text)
            # The style's MouseOver state has an effect of its own (another
            # gradient): inside its border its image differs from the
            # default one at every row (with the default's effect only the
            # border rows, the state's colour, would).
            over = by_name.get(('Go.png', 'MouseOver'))
            if over:
                over_code, over_pixels, over_text = column_of(over)
                inner, over_inner = pixels[1:-1], over_pixels[1:-1]
                check(over_code == 0 and len(over_inner) == len(inner) > 2 and
                      all(a != b for a, b in zip(inner, over_inner)),
                      'the MouseOver image shows the state\'s own gradient', text + over_text)
        times = {path: os.stat(path).st_mtime_ns for path in list(served_sheets.values()) + [index]}

        def ask(port):
            def get(path):
                connection = http.client.HTTPConnection('127.0.0.1', port, timeout=30)
                connection.request('GET', path)
                response = connection.getresponse()
                return response.status, response.getheader('Content-Type') or '', response.read()
            answers = {'form': get('/Main?cls=form')}
            for address in served_sheets:
                answers[address] = get(address + '?cls=res')
            return answers

        answers, log = serve(os.path.join(folder, 'sample'), {'SAMPLE_ROOT_DIRECTORY': folder}, ask)
        check(answers is not None, 'the program serves', log)
        if answers:
            status, kind, body = answers['form']
            page = body.decode('utf-8', 'replace')
            for address in served_sheets:
                drawn = re.findall(r'id="Main_(\w+)Background"[^>]*background-image:url\(\'' + re.escape(address), page)
                check(status == 200 and sorted(drawn) == ['Go', 'Stop'],
                      'the served form draws both buttons over the sheet ' + address, page[:3000])
            for address, path in served_sheets.items():
                status, kind, body = answers[address]
                check(status == 200 and kind.startswith('image/png') and body == open(path, 'rb').read(),
                      'the program serves the sheet ' + address, '%d %s %d' % (status, kind, len(body)))

        again = build()
        check(again.returncode == 0 and 'Successful' in again.stdout, 'a second build succeeds', again.stdout)
        check({path: os.stat(path).st_mtime_ns for path in times} == times,
              'a second build leaves the bundle\'s files as they were')

        set_design(record, '')
        emptied = build()
        check(emptied.returncode == 0 and not os.path.exists(index),
              'a form without styled controls loses its index file', emptied.stdout + emptied.stderr)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    return 1 if check.failures else 0


if __name__ == '__main__':
    sys.exit(main())
