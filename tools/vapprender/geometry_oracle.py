#!/usr/bin/env python3
"""Geometry oracle: the static HTML of fixtures/Geometry.xml shot by headless
Chromium; each control's colour must fill the box that the millimetre
arithmetic gives (micrometres x 96 / 25400, rounded), within 1 px.

geometry_oracle.py <vapprender> <fixture> [--save PNG]; exit 77 without chromium."""
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import zlib


def px(um):
    # Round half to even, as the run time does.
    return round(um * 96 / 25400)


BORDER = 1058          # the frame's border width in micrometres
BAND_WIDTH = 200000    # the justified band takes the document's width

# name: (colour RGB, absolute left um, absolute top um, width um, height um);
# children of the frame sit inside its border, which the designer counts in
# their Left and Top.
CASES = {
    "C1": ((255, 0, 0), 10000, 5000, 50000, 10000),
    "C2": ((0, 255, 0), 70000, 5000, 25400, 25400),
    "C3": ((0, 0, 255), 3000, 20000, 3000, 3000),
    "C4": ((255, 255, 0), 10000 + 5000, 35000 + 5000, 20000, 10000),
    "C5": ((255, 0, 255), 10000 + 40000, 35000 + 12700, 33333, 7777),
    "C6": ((0, 255, 255), 100000 + 2000, 35000 + 20000, 30000, 8000),
    "C7": ((128, 128, 0), 1234, 70000, 98765, 4321),
    # Justified: the band grows from 150 to 200 mm, the child keeps its
    # right gap of 5 mm.
    "C8": ((128, 0, 128), 5000, 80000, BAND_WIDTH - 5000 - 5000, 10000),
}


def read_png(data):
    """Width, height and RGB bytes of an 8-bit RGB or RGBA PNG without
    interlacing, as the browser writes its screenshots."""
    assert data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
    pos, idat, header = 8, b"", None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        elif kind == b"IEND":
            break
        pos += 12 + length
    width, height, depth, colour, _, _, interlace = header
    assert depth == 8 and colour in (2, 6) and interlace == 0, header
    channels = 3 if colour == 2 else 4
    stride = width * channels
    raw = zlib.decompress(idat)
    out = bytearray()
    previous = bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            left = line[i - channels] if i >= channels else 0
            up = previous[i]
            corner = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + left) & 255
            elif kind == 2:
                line[i] = (line[i] + up) & 255
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 255
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                line[i] = (line[i] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 255
        previous = line
        if channels == 3:
            out += line
        else:
            for x in range(width):
                out += line[4 * x:4 * x + 3]
    return width, height, bytes(out)


def boxes(width, height, pixels, colours):
    found = {c: [width, height, -1, -1] for c in colours}
    for y in range(height):
        row = pixels[y * width * 3:(y + 1) * width * 3]
        for x in range(width):
            c = (row[3 * x], row[3 * x + 1], row[3 * x + 2])
            b = found.get(c)
            if b is not None:
                b[0] = min(b[0], x)
                b[1] = min(b[1], y)
                b[2] = max(b[2], x)
                b[3] = max(b[3], y)
    return found


def main():
    if len(sys.argv) < 3:
        print(__doc__)
        return 2
    program, fixture = sys.argv[1], sys.argv[2]
    save = sys.argv[4] if len(sys.argv) > 4 and sys.argv[3] == "--save" else None
    chromium = shutil.which("chromium")
    if not chromium:
        print("skipped: no chromium on PATH")
        return 77
    html = subprocess.run([program, "html", fixture, "--static"], check=True, capture_output=True,
                          text=True).stdout
    scratch = tempfile.mkdtemp(prefix="vapprender-oracle-")
    try:
        page = os.path.join(scratch, "page.html")
        with open(page, "w") as f:
            f.write('<!DOCTYPE html><html><body style="margin:0;background:#fff">\n' + html + "</body></html>\n")
        shot = os.path.join(scratch, "shot.png")
        subprocess.run([chromium, "--headless", "--no-sandbox", "--disable-gpu", "--no-first-run",
                        "--no-default-browser-check", "--disable-background-networking",
                        "--disable-component-update", "--disable-sync", "--disable-extensions",
                        "--hide-scrollbars", "--force-device-scale-factor=1",
                        "--user-data-dir=" + os.path.join(scratch, "profile"),
                        "--screenshot=" + shot, "--window-size=1024,768", "file://" + page],
                       check=True, capture_output=True, cwd=scratch, timeout=120)
        if save:
            shutil.copy(shot, save)
        with open(shot, "rb") as picture:
            png = picture.read()
    finally:
        shutil.rmtree(scratch, ignore_errors=True)
    width, height, pixels = read_png(png)
    found = boxes(width, height, pixels, [c[0] for c in CASES.values()])
    failures = 0
    for name, (colour, left, top, w, h) in CASES.items():
        want = (px(left), px(top), px(left) + px(w) - 1, px(top) + px(h) - 1)
        got = tuple(found[colour])
        ok = all(abs(a - b) <= 1 for a, b in zip(want, got))
        print("%s %s: want %s got %s%s" % ("ok  " if ok else "FAIL", name, want, got, ""))
        failures += 0 if ok else 1
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
