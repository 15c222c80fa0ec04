"""A PDF page drawn by pdftoppm and compared with a committed picture.

The writer names Arial, Courier New and Times New Roman without embedding
them. Poppler takes Arial for Helvetica and asks fontconfig, so the face it
draws depends on the fonts a machine happens to have (URW's Nimbus Sans
from ghostscript's packages wins over Liberation Sans, for one). A page
compared with a committed picture is drawn with a fontconfig of its own that
sees only the Liberation faces of fonts-liberation and maps every family
the writer names onto them. The writer measures its text through fontconfig
too, so the program that writes such a page runs with the same pinned
faces (pinned_environment here; for the ctest that writes the reports the
build runs this file with a folder, which writes the fontconfig there).

The comparison forgives an edge drawn one pixel aside (anti-aliasing that
rounds differently) but not an element that moved or went missing: a pixel
counts as differing only when no pixel within one step of it in the other
picture is close to it."""
import os
import shutil
import sys
import subprocess
import tempfile

LIBERATION = '/usr/share/fonts/truetype/liberation'

ALIASES = {
    'Liberation Sans': ['Arial', 'Helvetica', 'sans-serif', 'Symbol'],
    'Liberation Mono': ['Courier New', 'Courier', 'monospace'],
    'Liberation Serif': ['Times New Roman', 'Times', 'serif'],
}


def pinned_environment(folder):
    """The environment for poppler's tools with a fontconfig under folder
    that sees only the Liberation faces; None when fonts-liberation is not
    installed."""
    if not os.path.exists(os.path.join(LIBERATION, 'LiberationSans-Regular.ttf')):
        return None
    aliases = ''.join('  <alias binding="same"><family>%s</family><prefer><family>%s</family></prefer></alias>\n' %
                      (family, face) for face, families in ALIASES.items() for family in families)
    os.makedirs(folder, exist_ok=True)
    config = os.path.join(folder, 'fonts.conf')
    with open(config, 'w') as f:
        f.write('<?xml version="1.0"?>\n<!DOCTYPE fontconfig SYSTEM "fonts.dtd">\n<fontconfig>\n'
                '  <dir>%s</dir>\n  <cachedir>%s</cachedir>\n%s</fontconfig>\n' %
                (LIBERATION, os.path.join(folder, 'fontcache'), aliases))
    environment = dict(os.environ)
    environment['FONTCONFIG_FILE'] = config
    environment.pop('FONTCONFIG_PATH', None)
    environment.pop('FONTCONFIG_SYSROOT', None)
    return environment


def draw_page(pdf, page=1, dpi=50):
    """Page of the PDF file drawn by pdftoppm with the pinned faces, as PNG
    bytes; None when fonts-liberation is not installed."""
    scratch = tempfile.mkdtemp(prefix='pdf-page-')
    try:
        environment = pinned_environment(scratch)
        if environment is None:
            return None
        subprocess.run(['pdftoppm', '-r', str(dpi), '-f', str(page), '-l', str(page), '-png', '-singlefile', pdf,
                        os.path.join(scratch, 'page')], check=True, capture_output=True, env=environment)
        with open(os.path.join(scratch, 'page.png'), 'rb') as f:
            return f.read()
    finally:
        shutil.rmtree(scratch, ignore_errors=True)


def differing_pixels(width, height, got, want, tolerance=8):
    """Pixels of two RGB pictures of one size that differ by more than the
    tolerance from every pixel of the other picture within one step."""
    def near(a, b, i):
        for dy in (-1, 0, 1):
            y = i // width + dy
            if y < 0 or y >= height:
                continue
            for dx in (-1, 0, 1):
                x = i % width + dx
                if x < 0 or x >= width:
                    continue
                j = (y * width + x) * 3
                if max(abs(a[i * 3 + k] - b[j + k]) for k in range(3)) <= tolerance:
                    return True
        return False

    count = 0
    for i in range(width * height):
        if max(abs(got[i * 3 + k] - want[i * 3 + k]) for k in range(3)) <= tolerance:
            continue
        if not near(got, want, i) or not near(want, got, i):
            count += 1
    return count


if __name__ == '__main__':
    # page_picture.py FOLDER: writes FOLDER/fonts.conf, the pinned fontconfig.
    sys.exit(0 if pinned_environment(sys.argv[1]) is not None else 1)
